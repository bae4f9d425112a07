#pragma once
// Lines into an ARGB int buffer, their alpha fading linearly from alpha0 to alpha1: what the generated
// band images are drawn with.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

// Each pixel rgb | alpha << 24. A steep line (|dx| <= |dy|) writes two pixels a row for rows y0 .. y1 - 1,
// a shallow one one pixel a column for columns x0 .. x1 - 1, both starting one step in. A pixel that
// falls outside its row of `stride` or outside the buffer is skipped (reported once).
void RgbLineDraw(IntArray* buffer, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                 int32_t rgb, int32_t alpha0, int32_t alpha1);
// n side by side lines, moved right one pixel each when steep, down when shallow.
void RgbThickLineDraw(IntArray* buffer, int32_t stride, int32_t n, int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1, int32_t rgb, int32_t alpha0, int32_t alpha1);

} // namespace kelvra
