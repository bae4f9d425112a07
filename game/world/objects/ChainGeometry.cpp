/*
 * Finds level objects by position and measures or changes their chains. The queries leave the hits
 * in the world's shared link list and their number in levelObjectListCount; another grid query
 * replaces the list but not that number, so the two must be used before one runs. The length
 * functions work on the rest length that each point keeps for the segment leading to it from the
 * previous point. They leave the points where they are, except that ChainLengthen also places
 * those it passes.
 */
#include <cstdlib>

#include "classlib/vm/StaticClass.h"
#include "game/world/WorldLengths.h"
#include "game/world/WorldState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/objects/LevelObjectsInternal.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

int32_t queryRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    LevelObjectStatics& s = levelObjectState();
    s.levelObjectListCount =
        s.levelObjectGrid ? GridQueryRect(s.levelObjectGrid, x1, y1, x2, y2, s.levelObjects) : 0;
    return s.levelObjectListCount;
}

} // namespace

int32_t LevelObjectsInView() {
    // Asks for a single point, the middle of the picture; the grid's margin widens that to at most
    // nine cells.
    const int32_t x = PlayMapViewX() + PlayPictureWidth() / 2;
    const int32_t y = TileLayerOrigin(kPlayMapLayer) + PlayPictureHeight() / 2;
    return queryRect(x, y, x, y);
}

int32_t LevelObjectsAtPoint(int32_t x, int32_t y) {
    return queryRect(x, y, x, y);
}

int32_t LevelObjectsInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return queryRect(x1, y1, x2, y2);
}

int32_t ChainPointNearestInView(int32_t x, int32_t y, int32_t facing) {
    const int32_t n = LevelObjectsInView();
    const ShortArray& list = *world().grid.gridLinksResult;
    const IntArray& c = pts();
    const WorldLengths& window = worldLengths();
    int32_t best = -1, bestD = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t object = list[i];
        if (objWord(object, lobj::kKind) != 7) continue;
        const int32_t last = objWord(object, lobj::kLastPoint);
        const int32_t cell = objWord(object, lobj::kGridCell);
        const int32_t hx = mapPixel(LevelObjectCellOriginX(cell), c[last + cpt::kX]);
        const int32_t hy = mapPixel(LevelObjectCellOriginY(cell), c[last + cpt::kY]);
        if (!PointOnScreen(hx, hy)) continue;
        // Facing 1 takes hooks left of x, another value those to the right; one exactly at x is
        // not taken.
        if (facing == 1 ? !(hx < x) : !(hx > x)) continue;
        // The sum of both axes, not the straight line: 30 across and 40 up count as 70. Both
        // limits are within reach, and the first of equals is kept.
        const int32_t d = std::abs(x - hx) + std::abs(y - hy);
        if (d < window.hookGrabNear || d > window.hookGrabFar) continue;
        if (best == -1 || d < bestD) {
            best = object;
            bestD = d;
        }
    }
    if (best == -1) return -1;
    // Cell 20 and point 130 give 20 * 65536 + 130 = 1310850. The caller must check for -1 before
    // splitting the halves.
    return (objWord(best, lobj::kGridCell) << 16) | (objWord(best, lobj::kLastPoint) & 0xFFFF);
}

void LevelObjectChainEnds(int32_t object, int32_t amount) {
    IntArray& c = pts();
    const int32_t f = objWord(object, lobj::kFirstPoint);
    const int32_t l = objWord(object, lobj::kLastPoint);
    const int32_t fx = c[f + cpt::kX], lx = c[l + cpt::kX], lox = c[l + cpt::kOldX];
    // Pushes the last point back toward the first one's x unless it is moving away, which feeds
    // the return swing. A chain hanging straight and still meets this test by equality and so
    // begins to swing.
    if (fx <= lx && lx <= lox)
        c[l + cpt::kPushX] -= amount;
    else if (fx > lx && lx > lox)
        c[l + cpt::kPushX] += amount;
}

void LevelObjectHalt(int32_t object) {
    IntArray& c = pts();
    const int32_t first = objWord(object, lobj::kFirstPoint);
    for (int32_t p = objWord(object, lobj::kLastPoint); p != first && p != -1; p = c[p + cpt::kPrev]) {
        // A point's speed is the gap between its old and present positions, so making them equal
        // stops it. The first point and any waiting pushes are left alone.
        c[p + cpt::kOldX] = c[p + cpt::kX];
        c[p + cpt::kOldY] = c[p + cpt::kY];
    }
}

namespace {

// Shortens every segment by step (not below 0) and returns what rest length is left.
int32_t shortenAll(int32_t object, int32_t step) {
    IntArray& c = pts();
    const int32_t first = objWord(object, lobj::kFirstPoint);
    int32_t total = 0;
    for (int32_t p = objWord(object, lobj::kLastPoint); p != first && p != -1; p = c[p + cpt::kPrev]) {
        // Segments of 300 and 100 with a step of 128 become 172 and 0, and the total is 172.
        int32_t v = c[p + cpt::kSegmentLength] - step;
        if (v < 0)
            v = 0;
        else
            total += v;
        c[p + cpt::kSegmentLength] = v;
    }
    return total;
}

} // namespace

bool ChainLengthAdjust(int32_t object, int32_t step) {
    // Rounds to a whole pixel before comparing: 1000 becomes 1024. The chain is shortened whatever
    // the answer.
    return ((shortenAll(object, step) + 128) & ~255) < worldLengths().shortChain;
}

bool ChainShorten(int32_t object, int32_t step) {
    return shortenAll(object, step) == 0;
}

bool ChainLengthen(int32_t object, int32_t amount) {
    IntArray& c = pts();
    int32_t b = objWord(object, lobj::kFirstPoint);
    int32_t n = c[b + cpt::kNext];
    const int32_t count = objWord(object, lobj::kPointCount);
    // A one-point chain has no segment to grow (and no nominal length to divide out).
    if (count < 2 || n == -1) return true;
    // A length of 110 with 12 points gives 110 * 256 / 11 = 2560, ten pixels a segment.
    const int32_t nominal = objWord(object, lobj::kLength) * 256 / (count - 1);
    if (amount < 1) return false;
    while (amount > 0) {
        if (n == -1) return true;
        const int32_t old = c[n + cpt::kSegmentLength];
        if (old != nominal) {
            const int32_t grown = old + amount;
            // A segment that just reaches the nominal length still answers false; a later call
            // passes over it and finds the end.
            if (grown <= nominal) {
                c[n + cpt::kSegmentLength] = grown;
                return false;
            }
            amount = nominal + amount - grown;
            c[n + cpt::kSegmentLength] = nominal;
        }
        // Sets the point's height one segment below the previous one, with the old y alike so that
        // the growth does not become falling speed.
        c[n + cpt::kY] = c[n + cpt::kOldY] = c[b + cpt::kY] + c[n + cpt::kSegmentLength];
        b = n;
        n = c[n + cpt::kNext];
    }
    return n == -1;
}

int32_t ChainLengthBetween(int32_t a, int32_t b) {
    const IntArray& c = pts();
    int32_t total = 0;
    // Point a must come before b in the chain, or the walk runs on to the start; equal points give
    // 0.
    for (int32_t p = b; p != a && p != -1; p = c[p + cpt::kPrev])
        total += c[p + cpt::kSegmentLength];
    return total;
}

} // namespace kelvra
