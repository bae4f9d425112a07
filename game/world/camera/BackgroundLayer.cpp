/*
 * Turns the view position of layer 2 into an inclusive cell range, visits that range column by
 * column, and then refreshes the background flag from layers 0 and 1.
 */
#include "game/world/camera/BackgroundLayer.h"

#include <algorithm>

#include "game/levels/play/PlayState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/map/PlayMap.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

constexpr int32_t kLayer = 2;

bool holdsCells(int32_t layer) {
    return TileLayerColumnCount(layer) > 0 && TileLayerRowCount(layer) > 0;
}

} // namespace

LayerCellRange BackgroundLayerRange() {
    const int32_t t = PlayMapTileSize();
    const int32_t columns = TileLayerColumnCount(kLayer), rows = TileLayerRowCount(kLayer);
    // The clamps need at least one cell and the division a non-zero size; 0 to -1 makes the
    // update's loops run zero times.
    if (t < 1 || columns < 1 || rows < 1) return {0, -1, 0, -1};
    const int32_t x = TileLayerViewX(kLayer), y = TileLayerOrigin(kLayer);
    // With 16-pixel cells and 20 columns, px 40 gives column 2, and 360 gives 22, clamped to 19.
    const auto column = [&](int32_t px) { return std::clamp(px / t, 0, columns - 1); };
    const auto row = [&](int32_t py) { return std::clamp(py / t, 0, rows - 1); };
    return {column(x), column(x + PlayPictureWidth()), row(y), row(y + PlayPictureHeight())};
}

void BackgroundLayerUpdate() {
    const LayerCellRange r = BackgroundLayerRange();
    for (int32_t c = r.firstColumn; c <= r.lastColumn; ++c)
        for (int32_t row = r.firstRow; row <= r.lastRow; ++row)
            TileLayerScroll(kLayer, c, row);
    playStatics().backgroundLayersOn = holdsCells(0) || holdsCells(1) ? 1 : 0;
}

} // namespace kelvra
