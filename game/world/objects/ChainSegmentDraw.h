#pragma once
// The thick line of chains, tethers and pendulums: a centre line with a line on each side, in the
// colours of a row of chainColours. Paints on the library's current graphics. Game thread only.
#include <cstdint>

namespace kelvra {

// Shade -1: the style's own colours (0xFF00FF lines left out); -2: row 16, three lines only; 0..100:
// each colour between rows 14 and 15 (style 6) or 16 and 17 by that percentage. Style 6 adds two
// outer lines, except with shade -2.
void ChainSegmentDraw(int32_t style, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t shade);

} // namespace kelvra
