#include "gamelib/draw/DrawHelpers.h"

#include "tests/gamelib/core/LibraryFixture.h"

namespace kelvra::test {
namespace {

class DrawHelpersTest : public LibraryFixture {
  protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        screen = picture(64, 40, 0x0000FF);
        zrlib().screenGraphics = screen->getGraphics();
        ZRLib::setGraphics(nullptr);
    }
    Image* screen = nullptr;
};

TEST_F(DrawHelpersTest, ConvertAnchorTurnsVcenterIntoBaseline) {
    const int32_t cases[][2] = {{3, 65}, {20, 20}, {2, 64}, {6, 68}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ZRLib::convertAnchor(c[0]), c[1]) << c[0];
}

TEST_F(DrawHelpersTest, SetGraphicsNullReturnsToTheScreen) {
    Image* offscreen = picture(8, 8, 0x000000);
    ZRLib::setGraphics(offscreen->getGraphics());
    ZRLib::setColor(255, 0, 0);
    ZRLib::fillRect(0, 0, 2, 2);
    ZRLib::setGraphics(nullptr);
    ZRLib::setColor(0, 255, 0);
    ZRLib::fillRect(0, 0, 2, 2);
    EXPECT_EQ(pixel(offscreen, 1, 1), 0xF800);
    EXPECT_EQ(pixel(screen, 1, 1), 0x07E0);
}

TEST_F(DrawHelpersTest, TranslucentFillTilesTheRectangle) {
    Image* white = picture(64, 40, 0xFFFFFF);
    Graphics* g = white->getGraphics();
    ZRLib::setGraphics(g);
    ZRLib::setFillColorAlpha(static_cast<int32_t>(0xC8000000));
    Image* tile = zrlib().fillImage;
    ASSERT_NE(tile, nullptr);
    ZRLib::setFillColorAlpha(static_cast<int32_t>(0xC8000000));
    EXPECT_EQ(zrlib().fillImage, tile); // same colour: no new image
    // 40 x 20 at (5, 3): three by two tiles, the last ones cut by the rectangle.
    ZRLib::fillRectAlpha(g, 5, 3, 40, 20);
    const int32_t inside[][2] = {{5, 3}, {44, 22}, {21, 19}, {37, 3}};
    for (const auto& p : inside)
        EXPECT_EQ(pixel(white, p[0], p[1]), 0x3186) << p[0] << "," << p[1];
    const int32_t outside[][2] = {{4, 3}, {45, 3}, {5, 2}, {5, 23}, {47, 22}};
    for (const auto& p : outside)
        EXPECT_EQ(pixel(white, p[0], p[1]), 0xFFFF) << p[0] << "," << p[1];
    EXPECT_EQ(g->getClipWidth(), 64); // the clip is back
    EXPECT_EQ(g->getClipHeight(), 40);
}

// The program that fills from kept pixels: one draw below 256 pixels (one scan per rectangle row, so every
// row of a tall thin fill comes from the 256 ints), 16 x 16 tiles from there on, each cut by the clip.
TEST_F(DrawHelpersTest, PixelFillCoversTheRectangleWithinTheClip) {
    selectVariant(qvgaVariant());
    ZRLib::setFillColorAlpha(static_cast<int32_t>(0xC8000000));
    IntArray* pixels = zrlib().fillBuffer;
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->length(), 256);
    EXPECT_EQ(zrlib().fillImage, nullptr);
    (*pixels)[7] = 1;
    ZRLib::setFillColorAlpha(static_cast<int32_t>(0xC8000000)); // the same colour rewrites nothing
    EXPECT_EQ(zrlib().fillBuffer, pixels);
    EXPECT_EQ((*pixels)[7], 1);
    (*pixels)[7] = static_cast<int32_t>(0xC8000000);

    // The colour one translucent pixel gives over white.
    Image* reference = picture(1, 1, 0xFFFFFF);
    reference->getGraphics()->drawRGB(pixels, 0, 1, 0, 0, 1, 1, true);
    const int32_t shaded = pixel(reference, 0, 0);
    ASSERT_NE(shaded, 0xFFFF);

    struct Case {
        int32_t x, y, w, h;
        int32_t clip[4]; // x, y, w, h
    };
    const Case cases[] = {
        {5, 3, 10, 20, {0, 0, 64, 40}}, // 200 pixels: one draw, scan 10
        {5, 3, 16, 16, {0, 0, 64, 40}}, // one tile
        {5, 3, 40, 20, {0, 0, 64, 40}}, // three by two tiles, cut by the rectangle
        {5, 3, 40, 20, {0, 0, 30, 10}}, // and by a smaller clip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " clip " + std::to_string(c.clip[2]));
        Image* white = picture(64, 40, 0xFFFFFF);
        Graphics* g = white->getGraphics();
        ZRLib::setGraphics(g);
        g->setClip(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        ZRLib::fillRectAlpha(g, c.x, c.y, c.w, c.h);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const bool inRect = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                const bool inClip = x >= c.clip[0] && x < c.clip[0] + c.clip[2] && y >= c.clip[1] &&
                                    y < c.clip[1] + c.clip[3];
                ASSERT_EQ(pixel(white, x, y), inRect && inClip ? shaded : 0xFFFF) << x << "," << y;
            }
        EXPECT_EQ(g->getClipWidth(), c.clip[2]); // the clip is back
        EXPECT_EQ(g->getClipHeight(), c.clip[3]);
    }
}

// Which of the 256 kept pixels lands where shows how the fill drew: one draw reads them with the
// rectangle's width as its scan, tiles read them 16 to a row from each tile's corner. Every kept pixel is
// an opaque colour of its own.
TEST_F(DrawHelpersTest, PixelFillDrawsOnceBelowATileAreaAndInTilesFromThere) {
    selectVariant(qvgaVariant());
    ZRLib::setFillColorAlpha(static_cast<int32_t>(0xFF000000));
    IntArray* pixels = zrlib().fillBuffer;
    ASSERT_NE(pixels, nullptr);
    for (int32_t i = 0; i < 256; ++i) // red's five bits and three of green's six: i
        (*pixels)[i] = static_cast<int32_t>(0xFF000000u | uint32_t(i & 31) << 19 | uint32_t(i >> 5) << 10);
    auto keptIndex = [](uint16_t rgb565) { return (rgb565 >> 11) | ((rgb565 >> 5) & 63) << 5; };

    struct Case {
        int32_t w, h;
        bool oneDraw;
    };
    const Case cases[] = {{10, 20, true}, {20, 12, true}, {16, 16, false}, {40, 20, false}, {16, 17, false}};
    const int32_t x0 = 5, y0 = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Image* white = picture(64, 40, 0xFFFFFF);
        Graphics* g = white->getGraphics();
        ZRLib::setGraphics(g);
        ZRLib::fillRectAlpha(g, x0, y0, c.w, c.h);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const int32_t dx = x - x0, dy = y - y0;
                if (dx < 0 || dx >= c.w || dy < 0 || dy >= c.h) {
                    ASSERT_EQ(pixel(white, x, y), 0xFFFF) << x << "," << y;
                    continue;
                }
                const int32_t expected = c.oneDraw ? dy * c.w + dx : (dy % 16) * 16 + dx % 16;
                ASSERT_EQ(keptIndex(pixel(white, x, y)), expected) << x << "," << y;
            }
    }
}

TEST_F(DrawHelpersTest, GradientLinesIncludeBothEnds) {
    ZRLib::gradientFill(0, 0, 4, 10, 0x000000, 0xFF0000, 8);
    // Red 0, 63, 127, 191 truncated to five bits; rows 0 to 10.
    const uint16_t reds[] = {0x0000, 0x3800, 0x7800, 0xB800};
    for (int32_t col = 0; col < 4; ++col) {
        EXPECT_EQ(pixel(screen, col, 0), reds[col]) << col;
        EXPECT_EQ(pixel(screen, col, 10), reds[col]) << col;
        EXPECT_EQ(pixel(screen, col, 11), 0x001F) << col;
    }
    EXPECT_EQ(pixel(screen, 4, 0), 0x001F);
    EXPECT_EQ(zrlib().drawGraphics->getColor(), static_cast<int32_t>(0xFFBF0000));

    // Direction 16: c1 at the bottom row, lines x .. x + w.
    ZRLib::gradientFill(10, 20, 3, 2, 0x00FF00, 0x000000, 16);
    EXPECT_EQ(pixel(screen, 10, 21), 0x07E0);
    EXPECT_EQ(pixel(screen, 13, 21), 0x07E0);
    EXPECT_EQ(pixel(screen, 10, 20), 0x03E0); // green 127
    EXPECT_EQ(pixel(screen, 14, 21), 0x001F);

    // Empty areas and unknown directions draw nothing.
    ZRLib::gradientFill(30, 30, 0, 5, 0xFFFFFF, 0xFFFFFF, 8);
    ZRLib::gradientFill(30, 30, 5, 0, 0xFFFFFF, 0xFFFFFF, 32);
    ZRLib::gradientFill(30, 30, 5, 5, 0xFFFFFF, 0xFFFFFF, 5);
    EXPECT_EQ(pixel(screen, 30, 30), 0x001F);
    EXPECT_EQ(pendingException(), nullptr);
}

TEST_F(DrawHelpersTest, RegionWithNegativeSourceStartKeepsItsDestination) {
    IntArray* columns = newIntArray(100);
    for (int32_t i = 0; i < 100; ++i)
        (*columns)[i] = static_cast<int32_t>(0xFF000000u | uint32_t(i * 2) << 8);
    Image* source = Image::createRGBImage(columns, 100, 1, false);
    ZRLib::drawRegionClipped(source, -5, 0, 20, 1, 0, 10, 0, 20);
    EXPECT_EQ(pixel(screen, 10, 0), 0x0000);                     // source column 0
    EXPECT_EQ(pixel(screen, 24, 0), 7 << 5);                     // source column 14
    EXPECT_EQ(pixel(screen, 25, 0), 0x001F);                     // nothing more
    ZRLib::drawRegionClipped(source, 95, 0, 20, 1, 0, 0, 5, 20); // cut at the image's right edge
    EXPECT_EQ(pixel(screen, 4, 5), 49 << 5);                     // source column 99
    EXPECT_EQ(pixel(screen, 5, 5), 0x001F);
}

TEST_F(DrawHelpersTest, RgbClippedToTheScreen) {
    IntArray* rgb =
        ints({int32_t(0xFF000008), int32_t(0xFF000010), int32_t(0xFFFF0000), int32_t(0xFF00FF00),
              int32_t(0xFF000018), int32_t(0xFF000020), int32_t(0xFFFFFFFF), int32_t(0xFF000000)});
    ZRLib::drawRGBClipped(zrlib().screenGraphics, 64, 40, rgb, 4, 0, 0, -2, -1, 4, 2, false);
    EXPECT_EQ(pixel(screen, 0, 0), 0xFFFF); // source (2, 1)
    EXPECT_EQ(pixel(screen, 1, 0), 0x0000); // source (3, 1)
    EXPECT_EQ(pixel(screen, 2, 0), 0x001F);
    EXPECT_EQ(pixel(screen, 0, 1), 0x001F);
    ZRLib::drawRGBClipped(zrlib().screenGraphics, 64, 40, rgb, 4, 0, 0, 64, 0, 4, 2, false); // wholly outside
    EXPECT_EQ(pendingException(), nullptr);
}

TEST_F(DrawHelpersTest, ColourKeyImageMakesMagentaTransparent) {
    // An odd width: rows of the 16-bit pictures are padded, the copy must not drift.
    IntArray* rgb = ints({int32_t(0xFFFF0000), int32_t(0xFF00FF00), int32_t(0xFFFF00FF), int32_t(0xFFFF00FF),
                          int32_t(0xFF00FF00), int32_t(0xFFFF0000)});
    Image* source = Image::createRGBImage(rgb, 3, 2, false);
    Image* keyed = ColourKeyImage(source);
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(keyed->getWidth(), 3);
    zrlib().screenGraphics->drawImage(keyed, 0, 0, 20);
    EXPECT_EQ(pixel(screen, 0, 0), 0xF800);
    EXPECT_EQ(pixel(screen, 1, 0), 0x07E0);
    EXPECT_EQ(pixel(screen, 2, 0), 0x001F); // transparent
    EXPECT_EQ(pixel(screen, 0, 1), 0x001F);
    EXPECT_EQ(pixel(screen, 1, 1), 0x07E0);
    EXPECT_EQ(pixel(screen, 2, 1), 0xF800);
}

} // namespace
} // namespace kelvra::test
