/*
 * Moves platforms along paths of linked points and lets the hero land on them, ride them and leave
 * them. Each zone is a record of shorts in one table, named by the index of its first short, and
 * is filed in a grid that has to be refreshed whenever the zone moves. The hero check sweeps the
 * feet along the frame's path and gives a zone index or -1, which the interaction step turns into
 * landing, carrying or letting go. The carry uses the difference between a zone's x and its
 * previous x, so the zone's update must have run for the frame first. The ridden zone is shared
 * state: it stops new searches and keeps a zone from falling asleep.
 */
#include "game/world/features/AttachZones.h"

#include <algorithm>
#include <cstdlib>

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

using namespace attachzone;

// These serve both as the direction kept in kLinkSlot and as the word offset of that direction's
// link in a point entry, so point(p, d) reads the next link directly.
constexpr int32_t kForward = 3, kBackward = 2;
constexpr int32_t kLandedFlag = 1;
constexpr int32_t kStateJump = 7, kStateFall = 9, kStateDrop = 10, kStateLand = 11, kStatePassThrough = 34;
constexpr int32_t kWalkOffAnim = 29;
constexpr int32_t kCameraLeft = 8, kCameraRight = 7;

// No check is made here; z must have passed isZone, or come from a loop over whole entries.
int32_t word(int32_t z, int32_t w) {
    return (*features().attachZoneTable)[z + w];
}
// Values are cut to 16 bits. A progress of 40000 is stored as -25536 and has to be read back
// through a mask.
void setWord(int32_t z, int32_t w, int32_t v) {
    (*features().attachZoneTable)[z + w] = static_cast<int16_t>(v);
}
bool isZone(int32_t z) {
    const ShortArray* t = features().attachZoneTable;
    return t && z >= 0 && z % kAttachZoneWords == 0 && z + kAttachZoneWords <= t->length();
}
// A link names a point only when it is a whole entry of the table: the negative links never are.
bool isPoint(int32_t p) {
    const ShortArray* t = features().attachPointTable;
    return t && p >= 0 && p % kAttachPointWords == 0 && p + kAttachPointWords <= t->length();
}
int32_t point(int32_t p, int32_t w) {
    return (*features().attachPointTable)[p + w];
}
int32_t pixel(int32_t v) {
    return jint::add(v, 128) >> 8;
}
bool airborne(int32_t state) {
    return state == kStateJump || state == kStateFall || state == kStateDrop;
}

// Files the zone under the cell of its present position, so it must run after kX and kY are
// written; otherwise queries would still look for the zone in its old cell.
void refile(int32_t z) {
    ShortArray* grid = features().attachZoneGrid;
    if (!grid) return;
    GridRemove(grid, features().attachZoneTable, z);
    GridInsert(grid, features().attachZoneTable, z, GridCellAt(grid, word(z, kX), word(z, kY)));
}
void moveTo(int32_t z, int32_t x, int32_t y) {
    setWord(z, kX, x);
    setWord(z, kY, y);
    refile(z);
}
// Back to the first point; a zone without one stays where it is.
void toFirstPoint(int32_t z) {
    const int32_t first = word(z, kFirstPoint);
    if (isPoint(first)) moveTo(z, point(first, kPointX), point(first, kPointY));
    // Set even when the link names no point. AttachZoneUpdate then finds no valid current point
    // and leaves the zone standing.
    setWord(z, kCurrentPoint, first);
}

// The hero box's size, as the feet band needs it.
int32_t heroWidth(const cEntity* hero) {
    return hero->boxRight - hero->boxLeft;
}
int32_t heroHeight(const cEntity* hero) {
    return hero->boxBottom - hero->boxTop;
}

} // namespace

void AttachZonesReset() {
    FeatureTables& f = features();
    // Cleared before any return, so that a level without zones does not inherit a ridden one.
    f.currentAttachZone = -1;
    ByteArray* byLevel = world().tables.attachZoneLevels;
    const int32_t level = levels().play.currentLevel;
    if (!byLevel || level < 0 || level >= byLevel->length() || (*byLevel)[level] == -1) return;
    if (!f.attachZoneTable) return;
    for (int32_t z = 0; z + kAttachZoneWords <= f.attachZoneTable->length(); z += kAttachZoneWords) {
        setWord(z, kState, kIdle);
        setWord(z, kTimer, word(z, kStartDelay));
        setWord(z, kLinkSlot, kForward);
        setWord(z, kProgress, 0);
        // Any non-zero flag word starts as kAsleep; a zone with 0 is left at 0 and does not take
        // part in sleeping.
        if (word(z, kFlags) != 0) setWord(z, kFlags, kAsleep);
        toFirstPoint(z);
        // Equal to x after the placement, so the jump to the first point is not handed to a rider
        // as movement.
        setWord(z, kPrevX, word(z, kX));
        // toFirstPoint files the zone only when it has a first point; this call covers the zones
        // that have none.
        refile(z);
    }
}

void AttachZoneUpdate(int32_t z) {
    if (!isZone(z)) return;
    const int32_t delta = zrlib().frameDelta;
    // Taken before the idle wait too: a zone that waits has not moved, and its rider is carried by
    // x - prevX every frame.
    setWord(z, kPrevX, word(z, kX));
    // May run below 0, which is why the waits test for greater than 0 and not for equality.
    if (word(z, kTimer) > 0) setWord(z, kTimer, jint::sub(word(z, kTimer), delta));
    if (word(z, kState) == kIdle) {
        if (word(z, kTimer) > 0) return;
        setWord(z, kState, kMoving);
    }
    const int32_t p = word(z, kCurrentPoint);
    // A zone without a point to stand on stays where it is.
    if (!isPoint(p)) return;
    // Anything other than kBackward counts as forward, so the slot used below is one of the two
    // link words.
    int32_t d = word(z, kLinkSlot) == kBackward ? kBackward : kForward;
    int32_t next = point(p, d);
    // Parking sets no timer, so each later update comes back through the idle state to this link
    // and stops again until the data or the direction changes.
    if (next == kPathPark) {
        setWord(z, kState, kIdle);
        return;
    }
    if (next == kPathJumpBack) {
        toFirstPoint(z);
        setWord(z, kTimer, word(z, kEndWait));
        setWord(z, kState, kIdle);
        return;
    }
    // The end of the path reverses the direction and takes the link on the other side of the same
    // point, then waits there for kEndWait.
    if (next == kPathEnd) {
        d = d == kForward ? kBackward : kForward;
        setWord(z, kLinkSlot, d);
        next = point(p, d);
        setWord(z, kTimer, word(z, kEndWait));
        setWord(z, kState, kWaiting);
    }
    const int32_t first = word(z, kFirstPoint);
    // Sleep needs the zone exactly on its first point, heading forward, with the flag set and
    // nobody riding. It is tested before the wait, so a zone that has just turned round here
    // sleeps with its end timer still set.
    if (p == first && d == kForward && word(z, kX) == point(first, kPointX) &&
        word(z, kY) == point(first, kPointY) && (word(z, kFlags) & kSleepsAtStart) &&
        features().currentAttachZone != z) {
        setWord(z, kFlags, kAsleep);
        return;
    }
    if (word(z, kState) == kWaiting) {
        if (word(z, kTimer) > 0) return;
        setWord(z, kState, kMoving);
    }
    // Ends in both directions (or a link that names no point): nowhere to go.
    if (!isPoint(next)) return;
    const int32_t ax = point(p, kPointX), ay = point(p, kPointY);
    const int32_t bx = point(next, kPointX), by = point(next, kPointY);
    const int32_t dx = bx - ax, dy = by - ay;
    // The mask undoes the sign of the stored short, giving 0 to 65535, where 65536 is a whole
    // segment.
    const int32_t progress = word(z, kProgress) & 0xFFFF;
    const int32_t length = ApproxDistance(dx, dy);
    // The length divides the step below, so a segment of length 0 has to be passed before that.
    if (length == 0) {
        // Two points at one place: passed at once, the progress kept for the next segment.
        setWord(z, kCurrentPoint, next);
        moveTo(z, bx, by);
        return;
    }
    // The position follows the progress before this frame's step, so it trails by one step.
    const int32_t f = (progress + 128) >> 8;
    // Progress is reduced to 256ths: 32768 gives f 128, which places the zone 50 pixels along a dx
    // of 100.
    const int32_t ox = dx * f / 256, oy = dy * f / 256;
    // Speed is in pixels per second, and fractions of a pixel are dropped: 60 over 50 ms is 3
    // pixels, which on a segment of 100 adds 1966 to the progress.
    const int32_t pixels = jint::mul(word(z, kSpeed), delta) / 1000;
    const int32_t stepped = jint::add(progress, jint::mul(pixels, 65536) / length);
    setWord(z, kProgress, stepped);
    if (stepped < 65536) {
        moveTo(z, ax + ox, ay + oy);
    } else {
        setWord(z, kCurrentPoint, next);
        // What is left over starts the next segment, so 66000 carries 464. It counts as a share of
        // that segment's length, whatever its size in pixels.
        setWord(z, kProgress, stepped - 65536);
        moveTo(z, bx, by);
    }
}

// Returns the first zone the feet meet between the previous and the present position, or -1 when
// there is none or one is already ridden. Sweeping keeps a fast hero from passing through a thin
// zone between two frames.
int32_t AttachZoneHeroCheck() {
    FeatureTables& f = features();
    if (f.currentAttachZone != -1) return -1;
    const cEntity* hero = entityTable().heroEntity;
    if (!hero || !f.attachZoneTable || !f.attachZoneGrid) return -1;
    const int32_t prevX = pixel(hero->prevX), prevY = pixel(hero->prevY);
    const int32_t x = pixel(hero->x), y = pixel(hero->y);
    const int32_t w = heroWidth(hero), h = heroHeight(hero);
    // The height is the step of the vertical sweep and would divide by zero there.
    if (h == 0) return -1;
    // The rectangle spans the whole move, and the candidates stay in the shared link array that
    // AttachZoneHitTest reads. No other link query may run before the tests are done.
    const int32_t count = GridQueryRect(f.attachZoneGrid, std::min(prevX, x), std::min(prevY, y),
                                        std::max(prevX, x), std::max(prevY, y), f.attachZoneTable);
    const int32_t offsetX = hero->boxLeft - x;
    // A quarter of the distance to the box top, matching the quarter height in the hit test: with
    // the top 40 above y and a height of 40, the band runs from y - 10 to y.
    const int32_t offsetY = (hero->boxTop - y) >> 2;
    const int32_t dx = x - prevX, dy = y - prevY;
    if (dx != 0 || dy != 0) {
        if (std::abs(dx) > std::abs(dy)) {
            // A box without width has no step to sweep by: only the end point is tested.
            if (w != 0) {
                // Steps are one box width apart along the longer axis, with the other axis in
                // proportion. A move of 50 with width 20 tests the start and 20 pixels on; the
                // call at the end tests the final position.
                const int32_t steps = std::abs(dx) / w;
                const int32_t stepX = prevX < x ? w : -w;
                for (int32_t k = 0; k < steps; ++k) {
                    const int32_t found = AttachZoneHitTest(prevX + k * stepX, prevY + k * stepX * dy / dx,
                                                            offsetX, offsetY, count);
                    if (found != -1) return found;
                }
            }
        } else {
            const int32_t steps = std::abs(dy) / h;
            const int32_t stepY = prevY < y ? h : -h;
            for (int32_t k = 0; k < steps; ++k) {
                const int32_t found = AttachZoneHitTest(prevX + k * stepY * dx / dy, prevY + k * stepY,
                                                        offsetX, offsetY, count);
                if (found != -1) return found;
            }
        }
    }
    // Also serves a hero who has not moved, or who moved less than one step.
    return AttachZoneHitTest(x, y, offsetX, offsetY, count);
}

int32_t AttachZoneHitTest(int32_t px, int32_t py, int32_t offsetX, int32_t offsetY, int32_t count) {
    const cEntity* hero = entityTable().heroEntity;
    ShortArray* links = world().grid.gridLinksResult;
    if (!hero || !links || !features().attachZoneTable) return -1;
    const int32_t left = px + offsetX, right = left + heroWidth(hero);
    const int32_t top = py + offsetY, bottom = top + (heroHeight(hero) >> 2);
    for (int32_t i = 0; i < count && i < links->length(); ++i) {
        const int32_t z = (*links)[i];
        if (!isZone(z)) continue;
        const int32_t width = word(z, kWidth), height = word(z, kHeight);
        // A zone's position is its centre, so half its size is taken off to get the corner.
        const int32_t zl = word(z, kX) - width / 2, zt = word(z, kY) - height / 2;
        // All four comparisons are strict, so boxes that merely touch do not meet.
        if (zl < right && zt < bottom && left < zl + width && top < zt + height) return z;
    }
    return -1;
}

void HeroZoneInteraction(int32_t found) {
    FeatureTables& f = features();
    cEntity* hero = entityTable().heroEntity;
    if (!hero) return;
    const int32_t s = hero->state;
    if (s == kStatePassThrough) {
        f.currentAttachZone = -1;
        return;
    }
    if (f.currentAttachZone == -1) {
        if (!isZone(found)) return;
        // Landing needs a downward speed and an airborne state; a hero walking or rising through a
        // zone is not caught.
        if (hero->vy < 1 || !airborne(s)) return;
        f.currentAttachZone = found;
        if (word(found, kFlags) & kAsleep) {
            setWord(found, kFlags, kSleepsAtStart);
            // Drops any wait left from before the sleep, so the timer does not hold the zone back
            // once someone stands on it.
            setWord(found, kTimer, 0);
        }
        heroStatics().heroKeyPressed = ZRLib::getFirstKeyPressed();
        // A stored key can turn the landing straight into a jump. The zone stays recorded, and a
        // later call lets go once the hero is airborne with a negative vy.
        if (HeroJumpByStoredKey(hero)) return;
        hero->vy = 0;
        EntitySetFlag(hero, kLandedFlag);
        EntityRequestState(hero, kStateLand);
        return;
    }
    const int32_t z = f.currentAttachZone;
    // The table went away under the rider (a level release): nothing to hold on to.
    if (!isZone(z)) {
        f.currentAttachZone = -1;
        return;
    }
    // A rising airborne hero has jumped off; letting go before the placement below keeps him from
    // being pulled back onto the zone.
    if (hero->vy < 0 && airborne(s)) {
        f.currentAttachZone = -1;
        return;
    }
    const int32_t x = word(z, kX), prevX = word(z, kPrevX), halfWidth = word(z, kWidth) / 2;
    // Puts the hero 2 pixels above the zone's top on every call: zone y 200 with height 20 gives
    // 188, or 48128 in 24.8.
    hero->y = jint::shl(word(z, kY) - word(z, kHeight) / 2 - 2, 8);
    // Adds just the zone's own movement, so the hero's walking along it is kept.
    hero->x = jint::add(hero->x, jint::shl(x - prevX, 8));
    // The overhang test needs the box at the carried position, not at the one before it.
    EntityRefreshBox(hero);
    if (hero->boxRight >= x - halfWidth && hero->boxLeft < x + halfWidth) {
        // A zone standing still horizontally leaves the camera mode alone; a moving one picks the
        // x mode by its direction.
        if (x != prevX) CameraSetMode(0, 0, x < prevX ? kCameraLeft : kCameraRight, 1);
        world().tables.heroOnAttachZone = 1;
        if (s == kStateJump || s == kStateFall) camera().cameraModeY = 0;
        if (s == kStateDrop) {
            hero->vy = 0;
            EntitySetFlag(hero, kLandedFlag);
            EntityRequestState(hero, kStateLand);
        }
        return;
    }
    // The walk-off animation is started from its first frame unless it is already playing, so a
    // repeated call does not hold it there.
    if (ZRLibPlayer* player = hero->player;
        player && !(player->m_animation == kWalkOffAnim && !player->m_finished)) {
        player->m_animation = kWalkOffAnim;
        player->m_aframe = 0;
        player->m_time = 0;
        player->m_loops = -2;
        player->m_finished = 0;
    }
    EntityRequestState(hero, kStateDrop);
    // Released after the drop is requested, so the next hero check can search for zones again.
    f.currentAttachZone = -1;
}

void AttachZonesDraw() {
    FeatureTables& f = features();
    if (!f.attachZoneTable || !f.attachZoneGrid) return;
    const int32_t cx = PlayMapViewX() + PlayPictureWidth() / 2;
    const int32_t cy = TileLayerOrigin(kPlayMapLayer) + PlayPictureHeight() / 2;
    // The query is the single point at the centre of the picture, so what gets drawn depends on
    // which zones the grid returns for that point.
    const int32_t count = GridQueryRect(f.attachZoneGrid, cx, cy, cx, cy, f.attachZoneTable);
    ShortArray* links = world().grid.gridLinksResult;
    for (int32_t i = 0; links && i < count && i < links->length(); ++i)
        AttachZoneDraw((*links)[i]);
}

void AttachZoneDraw(int32_t z) {
    if (!isZone(z)) return;
    const int32_t kind = word(z, kKind);
    int32_t slot = 30, anim = 0;
    if (kind >= 1 && kind <= 5) {
        anim = kind;
    } else if (kind >= 6 && kind <= 9) {
        // Kinds 6 to 9 use animations 9 to 12 of another sprite; a kind outside 1 to 9 falls back
        // to slot 30, animation 0.
        slot = 4;
        anim = kind + 3;
    }
    ASprite* sprite = levelSprite(slot);
    IntArray* rect = entityConstants().sharedRect;
    if (!animExists(sprite, anim) || !rect || rect->length() < 4) return;
    SpriteAnimFrameBounds(sprite, rect, anim, 0, 0, 0, 0);
    // A frame without modules leaves the bounds at their extremes: their width wraps, as the game's own
    // arithmetic does.
    AnimLoopDraw(sprite, anim, word(z, kX) - jint::sub((*rect)[2], (*rect)[0]) / 2, word(z, kY));
}

void AnimLoopDraw(ASprite* sprite, int32_t animation, int32_t x, int32_t y) {
    if (!animExists(sprite, animation)) return;
    // Each animation frame lasts two game frames and the sequence repeats: at frameCount 13 with 5
    // frames, 6 % 5 shows frame 1. The counter is global, so zones with the same animation move in
    // step.
    const int32_t aframe = (zrlib().frameCount >> 1) % sprite->getAFrameCount(animation);
    if (!animExists(sprite, animation, aframe)) return;
    SpriteAnimFrameDraw(sprite, zrlib().currentGraphics, animation, aframe, x - PlayMapViewX(),
                        y - TileLayerOrigin(kPlayMapLayer), 0, 0, 0);
}

// currentAttachZone is left as it is; the next HeroZoneInteraction finds that it names no zone and
// lets go.
void AttachZonesClear() {
    FeatureTables& f = features();
    f.attachZoneTable = nullptr;
    f.attachPointTable = nullptr;
    f.attachZoneGrid = nullptr;
}

} // namespace kelvra
