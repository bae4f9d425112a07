#pragma once
// Rectangle, interval and segment tests of the game library. Rectangles come in two forms: corner form
// (x0, y0, x1, y1 with the edges included) and size form (x, y, w, h, where touching edges do not
// overlap). Results that are points or rectangles are left in ZRLib's result fields.
#include <cstdint>

namespace kelvra {

// Size form: 1 when the rectangles share an area.
int32_t RectsOverlap(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t bx, int32_t by, int32_t bw,
                     int32_t bh);
// Size form: 1 when a lies inside b.
int32_t rectContains(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t bx, int32_t by, int32_t bw,
                     int32_t bh);
// Corner form: 1 and the intersection in rectLeft/Top/Right/Bottom, or 0.
int32_t RectIntersect(int32_t ax0, int32_t ay0, int32_t ax1, int32_t ay1, int32_t bx0, int32_t by0,
                      int32_t bx1, int32_t by1);
// 1 when the closed intervals, each given by its ends in any order, share a point.
int32_t intervalsOverlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1);
// 1 when the segment touches the rectangle with corners (rx0, ry0) and (rx1, ry1).
int32_t SegmentRectTest(int32_t rx0, int32_t ry0, int32_t rx1, int32_t ry1, int32_t sx0, int32_t sy0,
                        int32_t sx1, int32_t sy1);

} // namespace kelvra
