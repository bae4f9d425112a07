#pragma once
// The play map's collision codes: one signed byte per cell of map layer 3 (row-major, cell = column + row
// x columns), with the cell addressing every tile query goes through, the code classes, and the tests of
// a point or rectangle against the part of the map the screen shows.
//
// Codes are read sign-extended: the stored 255 (empty) reads as -1. Columns and rows are clamped to the
// map wherever a Part of the world says so; CellInMap is the one test of whether a cell exists. A read
// past the table's end (a code table shorter than the map, or an index taken without clamping) gives the
// empty code and is reported once.
//
// Game thread only; nothing here allocates.
#include <cstdint>

namespace kelvra {

inline constexpr int32_t kCodeEmpty = -1; // stored 255
inline constexpr int32_t kCodeFloor = 0;
inline constexpr int32_t kCodeWall = 24;
inline constexpr int32_t kCodeSolid = 25;
inline constexpr int32_t kCodeB = 'B';     // 66
inline constexpr int32_t kCodeBeamC = 'C'; // 67: a beam cell that is also a floor
inline constexpr int32_t kCodeBeamD = 'D'; // 68: a beam cell that is not
inline constexpr int32_t kPlayMapLayer = 3;

// The map's size, read from map layer 3.
int32_t PlayMapColumns();
int32_t PlayMapRows();
int32_t PlayMapWidth(); // pixels
int32_t PlayMapHeight();
// The world's tile and picture: the program's fixed values (kelvra_qvga: 16, 320 x 240 in both play
// modes), else the screen statics.
int32_t PlayMapTileSize();
int32_t PlayPictureWidth();
int32_t PlayPictureHeight();
// The view's left edge on map layer 3, in pixels.
int32_t PlayMapViewX();

int32_t TileColumnAt(int32_t x);
int32_t TileRowAt(int32_t y);
int32_t TileCellIndex(int32_t column, int32_t row);
int32_t TileCellAtPixel(int32_t x, int32_t y);
// The code at a cell index, sign-extended; an index outside the table reads as empty (reported once).
int32_t TileCodeAtIndex(int32_t index);
int32_t TileCodeAt(int32_t column, int32_t row);
bool CellInMap(int32_t column, int32_t row);
bool IsBlockingCode(int32_t code);
bool TileCodeIn26To45(int32_t code);
void CollisionCodesRelease();

// The point test measures the view with the picture size, the rectangle tests with the canvas size.
bool PointOnScreen(int32_t x, int32_t y);
bool RectOnScreen(int32_t left, int32_t top, int32_t right, int32_t bottom);
bool RectInsideScreen(int32_t left, int32_t top, int32_t right, int32_t bottom);

// A row scan of row r from column a to column b: cell indices TileCellIndex(a, r) up to, not including,
// TileCellIndex(b + 1, r); the far end is clamped, so a scan reaching the last column stops before it.
// visit(index) returns true to stop; the result is whether it stopped.
template <class Visit> bool TileRowScan(int32_t a, int32_t b, int32_t row, Visit visit) {
    const int32_t end = TileCellIndex(b + 1, row);
    for (int32_t i = TileCellIndex(a, row); i < end; ++i)
        if (visit(i)) return true;
    return false;
}
// A column scan of column c from row a to row b, stepping by the column count.
template <class Visit> bool TileColumnScan(int32_t a, int32_t b, int32_t column, Visit visit) {
    const int32_t end = TileCellIndex(column, b + 1);
    const int32_t step = PlayMapColumns();
    if (step < 1) return false;
    for (int32_t i = TileCellIndex(column, a); i < end; i += step)
        if (visit(i)) return true;
    return false;
}

} // namespace kelvra
