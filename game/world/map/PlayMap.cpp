/*
 * Supplies the map's size, the view and the collision codes to the world's queries. Sizes and the
 * view's left edge are read from layer 3's info record on each call, so they follow a change of
 * that record at once. A pixel lookup divides by the tile size, clamps column and row, forms a
 * row-major index and ends in TileCodeAtIndex, the one reader of the code table here. The screen
 * tests compare map pixels with the view instead and use no codes.
 */
#include "game/world/map/PlayMap.h"

#include <algorithm>

#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/world/WorldState.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

namespace {

// Word n of map layer 3's info record; 0 while the layer has none.
int32_t layerWord(int32_t n) {
    ObjectArray* info = tileLayers().layerInfo;
    if (!info || kPlayMapLayer >= info->length()) return 0;
    auto* record = static_cast<IntArray*>((*info)[kPlayMapLayer]);
    return record && n < record->length() ? (*record)[n] : 0;
}

// A count of 0 still gives the valid range 0 to 0, since std::clamp needs its low bound not above
// its high one.
int32_t clampTo(int32_t v, int32_t count) {
    return std::clamp(v, 0, std::max(count - 1, 0));
}

} // namespace

int32_t PlayMapColumns() {
    return layerWord(kTileColumns);
}

int32_t PlayMapRows() {
    return layerWord(kTileRows);
}

int32_t PlayMapViewX() {
    return layerWord(kTileViewX);
}

int32_t PlayMapWidth() {
    return layerWord(kTileLayerWidth);
}

int32_t PlayMapHeight() {
    return layerWord(kTileLayerHeight);
}

// A fixed value above 0 wins over the screen's. Callers divide by the result, so one of the two
// must be set before any cell lookup.
int32_t PlayMapTileSize() {
    const int32_t fixed = gameValues().worldView.tileSize;
    return fixed > 0 ? fixed : getStaticClass().screen.tileSize;
}

int32_t PlayPictureWidth() {
    const int32_t fixed = gameValues().worldView.pictureWidth;
    return fixed > 0 ? fixed : getStaticClass().screen.viewWidth;
}

int32_t PlayPictureHeight() {
    const int32_t fixed = gameValues().worldView.pictureHeight;
    return fixed > 0 ? fixed : getStaticClass().screen.viewHeight;
}

// Pixels left of the map give column 0 and pixels past its right edge the last column, so the
// result does not tell whether x was on the map.
int32_t TileColumnAt(int32_t x) {
    return clampTo(x / PlayMapTileSize(), PlayMapColumns());
}

int32_t TileRowAt(int32_t y) {
    return clampTo(y / PlayMapTileSize(), PlayMapRows());
}

int32_t TileCellIndex(int32_t column, int32_t row) {
    const int32_t columns = PlayMapColumns();
    // Clamping the column first keeps it in its row: with 100 columns, column 105 of row 2 gives
    // 299, not 305 in row 3.
    return clampTo(column, columns) + clampTo(row, PlayMapRows()) * columns;
}

int32_t TileCellAtPixel(int32_t x, int32_t y) {
    const int32_t t = PlayMapTileSize();
    return TileCellIndex(x / t, y / t);
}

int32_t TileCodeAtIndex(int32_t index) {
    MapState& map = world().map;
    ByteArray* codes = map.collisionCodes;
    // Only the table's bounds are checked. An unclamped index that runs past a row's end but stays
    // in the table reads the next row's cell without a report.
    if (codes && index >= 0 && index < codes->length()) return (*codes)[index];
    if (!map.outsideReadReported) {
        map.outsideReadReported = 1;
        DebugPrintf("collision codes: cell %d lies outside the table of %d; read as empty\n", index,
                    codes ? codes->length() : 0);
    }
    return kCodeEmpty;
}

int32_t TileCodeAt(int32_t column, int32_t row) {
    return TileCodeAtIndex(TileCellIndex(column, row));
}

bool CellInMap(int32_t column, int32_t row) {
    return column >= 0 && column < PlayMapColumns() && row >= 0 && row < PlayMapRows();
}

// Beam code 68, the partial steps 1 to 3 and the slope codes do not count as blocking, although
// TileGroundOffset finds a surface in the steps and slopes.
bool IsBlockingCode(int32_t code) {
    return code == kCodeFloor || code == kCodeWall || code == kCodeSolid || code == kCodeB ||
           code == kCodeBeamC;
}

bool TileCodeIn26To45(int32_t code) {
    return code >= 26 && code < 46;
}

// Reads after this give the empty code, as TileCodeAtIndex accepts a null table.
void CollisionCodesRelease() {
    world().map.collisionCodes = nullptr;
}

bool PointOnScreen(int32_t x, int32_t y) {
    const int32_t dx = x - layerWord(kTileViewX);
    const int32_t dy = y - TileLayerOrigin(kPlayMapLayer);
    // The far edges are exclusive: a view at x 100 with width 320 holds 100 to 419.
    return dx >= 0 && dx < PlayPictureWidth() && dy >= 0 && dy < PlayPictureHeight();
}

bool RectOnScreen(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return RectsOverlap(layerWord(kTileViewX), TileLayerOrigin(kPlayMapLayer), zrlib().screenWidth,
                        zrlib().screenHeight, left, top, right - left, bottom - top) != 0;
}

// Needs the whole rectangle in view; edges that touch the view's border still count as inside.
bool RectInsideScreen(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t vx = layerWord(kTileViewX);
    const int32_t vy = TileLayerOrigin(kPlayMapLayer);
    return left >= vx && right <= vx + zrlib().screenWidth && top >= vy &&
           bottom <= vy + zrlib().screenHeight;
}

} // namespace kelvra
