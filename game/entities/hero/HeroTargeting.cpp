// The hero's choice of target, its aim pose toward a point and the crosshair it paints while aiming.
#include <cstdlib>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureHelpers.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/map/SpatialGrid.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

constexpr int32_t kType91 = 91;
constexpr int32_t kFlagKeepTarget = 20;
constexpr int32_t kNoDistance = 268435455;
constexpr int32_t kFirstAimAnim = 108, kLastAimAnim = 117;
constexpr int32_t kRed = 0xFF0000, kWhite = 0xFFFFFF;
constexpr int32_t kBlinkPeriod = 10;

// The ring of e seen from the hero, with its signed distance; 0 when the test refuses it. The test
// writes into the shared rectangle, read back at once.
int32_t ringOf(const cEntity* hero, const cEntity* e, int32_t* distance) {
    // The distance is written only when the test accepts e, so callers set it to 0 beforehand.
    IntArray* t = entityConstants().sharedRect;
    if (!t || !EntityTargetInFront(hero, e, t)) return 0;
    *distance = (*t)[0];
    return (*t)[1];
}

// In one ring a creature on the same side as the best wins when nearer (signed); across sides the larger
// signed distance wins, which puts a creature ahead before one behind.
bool better(int32_t ring, int32_t distance, int32_t bestRing, int32_t bestDistance) {
    // The larger ring wins whatever the distances, and its sign is ignored: ring 3 or -3 beats
    // ring 2. Within one ring, a distance of 30 beats -10, and 40 beats 60.
    if (std::abs(ring) != std::abs(bestRing)) return std::abs(ring) > std::abs(bestRing);
    if ((distance < 0) != (bestDistance < 0)) return distance > bestDistance;
    return distance < bestDistance;
}

void announce() {
    cEntity* held = camera().heldTarget;
    HeroStatics& s = heroStatics();
    // Only the loss of the target resets the slot to -1. A held target that is dead or not
    // targetable leaves the last announced slot as it was.
    if (!held)
        s.announcedTarget = -1;
    else if (held->hasFlag(kFlagTargetable) && held->health > 0 && held->poolIndex != s.announcedTarget)
        s.announcedTarget = held->poolIndex;
}

int32_t aimTile() {
    return gameValues().heroAim.tile;
}

} // namespace

int32_t FindNearestTarget(cEntity* hero) {
    if (!hero) return 0;
    // With flag 20 set there is no search: the held target stays, and only its ring is measured
    // again. A result of 0 does not drop it.
    if (hero->hasFlag(kFlagKeepTarget)) {
        int32_t d = 0;
        const int32_t ring = ringOf(hero, camera().heldTarget, &d);
        announce();
        return ring;
    }
    // A best ring of 0 lets the first accepted creature win on its ring alone, before distances
    // are compared.
    int32_t best = 0, bestDistance = kNoDistance;
    if (ShortArray* grid = world().grid.entityGrid) {
        const int32_t hx = creature::toPixels(hero->x), hy = creature::toPixels(hero->y);
        const int32_t n = GridQueryEntities(grid, hx, hy, hx, hy);
        for (int32_t i = 0; i < n; ++i) {
            auto* e = static_cast<cEntity*>((*world().grid.gridEntitiesResult)[i]);
            // Only creatures in the hero's own moveMode compete, and type 91 is left out.
            if (!e || e == hero || e->moveMode != hero->moveMode || e->type == kType91) continue;
            int32_t d = 0;
            const int32_t ring = ringOf(hero, e, &d);
            if (ring == 0 || !better(ring, d, best, bestDistance)) continue;
            // Written as the scan goes, so the last improvement stands. If no creature is
            // accepted, the earlier heldTarget remains and the result is 0.
            camera().heldTarget = e;
            best = ring;
            bestDistance = d;
        }
    }
    announce();
    return best;
}

void HeroAimPose(cEntity* hero, int32_t tx, int32_t ty) {
    if (!hero) return;
    // The aim starts two tiles above the hero's y, in 24.8: a tile of 20 pixels gives 40 << 8 =
    // 10240.
    const int32_t lift = (2 * aimTile()) << 8;
    // Adding 128 before the shift rounds the angle to the nearest whole unit.
    const int32_t a = (VectorAngle(tx - hero->x, ty - (hero->y - lift)) + 128) >> 8;
    int32_t anim = 108;
    // The bands are nested, so the narrow one of each pair must be tested first: 200 gives 116,
    // 230 gives 114, 100 gives 112 and 112 gives 110. Angles outside them keep 108.
    if (a >= 160 && a <= 224)
        anim = 116;
    else if (a >= 149 && a <= 235)
        anim = 114;
    else if (a >= 20 && a <= 108)
        anim = 112;
    else if (a >= 10 && a <= 118)
        anim = 110;
    HeroPlayLooping(hero, anim);
}

void heroOverlayDraw(cEntity* hero) {
    Graphics* g = zrlib().currentGraphics;
    const ZRLibPlayer* p = hero ? hero->player : nullptr;
    // The crosshair appears only while an aim animation plays, which covers the poses HeroAimPose
    // picks, 108 to 116.
    if (!g || !p || p->m_animation < kFirstAimAnim || p->m_animation > kLastAimAnim) return;
    // Five frames red, then five white: frame 23 leaves 3 and paints red, frame 27 leaves 7 and
    // paints white.
    g->setColor(zrlib().frameCount % kBlinkPeriod < kBlinkPeriod / 2 ? kRed : kWhite);
    const HeroStatics& s = heroStatics();
    // The aim point is a 24.8 map position; taking off the play layer's scroll makes it a screen
    // position.
    const int32_t cx = creature::toPixels(s.aimX) - TileLayerViewX(kEntityPlayLayer);
    const int32_t cy = creature::toPixels(s.aimY) - TileLayerOrigin(kEntityPlayLayer);
    const int32_t r = gameValues().heroAim.crosshairRadius, arm = gameValues().heroAim.crosshairArm;
    // drawArc takes the corner and size of the enclosing box, so a radius of 6 around 100 starts
    // at 94 and is 12 wide.
    g->drawArc(cx - r, cy - r, 2 * r, 2 * r, 0, 360);
    g->drawLine(cx - arm, cy, cx + arm, cy);
    g->drawLine(cx, cy - arm, cx, cy + arm);
}

} // namespace kelvra
