#pragma once
// The per-frame pass over map layer 2 against its own view, and the switch of the state-19 paint's
// background passes (tile layers 0 and 1 and their companions).
#include <cstdint>

namespace kelvra {

// The cells of map layer 2 its view covers: rows from its view y / T to (view y + picture height) / T,
// columns from its view x / T to (view x + picture width) / T, each clamped to the layer (T and the
// picture being the program's). Empty (last below first) for a layer without cells.
struct LayerCellRange {
    int32_t firstColumn, lastColumn, firstRow, lastRow;
};
LayerCellRange BackgroundLayerRange();

// Reads every cell of that range, and switches the background passes on while the level has a
// background layer to paint (layer 0 or 1 holding cells), off otherwise.
void BackgroundLayerUpdate();

} // namespace kelvra
