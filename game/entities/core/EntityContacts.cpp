/*
 * Decides who touches whom between entities and the hero, and carries out small effects around it:
 * beam damage, attack choice, pickup drops, grid filing and a meter. Entity positions are fixed
 * point with 8 fraction bits while boxes are in whole pixels, so positions are rounded to pixels
 * before the two meet. The beam-done mark and the chosen attack kind are left in the shared entity
 * constants, not in the entity.
 */
#include "game/entities/core/EntityContacts.h"

#include <algorithm>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureValues.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pickups/Pickups.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

constexpr int32_t kGradientDown = 32, kGradientWidth = 32;
constexpr int32_t kPickupKind = 1, kHeroFormNoDrop = 3;

// Adding 128 rounds to the nearest pixel: 383 gives 1, 384 gives 2.
int32_t pixel(int32_t v) {
    return (v + 128) >> 8;
}

} // namespace

bool Type22ContactTest(cEntity* launcher, cEntity* other) {
    if (!launcher || !other || !launcher->player || !entityConstants().sharedRect) return false;
    IntArray& r = *entityConstants().sharedRect;
    // The rectangle is shared scratch storage, so it is cleared before the call and its edges are
    // copied to locals straight after.
    r[0] = r[1] = r[2] = r[3] = 0;
    PlayerFrameRectAt(launcher->player, pixel(launcher->x), pixel(launcher->y), 0, &r);
    const int32_t l = r[0], t = r[1], w = r[2] - r[0], h = r[3] - r[1];
    const int32_t ow = other->boxRight - other->boxLeft, oh = other->boxBottom - other->boxTop;
    if (launcher->player->m_animation < 3)
        return RectsOverlap(other->boxLeft + ow / 2 - 3, other->boxTop, 6, oh, l + (w >> 2), t, w >> 1, h) !=
               0;
    return RectsOverlap(other->boxLeft, other->boxTop, ow, oh, l, t, w, h) != 0;
}

void Type92BeamHitTest(cEntity*) {
    EntityConstants& c = entityConstants();
    cEntity* hero = entityTable().heroEntity;
    if (c.type92BeamHitDone || !hero) return;
    if (!SegmentRectTest(hero->boxLeft, hero->boxTop, hero->boxRight, hero->boxBottom, c.type92BeamX1,
                         c.type92BeamY1, c.type92BeamX2, c.type92BeamY2))
        return;
    hero->applyDamage(1);
    hero->requestState(kStateHit);
    c.type92BeamHitDone = 1;
}

void Type26ChooseAttack(cEntity* e) {
    const cEntity* hero = entityTable().heroEntity;
    if (!e || !hero) return;
    const int32_t hx = hero->boxLeft + (hero->boxRight - hero->boxLeft) / 2;
    const int32_t hy = hero->boxTop + (hero->boxBottom - hero->boxTop) / 2;
    const int32_t dx = pixel(e->x) - hx, dy = e->boxTop + (e->boxBottom - e->boxTop) / 2 - hy;
    int32_t& kind = entityConstants().type26AttackKind;
    const int32_t reach = creatureValues().type26GrabDistance;
    // Comparing squares avoids a square root, and the limit itself is outside: with a reach of 50,
    // dx 30 and dy 40 give 2500, which falls through to the random choice.
    if (dx * dx + dy * dy < reach * reach) {
        kind = 1;
        return;
    }
    kind = ZRLib::random(0, 10) < 8 ? 2 : 3;
}

int32_t MoverDropPickup(cEntity*, int32_t x, int32_t y, int32_t mode) {
    ObjectArray* sprites = world().level.featureSprites;
    const int32_t sprite = (sprites ? sprites->length() : 0) - 2;
    if (mode == 0) return entityTable().specialPlayMode ? -1 : PickupSpawn(kPickupKind, x, y, sprite, 4, 0);
    if (mode == 1)
        return levels().play.heroBaseAnim == kHeroFormNoDrop ? -1
                                                             : PickupSpawn(kPickupKind, x, y, sprite, 3, 1);
    return PickupSpawn(kPickupKind, x, y, sprite, ZRLib::random(0, 3), mode);
}

void EntityShiftCellOffset(cEntity* e, int32_t dy) {
    if (!e || !e->params || e->params->length() < 5) return;
    IntArray& p = *e->params;
    p[4] = static_cast<int16_t>(p[4] + dy);
    ShortArray* grid = world().grid.entityGrid;
    if (!grid) return;
    // An entity already filed leaves its old cell before it enters the new one, or it would be
    // listed twice; -1 marks one that is in no cell.
    if (e->gridCell != -1) GridRemoveEntity(grid, e);
    GridInsertEntity(grid, e, GridCellAt(grid, pixel(e->x) + p[3], pixel(e->y) + p[4]));
}

void healthBarDraw(int32_t x, int32_t y, int32_t value, int32_t maximum) {
    const GameValues& v = gameValues();
    if (maximum > 0) {
        // Above the maximum the colour would turn negative: it stops at full green.
        const int32_t c = std::min(255 * value / maximum, 255);
        // The low two bits of the frame count make the height flicker by -1 to +2: half of a
        // 40-pixel bar gives 19 to 22. At value 0 the fill still shows 1 or 2 pixels on two frames
        // of four.
        int32_t h = v.meterBarHeight * value / maximum + (zrlib().frameCount & 3) - 1;
        if (h >= 1) {
            h = std::min(h, v.meterBarHeight);
            ZRLib::gradientFill(x, y, kGradientWidth, h, 0xFF0000, (255 - c) << 16 | (c & 0xFF) << 8,
                                kGradientDown);
        }
    }
    ZRLib::setColor(0, 0, 255);
    ZRLib::drawRect(x, y, v.meterBarWidth, v.meterBarHeight);
}

} // namespace kelvra
