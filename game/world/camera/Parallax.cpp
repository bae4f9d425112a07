/*
 * Turns the main map layer's view position into positions for the layers behind it, and counts
 * filled cells in the view to decide how far the sky bands shift and whether the backdrop can be
 * seen at all. Level info bytes say which layers the level has and how large their scroll ranges
 * are. Cell spans are clamped and absent layers read as empty, so the counting loops need no
 * checks of their own. The results go into the camera state and the world tables. The view
 * positions of the layers have to be set before the counts are taken, as the counts start from
 * them.
 */
#include "game/world/camera/Parallax.h"

#include <algorithm>

#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/map/PlayMap.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Image.h"

namespace kelvra {

namespace {

constexpr int32_t kLevelInfoRow = 16;
constexpr int32_t kBandImages = 6;
constexpr int32_t kBandCopies = 3;

const IntArray* layerInfo(int32_t layer) {
    ObjectArray* info = tileLayers().layerInfo;
    if (!info || layer < 0 || layer >= info->length()) return nullptr;
    return static_cast<const IntArray*>((*info)[layer]);
}

// A record that is missing or too short gives 0, so an absent layer has no columns or rows and
// every span over it is empty.
int32_t infoWord(int32_t layer, int32_t n) {
    const IntArray* record = layerInfo(layer);
    return record && n < record->length() ? (*record)[n] : 0;
}

// The cell of a layer, or empty for a layer that is not there. The band count reads layer 2 at the map's
// cells, and a background narrower or shorter than the map has nothing there: that counts as empty
// rather than as a read outside the layer.
int32_t cellOf(int32_t layer, int32_t column, int32_t row) {
    if (!layerInfo(layer)) return kTileEmptyCell;
    if (column < 0 || column >= TileLayerColumnCount(layer) || row < 0 || row >= TileLayerRowCount(layer))
        return kTileEmptyCell;
    return TileLayerScroll(layer, column, row);
}

// The cells of a layer's view from (x, y) over width x height pixels, each bound clamped to the layer;
// with shortened set, the far bounds stop one cell earlier.
struct CellSpan {
    int32_t column0, column1, row0, row1;
};
// The far bounds are exclusive in the callers' loops. With tiles of 16, x 40 and width 320 the
// columns run from 2 up to 22, or up to 21 when shortened.
CellSpan viewCells(int32_t layer, int32_t x, int32_t y, int32_t width, int32_t height, bool shortened) {
    const int32_t t = PlayMapTileSize();
    const int32_t cut = shortened ? 1 : 0;
    const int32_t columns = TileLayerColumnCount(layer), rows = TileLayerRowCount(layer);
    return {std::clamp(x / t, 0, columns), std::clamp((x + width) / t - cut, 0, columns),
            std::clamp(y / t, 0, rows), std::clamp((y + height) / t - cut, 0, rows)};
}

int32_t bandImageWidth(int32_t i) {
    ObjectArray* images = camera().bandImages;
    if (!images || i >= images->length()) return 0;
    auto* image = static_cast<javax_microedition_lcdui_Image*>((*images)[i]);
    return image ? image->getWidth() : 0;
}

} // namespace

int32_t TileLayerViewX(int32_t layer) {
    return infoWord(layer, kTileViewX);
}

int32_t TileLayerPixelWidth(int32_t layer) {
    return infoWord(layer, kTileLayerWidth);
}

int32_t TileLayerPixelHeight(int32_t layer) {
    return infoWord(layer, kTileLayerHeight);
}

int32_t TileLayerColumnCount(int32_t layer) {
    return infoWord(layer, kTileColumns);
}

int32_t TileLayerRowCount(int32_t layer) {
    return infoWord(layer, kTileRows);
}

int32_t LevelInfoByte(int32_t k) {
    const ByteArray* table = world().level.levelInfoTable;
    const int32_t i = levels().play.currentLevel * kLevelInfoRow + k;
    // k is checked against the row as well as the table, since a k of 16 would otherwise read the
    // first byte of the next level's row. Level 2 with k 3 reads byte 35.
    if (!table || k < 0 || k >= kLevelInfoRow || i < 0 || i >= table->length()) return -1;
    return (*table)[i];
}

void LayerParallaxScroll(int32_t layer, int32_t rangeX, int32_t rangeY) {
    const CameraState& c = camera();
    const int32_t mainX = (c.cameraRangeX + 128) >> 8, mainY = (c.cameraRangeY + 128) >> 8;
    // Keeps the layer at the same fraction of its range as the map: view x 300 of 600 with a
    // rangeX of 200 gives 100. Multiplying first keeps the fraction, and a range of 0 pins the
    // layer at 0 instead of dividing by it.
    const int32_t x = mainX != 0 ? TileLayerViewX(kPlayMapLayer) * rangeX / mainX : 0;
    const int32_t y = mainY != 0 ? TileLayerOrigin(kPlayMapLayer) * rangeY / mainY : 0;
    TileLayerSetPosition(layer, x, y);
}

void LayerParallaxApply(int32_t n) {
    // Byte 1 + n marks whether the level has layer n, and its two size factors start at byte 6 +
    // 2n. For layer 2 these are bytes 3, 10 and 11.
    if (LevelInfoByte(1 + n) == -1 || !layerInfo(n)) return;
    const int32_t fx = LevelInfoByte(6 + 2 * n), fy = LevelInfoByte(7 + 2 * n);
    // The range is the scaled layer size less the screen, so a width of 400 with factor 2 on a
    // screen of 320 can travel 480 pixels.
    LayerParallaxScroll(n, TileLayerPixelWidth(n) * fx - zrlib().screenWidth,
                        TileLayerPixelHeight(n) * fy - zrlib().screenHeight);
}

void ViewTileLayerSetup() {
    const int32_t t = PlayMapTileSize();
    TileLayerSetup(zrlib().screenWidth, zrlib().screenHeight, t, t);
}

void ProceduralBackgroundUpdate() {
    if (!gameValues().worldPaint.backgroundBands) return;
    CameraState& c = camera();
    if (c.bandX && c.bandSpeeds) {
        // The shortest of both arrays and the 18 band copies bounds the loop, so a short array
        // leaves the remaining copies unmoved.
        const int32_t n = std::min({c.bandX->length(), c.bandSpeeds->length(), kBandImages * kBandCopies});
        for (int32_t k = 0; k < n; ++k) {
            int32_t& x = (*c.bandX)[k];
            // Speed is per second and frameDelta in milliseconds: 2560 over 50 ms moves 128, half
            // a pixel.
            x += (*c.bandSpeeds)[k] * zrlib().frameDelta / 1000;
            // A copy past the right edge comes back just outside the left one, by its own image's
            // width. Copy 7 belongs to image 2.
            if (x > PlayPictureWidth() << 8) x = -(bandImageWidth(k / kBandCopies) << 8);
        }
    }

    // The map's cells over the upper half of the view sink the lower bands.
    const CellSpan map =
        viewCells(kPlayMapLayer, TileLayerViewX(kPlayMapLayer), TileLayerOrigin(kPlayMapLayer),
                  PlayPictureWidth(), PlayPictureHeight() / 2, true);
    int32_t count = 0;
    for (int32_t row = map.row0; row < map.row1; ++row)
        for (int32_t column = map.column0; column < map.column1; ++column)
            if (cellOf(2, column, row) != kTileEmptyCell ||
                cellOf(kPlayMapLayer, column, row) != kTileEmptyCell)
                ++count;
    // Cleared before the early return below, so a level without layer 1 does not keep the offset
    // of an earlier frame.
    c.upperBandsOffset = 0;
    // Integer scaling from cells to pixels: 75 filled cells give 20.
    c.lowerBandsOffset = count * 40 / 150;

    if (LevelInfoByte(2) == -1) return;
    const CellSpan back =
        viewCells(1, TileLayerViewX(1), TileLayerOrigin(1), PlayPictureWidth(), PlayPictureHeight(), true);
    count = 0;
    for (int32_t row = back.row0; row < back.row1; ++row)
        for (int32_t column = back.column0; column < back.column1; ++column)
            if (cellOf(1, column, row) != kTileEmptyCell) ++count;
    c.upperBandsOffset = count * 100 / 150;
}

void BackgroundGapCheck() {
    int8_t& visible = world().tables.backgroundGapVisible;
    visible = 0;
    // Byte 3 stands for layer 2; a level without that layer counts as having a gap, with no cells
    // looked at.
    if (LevelInfoByte(3) == -1) {
        visible = 1;
        return;
    }
    // Not shortened, unlike the band counts, so the last whole column and row of the view are
    // searched for gaps too.
    const CellSpan span =
        viewCells(2, TileLayerViewX(2), TileLayerOrigin(2), PlayPictureWidth(), PlayPictureHeight(), false);
    for (int32_t row = span.row0; row < span.row1; ++row)
        for (int32_t column = span.column0; column < span.column1; ++column)
            if (cellOf(2, column, row) == kTileEmptyCell &&
                cellOf(kPlayMapLayer, column, row) == kTileEmptyCell) {
                // One cell empty in both layers settles the answer, so the search stops here.
                visible = 1;
                return;
            }
}

} // namespace kelvra
