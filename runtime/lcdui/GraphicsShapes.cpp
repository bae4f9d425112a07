// The shapes that draw through fillRect and drawLine: round rectangles, ellipse arcs and triangles.
// Every coordinate they compute is in the Graphics' own space and goes through the translated, clipped
// fill and line routines, so none of them writes a pixel itself.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "runtime/lcdui/Graphics.h"

namespace kelvra {

using Graphics = javax_microedition_lcdui_Graphics;

namespace {

// Quadrants of an arc, as bits.
constexpr unsigned kUpperRight = 1, kUpperLeft = 2, kLowerLeft = 4, kLowerRight = 8;

// Floor division by 4 of a value that stands for four times a decision value: rounds half up.
template <class Int> Int roundQuarter(Int fourTimes) {
    Int q = (fourTimes + 2) / 4;
    if ((fourTimes + 2) % 4 < 0) --q;
    return q;
}

// start > 360 becomes start - ((start - 361) / 360 + 1) * 360, which lies in 1..360.
int64_t reduceAngle(int64_t angle) {
    return angle > 360 ? angle - ((angle - 361) / 360 + 1) * 360 : angle;
}

} // namespace

// ---- Round rectangles ----

void Graphics::drawRoundRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t arcWidth, int32_t) {
    roundRect(x, y, width, height, arcWidth, false);
}

void Graphics::fillRoundRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t arcWidth, int32_t) {
    roundRect(x, y, width, height, arcWidth, true);
}

void Graphics::roundRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t arcWidth, bool fill) {
    const int64_t r = std::max<int64_t>(int64_t{arcWidth} - 2, 0) >> 1;
    const int64_t left = x, top = y;
    const int64_t right = left + width - 1, bottom = top + height - 1;
    // The corner centres.
    const int64_t cxL = left + r, cxR = right - r;
    const int64_t cyT = top + r, cyB = bottom - r;

    if (fill) {
        outlineWide(cxL, top, cxR, bottom);
        outlineWide(left, cyT, right, cyB);
    } else {
        lineWide(cxL, top, cxR, top);
        lineWide(cxL, bottom, cxR, bottom);
        lineWide(left, cyT, left, cyB);
        lineWide(right, cyT, right, cyB);
        const int64_t ends[8][2] = {{cxL, top},  {cxR, top},  {cxL, bottom}, {cxR, bottom},
                                    {left, cyT}, {left, cyB}, {right, cyT},  {right, cyB}};
        for (const auto& p : ends)
            fillWide(p[0], p[1], 1, 1);
    }

    // Midpoint circle, one octant; each step is mirrored into the four corners.
    int64_t d = 1 - r, deltaE = 3, deltaSE = 5 - 2 * r, i = 0, j = r;
    while (j > i) {
        ++i;
        if (d < 0) {
            d += deltaE;
            deltaSE += 2;
        } else {
            d += deltaSE;
            deltaSE += 4;
            --j;
        }
        deltaE += 2;
        if (fill) {
            outlineWide(cxL - i, cyT - j, cxR + i, cyB + j);
            outlineWide(cxL - j, cyT - i, cxR + j, cyB + i);
        } else {
            const int64_t points[8][2] = {{cxL - i, cyT - j}, {cxL - j, cyT - i}, {cxR + i, cyT - j},
                                          {cxR + j, cyT - i}, {cxL - i, cyB + j}, {cxL - j, cyB + i},
                                          {cxR + i, cyB + j}, {cxR + j, cyB + i}};
            for (const auto& p : points)
                fillWide(p[0], p[1], 1, 1);
        }
    }
    if (fill) fillWide(cxL, cyT, width - 2 * r, height - 2 * r);
}

// ---- Arcs ----

void Graphics::drawArc(int32_t x, int32_t y, int32_t width, int32_t height, int32_t startAngle,
                       int32_t arcAngle) {
    rasterEllipseArc(x, y, width, height, startAngle, arcAngle, false);
}

void Graphics::fillArc(int32_t x, int32_t y, int32_t width, int32_t height, int32_t startAngle,
                       int32_t arcAngle) {
    rasterEllipseArc(x, y, width, height, startAngle, arcAngle, true);
}

void Graphics::rasterEllipseArc(int32_t x, int32_t y, int32_t width, int32_t height, int32_t startAngle,
                                int32_t arcAngle, bool fill) {
    const int64_t a = width >> 1, b = height >> 1;
    const int64_t start = reduceAngle(startAngle);
    const int64_t end = reduceAngle(start + arcAngle);
    // Only quadrants that [start, end] covers entirely.
    unsigned quadrants = 0;
    if (start == 0 && end >= 90) quadrants |= kUpperRight;
    if (start <= 90 && end >= 180) quadrants |= kUpperLeft;
    if (start <= 180 && end >= 270) quadrants |= kLowerLeft;
    if (start <= 270 && end == 360) quadrants |= kLowerRight;
    if (!quadrants) return;
    const int64_t cx = int64_t{x} + a, cy = int64_t{y} + b;
    // The decision values need more than 64 bits only for sizes far beyond any screen.
    if (std::max(std::abs(a), std::abs(b)) <= (int64_t{1} << 14))
        walkEllipse<int64_t>(cx, cy, a, b, quadrants, fill);
    else
        walkEllipse<__int128>(cx, cy, a, b, quadrants, fill);
}

void Graphics::plotArcQuadrants(int64_t cx, int64_t cy, int64_t dx, int64_t dy, unsigned quadrants,
                                bool fill) {
    // The outline plots the point; the fill spans from the centre column to it, both included.
    const int64_t w = fill ? dx + 1 : 1;
    if (quadrants & kUpperRight) fillWide(fill ? cx : cx + dx, cy - dy, w, 1);
    if (quadrants & kUpperLeft) fillWide(cx - dx, cy - dy, w, 1);
    if (quadrants & kLowerLeft) fillWide(cx - dx, cy + dy, w, 1);
    if (quadrants & kLowerRight) fillWide(fill ? cx : cx + dx, cy + dy, w, 1);
}

// Midpoint ellipse with exact integer decision values: the quarter terms are carried as four times the
// value and rounded half up once.
template <class Int>
void Graphics::walkEllipse(int64_t cx, int64_t cy, int64_t a64, int64_t b64, unsigned quadrants, bool fill) {
    const Int a = a64, b = b64;
    const Int a2 = a * a, b2 = b * b;
    int64_t dx = 0, dy = b64;
    plotArcQuadrants(cx, cy, dx, dy, quadrants, fill);

    Int px = 0, py = 2 * a2 * b;
    Int p = roundQuarter<Int>(4 * b2 - 4 * a2 * b + a2);
    while (px < py) {
        px += 2 * b2;
        if (p >= 0) {
            --dy;
            py -= 2 * a2;
            p -= py;
        }
        ++dx;
        p += px + b2;
        plotArcQuadrants(cx, cy, dx, dy, quadrants, fill);
    }

    if (dy < 1) return;
    const Int twoDxPlusOne = 2 * Int(dx) + 1, dyLess = Int(dy) - 1;
    p = roundQuarter<Int>(b2 * twoDxPlusOne * twoDxPlusOne + 4 * a2 * dyLess * dyLess - 4 * a2 * b2);
    while (dy > 0) {
        py -= 2 * a2;
        Int q = p - py;
        --dy;
        if (p <= 0) {
            px += 2 * b2;
            q += px;
            ++dx;
        }
        p = q + a2;
        plotArcQuadrants(cx, cy, dx, dy, quadrants, fill);
    }
}

// ---- Triangles ----

void Graphics::fillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    int64_t px[3] = {x1, x2, x3}, py[3] = {y1, y2, y3};
    // Two passes of compare-and-swap; points on one row keep their order.
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < 2; ++k)
            if (py[k] > py[k + 1]) {
                std::swap(px[k], px[k + 1]);
                std::swap(py[k], py[k + 1]);
            }
    // 24.8 slopes, truncated; 0 for a horizontal edge.
    auto slope = [&](int from, int to) {
        return py[from] == py[to] ? int64_t{0} : (px[to] - px[from]) * 256 / (py[to] - py[from]);
    };
    const int64_t s01 = slope(0, 1), s02 = slope(0, 2), s12 = slope(1, 2);
    int64_t xa = px[0] * 256, xb = px[0] * 256;
    if (py[0] == py[1]) {
        xa = std::min(px[0], px[1]) * 256;
        xb = std::max(px[0], px[1]) * 256;
    }
    // Rows outside the clip draw nothing; the edges are stepped over them in one go, which gives the
    // same edge positions as stepping row by row.
    const pixels::Surface s = targetSurface();
    if (s.empty() || !opaque()) return;
    const Clip c = clipWithin(s);
    const int64_t firstRow = c.y1 - m_translateY, endRow = c.y2 - m_translateY;
    auto part = [&](int64_t y, int64_t end, int64_t stepA, int64_t stepB) {
        if (y < firstRow) {
            const int64_t skipped = std::min(firstRow, end) - y;
            if (skipped > 0) {
                xa += skipped * stepA;
                xb += skipped * stepB;
                y += skipped;
            }
        }
        for (; y < end && y < endRow; ++y) {
            fillWide(xa >> 8, y, (xb >> 8) - (xa >> 8), 1);
            xa += stepA;
            xb += stepB;
        }
    };
    part(py[0], py[1], std::min(s01, s02), std::max(s01, s02));
    part(py[1], py[2] + 1, std::max(s12, s02), std::min(s12, s02));
}

} // namespace kelvra
