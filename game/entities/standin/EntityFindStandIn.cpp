/*
 * Looks up the entity a sequence names by its record id, scanning the table in order and passing
 * over null slots and other kinds. A miss yields the hero, so callers cannot tell it from a match.
 */
#include "game/entities/standin/EntityFindStandIn.h"

#include "game/entities/core/Entity.h"

namespace kelvra {

namespace {

bool movableBySequence(int32_t type) {
    switch (type) {
    case 7:
    case 8:
    case 9:
    case 24:
    case 26:
    case 37:
    case 40:
    case 41:
    case 42:
    case 47:
    case 91:
    case 92:
        return true;
    default:
        return false;
    }
}

} // namespace

cEntity* findEntityOfKinds(int32_t id) {
    const EntityTable& t = entityTable();
    for (int32_t i = 0; i < t.entityCount; ++i) {
        cEntity* e = entityAt(i);
        if (e && movableBySequence(e->type) && e->recordId == id) return e;
    }
    return t.hero;
}

} // namespace kelvra
