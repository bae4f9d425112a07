/*
 * Candidates come from a grid query at the hero's pixel, then pass a view test and a type test
 * before their flag is cleared and the death state requested.
 */
#include "game/world/ScreenClear.h"

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/world/WorldState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

constexpr int32_t kFlagCleared = 7;
constexpr int32_t kDeadState = 4;

// Rounds 24.8 to the nearest pixel: 383 gives 1 and 384 gives 2.
int32_t pixel(int32_t v) {
    return jint::add(v, 128) >> 8;
}

bool destructible(int32_t type) {
    return type == 9 || type == 26 || (type >= 40 && type <= 42);
}

} // namespace

void ScreenCreaturesKill() {
    cEntity* hero = entityTable().heroEntity;
    ShortArray* grid = world().grid.entityGrid;
    if (!hero || !grid) return;
    const int32_t hx = pixel(hero->x), hy = pixel(hero->y);
    const int32_t n = GridQueryEntities(grid, hx, hy, hx, hy);
    const int32_t vx = PlayMapViewX(), vy = TileLayerOrigin(kPlayMapLayer);
    for (int32_t i = 0; i < n; ++i) {
        // The hits are read from the shared result buffer, so they must be used before another
        // query refills it.
        auto* e = static_cast<cEntity*>((*world().grid.gridEntitiesResult)[i]);
        if (!e) continue;
        const int32_t ex = pixel(e->x), ey = pixel(e->y);
        // The edges are excluded: with vx = 0 and a width of 240, ex passes from 1 to 239.
        if (!(vx < ex && ex < vx + PlayPictureWidth() && vy < ey && ey < vy + PlayPictureHeight())) continue;
        if (!destructible(e->type)) continue;
        EntityClearFlag(e, kFlagCleared);
        EntityRequestState(e, kDeadState);
    }
}

} // namespace kelvra
