// The entity statics the level load and release share (see EntityStandIn.h).
#include "game/entities/standin/EntityStandIn.h"

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"

namespace kelvra {

namespace {

// The table gets the addresses of the slots, not their present values, so references stored later
// are covered too.
void addStandInRoots(StaticRootTable& table) {
    EntityStandInStatics& s = entityStandIn();
    for (cEntity*& ref : s.entityRefs)
        table.add(&ref);
}

} // namespace

EntityStandInStatics& entityStandIn() {
    static EntityStandInStatics statics;
    return statics;
}

void EntityStandInReset() {
    // The reset assigns in place, which keeps the slot addresses given to the root table valid.
    entityStandIn() = EntityStandInStatics{};
}

void installEntityStandIn() {
    addStaticRootSource(addStandInRoots);
}

void EntityRecordWordSet(cEntity* entity, int32_t n, int32_t value) {
    if (!entity || n < 0 || n >= kEntityRecordWords) return;
    if (!entity->params) entity->params = newIntArray(kEntityRecordWords);
    // If the array could not be made, the write is dropped.
    if (entity->params) (*entity->params)[n] = value;
}

int32_t EntityRecordWord(const cEntity* entity, int32_t n) {
    // A missing record or word reads as 0, the same as a stored zero.
    if (!entity || !entity->params || n < 0 || n >= entity->params->length()) return 0;
    return (*entity->params)[n];
}

} // namespace kelvra
