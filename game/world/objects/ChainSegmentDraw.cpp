/*
 * Paints one chain segment as parallel lines on the current graphics, or nothing when there is
 * none. The segment's slope decides whether the side lines shift in x or in y, the shade decides
 * which colour rows are read or blended, and the lines are then drawn from the same two end points
 * with small offsets.
 */
#include "game/world/objects/ChainSegmentDraw.h"

#include "game/world/WorldState.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

constexpr int32_t kHidden = 0xFF00FF;
constexpr int32_t kWideStyle = 6;
constexpr int32_t kPlainShade = -1, kDarkShade = -2;
constexpr int32_t kDarkRow = 16;

// Colour n (0 centre, 1 plus side, 2 minus side) of a row; hidden when the table or row is missing.
int32_t rowColour(int32_t row, int32_t n) {
    const IntArray* colours = world().tables.chainColours;
    // Three ints a row: row 16 with n 2 is entry 50.
    const int32_t i = row * 3 + n;
    if (!colours || row < 0 || i >= colours->length()) return kHidden;
    return (*colours)[i];
}

} // namespace

void ChainSegmentDraw(int32_t style, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t shade) {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    // The rounded angle is tested against windows centred on 64 and 192. Inside them the side
    // lines shift in x, elsewhere in y, so they lie beside the segment and not along it.
    const int32_t a = (VectorAngle(x2 - x1, y2 - y1) + 128) >> 8;
    const bool steep = (a >= 32 && a <= 96) || (a >= 160 && a <= 224);
    const int32_t ox = steep ? 1 : 0, oy = steep ? 0 : 1;

    int32_t colour[3];
    for (int32_t n = 0; n < 3; ++n) {
        if (shade == kPlainShade) {
            colour[n] = rowColour(style, n);
        } else if (shade == kDarkShade) {
            colour[n] = rowColour(kDarkRow, n);
        } else {
            const int32_t from = style == kWideStyle ? 14 : 16;
            colour[n] = ColourLerp(rowColour(from, n), rowColour(from + 1, n), shade);
        }
    }
    // Only the style's own colours may leave a line out.
    auto line = [&](int32_t c, int32_t dx, int32_t dy) {
        if (shade == kPlainShade && c == kHidden) return;
        g->setColor(c);
        g->drawLine(x1 + dx, y1 + dy, x2 + dx, y2 + dy);
    };
    line(colour[1], ox, oy);
    line(colour[0], 0, 0);
    line(colour[2], -ox, -oy);
    if (style == kWideStyle && shade != kDarkShade) {
        line(colour[1], 2 * ox, 2 * oy);
        line(colour[2], -2 * ox, -2 * oy);
    }
}

} // namespace kelvra
