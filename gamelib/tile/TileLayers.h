#pragma once
// Tile layers: up to five grids of cells drawn from a tile sprite, each with its own map, size and view
// position, all sharing one view size and one tile size. A cell names a module of the sprite (when it
// has no frames) or a frame, with flip bits from an optional flag array.
//
// A direct layer paints every visible cell each frame. A buffered layer keeps an image one tile larger
// than the view in each direction as a ring buffer: scrolling repaints only the newly exposed columns
// and rows, at positions that wrap around the buffer's edges, and the screen is filled with at most four
// copies from the buffer.
//
// Maps: a header (columns and rows, each 16-bit little-endian), a cell array (2 bytes per cell,
// little-endian, row-major, 0xFFFF empty) and an optional flag array (1 byte per cell, the painter's flip
// flags). Damage is contained: a missing or short header or a missing cell array gives a layer of no
// cells, a short flag array gives flags 0 past its end, and reads outside the map give the empty cell;
// each is reported once.
//
// All state lives in TileLayerStatics as arrays of the class model, so the collector sees it. Game
// thread only, without locks.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class ASprite;
class javax_microedition_lcdui_Graphics;
class javax_microedition_lcdui_Image;

inline constexpr int32_t kTileLayerCount = 5;
inline constexpr int32_t kTileViewBlockSize = 8;
inline constexpr int32_t kTileInfoSize = 15;
// What TileLayerScroll gives for an empty cell and for a cell outside the map.
inline constexpr int32_t kTileEmptyCell = 0xFFFF;
// The y anchor that makes a layer count y from its bottom.
inline constexpr int32_t kTileAnchorBottom = 32;

// View block entries.
inline constexpr int32_t kTileViewWidth = 0;
inline constexpr int32_t kTileViewHeight = 1;
inline constexpr int32_t kTileTileWidth = 2;
inline constexpr int32_t kTileTileHeight = 5;
// Where cells are powers of two (LibraryValues::tileCellsByShift): each size less one, and its shift.
inline constexpr int32_t kTileTileWidthMask = 3;
inline constexpr int32_t kTileTileWidthShift = 4;
inline constexpr int32_t kTileTileHeightMask = 6;
inline constexpr int32_t kTileTileHeightShift = 7;

// Layer info record entries.
inline constexpr int32_t kTileSwitch0 = 0; // the layer draws only while both switches are 1
inline constexpr int32_t kTileSwitch1 = 1;
inline constexpr int32_t kTileColumns = 2;
inline constexpr int32_t kTileRows = 3;
inline constexpr int32_t kTileLayerWidth = 4;
inline constexpr int32_t kTileLayerHeight = 5;
inline constexpr int32_t kTileBufferWidth = 6;
inline constexpr int32_t kTileBufferHeight = 7;
inline constexpr int32_t kTileHeldFirstColumn = 8; // -1: nothing held
inline constexpr int32_t kTileHeldFirstRow = 9;
inline constexpr int32_t kTileHeldLastColumn = 10;
inline constexpr int32_t kTileHeldLastRow = 11;
inline constexpr int32_t kTileViewX = 12;
inline constexpr int32_t kTileViewY = 13; // stored form: mirrored with kTileFromBottom
inline constexpr int32_t kTileFlags = 14;

// Layer flags.
inline constexpr int32_t kTileWrapX = 1;
inline constexpr int32_t kTileWrapY = 2;
inline constexpr int32_t kTileBuffered = 4;
inline constexpr int32_t kTileFromBottom = 8;
inline constexpr int32_t kTileClampX = 16;
inline constexpr int32_t kTileClampY = 32;

struct TileLayerStatics {
    int8_t layersEnabled = 0;
    int32_t layerCount = kTileLayerCount;
    IntArray* viewBlock = nullptr;              // int[8]
    ObjectArray* layerInfo = nullptr;           // int[count][15]
    ObjectArray* layerMaps = nullptr;           // byte[count][2][]: cells, cell flags
    ObjectArray* layerBufferImages = nullptr;   // Image[count][1]
    ObjectArray* layerBufferGraphics = nullptr; // Graphics[count][1]
    ObjectArray* layerTileSprites = nullptr;    // ASprite[count]
    // Layers whose reads outside the map have been reported (bit 31 stands for every number past 30 and
    // below 0); a layer's bit clears when it gets a new map.
    uint32_t scrollReported = 0;
};

// The statics; the first call makes their references collector roots.
TileLayerStatics& tileLayers();
// Back to the static initialiser's state: disabled, five layers, no tables.
void clearTileLayerStatics();
// Makes clearTileLayerStatics the static initialiser's tile-layer defaults. The program calls it before
// start-up.
void installTileLayers();

// Every operation below does nothing (or gives 0) while layers are disabled, and for a layer outside
// 0..count-1 or one not allocated yet.

// Creates the view block and the per-layer tables and enables layers. Tile sizes below 1 or a negative
// view size are refused with a diagnostic.
void TileLayerSetup(int32_t viewWidth, int32_t viewHeight, int32_t tileWidth, int32_t tileHeight);
// A fresh info record (all 0) and map slots, no tile sprite; new buffer slots when asked (which drops
// the layer's buffer).
void TileLayerAlloc(int32_t layer, bool withBuffers);
// Gives the layer its map and sprite. bufferOwner: -1 a direct layer, the layer itself its own ring
// buffer (kept when its size is unchanged), another layer that layer's buffer. wrapX/wrapY: 1 wraps,
// 0 clamps the view inside the layer, anything else neither. yAnchor 32 counts y from the bottom.
void TileLayerInit(int32_t layer, ByteArray* header, ByteArray* cells, ByteArray* cellFlags, ASprite* sprite,
                   int32_t bufferOwner, int32_t yAnchor, int32_t wrapX, int32_t wrapY);
void TileLayerInitBuffered(int32_t layer, ByteArray* header, ByteArray* cells, ByteArray* cellFlags,
                           ASprite* sprite, bool buffered, int32_t yAnchor, int32_t wrapX, int32_t wrapY);
int32_t TileLayerHasFlag(int32_t layer, int32_t mask);
void TileLayerSetFlag(int32_t layer, int32_t mask, bool on);
// layer height - y - view height for a layer counting from the bottom, else y.
int32_t TileLayerMirrorY(int32_t layer, int32_t y);
void TileLayerSetPosition(int32_t layer, int32_t x, int32_t y);
// The view y as the caller gave it.
int32_t TileLayerOrigin(int32_t layer);
// Forgets what the buffer holds, so the next draw repaints all of it.
void TileLayerReset(int32_t layer);
// The cell (0..65535) at column and TileLayerMirrorY(row); 65535 outside the map, reported the first time
// for each layer (the game reads past the edges every frame).
int32_t TileLayerScroll(int32_t layer, int32_t column, int32_t row);
// Draws the layer's view with its top-left corner at (x, y) on g; layer -1 draws all in order. With g
// null a buffered layer only refreshes its buffer. g's clip is kept.
void TileLayerDraw(javax_microedition_lcdui_Graphics* g, int32_t x, int32_t y, int32_t layer);
// Paints columnsMinus1 + 1 by rowsMinus1 + 1 cells from (column, row), that cell at (x, y), or at its
// ring-buffer place for a buffered layer.
void TileLayerDrawCells(javax_microedition_lcdui_Graphics* g, int32_t layer, int32_t column, int32_t row,
                        int32_t columnsMinus1, int32_t rowsMinus1, int32_t x, int32_t y);
// Copies the buffer rectangle (bx, by, w, h) to (sx, sy) on g, through a clip that replaces g's; limited,
// only when the rectangle touches the logical screen, and clipped to it.
void TileLayerCopyBuffer(javax_microedition_lcdui_Graphics* g, int32_t layer, int32_t bx, int32_t by,
                         int32_t w, int32_t h, int32_t sx, int32_t sy, bool limited);

// Which cell a position falls in, for the first visible column or row. Where cells are powers of two
// (LibraryValues::tileCellsByShift) the position is shifted, rounding toward minus infinity; otherwise a
// negative position is moved one cell further left before the truncating division.
int32_t TileCellOf(int32_t position, int32_t cellSize);
// The shift n that TileLayerSetup keeps for a cell size where cells are powers of two: the number of right
// shifts that bring the size to 1 or below (0 below 2); the cell size becomes 2^n.
int32_t TileCellShift(int32_t cellSize);

} // namespace kelvra
