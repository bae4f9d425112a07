/*
 * Checks the drawing primitives that work on a Frame in memory: RGB565 conversion, stretching,
 * filling and text. Each test makes its own picture with blank, draws into it and reads pixels
 * back, so no window is needed. Exact colours are compared where the arithmetic fixes them. Text
 * depends on glyph shapes, so inkOf reduces it to bounds and a pixel count.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/Picture.h"
#include "host/TextDraw.h"

namespace kelvra::host {
namespace {

Frame blank(int32_t width, int32_t height, uint32_t rgb = 0) {
    Frame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<size_t>(width) * height, rgb);
    return frame;
}

// Widening must reach 0xFF, which a plain shift would miss. In 0x8410 the channels are 16, 32 and
// 16; they become 0x84, 0x82 and 0x84 instead of 0x80 each.
TEST(PictureTest, Rgb565WidensEachChannelToItsFullRange) {
    EXPECT_EQ(rgbFrom565(0xF800), 0xFF0000u);
    EXPECT_EQ(rgbFrom565(0x07E0), 0x00FF00u);
    EXPECT_EQ(rgbFrom565(0x001F), 0x0000FFu);
    EXPECT_EQ(rgbFrom565(0x0000), 0x000000u);
    EXPECT_EQ(rgbFrom565(0x8410), 0x848284u);
    EXPECT_EQ(rgb565From(0xFF00FF), 0xF81Fu);
}

TEST(PictureTest, EqualSizesCopyPixelForPixelInBothModes) {
    // Rows padded to 4 pixels: the row stride is honoured.
    std::vector<uint16_t> source = {0xF800, 0x07E0, 0x001F, 0xDEAD, 0xFFFF, 0x0000, 0x8410, 0xBEEF};
    for (StretchMode mode : {StretchMode::Fast, StretchMode::Smooth}) {
        // The target starts in a colour the source lacks, so a pixel left unwritten shows up.
        // 0xDEAD and 0xBEEF are row padding and must not appear either.
        Frame target = blank(3, 2, 0x123456);
        stretch565(target, source.data(), 3, 2, 8, mode);
        EXPECT_EQ(target.pixels,
                  (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x848284}));
    }
}

// Doubling maps target column x to source column x / 2, so columns 0 and 1 read the first pixel
// and 2 and 3 the second; rows work alike.
TEST(PictureTest, FastStretchRepeatsTheNearestPixel) {
    std::vector<uint16_t> source = {0xF800, 0x001F, 0x07E0, 0xFFFF};
    Frame doubled = blank(4, 4);
    stretch565(doubled, source.data(), 2, 2, 4, StretchMode::Fast);
    EXPECT_EQ(doubled.at(0, 0), 0xFF0000u);
    EXPECT_EQ(doubled.at(1, 1), 0xFF0000u);
    EXPECT_EQ(doubled.at(2, 0), 0x0000FFu);
    EXPECT_EQ(doubled.at(3, 1), 0x0000FFu);
    EXPECT_EQ(doubled.at(1, 2), 0x00FF00u);
    EXPECT_EQ(doubled.at(3, 3), 0xFFFFFFu);

    // Halving picks every other pixel; the aspect ratio is not kept.
    std::vector<uint16_t> stripes = {0xF800, 0x001F, 0xF800, 0x001F};
    // Target columns 0 and 1 read source columns 0 and 2, both red, so blue never shows. The
    // single source row serves all three target rows.
    Frame narrow = blank(2, 3);
    stretch565(narrow, stripes.data(), 4, 1, 8, StretchMode::Fast);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(narrow.at(0, y), 0xFF0000u);
        EXPECT_EQ(narrow.at(1, y), 0xFF0000u);
    }
}

// Pixel centres are mapped: target x reads source position (x + 0.5) / 2 - 0.5. That is -0.25 and
// 1.25 at the ends, held to the edge pixels, and 0.25 and 0.75 between, where 255 gives 64 and
// 191.
TEST(PictureTest, SmoothStretchBlendsNeighboursAndKeepsTheEdges) {
    std::vector<uint16_t> source = {0x0000, 0xFFFF};
    Frame wide = blank(4, 1);
    stretch565(wide, source.data(), 2, 1, 4, StretchMode::Smooth);
    EXPECT_EQ(wide.at(0, 0), 0x000000u);
    EXPECT_EQ(wide.at(3, 0), 0xFFFFFFu);
    // The inner pixels lie a quarter of the way from one source pixel to the other.
    EXPECT_EQ(wide.at(1, 0), 0x404040u);
    EXPECT_EQ(wide.at(2, 0), 0xBFBFBFu);
}

TEST(PictureTest, FillRectIsClippedToThePicture) {
    Frame frame = blank(4, 3);
    // A rectangle is left, top, width, height. This one spans columns -2 to 1 and rows 1 to 10, of
    // which columns 0 to 1 and rows 1 to 2 lie in the picture.
    fillRect(frame, {-2, 1, 4, 10}, 0xFFAA00);
    EXPECT_EQ(frame.at(0, 0), 0u);
    EXPECT_EQ(frame.at(0, 1), 0xFFAA00u);
    EXPECT_EQ(frame.at(1, 2), 0xFFAA00u);
    EXPECT_EQ(frame.at(2, 1), 0u);
    fillRect(frame, {10, 10, 5, 5}, 0xFFFFFF); // wholly outside: nothing, and no fault
    // A negative width counts as empty and is not turned round to the other side.
    fillRect(frame, {0, 0, -3, 2}, 0xFFFFFF);
    EXPECT_EQ(frame.at(3, 0), 0u);
}

// Bounds of the pixels that differ from the background.
struct Ink {
    // The bounds start inside out, so the first differing pixel sets all four. They are inclusive
    // and mean something only when count is above zero, which the tests assert first.
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    int count = 0;
};

Ink inkOf(const Frame& frame, uint32_t background) {
    Ink ink;
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x)
            if (frame.at(x, y) != background) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ++ink.count;
            }
    return ink;
}

TEST(PictureTest, TextIsCentredInItsRectangleInTheGivenColour) {
    Frame frame = blank(480, 640);
    Rect lowerHalf{0, 320, 480, 320};
    ASSERT_TRUE(drawCentredText(frame, "Please wait", lowerHalf, 0xFF0000, 0));
    Ink ink = inkOf(frame, 0);
    ASSERT_GT(ink.count, 50);
    EXPECT_GE(ink.top, 320);
    // The text is centred across but starts at the rectangle's top: one line must end within two
    // text heights of row 320.
    EXPECT_LT(ink.bottom, 320 + 2 * defaultTextPixelSize(640));
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 240.0, 4.0);
    // Only red, blended over black: the background stays transparent.
    for (uint32_t pixel : frame.pixels)
        EXPECT_EQ(pixel & 0x00FFFF, 0u);
}

TEST(PictureTest, TextStaysInsideItsRectangleAndStartsNewLinesAtLineBreaks) {
    Frame frame = blank(200, 100);
    // The box covers columns 50 to 89 and rows 10 to 21, and its 12 rows are fewer than the text
    // size of 16.
    Rect box{50, 10, 40, 12};
    ASSERT_TRUE(drawCentredText(frame, "Merci de patienter", box, 0xFFFFFF, 16));
    Ink ink = inkOf(frame, 0);
    ASSERT_GT(ink.count, 0);
    EXPECT_GE(ink.left, 50);
    EXPECT_LE(ink.right, 89);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 21);

    Frame twoLines = blank(200, 100);
    ASSERT_TRUE(drawCentredText(twoLines, "Bitte\nwarten", {0, 0, 200, 100}, 0xFFFFFF, 16));
    Ink both = inkOf(twoLines, 0);
    // At size 16 a single line cannot ink more than 20 rows, so this span proves a second line.
    EXPECT_GT(both.bottom - both.top, 20);
    // Text running off the picture is cut, not written past it.
    Frame edge = blank(20, 10);
    EXPECT_TRUE(drawCentredText(edge, "Aguarde Aguarde Aguarde", {-30, -5, 200, 40}, 0xFFFFFF, 14));
}

} // namespace
} // namespace kelvra::host
