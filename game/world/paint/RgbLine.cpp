/*
 * Rasterises lines into an int buffer with fixed-point steps: positions in 1/65536 pixel, alpha in
 * 1/256. RgbLineDraw picks the longer axis, orders the ends along it and advances the other
 * coordinate and the alpha once per row or column. Its pixels go through plot, which does the
 * bounds check and overwrites what was there, without blending.
 */
#include "game/world/paint/RgbLine.h"

#include <cstdlib>
#include <utility>

#include "game/world/paint/PaintState.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

namespace {

void plot(IntArray* buffer, int32_t stride, int32_t x, int32_t y, int32_t rgb, int32_t alpha) {
    // Computed in 64 bits so that a far-off row cannot wrap back into range. x is tested on its
    // own, since one past the row's end would land in the next row.
    const int64_t i = int64_t(y) * stride + x;
    if (x < 0 || x >= stride || i < 0 || i >= buffer->length()) {
        PaintStatics& s = paintState();
        if (!s.lineOutsideReported) {
            s.lineOutsideReported = 1;
            DebugPrintf("rgb line: pixel (%d, %d) lies outside its %d-wide buffer; skipped\n", x, y, stride);
        }
        return;
    }
    (*buffer)[static_cast<int32_t>(i)] =
        static_cast<int32_t>((uint32_t(rgb) & 0xFFFFFFu) | (uint32_t((alpha + 128) >> 8) & 0xFFu) << 24);
}

} // namespace

void RgbLineDraw(IntArray* buffer, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                 int32_t rgb, int32_t alpha0, int32_t alpha1) {
    if (!buffer || stride < 1) return;
    if (std::abs(x1 - x0) <= std::abs(y1 - y0)) {
        if (y1 < y0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            // The alphas are swapped with their ends, so the fade keeps its direction on the
            // picture.
            std::swap(alpha0, alpha1);
        }
        const int32_t n = y1 - y0;
        // n is 0 when both ends are the same point; the loop then draws nothing. Differences must
        // stay below 32768 to fit the shift.
        const int32_t xStep = n ? ((x1 - x0) << 16) / n : 0;
        const int32_t aStep = n ? ((alpha1 - alpha0) << 8) / n : 0;
        // From (0, 0) to (2, 4) the step is half a pixel and rows 0 to 3 start at x = 0, 1, 1, 2.
        // Alpha starts without the extra step: 0 to 255 gives 0, 64, 128, 191.
        int32_t x = (x0 << 16) + xStep, a = alpha0 << 8;
        for (int32_t row = y0; row < y1; ++row, x += xStep, a += aStep) {
            plot(buffer, stride, x >> 16, row, rgb, a);
            plot(buffer, stride, (x >> 16) + 1, row, rgb, a);
        }
        return;
    }
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        std::swap(alpha0, alpha1);
    }
    // At least 1 here, because |dx| is greater than |dy|, so the divisions need no guard.
    const int32_t n = x1 - x0;
    const int32_t yStep = ((y1 - y0) << 16) / n;
    const int32_t aStep = ((alpha1 - alpha0) << 8) / n;
    int32_t y = (y0 << 16) + yStep, a = alpha0 << 8;
    for (int32_t column = x0; column < x1; ++column, y += yStep, a += aStep)
        plot(buffer, stride, column, y >> 16, rgb, a);
}

void RgbThickLineDraw(IntArray* buffer, int32_t stride, int32_t n, int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1, int32_t rgb, int32_t alpha0, int32_t alpha1) {
    // Must be the same test as in RgbLineDraw, or the copies would be shifted along the line.
    // Steep copies overlap by one column, so n of them cover n + 1; the overlap is just rewritten
    // with equal values.
    const bool steep = std::abs(x1 - x0) <= std::abs(y1 - y0);
    for (int32_t i = 0; i < n; ++i) {
        if (steep)
            RgbLineDraw(buffer, stride, x0 + i, y0, x1 + i, y1, rgb, alpha0, alpha1);
        else
            RgbLineDraw(buffer, stride, x0, y0 + i, x1, y1 + i, rgb, alpha0, alpha1);
    }
}

} // namespace kelvra
