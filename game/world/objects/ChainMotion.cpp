/*
 * Moves the chains of the level objects and runs what is special to each kind. LevelObjectsTick
 * gathers frame time and spends it in equal steps; each step updates the objects in view, then
 * those anywhere on the grid that must go on off screen. An update moves the points, pulls the
 * segments toward their rest lengths and then does the work of the object's kind. It may refile or
 * destroy the object or query the grid again, and the loops over objects are arranged to bear
 * that.
 */
#include "game/entities/core/Entity.h"
#include "game/world/WorldState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/objects/LevelObjectsInternal.h"
#include "game/world/pool/PoolState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

namespace {

constexpr int32_t kGravityPush = 2048;
constexpr int32_t kConstraintPasses = 8;
constexpr int32_t kSwingPush = 64;
constexpr int32_t kHookSprite = 18;
constexpr int32_t kObjectiveKindCode = 4;

// A cut piece has to run out and a timed chain has to keep its cycle while nobody sees them; other
// objects rest until they are near the view.
bool alwaysActive(int32_t object) {
    const int32_t kind = objWord(object, lobj::kKind);
    if (kind == 9) return true;
    const int32_t c = objWord(object, lobj::kParamC);
    return kind == 0 && (c == lobj::kTimedDown || c == lobj::kTimedUp || c == lobj::kTimedComingDown);
}

// Whether the hero holds a point of this object's chain.
bool heroHolds(int32_t object) {
    const cEntity* hero = entityTable().heroEntity;
    if (!hero) return false;
    const int32_t h = hero->heldSegment;
    // Only the offset of a whole point record may be used as an index; -1, the value for no hold,
    // fails here too.
    if (h < 0 || h >= kChainPointCount * kChainPointInts || h % kChainPointInts != 0) return false;
    return pts()[h + cpt::kOwner] == object;
}

int32_t frameDelta() {
    return zrlib().frameDelta;
}

// The timed chain's cycle: down, retracting, coming down.
void timedChainStep(int32_t object) {
    const int32_t dt = frameDelta();
    const int32_t timer = objWord(object, lobj::kTimer);
    switch (objWord(object, lobj::kParamC)) {
    case lobj::kTimedDown: {
        const int32_t a = objWord(object, lobj::kParamA);
        // The down time is a * 80, and the shade climbs over its last 28 * a. With a = 10 it
        // starts at 520, and at 660 it is (660 - 520) * 100 / 280 = 50.
        const int32_t elapsed = a * 80 - timer;
        // With a down time of 0 there is no progress to show: the shade stays.
        if (a != 0 && elapsed >= a * 5200 / 100)
            setObjWord(object, lobj::kDisplayState, ((elapsed - 52 * a) * 100) / (28 * a));
        if (timer < 1) {
            setObjWord(object, lobj::kParamC, lobj::kTimedUp);
            setObjWord(object, lobj::kDisplayState, 100);
            // The timer is 0 or less here, so adding it takes the overshoot off the next phase.
            setObjWord(object, lobj::kTimer, timer + objWord(object, lobj::kValue) * 80);
        }
        break;
    }
    case lobj::kTimedUp:
        // ChainShorten stands first so that the chain goes on retracting whatever the timer says.
        // The phase ends only when no length is left and the time is up.
        if (ChainShorten(object, dt * 32) && timer < 1) {
            setObjWord(object, lobj::kParamC, lobj::kTimedComingDown);
            setObjWord(object, lobj::kDisplayState, -2);
            // The down time already starts here, so coming down uses up part of it.
            setObjWord(object, lobj::kTimer, timer + objWord(object, lobj::kParamA) * 80);
        }
        break;
    case lobj::kTimedComingDown:
        if (ChainLengthen(object, dt * 32)) setObjWord(object, lobj::kParamC, lobj::kTimedDown);
        break;
    default:
        break;
    }
}

// A cut piece blinks ever faster and ends; false when it was destroyed.
bool pieceStep(int32_t object) {
    int32_t timer = objWord(object, lobj::kTimer) - frameDelta();
    setObjWord(object, lobj::kTimer, timer);
    if (timer <= 0) {
        const int32_t shown = objWord(object, lobj::kParamA) == 0 ? 1 : 0;
        setObjWord(object, lobj::kParamA, shown);
        int32_t value = objWord(object, lobj::kValue);
        // On each flip back to 0 the period loses a quarter: 1400 becomes 1050, then 788. Once a
        // quarter rounds to 0, at a period below 4, the piece is destroyed.
        if (shown == 0) {
            const int32_t q = value / 4;
            value -= q;
            setObjWord(object, lobj::kValue, value);
            if (q == 0 || value < 1) {
                LevelObjectDestroy(object);
                return false;
            }
        }
        // Adding to the overrun timer keeps the rhythm even when a frame was long.
        setObjWord(object, lobj::kTimer, timer + value);
    }
    const int32_t cell = objWord(object, lobj::kGridCell);
    const int32_t first = objWord(object, lobj::kFirstPoint);
    const IntArray& c = pts();
    // A piece moves freely, so it is filed again by its first point.
    LevelObjectMoveTo(object, (c[first + cpt::kX] + LevelObjectCellOriginX(cell) * 256) >> 8,
                      (c[first + cpt::kY] + LevelObjectCellOriginY(cell) * 256) >> 8);
    return true;
}

// The hook's look gives its end frame; a look outside the table is a hook without one.
void hookStep(int32_t object) {
    const IntArray& c = pts();
    const int32_t cell = objWord(object, lobj::kGridCell);
    const int32_t last = objWord(object, lobj::kLastPoint);
    const int32_t lx = mapPixel(LevelObjectCellOriginX(cell), c[last + cpt::kX]);
    const int32_t ly = mapPixel(LevelObjectCellOriginY(cell), c[last + cpt::kY]);
    int32_t w = 0, h = 0;
    const IntArray* looks = world().tables.hookLooks;
    const int32_t look = objWord(object, lobj::kAttachPoint);
    // A look takes two words and its end frame is the second: look 3 reads element 7, so the table
    // must reach that far.
    if (!looks || look < 0 || look * 2 + 1 >= looks->length()) {
        LevelObjectStatics& s = levelObjectState();
        if (!s.hookLookReported) {
            s.hookLookReported = 1;
            DebugPrintf("level objects: hook %d has look %d, which the look table does not hold\n", object,
                        look);
        }
    } else if (const ASprite* sprite = levelSprite(kHookSprite)) {
        const int32_t frame = (*looks)[look * 2 + 1];
        if (frame >= 0 && frame < sprite->getFrameCount()) {
            w = sprite->getFrameWidth(frame);
            h = sprite->getFrameHeight(frame);
        }
    }
    // The rectangle is centred on the chain's end; without a usable frame its width and height
    // stay 0.
    TriggersInRectCheck(kObjectiveKindCode, lx - w / 2, ly - h / 2, w, h);
    // The trigger query overwrote the list the caller is walking.
    LevelObjectsInView();
}

void updateOnce(int32_t object, int32_t step) {
    LevelObjectStatics& s = levelObjectState();
    const int32_t index = object / kLevelObjectWords;
    // An object is updated once a run, even if a piece refiled into a later cell is met again
    // there or a repeated query changes the list.
    if (s.updatedInRun[index] == s.updateRun) return;
    s.updatedInRun[index] = s.updateRun;
    LevelObjectUpdate(object, step);
}

} // namespace

void LevelObjectsTick() {
    LevelObjectStatics& s = levelObjectState();
    if (!s.levelObjects || !s.levelObjectGrid) return;
    LevelObjectsInView();
    const int32_t dt = frameDelta();
    // A delta of 33 adds 198 / 4 = 49 to the waiting time; one below 1 adds 64.
    const int32_t scaled = dt >= 1 ? dt * 6 : 256;
    s.levelObjectTickTime += scaled / 4;
    const int32_t period = world().tables.levelObjectTickPeriod;
    // With a period below 1 the loop would never use up the time.
    if (period < 1) return;
    // What is left waits for the next tick: 49 with a period of 20 runs two updates and keeps 9.
    while (s.levelObjectTickTime >= period) {
        LevelObjectsUpdateAll(period);
        s.levelObjectTickTime -= period;
    }
}

void LevelObjectsUpdateAll(int32_t step) {
    LevelObjectStatics& s = levelObjectState();
    if (!s.levelObjects || !s.levelObjectGrid) return;
    // A new run number; wrapping skips 0 so a fresh table's zeros never match.
    s.updateRun = s.updateRun == INT32_MAX ? 1 : s.updateRun + 1;
    const ShortArray& list = *world().grid.gridLinksResult;
    // The count is read anew on each pass because a hook's update repeats the view query.
    for (int32_t i = 0; i < s.levelObjectListCount; ++i) {
        const int32_t object = list[i];
        if (!alwaysActive(object)) updateOnce(object, step);
    }
    ShortArray& grid = *s.levelObjectGrid;
    const int32_t cells = s.levelObjectGridColumns * s.levelObjectGridRows;
    // Cell offsets begin behind the grid's four header words, so k starts at 1. Word 3 of a cell
    // is the head of its list.
    for (int32_t k = 1; k <= cells; ++k) {
        const int32_t cell = k * kGridCellWords;
        for (int32_t m = grid[cell + 3]; m != -1;) {
            // Read before the update, which may refile or destroy m and so change its links.
            const int32_t next = objWord(m, lobj::kGridNext);
            if (alwaysActive(m)) updateOnce(m, step);
            m = next;
        }
    }
}

void LevelObjectUpdate(int32_t object, int32_t step) {
    IntArray& c = pts();
    const int32_t first = objWord(object, lobj::kFirstPoint);
    const int32_t last = objWord(object, lobj::kLastPoint);
    for (int32_t p = first; p != -1; p = c[p + cpt::kNext])
        ChainPointMove(p, step);
    // Correcting one segment disturbs its neighbour, so the passes repeat to bring the whole chain
    // near its rest lengths.
    for (int32_t pass = 0; pass < kConstraintPasses; ++pass)
        for (int32_t p = first; p != last && p != -1; p = c[p + cpt::kNext])
            ChainSegmentConstrain(object, p, c[p + cpt::kNext]);

    switch (objWord(object, lobj::kKind)) {
    case 9:
        // The object may be gone after this, so nothing behind the switch may use it.
        pieceStep(object);
        break;
    case 0:
        // This push waits in the last point until ChainPointMove uses it in the next update.
        if (!heroHolds(object)) LevelObjectChainEnds(object, kSwingPush);
        if (objWord(object, lobj::kTimer) > 0)
            setObjWord(object, lobj::kTimer, objWord(object, lobj::kTimer) - frameDelta());
        timedChainStep(object);
        break;
    case 6:
        if (heroHolds(object)) {
            setObjWord(object, lobj::kDisplayState, -1);
        } else {
            // Rises and falls over 32 ticks: tick 8 gives 50, tick 16 gives 100 and tick 24 gives
            // 150, shown as 50.
            const int32_t t = ((effectState().launcherTick % 32) * 200) / 32;
            setObjWord(object, lobj::kDisplayState, t <= 100 ? t : 200 - t);
        }
        break;
    case 7:
        hookStep(object);
        break;
    default:
        break;
    }
}

void ChainPointMove(int32_t p, int32_t step) {
    IntArray& c = pts();
    // A pinned point keeps its place, and pushes given to it stay unused in its record.
    if (c[p + cpt::kFlags] & cpt::kPinned) return;
    const int32_t px = c[p + cpt::kPushX], py = c[p + cpt::kPushY];
    c[p + cpt::kPushX] = c[p + cpt::kPushY] = 0;
    const int32_t x = c[p + cpt::kX], y = c[p + cpt::kY];
    const int32_t ox = c[p + cpt::kOldX], oy = c[p + cpt::kOldY];
    c[p + cpt::kOldX] = x;
    c[p + cpt::kOldY] = y;
    // The last displacement is repeated as speed. Only the push is scaled by the step, so steps of
    // changing length would change the pace of the motion.
    c[p + cpt::kX] = x + (x - ox) + ((px * step + 128) >> 8);
    // From rest with a step of 16 gravity adds (2048 * 16 + 128) >> 8 = 128, half a pixel.
    c[p + cpt::kY] = y + (y - oy) + (((py + kGravityPush) * step + 128) >> 8);
}

void ChainSegmentConstrain(int32_t, int32_t a, int32_t b) {
    IntArray& c = pts();
    const bool aPinned = c[a + cpt::kFlags] & cpt::kPinned;
    const bool bPinned = c[b + cpt::kFlags] & cpt::kPinned;
    if (aPinned && bPinned) return;
    const int32_t dx = c[b + cpt::kX] - c[a + cpt::kX];
    const int32_t dy = c[b + cpt::kY] - c[a + cpt::kY];
    const int32_t d = ApproxDistance(dx, dy);
    // Points in the same place give no direction to correct along, and the division below needs d
    // above 0.
    if (d == 0) return;
    // If d is 2560 straight down and the rest length 2048, f is 51 and cy is 510: two free points
    // move 255 each toward the other, while a pinned one leaves all 510 to its neighbour. A
    // segment that is too short gives a negative f and is pushed apart.
    const int64_t f = (int64_t{d - c[b + cpt::kSegmentLength]} * 256) / d;
    int32_t cx = static_cast<int32_t>((f * dx) >> 8);
    int32_t cy = static_cast<int32_t>((f * dy) >> 8);
    if (!aPinned) {
        if (!bPinned) {
            cx >>= 1;
            cy >>= 1;
        }
        // The old positions are left alone, so the correction also becomes speed in the next move.
        c[a + cpt::kX] += cx;
        c[a + cpt::kY] += cy;
    }
    if (!bPinned) {
        c[b + cpt::kX] -= cx;
        c[b + cpt::kY] -= cy;
    }
}

void LevelObjectMoveTo(int32_t object, int32_t x, int32_t y) {
    // Outside the map there is no cell to file in, so the object keeps its old one.
    if (x < 0 || x >= PlayMapWidth() || y < 0 || y >= PlayMapHeight()) return;
    const int32_t oldCell = objWord(object, lobj::kGridCell);
    const int32_t newCell = LevelObjectGridCell(x, y);
    if (oldCell == newCell) return;
    const int32_t ox = LevelObjectCellOriginX(oldCell), oy = LevelObjectCellOriginY(oldCell);
    LevelObjectUnfile(object);
    const int32_t cell = LevelObjectFile(object, x, y);
    const int32_t sx = (ox - LevelObjectCellOriginX(cell)) * 256;
    const int32_t sy = (oy - LevelObjectCellOriginY(cell)) * 256;
    IntArray& c = pts();
    // Shifts old and present positions alike, so the chain keeps its place on the map and its
    // speed. Going from a cell origin of 256 to one of 512 adds -65536 to each x.
    for (int32_t p = objWord(object, lobj::kFirstPoint); p != -1; p = c[p + cpt::kNext]) {
        c[p + cpt::kX] += sx;
        c[p + cpt::kOldX] += sx;
        c[p + cpt::kY] += sy;
        c[p + cpt::kOldY] += sy;
    }
}

void TriggersInRectCheck(int32_t kindCode, int32_t x, int32_t y, int32_t w, int32_t h) {
    LevelObjectStatics& s = levelObjectState();
    if (!s.levelTriggers || !s.levelTriggerGrid) return;
    const int32_t n = GridQueryRect(s.levelTriggerGrid, x, y, x + w, y + h, s.levelTriggers);
    const ShortArray& list = *world().grid.gridLinksResult;
    const ShortArray& t = *s.levelTriggers;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t e = list[i];
        if (t[e + trig::kKindCode] != kindCode) continue;
        // The grid query also returns triggers from the cells around the rectangle, so each one is
        // tested exactly.
        if (!RectsOverlap(t[e + trig::kX], t[e + trig::kY], t[e + trig::kWidth], t[e + trig::kHeight], x, y,
                          w, h))
            continue;
        if (s.triggerObjectiveCheck) s.triggerObjectiveCheck(e);
    }
}

} // namespace kelvra
