// The play-mode-0 entity loops: only the 3 x 3 grid cells around the hero are updated and painted, and
// the type-8 creatures of record kinds 3 and 4 are updated wherever they are.
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/play/PlayState.h"
#include "game/world/WorldState.h"
#include "game/world/map/SpatialGrid.h"

namespace kelvra {

namespace {

constexpr int32_t kRoamingType = 8;

int32_t px(int32_t v) {
    return (v + 128) >> 8;
}

bool roamsEverywhere(const cEntity* e) {
    if (e->type != kRoamingType) return false;
    const int32_t kind = EntityRecordWord(e, 0);
    return kind == 3 || kind == 4;
}

// The entities filed around the hero's cell; 0 without a hero or a grid.
int32_t aroundHero() {
    cEntity* hero = entityTable().heroEntity;
    ShortArray* grid = world().grid.entityGrid;
    if (!hero || !grid) return 0;
    const int32_t x = px(hero->x), y = px(hero->y);
    return GridQueryEntities(grid, x, y, x, y);
}

cEntity* found(int32_t i) {
    ObjectArray* result = world().grid.gridEntitiesResult;
    return result && i < result->length() ? static_cast<cEntity*>((*result)[i]) : nullptr;
}

} // namespace

void EntitiesUpdateAll() {
    cEntity* hero = entityTable().heroEntity;
    // An update may query the grid again, so the result is copied first.
    cEntity* near[kGridEntitiesCapacity];
    const int32_t n = aroundHero();
    for (int32_t i = 0; i < n; ++i)
        near[i] = found(i);
    for (int32_t i = 0; i < n; ++i) {
        cEntity* e = near[i];
        if (e && e != hero && !roamsEverywhere(e)) EntityUpdateByType(e);
    }
    EntityTable& t = entityTable();
    for (int32_t i = 0; i < t.entityCount; ++i) {
        cEntity* e = entityAt(i);
        if (e && roamsEverywhere(e)) EntityUpdateByType(e);
    }
}

void EntitiesDrawAll(int32_t pass) {
    cEntity* hero = entityTable().heroEntity;
    cEntity* near[kGridEntitiesCapacity];
    const int32_t n = aroundHero();
    for (int32_t i = 0; i < n; ++i)
        near[i] = found(i);
    for (int32_t i = 0; i < n; ++i) {
        cEntity* e = near[i];
        if (e && e != hero && e->type != -1 && EntityLayerOf(e) == pass) EntityDrawByType(e);
    }
}

} // namespace kelvra
