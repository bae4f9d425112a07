/*
 * Decides whether rectangles, intervals and segments meet, in whole coordinates. Most tests only
 * return a value, but RectIntersect, clipLine and clipSegment also leave coordinates behind
 * zrlib(); the next call of the same function can overwrite them, so they are to be read right
 * after a positive return. clipLine gets its slope from the fixed-point helpers, and
 * SegmentRectTest uses intervalsOverlap as its first rejection.
 */
#include "gamelib/core/Geometry.h"

#include <algorithm>

#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

using namespace jint;

int32_t ZRLib::cornerRectsOverlap(int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1, int32_t bx0,
                                  int32_t by0, int32_t bx1, int32_t by1) {
    return (ax1 < bx0 || ax0 > bx1 || ay1 < by0 || ay0 > by1) ? 0 : 1;
}

int32_t RectsOverlap(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t bx, int32_t by, int32_t bw,
                     int32_t bh) {
    return (add(bx, bw) > ax && add(by, bh) > ay && bx < add(ax, aw) && by < add(ay, ah)) ? 1 : 0;
}

int32_t rectContains(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t bx, int32_t by, int32_t bw,
                     int32_t bh) {
    return (ax >= bx && add(ax, aw) <= add(bx, bw) && ay >= by && add(ay, ah) <= add(by, bh)) ? 1 : 0;
}

// The later start and the earlier end win on each axis: 0..10 against 5..20 gives 5..10. rectLeft
// and rectRight are stored before the y axis is tested, so a return of 0 can still have changed
// them. Corners must come in ascending order.
int32_t RectIntersect(int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1, int32_t bx0, int32_t by0,
                      int32_t bx1, int32_t by1) {
    ZRLibStatics& s = zrlib();
    bool xOverlap;
    if (ax0 < bx0) {
        xOverlap = ax1 >= bx0;
        if (xOverlap) {
            s.rectLeft = bx0;
            s.rectRight = std::min(ax1, bx1);
        }
    } else {
        xOverlap = bx1 >= ax0;
        if (xOverlap) {
            s.rectLeft = ax0;
            s.rectRight = std::min(bx1, ax1);
        }
    }
    if (!xOverlap) return 0;
    if (ay0 >= by0) {
        if (by1 < ay0) return 0;
        s.rectTop = ay0;
        s.rectBottom = std::min(by1, ay1);
    } else {
        if (ay1 < by0) return 0;
        s.rectTop = by0;
        s.rectBottom = std::min(ay1, by1);
    }
    return 1;
}

int32_t intervalsOverlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    return (std::max(a0, a1) >= std::min(b0, b1) && std::max(b0, b1) >= std::min(a0, a1)) ? 1 : 0;
}

// Clips the endless line through the two points, not just the piece between them. Returns 0 for a
// miss, 2 when both ends fall on one point and 4 otherwise; for a sloping line the first point
// comes from the left edge and the second from the right.
int32_t ZRLib::clipLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t rx, int32_t ry, int32_t rw,
                        int32_t rh) {
    const int32_t right = add(rx, rw);
    const int32_t bottom = add(ry, rh);
    int32_t p[2][2];
    if (x0 == x1) {
        if (x1 < rx || x1 > right) return 0;
        p[0][0] = x1, p[0][1] = ry, p[1][0] = x1, p[1][1] = bottom;
    } else {
        // The slope is 8.8, so a very shallow line can round to 0 and is then treated as level at
        // y1.
        const int32_t k = fixedDiv(sub(y0, y1), sub(x0, x1));
        if (k == 0) {
            if (y1 < ry || y1 > bottom) return 0;
            p[0][0] = rx, p[0][1] = y1, p[1][0] = right, p[1][1] = y1;
        } else {
            const int32_t c = sub(y1, fixedMul(k, x1));
            const int32_t edges[2] = {rx, right};
            for (int32_t i = 0; i < 2; ++i) {
                int32_t y = add(fixedMul(k, edges[i]), c);
                int32_t x = edges[i];
                if (y < ry || y > bottom) {
                    // For y = 2x in a 10 by 10 rectangle at the origin, the right edge gives y =
                    // 20; y becomes 10 and x solves to 5.
                    y = y < ry ? ry : bottom;
                    // Solve the line back for x at the clamped y, rounded, in 64 bits.
                    const int64_t solved = add64(div64(int64_t{sub(c, y)} * 512, neg(k)), 1) >> 1;
                    x = static_cast<int32_t>(solved);
                    if (x < rx || x > right) return 0;
                }
                p[i][0] = x;
                p[i][1] = y;
            }
        }
    }
    ObjectArray* points = zrlib().clipPoints;
    if (points)
        for (int32_t i = 0; i < 2; ++i)
            if (auto* point = static_cast<IntArray*>((*points)[i]); point && point->length() >= 2) {
                (*point)[0] = p[i][0];
                (*point)[1] = p[i][1];
            }
    return (p[0][0] == p[1][0] && p[0][1] == p[1][1]) ? 2 : 4;
}

namespace {
// The segment's low and high end on one axis, from the sign of its extent.
bool extentsMiss(int32_t p1, int32_t p2, int32_t q3, int32_t q4) {
    const int32_t a = sub(p2, p1);
    const int32_t b = sub(q3, q4);
    const int32_t lo = a < 0 ? p2 : p1;
    const int32_t hi = a < 0 ? p1 : p2;
    if (b > 0) return hi < q4 || q3 < lo;
    return hi < q3 || q4 < lo;
}

bool outsideRatio(int64_t v, int64_t f) {
    return f > 0 ? (v < 0 || v > f) : (v > 0 || v < f);
}
} // namespace

// d / f and e / f are the crossing's fractions along the first and second segment, and
// outsideRatio checks them against 0 to 1 without dividing. For (0, 0)-(10, 10) and (0, 10)-(10,
// 0), d and e are -100 and f is -200, so the crossing is halfway, at (5, 5).
int32_t ZRLib::clipSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
                           int32_t y4) {
    if (extentsMiss(x1, x2, x3, x4) || extentsMiss(y1, y2, y3, y4)) return 0;
    const int64_t ax = sub(x2, x1), bx = sub(x3, x4), ay = sub(y2, y1), by = sub(y3, y4);
    const int64_t cx = sub(x1, x3), cy = sub(y1, y3);
    const int64_t d = sub64(mul64(by, cx), mul64(bx, cy));
    const int64_t f = sub64(mul64(ay, bx), mul64(ax, by));
    if (outsideRatio(d, f)) return 0;
    const int64_t e = sub64(mul64(ax, cy), mul64(ay, cx));
    if (outsideRatio(e, f)) return 0;
    // With f == 0, outsideRatio lets only d == 0 and e == 0 through, so -1 means segments on one
    // line whose extents meet. The check must come before along, which divides by f.
    if (f == 0) return -1;
    // Rounded to the nearest point: half of f in the direction of the quotient.
    auto along = [&](int64_t extent) {
        const int64_t num = mul64(d, extent);
        const int64_t offset = sameSign(num, f) ? f >> 1 : neg64(f) >> 1;
        return static_cast<int32_t>(div64(add64(num, offset), f));
    };
    ZRLibStatics& s = zrlib();
    s.segmentX = add(x1, along(ax));
    s.segmentY = add(y1, along(ay));
    return 1;
}

int32_t SegmentRectTest(int32_t rx0, int32_t ry0, int32_t rx1, int32_t ry1, int32_t sx0, int32_t sy0,
                        int32_t sx1, int32_t sy1) {
    // The corner test below treats the segment as an endless line, so a segment that stops short
    // of the rectangle has to be rejected here.
    if (!intervalsOverlap(rx0, rx1, sx0, sx1) || !intervalsOverlap(ry0, ry1, sy0, sy1)) return 0;
    const int32_t corners[4][2] = {{rx0, ry0}, {rx1, ry0}, {rx1, ry1}, {rx0, ry1}};
    int32_t first = 0;
    for (int32_t i = 0; i < 4; ++i) {
        // A corner exactly on the line gives 0 and counts as side 1.
        const int32_t side =
            sub(mul(sub(sy0, corners[i][1]), sub(sx1, sx0)), mul(sub(sx0, corners[i][0]), sub(sy1, sy0))) < 0
                ? -1
                : 1;
        if (i == 0)
            first = side;
        else if (side != first)
            return 1;
    }
    return 0;
}

} // namespace kelvra
