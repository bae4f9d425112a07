/*
 * Draws tile maps as layers: TileLayerSetup fixes view and tile size and makes the tables,
 * TileLayerInit fills a layer's record, and TileLayerSetPosition and TileLayerDraw then move and
 * paint it. An unbuffered layer paints its visible cells directly. A buffered one keeps an image
 * larger than the view and treats it as a ring in both directions: newly uncovered cells are
 * painted into it, then up to four pieces are copied to the screen. The state shared by these
 * functions sits in tileLayers(), and layerCount must be set before TileLayerSetup sizes the
 * tables.
 */
#include "gamelib/tile/TileLayers.h"

#include <algorithm>
#include <mutex>

#include "classlib/vm/StaticInitialiser.h"
#include "gamelib/core/LibraryValues.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/ObjectManager.h"

namespace kelvra {

namespace {

// Places in a layer's map pair. Cells take two bytes each, low byte first; flags take one byte per
// cell.
constexpr int32_t kMapCells = 0, kMapFlags = 1;

// Keeps the low 32 bits, so sums made in 64 bits wrap as Java ints do: 2147483648 becomes
// -2147483648.
int32_t narrow(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// v mod size made non-negative: a position's place in the ring buffer. A buffer of no size leaves v.
int32_t ringPlace(int64_t v, int32_t size) {
    if (size <= 0) return narrow(v);
    // The remainder takes the sign of v, so -5 in a ring of 32 first gives -5 and is then moved up
    // to 27.
    const int64_t r = v % size;
    return static_cast<int32_t>(r < 0 ? r + size : r);
}

// Rounds up for sizes of 0 or more: 176 / 16 is 11 and 180 / 16 is 12. The sum is made in 64 bits
// so that it cannot overflow; b must not be 0.
int32_t ceilDiv(int32_t a, int32_t b) {
    return narrow((int64_t{a} + b - 1) / b);
}

// Gives 0 before TileLayerSetup has run; drawLayer takes a tile size of 0 as a reason to draw
// nothing.
int32_t viewValue(int32_t index) {
    IntArray* view = tileLayers().viewBlock;
    return view ? (*view)[index] : 0;
}

// The layer's info record, or null while layers are disabled or the layer has none.
IntArray* infoOf(int32_t layer) {
    TileLayerStatics& s = tileLayers();
    if (!s.layersEnabled || !s.layerInfo || layer < 0 || layer >= s.layerInfo->length()) return nullptr;
    return static_cast<IntArray*>((*s.layerInfo)[layer]);
}

ObjectArray* slotArray(ObjectArray* table, int32_t layer) {
    if (!table || layer < 0 || layer >= table->length()) return nullptr;
    return static_cast<ObjectArray*>((*table)[layer]);
}

ByteArray* mapOf(int32_t layer, int32_t which) {
    ObjectArray* map = slotArray(tileLayers().layerMaps, layer);
    return map && map->length() > which ? static_cast<ByteArray*>((*map)[which]) : nullptr;
}

// The image sits in a one-element array instead of in the table itself. Layers that share a buffer
// share that array, so an image replaced by one of them is seen by the others.
Image* bufferImageOf(int32_t layer) {
    ObjectArray* slot = slotArray(tileLayers().layerBufferImages, layer);
    return slot && slot->length() > 0 ? static_cast<Image*>((*slot)[0]) : nullptr;
}

Graphics* bufferGraphicsOf(int32_t layer) {
    ObjectArray* slot = slotArray(tileLayers().layerBufferGraphics, layer);
    return slot && slot->length() > 0 ? static_cast<Graphics*>((*slot)[0]) : nullptr;
}

ASprite* spriteOf(int32_t layer) {
    ObjectArray* sprites = tileLayers().layerTileSprites;
    if (!sprites || layer < 0 || layer >= sprites->length()) return nullptr;
    return static_cast<ASprite*>((*sprites)[layer]);
}

// Two bytes, low one first: 44 followed by 1 gives 300.
int32_t headerValue(ByteArray* header, int32_t i) {
    return int32_t((*header)[i + 1]) * 256 + (uint8_t((*header)[i]));
}

// The cells a map holds: columns x rows, but no more than its cell array has.
int64_t mapCellCount(const IntArray* info, const ByteArray* cells) {
    const int64_t columns = (*info)[kTileColumns], rows = (*info)[kTileRows];
    if (!cells || columns <= 0 || rows <= 0) return 0;
    // Two bytes make a cell, so a 10 x 10 map with an array of 150 bytes has 75 cells.
    return std::min<int64_t>(columns * rows, cells->length() / 2);
}

// Gives the layer the buffer image of its own size, keeping the one it has when the size matches.
void ensureOwnBuffer(int32_t layer, int32_t width, int32_t height) {
    TileLayerStatics& s = tileLayers();
    ObjectArray* images = slotArray(s.layerBufferImages, layer);
    ObjectArray* graphics = slotArray(s.layerBufferGraphics, layer);
    // A layer set up without buffers has no holder arrays yet, so they are made here on first
    // need.
    if (!images) {
        images = newObjectArray(nullptr, 1);
        if (!images) return;
        (*s.layerBufferImages)[layer] = images;
    }
    if (!graphics) {
        graphics = newObjectArray(nullptr, 1);
        if (!graphics) return;
        (*s.layerBufferGraphics)[layer] = graphics;
    }
    Image* image = static_cast<Image*>((*images)[0]);
    // Reusing a fitting image spares an allocation each time a layer is set up again. Its Graphics
    // must be there too, since the refresh paints through it.
    if (image && image->getWidth() == width && image->getHeight() == height && (*graphics)[0]) return;
    // If no image can be made, both entries end up null; TileLayerDrawCells and
    // TileLayerCopyBuffer then draw nothing.
    image = Image::createImage(width, height);
    (*images)[0] = image;
    (*graphics)[0] = image ? image->getGraphics() : nullptr;
}

// One range step of the buffer refresh: which of [first, last] are not yet held, given the held range.
// Returns false when nothing is new.
bool newRange(int32_t heldFirst, int32_t heldLast, int32_t first, int32_t last, int32_t& from, int32_t& to) {
    if (heldFirst == first && heldLast == last) return false;
    // (-1, -1) means nothing is held; a real range there (at a negative view of a wrapping layer) would
    // otherwise never be painted.
    if (heldFirst == -1 && heldLast == -1) {
        from = first;
        to = last;
    } else if (heldFirst >= first && heldLast >= last) { // scrolled back
        // Held 5 to 15 and wanted 3 to 13 gives 3 to 4. The min covers a long jump back: held 30
        // to 40 and wanted 5 to 15 must stop at 15, not 29.
        from = first;
        to = std::min(heldFirst - 1, last);
    } else if (heldLast < first) {
        from = first;
        to = last;
    } else { // scrolled on
        // Held 5 to 15 and wanted 8 to 18 gives 16 to 18.
        from = heldLast + 1;
        to = last;
    }
    return to >= from;
}

// Layers 0 to 30 have a bit each; other indices share bit 31, so among those only the first one
// reports.
uint32_t scrollReportBit(int32_t layer) {
    return uint32_t{1} << (layer >= 0 && layer < 31 ? layer : 31);
}

// The empty cell for a TileLayerScroll outside the map, with a diagnostic the first time for the layer.
int32_t emptyOutside(int32_t layer, int32_t column, int32_t row, const char* why) {
    // A bit stays set until TileLayerAlloc clears it, so a layer that is set up again can report
    // again.
    uint32_t& reported = tileLayers().scrollReported;
    if (!(reported & scrollReportBit(layer))) {
        reported |= scrollReportBit(layer);
        DebugPrintf("TileLayerScroll: layer %d cell (%d, %d) %s; empty cell (reported once)\n", layer, column,
                    row, why);
    }
    return kTileEmptyCell;
}

// Paints one layer. x and y are where the view's top left corner goes on g; the position within
// the map comes from the layer's record.
void drawLayer(Graphics* g, int32_t x, int32_t y, int32_t layer) {
    IntArray* info = infoOf(layer);
    if (!info || (*info)[kTileSwitch0] != 1 || (*info)[kTileSwitch1] != 1) return;
    // A layer of no cells shows nothing, not even its buffer.
    if ((*info)[kTileColumns] <= 0 || (*info)[kTileRows] <= 0) return;
    const int32_t viewW = viewValue(kTileViewWidth), viewH = viewValue(kTileViewHeight);
    const int32_t tileW = viewValue(kTileTileWidth), tileH = viewValue(kTileTileHeight);
    if (tileW <= 0 || tileH <= 0) return;
    int32_t px = (*info)[kTileViewX], py = (*info)[kTileViewY];
    // First cell in view on each axis; it is negative when the view starts before the map.
    const int32_t c0 = TileCellOf(px, tileW), r0 = TileCellOf(py, tileH);
    const int32_t flags = (*info)[kTileFlags];

    if (!(flags & kTileBuffered)) {
        // The counts passed are one less than the cells drawn. A view of 176 with tiles of 16
        // passes 11 and so draws 12 columns, enough for a view that starts inside a tile. At px 20
        // the first column is 1 and starts at x - 4.
        TileLayerDrawCells(g, layer, c0, r0, ceilDiv(viewW, tileW), ceilDiv(viewH, tileH),
                           narrow(int64_t{x} + int64_t{c0} * tileW - px),
                           narrow(int64_t{y} + int64_t{r0} * tileH - py));
        return;
    }

    const int32_t bufferW = (*info)[kTileBufferWidth], bufferH = (*info)[kTileBufferHeight];
    if (bufferW <= 0 || bufferH <= 0) return;
    // The last cells the buffer can hold: 192 pixels of 16 make 12 columns, c0 to c0 + 11.
    const int32_t c1 = c0 + bufferW / tileW - 1, r1 = r0 + bufferH / tileH - 1;
    Graphics* bg = bufferGraphicsOf(layer);
    int32_t from = 0, to = 0;
    // New columns are painted over the full height and new rows over the full width, so a diagonal
    // move leaves no corner unpainted. Origin 0, 0 is passed because TileLayerDrawCells works out
    // the ring place itself. The held range is updated only after newRange has compared it.
    if (newRange((*info)[kTileHeldFirstColumn], (*info)[kTileHeldLastColumn], c0, c1, from, to))
        TileLayerDrawCells(bg, layer, from, r0, to - from, r1 - r0, 0, 0);
    (*info)[kTileHeldFirstColumn] = c0;
    (*info)[kTileHeldLastColumn] = c1;
    if (newRange((*info)[kTileHeldFirstRow], (*info)[kTileHeldLastRow], r0, r1, from, to))
        TileLayerDrawCells(bg, layer, c0, from, c1 - c0, to - from, 0, 0);
    (*info)[kTileHeldFirstRow] = r0;
    (*info)[kTileHeldLastRow] = r1;
    // Comes after the refresh, so a call with a null Graphics still brings the buffer up to date.
    if (!g) return;

    const int32_t layerW = (*info)[kTileLayerWidth], layerH = (*info)[kTileLayerHeight];
    bool limited = false;
    if (flags & (kTileWrapX | kTileClampX)) {
        if (px < 0) px = ringPlace(px, bufferW);
    } else if (px < 0) {
        // An axis that neither wraps nor clamps lets the view leave the map. At px -10 the picture
        // moves 10 to the right and is read from 0, and limited keeps the copy on the screen.
        x = narrow(int64_t{x} - px);
        px = 0;
        limited = true;
    } else if (int64_t{px} > int64_t{layerW} - viewW) {
        // The same past the far edge: with a layer of 320, a view of 176 and px 150, reading
        // starts at 144 and the picture moves 6 to the left.
        x = narrow(int64_t{x} + layerW - px - viewW);
        px = narrow(int64_t{layerW} - viewW);
        limited = true;
    }
    if (flags & (kTileWrapY | kTileClampY)) {
        if (py < 0) py = ringPlace(py, bufferH);
    } else if (py < 0) {
        y = narrow(int64_t{y} - py);
        py = 0;
        limited = true;
    } else if (int64_t{py} > int64_t{layerH} - viewH) {
        y = narrow(int64_t{y} + layerH - py - viewH);
        py = narrow(int64_t{layerH} - viewH);
        limited = true;
    }

    // Start and end of the view within the ring. An end not beyond the start means that the view
    // runs over the buffer's edge and needs a second piece on that axis.
    const int32_t bx = ringPlace(px, bufferW), by = ringPlace(py, bufferH);
    const int32_t ex = ringPlace(int64_t{px} + viewW, bufferW), ey = ringPlace(int64_t{py} + viewH, bufferH);
    const int32_t W = viewW, H = viewH;
    // Where the pieces from the buffer's left and top edges go.
    const int32_t rightX = narrow(int64_t{x} + W - ex), lowerY = narrow(int64_t{y} + H - ey);
    if (ex > bx && ey > by) {
        TileLayerCopyBuffer(g, layer, bx, by, W, H, x, y, limited);
    } else if (ex > bx) {
        TileLayerCopyBuffer(g, layer, bx, by, W, H - ey, x, y, limited);
        TileLayerCopyBuffer(g, layer, bx, 0, W, ey, x, lowerY, limited);
    } else if (ey > by) {
        TileLayerCopyBuffer(g, layer, bx, by, W - ex, H, x, y, limited);
        TileLayerCopyBuffer(g, layer, 0, by, ex, H, rightX, y, limited);
    } else {
        TileLayerCopyBuffer(g, layer, bx, by, W - ex, H - ey, x, y, limited);
        TileLayerCopyBuffer(g, layer, bx, 0, W - ex, ey, x, lowerY, limited);
        TileLayerCopyBuffer(g, layer, 0, by, ex, H - ey, rightX, y, limited);
        TileLayerCopyBuffer(g, layer, 0, 0, ex, ey, rightX, lowerY, limited);
    }
}

// One axis of TileLayerDrawCells: brings the first index and the count into the map. False when
// nothing of the range lies in it.
bool fitAxis(int32_t& first, int32_t& countMinus1, int32_t& place, int32_t size, int32_t tile, int32_t ring,
             bool wraps, bool clamped) {
    // On a wrapping axis the start is brought into the map and the count stays, as
    // TileLayerDrawCells goes back to 0 at the map's end.
    if (wraps) {
        first = ringPlace(first, size);
        return true;
    }
    // Skips the cells before the map: first -2 with count 11 and tiles of 16 becomes first 0 with
    // count 9, placed 32 further on.
    if (!clamped && first < 0) {
        countMinus1 = narrow(int64_t{countMinus1} + first);
        place = narrow(int64_t{place} - int64_t{first} * tile);
        first = 0;
        // In a ring of 192, column -2 lies at 160; moved on by 32 it reaches 192, which is place 0
        // again.
        if (ring > 0 && place >= ring) place = 0;
    }
    // Cuts the range at the map's end: first 15 of 20 leaves a count of 4, meaning five cells. A
    // start beyond the end makes it negative, and the axis has nothing to draw.
    if (int64_t{first} + countMinus1 > int64_t{size} - 1) countMinus1 = narrow(int64_t{size} - 1 - first);
    return countMinus1 >= 0;
}

} // namespace

TileLayerStatics& tileLayers() {
    static TileLayerStatics statics;
    static std::once_flag rooted;
    // Registers the arrays with the collector once. A new object field in TileLayerStatics needs
    // its own line here, or the collector will not see what it holds.
    std::call_once(rooted, [] {
        ObjectManager::addRootProvider([](RootVisitor& roots) {
            roots.visit(statics.viewBlock);
            roots.visit(statics.layerInfo);
            roots.visit(statics.layerMaps);
            roots.visit(statics.layerBufferImages);
            roots.visit(statics.layerBufferGraphics);
            roots.visit(statics.layerTileSprites);
        });
    });
    return statics;
}

// Assigns fresh values to the same object, so the root provider registered in tileLayers() stays
// valid.
void clearTileLayerStatics() {
    tileLayers() = TileLayerStatics{};
}

// Only stores the function; nothing is reset until the hook is called.
void installTileLayers() {
    staticInitHooks().tileLayerDefaults = clearTileLayerStatics;
}

// Rounds down to a power of two: both 16 and 20 give 4. Sizes of 1 or less give 0.
int32_t TileCellShift(int32_t cellSize) {
    int32_t n = 0;
    while ((cellSize >> n) > 1)
        ++n;
    return n;
}

int32_t TileCellOf(int32_t position, int32_t cellSize) {
    if (cellSize <= 0) return 0;
    // A shift rounds towards minus infinity, so position -5 with cells of 16 lies in cell -1. It
    // is used only when the size is an exact power of two.
    if (libraryValues().tileCellsByShift && (cellSize & (cellSize - 1)) == 0)
        return position >> TileCellShift(cellSize);
    // Plain division would put -5 in cell 0 along with the positions 0 to 15; taking off one cell
    // size first gives -21 / 16, which is -1.
    return narrow((position < 0 ? int64_t{position} - cellSize : int64_t{position}) / cellSize);
}

// Replaces the tables as a whole, so layers set up earlier are forgotten and need TileLayerInit
// again.
void TileLayerSetup(int32_t viewWidth, int32_t viewHeight, int32_t tileWidth, int32_t tileHeight) {
    if (tileWidth < 1 || tileHeight < 1 || viewWidth < 0 || viewHeight < 0) {
        DebugPrintf("TileLayerSetup: view %d x %d with tiles %d x %d refused\n", viewWidth, viewHeight,
                    tileWidth, tileHeight);
        return;
    }
    TileLayerStatics& s = tileLayers();
    const int32_t count = std::max(s.layerCount, 0);
    IntArray* view = newIntArray(kTileViewBlockSize);
    ObjectArray* info = newObjectArray(nullptr, count);
    ObjectArray* maps = newObjectArray(nullptr, count);
    ObjectArray* images = newObjectArray(nullptr, count);
    ObjectArray* graphics = newObjectArray(nullptr, count);
    ObjectArray* sprites = newObjectArray(nullptr, count);
    // Nothing has been stored up to here, so a failed allocation leaves the former setup in use.
    if (!view || !info || !maps || !images || !graphics || !sprites) return;
    (*view)[kTileViewWidth] = viewWidth;
    (*view)[kTileViewHeight] = viewHeight;
    if (libraryValues().tileCellsByShift) {
        // In shift mode tile sizes are rounded down to a power of two: 24 becomes 16, with shift 4
        // and mask 15. The rounded size is what the other functions then read.
        const int32_t shiftW = TileCellShift(tileWidth), shiftH = TileCellShift(tileHeight);
        tileWidth = 1 << shiftW;
        tileHeight = 1 << shiftH;
        (*view)[kTileTileWidthShift] = shiftW;
        (*view)[kTileTileWidthMask] = tileWidth - 1;
        (*view)[kTileTileHeightShift] = shiftH;
        (*view)[kTileTileHeightMask] = tileHeight - 1;
    }
    (*view)[kTileTileWidth] = tileWidth;
    (*view)[kTileTileHeight] = tileHeight;
    s.viewBlock = view;
    s.layerInfo = info;
    s.layerMaps = maps;
    s.layerBufferImages = images;
    s.layerBufferGraphics = graphics;
    s.layerTileSprites = sprites;
    // infoOf gives null until this is set, which keeps the layers off before the first setup.
    s.layersEnabled = 1;
}

// Gives the layer an empty record and map and takes its sprite away.
void TileLayerAlloc(int32_t layer, bool withBuffers) {
    TileLayerStatics& s = tileLayers();
    if (!s.layersEnabled || !s.layerInfo || layer < 0 || layer >= s.layerInfo->length()) return;
    IntArray* info = newIntArray(kTileInfoSize);
    ObjectArray* map = newObjectArray(nullptr, 2);
    if (!info || !map) return;
    (*s.layerInfo)[layer] = info;
    (*s.layerMaps)[layer] = map;
    // New holders detach the layer from any buffer it had or shared. Without them the old holders
    // remain, which lets ensureOwnBuffer reuse an image of the right size.
    if (withBuffers) {
        (*s.layerBufferImages)[layer] = newObjectArray(nullptr, 1);
        (*s.layerBufferGraphics)[layer] = newObjectArray(nullptr, 1);
    }
    (*s.layerTileSprites)[layer] = nullptr;
    s.scrollReported &= ~scrollReportBit(layer);
}

// Fills a layer from its map data. bufferOwner below 0 means no buffer, the layer's own index a
// buffer of its own, and another layer's index that layer's buffer.
void TileLayerInit(int32_t layer, ByteArray* header, ByteArray* cells, ByteArray* cellFlags, ASprite* sprite,
                   int32_t bufferOwner, int32_t yAnchor, int32_t wrapX, int32_t wrapY) {
    TileLayerStatics& s = tileLayers();
    if (!s.layersEnabled || !s.layerInfo || layer < 0 || layer >= s.layerInfo->length()) return;
    TileLayerAlloc(layer, false);
    IntArray* info = infoOf(layer);
    ObjectArray* map = slotArray(s.layerMaps, layer);
    if (!info || !map) return;
    (*map)[kMapCells] = cells;
    (*map)[kMapFlags] = cellFlags;

    int32_t columns = 0, rows = 0;
    // The header holds columns and then rows, two bytes each. Without it or without cells the map
    // stays 0 x 0, which drawLayer skips.
    if (!header || header->length() < 4 || !cells) {
        DebugPrintf("TileLayerInit: layer %d has %s; it has no cells\n", layer,
                    !cells ? "no cell array" : "no map header of 4 bytes");
    } else {
        columns = headerValue(header, 0);
        rows = headerValue(header, 2);
    }
    const int32_t tileW = viewValue(kTileTileWidth), tileH = viewValue(kTileTileHeight);
    (*info)[kTileColumns] = columns;
    (*info)[kTileRows] = rows;
    (*info)[kTileLayerWidth] = narrow(int64_t{columns} * tileW);
    (*info)[kTileLayerHeight] = narrow(int64_t{rows} * tileH);
    (*s.layerTileSprites)[layer] = sprite;

    // The flag array is compared with the cells that really exist, not with columns x rows, so a
    // short cell array does not cause a needless message.
    const int64_t cellCount = mapCellCount(info, cells);
    if (cellFlags && cellFlags->length() < cellCount)
        DebugPrintf("TileLayerInit: layer %d flag array has %d of %lld cells; the rest get flags 0\n", layer,
                    cellFlags->length(), static_cast<long long>(cellCount));

    int32_t flags = 0;
    if (bufferOwner >= 0) {
        // The view rounded up to whole tiles plus one more: 176 with tiles of 16 gives 192, and
        // 180 gives 208. The extra tile holds the part that shows when the view starts inside a
        // tile.
        const int32_t bufferW = narrow((int64_t{ceilDiv(viewValue(kTileViewWidth), tileW)} + 1) * tileW);
        const int32_t bufferH = narrow((int64_t{ceilDiv(viewValue(kTileViewHeight), tileH)} + 1) * tileH);
        (*info)[kTileBufferWidth] = bufferW;
        (*info)[kTileBufferHeight] = bufferH;
        // A shared buffer is taken over as it is now, holder array included, so the owner has to
        // be set up before the layers that borrow from it.
        if (bufferOwner == layer) {
            ensureOwnBuffer(layer, bufferW, bufferH);
        } else if (bufferOwner < s.layerInfo->length()) {
            (*s.layerBufferImages)[layer] = (*s.layerBufferImages)[bufferOwner];
            (*s.layerBufferGraphics)[layer] = (*s.layerBufferGraphics)[bufferOwner];
        } else {
            DebugPrintf("TileLayerInit: layer %d buffer owner %d is no layer\n", layer, bufferOwner);
        }
        flags |= kTileBuffered;
    }
    (*info)[kTileHeldFirstColumn] = (*info)[kTileHeldFirstRow] = -1;
    (*info)[kTileHeldLastColumn] = (*info)[kTileHeldLastRow] = -1;
    (*info)[kTileSwitch0] = (*info)[kTileSwitch1] = 1;
    (*info)[kTileViewX] = (*info)[kTileViewY] = 0;
    // 1 wraps and 0 clamps; another value sets neither flag, and the view may then move off the
    // map on that axis.
    if (wrapX == 1) flags |= kTileWrapX;
    if (wrapX == 0) flags |= kTileClampX;
    if (wrapY == 1) flags |= kTileWrapY;
    if (wrapY == 0) flags |= kTileClampY;
    if (yAnchor == kTileAnchorBottom) flags |= kTileFromBottom;
    (*info)[kTileFlags] = flags;
}

void TileLayerInitBuffered(int32_t layer, ByteArray* header, ByteArray* cells, ByteArray* cellFlags,
                           ASprite* sprite, bool buffered, int32_t yAnchor, int32_t wrapX, int32_t wrapY) {
    TileLayerInit(layer, header, cells, cellFlags, sprite, buffered ? layer : -1, yAnchor, wrapX, wrapY);
}

// One matching bit is enough; with several bits in mask this does not tell whether all of them are
// set.
int32_t TileLayerHasFlag(int32_t layer, int32_t mask) {
    IntArray* info = infoOf(layer);
    return info && ((*info)[kTileFlags] & mask) != 0 ? 1 : 0;
}

// Changes the bits only. What the buffer holds is not repainted until the view moves or
// TileLayerReset is called.
void TileLayerSetFlag(int32_t layer, int32_t mask, bool on) {
    IntArray* info = infoOf(layer);
    if (!info) return;
    if (on)
        (*info)[kTileFlags] |= mask;
    else
        (*info)[kTileFlags] &= ~mask;
}

int32_t TileLayerMirrorY(int32_t layer, int32_t y) {
    IntArray* info = infoOf(layer);
    if (!info) return 0;
    if (!((*info)[kTileFlags] & kTileFromBottom)) return y;
    // Turns a distance from the bottom into one from the top and back: with a layer of 320 and a
    // view of 208, 0 becomes 112 and 112 becomes 0.
    return narrow(int64_t{(*info)[kTileLayerHeight]} - y - viewValue(kTileViewHeight));
}

void TileLayerSetPosition(int32_t layer, int32_t x, int32_t y) {
    IntArray* info = infoOf(layer);
    if (!info) return;
    const int32_t flags = (*info)[kTileFlags];
    // Mirrored before the clamping, because the limits below and the stored position count from
    // the top.
    int32_t vx = x, vy = TileLayerMirrorY(layer, y);
    if (flags & kTileClampX) {
        const int32_t viewW = viewValue(kTileViewWidth), layerW = (*info)[kTileLayerWidth];
        if (vx < 0) vx = 0;
        // Tested after the lower limit, so a layer narrower than the view ends at a negative
        // position: 100 in a view of 176 gives -76.
        if (int64_t{viewW} + vx > layerW) vx = narrow(int64_t{layerW} - viewW);
    }
    if (flags & kTileClampY) {
        const int32_t viewH = viewValue(kTileViewHeight), layerH = (*info)[kTileLayerHeight];
        if (vy < 0) vy = 0;
        if (int64_t{viewH} + vy > layerH) vy = narrow(int64_t{layerH} - viewH);
    }
    (*info)[kTileViewX] = vx;
    (*info)[kTileViewY] = vy;
}

int32_t TileLayerOrigin(int32_t layer) {
    IntArray* info = infoOf(layer);
    // The mirroring undoes itself, so this gives y back in the caller's own direction, as clamped
    // by TileLayerSetPosition.
    return info ? TileLayerMirrorY(layer, (*info)[kTileViewY]) : 0;
}

// Forgets what the buffer holds, so the next draw paints all of it again. Needed after cells
// change in place, since drawLayer otherwise paints only newly uncovered ones.
void TileLayerReset(int32_t layer) {
    IntArray* info = infoOf(layer);
    if (!info) return;
    // Relies on the four held indices being consecutive in the record.
    for (int32_t i = kTileHeldFirstColumn; i <= kTileHeldLastRow; ++i)
        (*info)[i] = -1;
}

// Reads one cell value and moves nothing. Positions without a cell give kTileEmptyCell, but while
// layers are disabled the result is 0.
int32_t TileLayerScroll(int32_t layer, int32_t column, int32_t row) {
    if (!tileLayers().layersEnabled) return 0;
    IntArray* info = infoOf(layer);
    if (!info) return emptyOutside(layer, column, row, "has no map");
    row = TileLayerMirrorY(layer, row);
    ByteArray* cells = mapOf(layer, kMapCells);
    if (!cells) return emptyOutside(layer, column, row, "has no map");
    const int32_t columns = (*info)[kTileColumns], rows = (*info)[kTileRows];
    if (column < 0 || column >= columns || row < 0 || row >= rows)
        return emptyOutside(layer, column, row, "lies outside the map");
    // Computed in 64 bits so that a large map cannot wrap the index before it is compared with the
    // array length.
    const int64_t i = int64_t{row} * columns + column;
    if (2 * i + 1 >= cells->length()) return emptyOutside(layer, column, row, "lies beyond the cell array");
    // The casts stop a byte above 127 from spreading its sign over the result: 0x34 followed by
    // 0x12 gives 0x1234.
    return uint8_t((*cells)[int32_t(2 * i)]) | uint8_t((*cells)[int32_t(2 * i + 1)]) << 8;
}

void TileLayerDraw(Graphics* g, int32_t x, int32_t y, int32_t layer) {
    TileLayerStatics& s = tileLayers();
    if (!s.layersEnabled) return;
    // TileLayerCopyBuffer replaces the clip for each piece, so the caller's clip is saved here and
    // put back at the end.
    int32_t clipX = 0, clipY = 0, clipW = 0, clipH = 0;
    if (g) {
        clipX = g->getClipX();
        clipY = g->getClipY();
        clipW = g->getClipWidth();
        clipH = g->getClipHeight();
    }
    // Layer -1 means all of them, drawn in index order, so a higher index covers a lower one.
    if (layer == -1) {
        for (int32_t i = 0; i < s.layerCount; ++i)
            drawLayer(g, x, y, i);
    } else {
        drawLayer(g, x, y, layer);
    }
    if (g) g->setClip(clipX, clipY, clipW, clipH);
}

// Paints a block of cells on the screen or into the ring buffer. The counts are one less than the
// cells wanted, so 0 paints one column or row.
void TileLayerDrawCells(Graphics* g, int32_t layer, int32_t column, int32_t row, int32_t columnsMinus1,
                        int32_t rowsMinus1, int32_t x, int32_t y) {
    IntArray* info = infoOf(layer);
    ASprite* sprite = spriteOf(layer);
    ByteArray* cells = mapOf(layer, kMapCells);
    // Nothing to paint on, with or from: a layer of no cells would also never end a wrapping row.
    if (!info || !g || !sprite || !cells) return;
    const int32_t columns = (*info)[kTileColumns], rows = (*info)[kTileRows];
    if (columns <= 0 || rows <= 0) return;
    const int32_t tileW = viewValue(kTileTileWidth), tileH = viewValue(kTileTileHeight);
    const int32_t flags = (*info)[kTileFlags];
    const bool buffered = (flags & kTileBuffered) != 0;
    const int32_t ringW = buffered ? (*info)[kTileBufferWidth] : 0;
    const int32_t ringH = buffered ? (*info)[kTileBufferHeight] : 0;
    // Column 13 with tiles of 16 in a ring of 192 lies at 16. This uses the column as passed and
    // must precede fitAxis, which may wrap it by the map's width and so lose its place in the
    // ring.
    if (buffered) {
        x = narrow(int64_t{x} + ringPlace(int64_t{column} * tileW, ringW));
        y = narrow(int64_t{y} + ringPlace(int64_t{row} * tileH, ringH));
    }
    const bool wrapX = flags & kTileWrapX, wrapY = flags & kTileWrapY;
    if (!fitAxis(column, columnsMinus1, x, columns, tileW, ringW, wrapX, flags & kTileClampX)) return;
    if (!fitAxis(row, rowsMinus1, y, rows, tileH, ringH, wrapY, flags & kTileClampY)) return;

    ByteArray* cellFlags = mapOf(layer, kMapFlags);
    const int32_t cellCount = cells->length() / 2;
    const int32_t flagCount = cellFlags ? cellFlags->length() : 0;
    // A sprite without frames has its modules as tiles, so the cell value is a module index;
    // otherwise it is a frame index. Values beyond the count draw nothing.
    const int32_t frameCount = sprite->getFrameCount();
    const int32_t moduleCount = sprite->m_moduleCount;
    int32_t r = row, cy = y;
    for (int32_t dr = 0; dr <= rowsMinus1; ++dr) {
        int32_t c = column, cx = x;
        for (int32_t dc = 0; dc <= columnsMinus1; ++dc) {
            // A clamped axis may start before the map; those cells are not in it.
            const int64_t i = int64_t{r} * columns + c;
            // The test against cellCount leaves out cells that a short array does not hold.
            if (c >= 0 && r >= 0 && i < cellCount) {
                const int32_t cell = uint8_t((*cells)[int32_t(2 * i)]) | uint8_t((*cells)[int32_t(2 * i + 1)])
                                                                             << 8;
                // Cells past the end of the flag array, or without one, are drawn with flags 0.
                const int32_t f = i < flagCount ? (*cellFlags)[int32_t(i)] : 0;
                if (cell == kTileEmptyCell) {
                } else if (frameCount == 0) {
                    if (cell < moduleCount) sprite->paintModule(g, cell, cx, cy, f);
                } else if (cell < frameCount) {
                    // A mirrored frame extends back from its origin, so the origin moves to the
                    // tile's far side: flag 1 adds a tile width, flag 2 a tile height.
                    SpriteFrameDraw(sprite, g, cell, narrow(int64_t{cx} + (f & 1 ? tileW : 0)),
                                    narrow(int64_t{cy} + (f & 2 ? tileH : 0)), f, 0, 0);
                }
            }
            // At the map's last column a wrapping layer goes on with column 0, while another one
            // ends the row.
            if (++c >= columns) {
                if (!wrapX) break;
                c = 0;
            }
            cx = narrow(int64_t{cx} + tileW);
            // The buffer is a whole number of tiles wide, so cx reaches the edge exactly and goes
            // on at 0 without splitting a tile.
            if (buffered && cx >= ringW) cx = 0;
        }
        if (++r >= rows) {
            if (!wrapY) break;
            r = 0;
        }
        cy = narrow(int64_t{cy} + tileH);
        if (buffered && cy >= ringH) cy = 0;
    }
}

void TileLayerCopyBuffer(Graphics* g, int32_t layer, int32_t bx, int32_t by, int32_t w, int32_t h, int32_t sx,
                         int32_t sy, bool limited) {
    if (!infoOf(layer) || !g) return;
    Image* buffer = bufferImageOf(layer);
    if (!buffer) return;
    const ZRLibStatics& z = zrlib();
    const int32_t screenW = z.screenWidth.load(), screenH = z.screenHeight.load();
    // Skips a piece that lies wholly off the screen, which can happen once drawLayer has moved the
    // picture for a view beyond the map.
    if (limited && !(sx <= screenW && sy <= screenH && int64_t{sx} + w >= 0 && int64_t{sy} + h >= 0)) return;
    // The clip selects the piece, and the whole buffer is drawn shifted beneath it so that its
    // pixel (bx, by) lands on (sx, sy). With bx 100 and sx 0 the image is drawn at -100.
    g->setClip(sx, sy, w, h);
    // setClip discarded the former clip, so a moved piece is cut to the screen again here.
    if (limited) g->clipRect(0, 0, screenW, screenH);
    g->drawImage(buffer, narrow(int64_t{sx} - bx), narrow(int64_t{sy} - by), 0);
}

} // namespace kelvra
