// kelvra_qvga's entity passes of the play-mode-1 paint: its entity records carry no depth to split them.
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityFrame.h"
#include "game/levels/play/Mode1Play.h"

namespace kelvra {

namespace {

constexpr int32_t kNeverFrontType = 48;

void entitiesDraw(bool front) {
    EntityTable& t = entityTable();
    for (int32_t i = 0; i < t.entityCount; ++i) {
        cEntity* e = entityAt(i);
        if (!e || e == t.heroEntity || e->type == -1) continue;
        if (!front || e->type != kNeverFrontType) EntityDrawByType(e);
    }
}

} // namespace

void EntitiesDrawBackLayerQvga(int32_t) {
    entitiesDraw(false);
}

void EntitiesDrawFrontLayerQvga(int32_t) {
    entitiesDraw(true);
}

} // namespace kelvra
