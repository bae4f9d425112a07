/*
 * Exercises the tile layers, which draw a scrolling map of sprite cells either straight to the
 * screen or through a ring buffer one tile larger than the view. The fixture numbers the map cells
 * and gives each module a colour that spells its number, so a pixel read back tells which cell
 * painted it, and plain arithmetic replaces reference images. Layer state, screen size and the
 * selected variant are global, so they are put back around the tests. TileLayerSetup has to come
 * before a layer is initialised; position and draw calls follow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Variant.h"
#include "tests/gamelib/sprite/SpriteFixture.h"

namespace kelvra::test {
namespace {

using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;

// A view of 11 x 7 buffer cells over a 24 x 16 map, drawn at (kOx, kOy) on a screen with a margin.
constexpr int32_t kTile = 8, kViewW = 80, kViewH = 48, kCols = 24, kRows = 16;
// The margin is 8 pixels on each side, 8 + 80 + 8 = 96 and 8 + 48 + 8 = 64, so drawing outside the
// view would land on visible pixels.
constexpr int32_t kScreenW = 96, kScreenH = 64, kOx = 8, kOy = 8;
constexpr int32_t kBufferCols = 11, kBufferRows = 7;
constexpr int32_t kNeither = -1; // a wrap value that neither wraps nor clamps

// Module k is a solid tile whose colour spells k in its red and green bits; blue marks it as a tile.
int32_t tileColour(int32_t k) {
    // Five bits go to the top of red and six to the top of green, enough for ids up to 2047.
    // Module 70 is 2 * 32 + 6, so red holds 6, green 2 and the colour is 0x300880. Alpha is left
    // to the caller.
    return (k & 31) << 19 | ((k >> 5) & 63) << 10 | 16 << 3;
}
// The module id a pixel shows, or -1 for anything that is not a tile (the black background).
int32_t idOf(int32_t argb) {
    // Module 0 has no red or green at all, so only the blue value 16 tells it from the black
    // background.
    if (((argb >> 3) & 31) != 16) return -1;
    return ((argb >> 19) & 31) | ((argb >> 10) & 63) << 5;
}

class TileLayersTest : public SpriteFixture {
  protected:
    // The statics are cleared before the test as well as after it, because one test depends on the
    // layers still being disabled when it starts.
    void afterSetUp() override {
        SpriteFixture::afterSetUp();
        clearTileLayerStatics();
        zrlib().screenWidth = kScreenW;
        zrlib().screenHeight = kScreenH;
        screen = Image::createImage(kScreenW, kScreenH);
        g = screen->getGraphics();
    }
    void TearDown() override {
        clearTileLayerStatics();
        zrlib().screenWidth = 240;
        zrlib().screenHeight = 320;
        SpriteFixture::TearDown();
    }

    // Values from 128 to 255 become negative bytes with the same bits, so callers can write
    // unsigned values.
    static ByteArray* bytes(const std::vector<int32_t>& values) {
        ByteArray* a = newByteArray(int32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            (*a)[int32_t(i)] = int8_t(values[i]);
        return a;
    }
    static ByteArray* header(int32_t cols, int32_t rows) {
        // Two 16-bit numbers, low byte first: 24 x 16 becomes 24, 0, 16, 0. Negative sizes keep
        // their sign too, as -2 gives the bytes 254 and -1.
        return bytes({cols & 255, cols >> 8, rows & 255, rows >> 8});
    }
    // Cell (c, r) names module r * cols + c.
    static ByteArray* numberedCells(int32_t cols, int32_t rows) {
        // Cells use two bytes, low byte first, so cell 300 is stored as 44, 1.
        std::vector<int32_t> v;
        for (int32_t i = 0; i < cols * rows; ++i) {
            v.push_back(i & 255);
            v.push_back(i >> 8);
        }
        return bytes(v);
    }
    // The index counts cells, not bytes. The value 0xFFFF sets both bytes to -1, which is the
    // empty cell.
    static void setCell(ByteArray* cells, int32_t i, int32_t value) {
        (*cells)[2 * i] = int8_t(value);
        (*cells)[2 * i + 1] = int8_t(value >> 8);
    }
    // A frameless sprite of n solid modules of w x kTile.
    ASprite* tiles(int32_t n, int32_t w = kTile) {
        SpriteSource s;
        for (int32_t k = 0; k < n; ++k) {
            tools::SpriteModule m;
            m.kind = 2;
            m.width = w;
            m.height = kTile;
            m.colour = 0xFF000000u | uint32_t(tileColour(k));
            s.modules.push_back(m);
        }
        // The flags are fitted to the finished source, so this has to follow the loop that adds
        // the modules.
        s.flags = tools::fitSpriteFlags(s);
        ASprite* sprite = load(s);
        // An ASSERT macro returns without a value and cannot be used in a function that returns
        // one, so a failed load is only recorded here and the null pointer goes on to the caller.
        EXPECT_NE(sprite, nullptr);
        return sprite;
    }
    // Frame k places module k (half a tile wide) at (0, 0).
    ASprite* halfTileFrames(int32_t n) {
        SpriteSource s;
        for (int32_t k = 0; k < n; ++k) {
            tools::SpriteModule m;
            m.kind = 2;
            m.width = kTile / 2;
            m.height = kTile;
            m.colour = 0xFF000000u | uint32_t(tileColour(k));
            s.modules.push_back(m);
            s.fmodules.push_back({k, 0, 0, 0});
            // Each frame has exactly one part, so the index of its first part equals the frame
            // number k.
            s.frames.push_back({1, k, 0, {0, 0, kTile / 2, kTile}});
        }
        s.flags = tools::fitSpriteFlags(s);
        ASprite* sprite = load(s);
        EXPECT_NE(sprite, nullptr);
        return sprite;
    }
    // Sets up the shared view and a numbered layer 0.
    void numberedLayer(bool buffered, int32_t wrapX = kNeither, int32_t wrapY = kNeither,
                       int32_t cols = kCols, int32_t rows = kRows) {
        TileLayerSetup(kViewW, kViewH, kTile, kTile);
        // Kept in the fixture because the layer goes on reading this array after it is
        // initialised; a test can change a cell through it before the first draw.
        cells = numberedCells(cols, rows);
        TileLayerInitBuffered(0, header(cols, rows), cells, nullptr, tiles(cols * rows), buffered, 0, wrapX,
                              wrapY);
    }
    // Turns an image into module ids, row by row, with -1 where no tile shows.
    static std::vector<int32_t> ids(Image* image) {
        const int32_t w = image->getWidth(), h = image->getHeight();
        IntArray* out = newIntArray(w * h);
        image->getRGB(out, 0, w, 0, 0, w, h);
        std::vector<int32_t> v(out->data(), out->data() + w * h);
        for (int32_t& p : v)
            p = idOf(p);
        return v;
    }
    // The clip is widened first, otherwise a clip left by an earlier draw would keep old tiles on
    // the screen.
    void clearScreen() {
        g->setClip(0, 0, kScreenW, kScreenH);
        g->setColor(0);
        g->fillRect(0, 0, kScreenW, kScreenH);
    }
    // Draws layer 0 at view position (px, py) and compares the view rectangle of the screen with the map:
    // layer pixel (px + dx, py + dy) at (kOx + dx, kOy + dy), black where the map has no cell.
    ::testing::AssertionResult showsMap(int32_t px, int32_t py, int32_t cols = kCols, int32_t rows = kRows,
                                        bool wraps = false) {
        clearScreen();
        TileLayerSetPosition(0, px, py);
        TileLayerDraw(g, kOx, kOy, 0);
        const std::vector<int32_t> shown = ids(screen);
        for (int32_t dy = 0; dy < kViewH; ++dy)
            for (int32_t dx = 0; dx < kViewW; ++dx) {
                // Integer division rounds towards zero, so eight map widths are added before
                // dividing and taken off again afterwards. For px -50 and 24 columns, (-50 + 1536)
                // / 8 - 192 is -7, the column that holds that pixel. This works for views up to
                // eight map widths left of the map, and likewise above it for rows.
                int32_t c = (px + dx + 8 * kTile * cols) / kTile - 8 * cols;
                int32_t r = (py + dy + 8 * kTile * rows) / kTile - 8 * rows;
                // The remainder of a negative number is negative or zero in C++, hence the second
                // step: with 10 columns, column -11 gives -1 and then 9.
                if (wraps) c = ((c % cols) + cols) % cols;
                if (wraps) r = ((r % rows) + rows) % rows;
                const int32_t want = c >= 0 && c < cols && r >= 0 && r < rows ? r * cols + c : -1;
                const int32_t got = shown[size_t((kOy + dy) * kScreenW + kOx + dx)];
                // Stops at the first wrong pixel, so a shifted map gives one readable message
                // instead of thousands.
                if (got != want)
                    return ::testing::AssertionFailure()
                           << "view (" << px << ", " << py << ") pixel (" << dx << ", " << dy << ") shows "
                           << got << ", want " << want;
            }
        return ::testing::AssertionSuccess();
    }
    // A layer's entry is a one-element array that holds the image, or null for a layer without a
    // buffer.
    static Image* buffer(int32_t layer) {
        auto* slot = static_cast<ObjectArray*>((*tileLayers().layerBufferImages)[layer]);
        return slot ? static_cast<Image*>((*slot)[0]) : nullptr;
    }
    static IntArray* info(int32_t layer) { return static_cast<IntArray*>((*tileLayers().layerInfo)[layer]); }
    // Blackens layer 0's buffer, moves the view and draws: the cells the draw repainted are the ones that
    // show a tile afterwards, given as module ids (= map cell indices).
    std::set<int32_t> repaintedBy(int32_t px, int32_t py) {
        // Only the pixels are blackened; the layer's record of which cells it holds stays as it
        // was. Cells it believes to be present are therefore not painted again and remain black.
        // The layer must be buffered, as the image is used without a null check.
        Graphics* bg = buffer(0)->getGraphics();
        bg->setColor(0);
        bg->fillRect(0, 0, kBufferCols * kTile, kBufferRows * kTile);
        TileLayerSetPosition(0, px, py);
        TileLayerDraw(g, kOx, kOy, 0);
        std::set<int32_t> painted;
        const std::vector<int32_t> shown = ids(buffer(0));
        // One pixel inside each buffer cell is enough because the tiles are solid. The place of a
        // cell in the ring does not matter, since the id alone says which map cell it is.
        for (int32_t r = 0; r < kBufferRows; ++r)
            for (int32_t c = 0; c < kBufferCols; ++c)
                if (int32_t id = shown[size_t((r * kTile + 3) * kBufferCols * kTile + c * kTile + 3)];
                    id >= 0)
                    painted.insert(id);
        return painted;
    }
    // Both ends of each range are included. A set passed in is extended, which gives the union of
    // two areas.
    static std::set<int32_t> cellsOf(int32_t c0, int32_t c1, int32_t r0, int32_t r1,
                                     std::set<int32_t> s = {}) {
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c)
                s.insert(r * kCols + c);
        return s;
    }

    Image* screen = nullptr;
    Graphics* g = nullptr;
    ByteArray* cells = nullptr;
};

// One program rounds cells down to powers of two and shifts; the other keeps the sizes and divides.
TEST_F(TileLayersTest, CellSizesAndCellsFollowTheProgramsRule) {
    // The shift is compared only for the program that shifts; the dividing one has 0 there as a
    // filler.
    struct Case {
        const Variant* variant;
        int32_t given, kept, shift;
        int32_t cellOfMinus1, cellOfMinus16;
    };
    const Case cases[] = {
        {&qvgaVariant(), 16, 16, 4, -1, -1}, {&qvgaVariant(), 24, 16, 4, -1, -1},
        {&qvgaVariant(), 1, 1, 0, -1, -16},  {&vgaVariant(), 16, 16, 0, -1, -2},
        {&vgaVariant(), 24, 24, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variant->program) + " cells of " + std::to_string(c.given));
        selectVariant(*c.variant);
        TileLayerSetup(320, 240, c.given, c.given);
        IntArray* view = tileLayers().viewBlock;
        ASSERT_NE(view, nullptr);
        EXPECT_EQ((*view)[kTileTileWidth], c.kept);
        EXPECT_EQ((*view)[kTileTileHeight], c.kept);
        if (c.variant == &qvgaVariant()) {
            EXPECT_EQ((*view)[kTileTileWidthShift], c.shift);
            EXPECT_EQ((*view)[kTileTileHeightShift], c.shift);
            EXPECT_EQ((*view)[kTileTileWidthMask], c.kept - 1);
        }
        // The two rules differ at negative multiples of the cell size: -16 >> 4 is -1, while the
        // dividing program is expected to give -2, which equals -16 / 16 - 1. For -1 both give -1.
        EXPECT_EQ(TileCellOf(-1, c.kept), c.cellOfMinus1);
        EXPECT_EQ(TileCellOf(-16, c.kept), c.cellOfMinus16);
        EXPECT_EQ(TileCellOf(15, c.kept), 15 / c.kept);
        EXPECT_EQ(TileCellOf(16, c.kept), 16 / c.kept);
    }
    // The variant is a global choice, so the one the other tests expect is selected again.
    selectVariant(vgaVariant());
}

TEST_F(TileLayersTest, RingBufferIsOneTileLargerThanTheViewInWholeTiles) {
    // The view is 640 / 32 = 20 by 480 / 32 = 15 cells, so the buffer must hold 21 by 16. No
    // sprite is needed because nothing is drawn.
    TileLayerSetup(640, 480, 32, 32);
    TileLayerInitBuffered(1, header(40, 30), numberedCells(40, 30), nullptr, nullptr, true, 0, 0, 0);
    EXPECT_EQ((*info(1))[kTileBufferWidth], 672);
    EXPECT_EQ((*info(1))[kTileBufferHeight], 512);
    ASSERT_NE(buffer(1), nullptr);
    EXPECT_EQ(buffer(1)->getWidth(), 21 * 32);
    EXPECT_EQ(buffer(1)->getHeight(), 16 * 32);
    EXPECT_EQ(TileLayerHasFlag(1, kTileBuffered), 1);
}

TEST_F(TileLayersTest, ScrollingRepaintsOnlyTheNewlyExposedCells) {
    // Each step builds on the cells held after the one before, so the order is part of the test.
    // The first column held is px / 8: 0, 0, 1, 12, 13, 12, 12. The jump from columns 1-11 to
    // 12-22 shares none and repaints all 77 cells, while the diagonal step needs 7 + 11 - 1 = 17.
    numberedLayer(true);
    EXPECT_EQ(repaintedBy(0, 0), cellsOf(0, 10, 0, 6));
    EXPECT_EQ(repaintedBy(1, 0), std::set<int32_t>{}) << "within the same column";
    EXPECT_EQ(repaintedBy(8, 0), cellsOf(11, 11, 0, 6)) << "one new column of r1 - r0 + 1 cells";
    EXPECT_EQ(repaintedBy(100, 0), cellsOf(12, 22, 0, 6)) << "a jump beyond the buffer width";
    // Diagonal: the new column over the rows now held, the new row over the columns now held.
    EXPECT_EQ(repaintedBy(108, 8), cellsOf(23, 23, 1, 7, cellsOf(13, 23, 7, 7)));
    EXPECT_EQ(repaintedBy(100, 8), cellsOf(12, 12, 1, 7)) << "back one column";
    EXPECT_EQ(repaintedBy(100, 0), cellsOf(12, 22, 0, 0)) << "back one row";
    // The view does not move here, so without the reset the next draw would paint nothing.
    TileLayerReset(0);
    EXPECT_EQ(repaintedBy(100, 0), cellsOf(12, 22, 0, 6)) << "after a reset";
}

TEST_F(TileLayersTest, EveryViewPositionShowsTheMap) {
    // In order, so that the buffered layer also builds on what it holds: one piece; the view's right
    // edge past the buffer's (two pieces); its bottom edge (two); both (four); back; the far corner.
    const std::vector<std::pair<int32_t, int32_t>> positions = {
        {0, 0}, {3, 5}, {20, 0}, {0, 20}, {20, 20}, {29, 37}, {50, 30}, {45, 21}, {112, 80}, {1, 79}, {0, 0}};
    // The buffer is 88 x 56 pixels. At (3, 5) the view ends at 83 and 53 and fits in one piece; at
    // (20, 20) it ends at 100 and 68 and crosses both edges. The direct pass must give the same
    // picture without any of this.
    for (bool buffered : {true, false}) {
        numberedLayer(buffered);
        for (auto [px, py] : positions)
            EXPECT_TRUE(showsMap(px, py)) << (buffered ? "buffered" : "direct");
    }
}

TEST_F(TileLayersTest, ViewBeyondAnUnclampedLayerLeavesTheUncoveredStripAsItWas) {
    for (bool buffered : {true, false}) {
        numberedLayer(buffered);
        EXPECT_TRUE(showsMap(-50, 0)) << "drawn 50 pixels to the right of x";
        // The map is 192 pixels wide, so its right edge falls at 192 - 130 = 62 in the view, and
        // its top row starts 20 pixels down.
        EXPECT_TRUE(showsMap(130, -20));
        EXPECT_TRUE(showsMap(-50, 100));
        // Nothing outside the view or left of the drawn map was touched.
        showsMap(-50, 0);
        const std::vector<int32_t> shown = ids(screen);
        // Screen row 20 is checked from the left margin up to the map's first pixel at 8 + 50 =
        // 58. The comparison in showsMap covers only the view and would miss paint in the margin.
        for (int32_t x = 0; x < kOx + 50; ++x)
            EXPECT_EQ(shown[size_t(20 * kScreenW + x)], -1) << x;
    }
}

TEST_F(TileLayersTest, WrapValuesSetWrapClampOrNeither) {
    TileLayerSetup(kViewW, kViewH, kTile, kTile);
    struct Case {
        int32_t wrapX, wrapY, flags;
    };
    // The value 1 wraps and 0 clamps; 2 and -1 stand for the remaining values, which set neither
    // flag. Each axis is decided on its own, as the last case shows.
    for (const Case& c : {Case{1, 1, kTileWrapX | kTileWrapY}, Case{0, 0, kTileClampX | kTileClampY},
                          Case{2, -1, 0}, Case{1, 0, kTileWrapX | kTileClampY}}) {
        TileLayerInit(2, header(kCols, kRows), numberedCells(kCols, kRows), nullptr, nullptr, -1, 0, c.wrapX,
                      c.wrapY);
        EXPECT_EQ((*info(2))[kTileFlags], c.flags) << c.wrapX << ", " << c.wrapY;
    }
    TileLayerInit(2, header(kCols, kRows), numberedCells(kCols, kRows), nullptr, nullptr, -1, 0, 0, 0);
    const int32_t maxX = kCols * kTile - kViewW, maxY = kRows * kTile - kViewH;
    for (auto [x, want] : {std::pair{-5, 0}, {7, 7}, {maxX, maxX}, {maxX + 1, maxX}, {1000, maxX}}) {
        // The same number goes to both axes, but the limits differ: 192 - 80 = 112 across and 128
        // - 48 = 80 down. A position of 112 is kept for x and cut to 80 for y.
        TileLayerSetPosition(2, x, x);
        EXPECT_EQ((*info(2))[kTileViewX], want);
        EXPECT_EQ((*info(2))[kTileViewY], std::min(want, maxY));
    }
}

TEST_F(TileLayersTest, WrappingLayerShowsColumnZeroAfterTheLast) {
    for (bool buffered : {true, false}) {
        // Ten columns are fewer than the 11 the buffer holds, so one map column is present twice.
        // The layer clamps vertically, and the y values stay within 0 to 80, so the clamp never
        // changes them.
        numberedLayer(buffered, 1, 0, 10, kRows);
        for (auto [px, py] : {std::pair{40, 0}, {75, 3}, {-85, 16}, {5, 80}, {-12, 8}})
            EXPECT_TRUE(showsMap(px, py, 10, kRows, true)) << (buffered ? "buffered" : "direct");
        // Fresh at a view left of and above the map: columns and rows -2 and -1 are held, and painted.
        numberedLayer(buffered, 1, 1, 10, kRows);
        // At y -130 the top row is -17, which wraps to row 15 of 16.
        for (auto [px, py] : {std::pair{-12, -12}, {-90, -130}, {3, 70}})
            EXPECT_TRUE(showsMap(px, py, 10, kRows, true)) << (buffered ? "buffered" : "direct");
    }
}

TEST_F(TileLayersTest, LayerCountingFromTheBottomMirrorsViewY) {
    TileLayerSetup(kViewW, kViewH, kTile, kTile);
    TileLayerInit(0, header(kCols, kRows), numberedCells(kCols, kRows), nullptr, tiles(kCols * kRows), -1,
                  kTileAnchorBottom, 0, 0);
    EXPECT_EQ(TileLayerHasFlag(0, kTileFromBottom), 1);
    TileLayerSetPosition(0, 0, 0);
    // The stored view y is the map height less the view height less the given y, here 80 - y.
    // Position 0 therefore shows the bottom of the map.
    EXPECT_EQ((*info(0))[kTileViewY], kRows * kTile - kViewH);
    EXPECT_EQ(TileLayerOrigin(0), 0);
    TileLayerSetPosition(0, 0, 16);
    EXPECT_EQ((*info(0))[kTileViewY], kRows * kTile - kViewH - 16);
    // Applying the mirror twice gives the first value back, 80 - (80 - 16) = 16, so the origin is
    // reported in the caller's own terms.
    EXPECT_EQ(TileLayerOrigin(0), 16);
    EXPECT_EQ(TileLayerMirrorY(0, 16), kRows * kTile - kViewH - 16);
    TileLayerDraw(g, kOx, kOy, 0);
    // View y 64 is row 8, whose first cell is 8 * 24 = 192.
    EXPECT_EQ(ids(screen)[size_t(kOy * kScreenW + kOx)], (kRows * kTile - kViewH - 16) / kTile * kCols);
}

TEST_F(TileLayersTest, EmptyCellDrawsNothing) {
    for (bool buffered : {true, false}) {
        numberedLayer(buffered);
        // Changed before the first draw: a buffered layer that had already painted this cell would
        // go on showing the old tile.
        setCell(cells, 1 * kCols + 2, 0xFFFF);
        clearScreen();
        TileLayerDraw(g, kOx, kOy, 0);
        const std::vector<int32_t> shown = ids(screen);
        // Cell (2, 1) covers view pixels 16 to 23 by 8 to 15, so (20, 12) lies inside it and (28,
        // 12) inside its right neighbour.
        EXPECT_EQ(shown[size_t((kOy + 12) * kScreenW + kOx + 20)], -1);
        EXPECT_EQ(shown[size_t((kOy + 12) * kScreenW + kOx + 28)], 1 * kCols + 3);
        // An empty cell inside the map is ordinary data: it returns the same 65535 as a cell
        // outside the map but must not be reported.
        testing::internal::CaptureStdout();
        EXPECT_EQ(TileLayerScroll(0, 2, 1), 65535);
        EXPECT_EQ(TileLayerScroll(0, 3, 1), 1 * kCols + 3);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST_F(TileLayersTest, FlippedFrameCellMovesByATileAndModuleCellDoesNot) {
    // Half-tile-wide pictures: flipped in place a frame would leave its cell; a module stays at x.
    TileLayerSetup(kViewW, kViewH, kTile, kTile);
    for (bool frames : {true, false}) {
        clearScreen();
        // The tiles are solid, so mirroring cannot be seen in the picture itself, only in which
        // half of the cell is filled. A flipped frame 4 pixels wide lands at 0 + 8 - 4 = 4 and
        // fills 4 to 7.
        ASprite* sprite = frames ? halfTileFrames(2) : tiles(2, kTile / 2);
        TileLayerInit(0, header(2, 1), bytes({1, 0, 1, 0}), bytes({1, 0}), sprite, -1, 0, 0, 0);
        TileLayerDraw(g, kOx, kOy, 0);
        const std::vector<int32_t> shown = ids(screen);
        auto at = [&](int32_t x) { return shown[size_t((kOy + 2) * kScreenW + kOx + x)]; };
        if (frames) {
            EXPECT_EQ(at(kTile / 2), 1) << "frame: mirrored about x + tile width";
            EXPECT_EQ(at(kTile - 1), 1);
            EXPECT_EQ(at(kTile / 2 - 1), -1);
            // This pixel is in the margin left of the cell, where a frame mirrored about x itself
            // would show up.
            EXPECT_EQ(at(-1), -1);
        } else {
            EXPECT_EQ(at(0), 1) << "module: drawn at x";
            EXPECT_EQ(at(3), 1);
            EXPECT_EQ(at(4), -1);
        }
        EXPECT_EQ(at(kTile), 1) << "the unflagged cell";
        EXPECT_EQ(at(kTile + 4), -1);
    }
}

TEST_F(TileLayersTest, DrawKeepsTheCallersClipAndInitKeepsABufferOfTheSameSize) {
    numberedLayer(true);
    // Drawing four pieces from the buffer needs clips of its own, so a small clip of unusual size
    // shows whether the caller's is restored.
    g->setClip(3, 4, 50, 20);
    TileLayerSetPosition(0, 20, 20); // four copies
    TileLayerDraw(g, kOx, kOy, -1);
    EXPECT_EQ(g->getClipX(), 3);
    EXPECT_EQ(g->getClipY(), 4);
    EXPECT_EQ(g->getClipWidth(), 50);
    EXPECT_EQ(g->getClipHeight(), 20);

    // An init with unchanged sizes must keep the same image object. A 10 x 10 image is then put in
    // its place to force the other path, where the size no longer fits and a new buffer is made.
    Image* kept = buffer(0);
    TileLayerInitBuffered(0, header(kCols, kRows), cells, nullptr, tiles(1), true, 0, 0, 0);
    EXPECT_EQ(buffer(0), kept);
    auto* slot = static_cast<ObjectArray*>((*tileLayers().layerBufferImages)[0]);
    (*slot)[0] = Image::createImage(10, 10);
    TileLayerInitBuffered(0, header(kCols, kRows), cells, nullptr, tiles(1), true, 0, 0, 0);
    EXPECT_NE(buffer(0), kept);
    EXPECT_EQ(buffer(0)->getWidth(), kBufferCols * kTile);
    // A layer sharing another's buffer draws through it.
    TileLayerInit(3, header(kCols, kRows), cells, nullptr, tiles(kCols * kRows), 0, 0, 0, 0);
    // The 0 passed as buffer layer makes layer 3 use the image of layer 0, not a copy of it.
    EXPECT_EQ(buffer(3), buffer(0));
}

TEST_F(TileLayersTest, NothingHappensWhileLayersAreDisabled) {
    // TileLayerSetup has not run yet, so each of these calls has to return without allocating or
    // drawing. Even the layer table stays null.
    TileLayerAlloc(0, true);
    TileLayerInit(0, header(kCols, kRows), numberedCells(kCols, kRows), nullptr, tiles(4), 0, 0, 0, 0);
    TileLayerSetFlag(0, kTileWrapX, true);
    TileLayerSetPosition(0, 5, 5);
    clearScreen();
    TileLayerDraw(g, 0, 0, -1);
    TileLayerDrawCells(g, 0, 0, 0, 3, 3, 0, 0);
    TileLayerCopyBuffer(g, 0, 0, 0, 10, 10, 0, 0, false);
    EXPECT_EQ(tileLayers().layerInfo, nullptr);
    // The mask -1 has all bits set, so 0 means that no flag whatever is reported.
    EXPECT_EQ(TileLayerHasFlag(0, -1), 0);
    EXPECT_EQ(TileLayerScroll(0, 0, 0), 0);
    for (int32_t id : ids(screen))
        ASSERT_EQ(id, -1);
    // Setup enables them; a refused setup does not.
    TileLayerSetup(kViewW, kViewH, 0, kTile);
    // A cell width of 0 is refused and leaves the layers disabled.
    EXPECT_EQ(tileLayers().layersEnabled, 0);
    TileLayerSetup(kViewW, kViewH, kTile, kTile);
    EXPECT_EQ(tileLayers().layersEnabled, 1);
    EXPECT_EQ(tileLayers().layerCount, kTileLayerCount);
}

TEST_F(TileLayersTest, ScrollOutsideTheMapGivesTheEmptyCellReportedOncePerLayer) {
    numberedLayer(false);
    EXPECT_EQ(TileLayerScroll(0, kCols - 1, kRows - 1), kCols * kRows - 1);
    struct Case {
        int32_t layer, column, row;
        bool reported;
    };
    // The header promises 24 x 16 cells but the array holds two. Cell (1, 0) is thus the last
    // readable one, and (2, 0) lies inside the map yet beyond the array.
    TileLayerInit(1, header(kCols, kRows), bytes({1, 0, 2, 0}), nullptr, nullptr, -1, 0, 0, 0);
    TileLayerAlloc(2, false);
    const Case cases[] = {
        {0, -1, 0, true}, {0, kCols, 0, false}, {0, 0, -1, false}, {0, 0, kRows, false},
        {1, 2, 0, true},  {1, 3, 0, false},     {2, 0, 0, true},   {4, 0, 0, true},
        {9, 0, 0, true},  {-1, 0, 0, true},     {40, 0, 0, false}, {2, 1, 1, false},
    };
    // In the first pass only the first bad access of a layer prints a line; layer 40 shares a
    // report that an earlier case has used up. The second pass repeats the same calls and must
    // stay silent throughout.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "pass " << pass << " layer " << c.layer << " cell " << c.column << " " << c.row);
            testing::internal::CaptureStdout();
            EXPECT_EQ(TileLayerScroll(c.layer, c.column, c.row), 65535);
            const std::string out = testing::internal::GetCapturedStdout();
            const bool reported = c.reported && pass == 0;
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), reported ? 1 : 0) << out;
            if (reported) {
                EXPECT_NE(out.find("TileLayerScroll: layer " + std::to_string(c.layer)), std::string::npos);
            }
        }
    }
    EXPECT_EQ(TileLayerScroll(1, 1, 0), 2);
    // A new map is reported afresh; the other layers stay quiet.
    TileLayerInit(1, header(kCols, kRows), bytes({1, 0}), nullptr, nullptr, -1, 0, 0, 0);
    // Capture starts after the init, so the expected text holds only what the lookups print. Three
    // bad lookups give one line, for layer 1; layer 0 has spent its report above.
    testing::internal::CaptureStdout();
    EXPECT_EQ(TileLayerScroll(1, 1, 0), 65535);
    EXPECT_EQ(TileLayerScroll(0, -1, 0), 65535);
    EXPECT_EQ(TileLayerScroll(1, 1, 0), 65535);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(
        out, "TileLayerScroll: layer 1 cell (1, 0) lies beyond the cell array; empty cell (reported once)\n");
}

TEST_F(TileLayersTest, ShortFlagArrayGivesFlagsZeroPastItsEnd) {
    TileLayerSetup(kViewW, kViewH, kTile, kTile);
    testing::internal::CaptureStdout();
    // Four flipped frame cells, flags for the first two only.
    TileLayerInit(0, header(4, 1), bytes({1, 0, 1, 0, 1, 0, 1, 0}), bytes({1, 1}), halfTileFrames(2), -1, 0,
                  0, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // The short array is reported once by the init itself, not once for each cell that lacks a
    // flag.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("flag array"), std::string::npos);
    clearScreen();
    TileLayerDraw(g, kOx, kOy, 0);
    const std::vector<int32_t> shown = ids(screen);
    for (int32_t cell = 0; cell < 4; ++cell) {
        const bool flipped = cell < 2;
        // A flipped half-tile frame fills pixels 4 to 7 of its cell and an unflipped one 0 to 3,
        // so pixels 5 and 1 tell them apart.
        EXPECT_EQ(shown[size_t((kOy + 2) * kScreenW + kOx + cell * kTile + (flipped ? 5 : 1))], 1) << cell;
        EXPECT_EQ(shown[size_t((kOy + 2) * kScreenW + kOx + cell * kTile + (flipped ? 1 : 5))], -1) << cell;
    }
}

TEST_F(TileLayersTest, LayerWithoutCellsDrawsNothing) {
    TileLayerSetup(kViewW, kViewH, kTile, kTile);
    ASprite* sprite = tiles(4);
    struct Case {
        ByteArray* header;
        ByteArray* cells;
        bool reported;
    };
    // Sizes of zero or less describe an empty map and pass in silence, whereas a three-byte
    // header, a missing header or missing cells are reported. In all five cases the layer must end
    // up drawing nothing.
    for (const Case& c :
         {Case{header(0, 3), numberedCells(2, 2), false}, Case{header(3, -2), numberedCells(2, 2), false},
          Case{bytes({2, 0, 2}), numberedCells(2, 2), true}, Case{nullptr, numberedCells(2, 2), true},
          Case{header(2, 2), nullptr, true}}) {
        for (bool buffered : {true, false}) {
            testing::internal::CaptureStdout();
            TileLayerInitBuffered(0, c.header, c.cells, nullptr, sprite, buffered, 0, 1, 1);
            const std::string out = testing::internal::GetCapturedStdout();
            EXPECT_EQ(out.empty(), !c.reported) << out;
            clearScreen();
            // Wrapping with a negative x makes the draw look for columns left of the map, where a
            // layer without columns has nothing to wrap to.
            TileLayerSetPosition(0, -20, 13);
            TileLayerDraw(g, kOx, kOy, 0); // returns: a wrapping row over no columns would not
            for (int32_t id : ids(screen))
                ASSERT_EQ(id, -1);
        }
    }
}

} // namespace
} // namespace kelvra::test
