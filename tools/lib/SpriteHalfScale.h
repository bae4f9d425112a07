#pragma once
// Sprites at half size, for kelvra_qvga's levels: the sheet scaled down and every length of the
// description (module rectangles, frame module offsets, frame rectangles, aframe offsets) halved, so
// anchors stay where they were on the smaller art.
#include "tools/lib/SpriteWriter.h"

namespace kelvra::tools {

// Every second pixel of every second row, from the top-left one: no colour is mixed, so the sheet keeps
// its palette and its transparent pixels. Odd sizes are truncated.
SheetImage halveSheet(const SheetImage& sheet);

// Halves a description's lengths, truncated. An image module keeps the cells its edges fall in: its
// left and top are halved and its right and bottom edges too, so neighbouring modules still meet; a
// module that had pixels keeps at least one row and column.
void halveSpriteDescription(SpriteSource& description);

} // namespace kelvra::tools
