/*
 * Sweeps a box along a straight move and looks for a chain segment it meets.
 * LevelObjectContactResolve places the box at points along the move, LevelObjectsFirstContact
 * tries the listed objects there, and LevelObjectContactTest compares the box with one object's
 * segments. They pass their data through the shared probe record and take the objects from the
 * last level object query, so that query must come first with no other grid query after it. The
 * result is the offset of the point ending the hit segment, or -1; the probe then holds the
 * contact position relative to the object's cell.
 */
#include <algorithm>
#include <cstdlib>

#include "game/world/WorldState.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/objects/LevelObjectsInternal.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

namespace {

constexpr int32_t kAlwaysSkipped = 0x390; // kinds 4, 7, 8 and 9
// Element numbers of the probe record, with positions and sizes in 1/256 pixel. kExcluded names
// one object to leave out, and bit k of kMask leaves out kind k.
enum Probe { kPrevX, kPrevY, kCurX, kCurY, kBoxX, kBoxY, kBoxW, kBoxH, kExcluded, kMask };

IntArray& probe() {
    return *world().tables.chainContactProbe;
}

// Writes position and box afresh for each test, because the object loop shifts the box into each
// object's cell.
int32_t testAt(int32_t x, int32_t y, int32_t ox, int32_t oy) {
    IntArray& pr = probe();
    pr[kCurX] = x;
    pr[kCurY] = y;
    pr[kBoxX] = x + ox;
    pr[kBoxY] = y + oy;
    return LevelObjectsFirstContact();
}

bool inBounds(int32_t v, int32_t a, int32_t b) {
    return std::min(a, b) <= v && v <= std::max(a, b);
}

} // namespace

int32_t LevelObjectContactResolve() {
    if (!world().tables.chainContactProbe) return -1;
    IntArray& pr = probe();
    const int32_t w = pr[kBoxW], h = pr[kBoxH];
    // Also keeps the vertical sweep below from dividing by a height of 0.
    if (h == 0) return -1;
    const int32_t x0 = pr[kPrevX], y0 = pr[kPrevY], x1 = pr[kCurX], y1 = pr[kCurY];
    const int32_t ox = pr[kBoxX] - x1, oy = pr[kBoxY] - y1;
    // Held in 64 bits because the products of step and distance below can outgrow 32.
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    if (dx != 0 || dy != 0) {
        if (std::llabs(dx) > std::llabs(dy)) {
            // A box without width cannot step sideways: only its end position is tested.
            if (w != 0) {
                const int32_t step = x1 < x0 ? -w : w;
                const int64_t n = std::llabs(dx) / std::abs(w);
                int64_t a = 0;
                int32_t x = x0;
                // For a move from (0, 0) to (2560, 512) with w = 1024, n is 2: the tests fall at
                // (0, 0) and (1024, 204), and the end follows after the loop. Dividing the running
                // product at each test keeps rounding errors from adding up.
                for (int64_t i = 0; i < n; ++i) {
                    const int32_t r = testAt(x, static_cast<int32_t>(y0 + a / dx), ox, oy);
                    if (r != -1) return r;
                    a += int64_t{step} * dy;
                    x += step;
                }
            }
        } else {
            const int32_t step = y1 < y0 ? -h : h;
            const int64_t n = std::llabs(dy) / std::abs(h);
            int64_t a = 0;
            int32_t y = y0;
            for (int64_t i = 0; i < n; ++i) {
                const int32_t r = testAt(static_cast<int32_t>(x0 + a / dy), y, ox, oy);
                if (r != -1) return r;
                a += int64_t{step} * dx;
                y += step;
            }
        }
    }
    return testAt(x1, y1, ox, oy);
}

int32_t LevelObjectsFirstContact() {
    const LevelObjectStatics& s = levelObjectState();
    if (!s.levelObjects || !s.levelObjectGrid) return -1;
    IntArray& pr = probe();
    const int32_t ax = pr[kBoxX], ay = pr[kBoxY];
    const int32_t excluded = pr[kExcluded];
    const int32_t mask = pr[kMask] | kAlwaysSkipped;
    const ShortArray& list = *world().grid.gridLinksResult;
    for (int32_t i = 0; i < s.levelObjectListCount; ++i) {
        const int32_t object = list[i];
        const int32_t cell = objWord(object, lobj::kGridCell);
        // Chain points are stored relative to their object's cell, so the box is moved into that
        // frame. Starting from ax and ay each time keeps the shifts from adding up.
        pr[kBoxX] = ax - LevelObjectCellOriginX(cell) * 256;
        pr[kBoxY] = ay - LevelObjectCellOriginY(cell) * 256;
        const int32_t kind = objWord(object, lobj::kKind);
        // A kind outside 0 to 31 has no bit in the mask and would be an invalid shift, so it is
        // not masked.
        const bool masked = kind >= 0 && kind < 32 && ((mask >> kind) & 1);
        if (object == excluded || masked) continue;
        const int32_t r = LevelObjectContactTest(object);
        if (r != -1) return r;
    }
    return -1;
}

int32_t LevelObjectContactTest(int32_t object) {
    const int32_t paramC = objWord(object, lobj::kParamC);
    // A timed chain cannot be hit while it is retracted or moving.
    if (paramC == lobj::kTimedUp || paramC == lobj::kTimedComingDown) return -1;
    IntArray& pr = probe();
    const int32_t bx = pr[kBoxX], by = pr[kBoxY], bw = pr[kBoxW], bh = pr[kBoxH];
    const int32_t kind = objWord(object, lobj::kKind);
    const bool across = kind == 1 || kind == 5 || kind == 6;
    const bool along = kind == 0 || kind == 10;
    int32_t lx0 = 0, ly0 = 0, lx1 = 0, ly1 = 0;
    if (across) {
        // These kinds are met by a vertical line through the middle of the box, reaching half a
        // height below it: by = 0 and bh = 4096 give pixels 0 to 24.
        lx0 = lx1 = (bx + bw / 2) >> 8;
        ly0 = by >> 8;
        ly1 = (by + bh + bh / 2) >> 8;
    } else if (along) {
        // These kinds are met by the top edge of the box alone.
        lx0 = bx >> 8;
        lx1 = (bx + bw) >> 8;
        ly0 = ly1 = by >> 8;
    }
    const int32_t first = objWord(object, lobj::kFirstPoint);
    const int32_t last = objWord(object, lobj::kLastPoint);
    if (first == last) return -1;
    const IntArray& c = pts();
    for (int32_t p = first; p != last && p != -1;) {
        const int32_t n = c[p + cpt::kNext];
        if (n == -1) break;
        const int32_t px = c[p + cpt::kX], py = c[p + cpt::kY];
        const int32_t nx = c[n + cpt::kX], ny = c[n + cpt::kY];
        if (across || along) {
            if (ZRLib::clipSegment(lx0, ly0, lx1, ly1, (px + 128) >> 8, (py + 128) >> 8, (nx + 128) >> 8,
                                   (ny + 128) >> 8) == 1) {
                pr[kCurX] = zrlib().segmentX * 256;
                pr[kCurY] = zrlib().segmentY * 256;
                return n;
            }
        } else if (ZRLib::clipLine(px, py, nx, ny, bx, by, bw, bh) != 0 && zrlib().clipPoints) {
            const ObjectArray& cp = *zrlib().clipPoints;
            const IntArray& c0 = *static_cast<IntArray*>(cp[0]);
            const IntArray& c1 = *static_cast<IntArray*>(cp[1]);
            // A clip point counts only if it lies within the segment's range on both axes, which
            // drops crossings beyond its ends.
            const bool in0 = inBounds(c0[0], px, nx) && inBounds(c0[1], py, ny);
            const bool in1 = inBounds(c1[0], px, nx) && inBounds(c1[1], py, ny);
            if (in0 || in1) {
                // With both points valid the one with the smaller y, the higher one, is taken; at
                // equal y it is c1.
                const IntArray& hit = in0 && in1 ? (c0[1] < c1[1] ? c0 : c1) : (in0 ? c0 : c1);
                pr[kCurX] = hit[0];
                pr[kCurY] = hit[1];
                return n;
            }
        }
        p = n;
    }
    return -1;
}

} // namespace kelvra
