/*
 * Swings the pendulums filed near the hero, lands the hero on a bob and paints chain and bob. The
 * update writes each bob's position into its record, and the landing test and the painter read it
 * from there, so they see the last update's place. All three query the grid afresh, because the
 * links sit in one shared result. A landing is stored on the hero as the record's offset in
 * pathIndex plus two flags.
 */
#include "game/world/features/Pendulums.h"

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/world/WorldState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/objects/ChainSegmentDraw.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

using namespace pendulum;

constexpr int32_t kRidingFlag = 14;
constexpr int32_t kLandedFlag = 1;
constexpr int32_t kPassThroughState = 34;

int32_t word(int32_t p, int32_t w) {
    return (*features().pendulumTable)[p + w];
}
// Table words are shorts, so only the low 16 bits of the value are kept.
void setWord(int32_t p, int32_t w, int32_t v) {
    (*features().pendulumTable)[p + w] = static_cast<int16_t>(v);
}
// A found pendulum, or -1 when the link does not name a whole record.
int32_t found(int32_t i) {
    const int32_t p = (*world().grid.gridLinksResult)[i];
    const ShortArray* table = features().pendulumTable;
    return p >= 0 && p % kPendulumWords == 0 && p + kPendulumWords <= table->length() ? p : -1;
}
int32_t pixel(int32_t v) {
    return jint::add(v, 128) >> 8;
}
// Also stores the count in the tables, so each query, whether for updating, landing or drawing,
// overwrites the previous one's count.
int32_t query(int32_t x, int32_t y) {
    FeatureTables& f = features();
    f.pendulumQueryCount = f.pendulumGrid ? GridQueryRect(f.pendulumGrid, x, y, x, y, f.pendulumTable) : 0;
    return f.pendulumQueryCount;
}
int32_t queryAtHero() {
    const cEntity* hero = entityTable().heroEntity;
    return hero ? query(pixel(hero->x), pixel(hero->y)) : 0;
}
bool riderState(int32_t state) {
    switch (state) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 9:
    case 10:
    case 11:
    case 17:
    case 18:
        return true;
    default:
        return false;
    }
}

} // namespace

int32_t PendulumsQueryAt(int32_t x, int32_t y) {
    return query(x, y);
}

void PendulumsUpdate() {
    FeatureTables& f = features();
    if (!f.pendulumTable) return;
    const int32_t n = queryAtHero();
    f.pendulumTickTime += zrlib().frameDelta;
    // Time left over is carried on: 55 ms stored plus a 20 ms frame makes one tick and leaves 15.
    // After a 200 ms frame the remaining 140 is worked off over later frames.
    if (f.pendulumTickTime > kPendulumTickMs) {
        f.pendulumTickTime -= kPendulumTickMs;
        ++f.pendulumTick;
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = found(i);
        if (p < 0) continue;
        // The place follows from the tick count, not from the last place, so a pendulum that was
        // out of range rejoins its swing at the right point.
        const int32_t s = ZRLib::sin(jint::add(word(p, kPhase), jint::mul(word(p, kSpeed), f.pendulumTick)));
        const int32_t a = (word(p, kAmplitude) * s + 128) >> 8;
        // Mirroring turns the swing to the other side of 64. With amplitude 40 and a sine value of
        // 128, a is 20, so the angle is 84, or 44 when mirrored.
        const int32_t angle = word(p, kMirrored) ? 64 - a : a + 64;
        const int32_t length = word(p, kLength);
        setWord(p, kBobX, word(p, kPivotX) + ((length * ZRLib::sin(angle) + 128) >> 8));
        setWord(p, kBobY, word(p, kPivotY) + ((length * ZRLib::sin(64 - angle) + 128) >> 8));
    }
}

void PendulumsHeroCheck() {
    if (!features().pendulumTable) return;
    // This search is centred on the view, unlike the update and the painter, which search around
    // the hero.
    const int32_t n = query(PlayMapViewX() + PlayPictureWidth() / 2,
                            TileLayerOrigin(kPlayMapLayer) + PlayPictureHeight() / 2);
    cEntity* hero = entityTable().heroEntity;
    if (!hero) return;
    // The overlap test reads the hero's box, so it has to be brought up to date first.
    EntityRectUpdate(hero);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = found(i);
        if (p >= 0 && PendulumHeroTest(p)) return;
    }
}

bool PendulumBobRect(int32_t p, IntArray* rect) {
    const ShortArray* table = features().pendulumTable;
    ASprite* sprite = levelSprite(kPendulumSpriteSlot);
    // All checks come before the bounds call, so on these failures the caller's rectangle is left
    // untouched.
    if (!rect || rect->length() < 4 || !table || p < 0 || p + kPendulumWords > table->length()) return false;
    const int32_t anim = word(p, kAnim);
    if (!animExists(sprite, anim)) return false;
    SpriteAnimFrameBounds(sprite, rect, anim, 0, word(p, kBobX), word(p, kBobY), 0);
    return true;
}

bool PendulumHeroTest(int32_t p) {
    FeatureTables& f = features();
    cEntity* hero = entityTable().heroEntity;
    IntArray* rect = entityConstants().sharedRect;
    if (!hero || !PendulumBobRect(p, rect)) return false;
    const int32_t bobX = word(p, kBobX), bobY = word(p, kBobY);
    if (hero->state == kPassThroughState) return false;
    // The rectangle is a shared scratch array; its edges are copied out before anything else can
    // reuse it.
    const int32_t left = (*rect)[0], top = (*rect)[1], right = (*rect)[2], bottom = (*rect)[3];
    // Besides overlapping, the hero's previous y must not lie below the bob's, which rules out
    // catching it from underneath.
    if (!RectsOverlap(hero->boxLeft, hero->boxTop, hero->boxRight - hero->boxLeft,
                      hero->boxBottom - hero->boxTop, left, top, right - left, bottom - top) ||
        pixel(hero->prevY) > bobY)
        return false;
    if (!riderState(hero->state)) return false;
    // Has to run before pathIndex is overwritten: only -1 or -2 counts as riding nothing, so
    // staying on a bob keeps the x noted at landing.
    if (hero->pathIndex == -1 || hero->pathIndex == -2) f.heroPendulumLastX = bobX;
    EntitySetFlag(hero, kLandedFlag);
    EntitySetFlag(hero, kRidingFlag);
    hero->pathIndex = p;
    hero->y = (bobY + 1) << 8;
    return true;
}

void PendulumsDraw() {
    if (!features().pendulumTable) return;
    const int32_t n = queryAtHero();
    const int32_t viewX = PlayMapViewX(), viewY = TileLayerOrigin(kPlayMapLayer);
    ASprite* sprite = levelSprite(kPendulumSpriteSlot);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = found(i);
        if (p < 0) continue;
        const int32_t bx = word(p, kBobX) - viewX, by = word(p, kBobY) - viewY;
        // The chain goes first so that the bob covers its end, and it is drawn even when the bob's
        // animation is missing.
        ChainSegmentDraw(0, word(p, kPivotX) - viewX, word(p, kPivotY) - viewY, bx, by, -1);
        if (animExists(sprite, word(p, kAnim)))
            SpriteAnimFrameDraw(sprite, zrlib().currentGraphics, word(p, kAnim), 0, bx, by, 0, 0, 0);
    }
}

void PendulumTimersReset() {
    FeatureTables& f = features();
    if (!f.pendulumTable) return;
    // With the tick back at 0, each pendulum starts again from the phase in its own record.
    f.pendulumTickTime = 0;
    f.pendulumTick = 0;
}

void PendulumsClear() {
    features().pendulumTable = nullptr;
    features().pendulumGrid = nullptr;
}

} // namespace kelvra
