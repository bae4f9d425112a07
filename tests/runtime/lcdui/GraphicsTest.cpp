#include <algorithm>
#include <climits>

#include "tests/runtime/lcdui/LcduiFixture.h"

namespace kelvra::test {
namespace {

class GraphicsTest : public LcduiFixture {};

TEST_F(GraphicsTest, ColourWordsKeepAlphaAndTruncateTo565) {
    Canvas c = whiteOnBlack(4, 1);
    c.g->setColor(0x77123456);
    EXPECT_EQ(uint32_t(c.g->getColor()), 0xFF123456u);
    EXPECT_EQ(c.g->getRedComponent(), 0x12);
    EXPECT_EQ(c.g->getGreenComponent(), 0x34);
    EXPECT_EQ(c.g->getBlueComponent(), 0x56);
    EXPECT_EQ(c.g->getDisplayColor(0x00ABCDEF), 0x00ABCDEF);
    c.g->fillRect(0, 0, 1, 1);
    // Truncation, not rounding: 0x12 >> 3, 0x34 >> 2, 0x56 >> 3.
    EXPECT_EQ(pixelAt(c.image, 0, 0), (0x02 << 11) | (0x0D << 5) | 0x0A);
    c.g->setColor(0x070307); // every channel just below its first step
    c.g->fillRect(1, 0, 1, 1);
    EXPECT_EQ(pixelAt(c.image, 1, 0), 0);

    EXPECT_EQ(printed([&] { c.g->setColor(1, 2, 3); }), "");
    EXPECT_EQ(uint32_t(c.g->getColor()), 0xFF010203u);
}

TEST_F(GraphicsTest, SetColorComponentsOutOfRangeAreReportedAndStillCombined) {
    Canvas c = whiteOnBlack(1, 1);
    EXPECT_EQ(printed([&] { c.g->setColor(256, -1, 300); }),
              "setColor r\n<trace>\nsetColor g\n<trace>\nsetColor b\n<trace>\n");
    // ((0xFFFFFF00 | 256) << 8 | 0xFFFFFFFF) << 8 | 300
    EXPECT_EQ(uint32_t(c.g->getColor()), 0xFFFFFF2Cu);
}

TEST_F(GraphicsTest, AFreshGraphicsDrawsNoShapesUntilSetColor) {
    Image* image = Image::createImage(8, 8);
    Graphics* g = image->getGraphics();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getColor(), 0);
    g->fillRect(0, 0, 8, 8);
    g->drawLine(0, 0, 7, 7);
    g->drawRect(1, 1, 4, 4);
    g->fillArc(0, 0, 8, 8, 0, 360);
    g->fillRoundRect(0, 0, 8, 8, 4, 4);
    g->fillTriangle(0, 0, 7, 0, 0, 7);
    EXPECT_EQ(picture(image).find_first_not_of(".\n"), std::string::npos);
    g->setColor(0);
    g->fillRect(0, 0, 1, 1);
    EXPECT_EQ(pixelAt(image, 0, 0), 0); // setColor stores alpha 0xFF: opaque black
    g->setColor(0xFFFFFF);
    g->fillRect(0, 0, 1, 1);
    EXPECT_EQ(pixelAt(image, 0, 0), kWhite);
}

TEST_F(GraphicsTest, ClipIsStoredAbsoluteAndClampedToTheTarget) {
    Image* image = Image::createImage(100, 50);
    Graphics* g = image->getGraphics();
    EXPECT_EQ(g->getClipX(), 0);
    EXPECT_EQ(g->getClipY(), 0);
    EXPECT_EQ(g->getClipWidth(), 100);
    EXPECT_EQ(g->getClipHeight(), 50);

    g->setClip(-10, -10, 30, 30);
    EXPECT_EQ(g->m_clipX1, 0);
    EXPECT_EQ(g->m_clipY1, 0);
    EXPECT_EQ(g->getClipWidth(), 20);
    EXPECT_EQ(g->getClipHeight(), 20);

    // translate does not move a clip that is already set
    g->translate(5, 5);
    EXPECT_EQ(g->getClipX(), -5);
    EXPECT_EQ(g->getClipWidth(), 20);

    // setClip and clipRect add the translation
    g->setClip(10, 10, 200, 200);
    EXPECT_EQ(g->m_clipX1, 15);
    EXPECT_EQ(g->m_clipY1, 15);
    EXPECT_EQ(g->m_clipX2, 100);
    EXPECT_EQ(g->m_clipY2, 50);
    g->clipRect(0, 20, 30, 100);
    EXPECT_EQ(g->m_clipX1, 15);
    EXPECT_EQ(g->m_clipY1, 25);
    EXPECT_EQ(g->m_clipX2, 35);
    EXPECT_EQ(g->m_clipY2, 50);
    EXPECT_EQ(g->getClipX(), 10);
    EXPECT_EQ(g->getClipY(), 20);

    // a negative size empties the clip until it is set again
    g->clipRect(0, 0, -1, 10);
    EXPECT_LE(g->getClipWidth(), 0);
    g->setColor(0xFFFFFF);
    g->fillRect(-100, -100, 1000, 1000);
    g->drawLine(-100, 30, 100, 30);
    EXPECT_EQ(picture(image).find('#'), std::string::npos);
}

TEST_F(GraphicsTest, ExtremeArgumentsNeitherOverflowNorEscapeTheTarget) {
    Canvas c = whiteOnBlack(8, 2);
    c.g->translate(INT_MAX, 0);
    c.g->fillRect(INT_MIN + 1, 0, 4, 1); // the translation cancels: x = 0
    c.g->translate(-INT_MAX, 0);
    EXPECT_EQ(picture(c.image), art(R"(
####....
........
)"));
    c.g->fillRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
    c.g->fillRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    c.g->drawLine(INT_MIN, 1, INT_MAX, 1);
    c.g->drawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX - 5);
    c.g->drawRect(INT_MIN, INT_MIN, -1, INT_MAX);
    c.g->fillTriangle(INT_MIN, INT_MIN, INT_MAX, 0, 0, INT_MAX);
    c.g->translate(INT_MAX, INT_MIN);
    c.g->setClip(INT_MAX, INT_MIN, INT_MAX, INT_MAX);
    c.g->clipRect(INT_MIN, INT_MAX, INT_MAX, INT_MAX);
    c.g->fillRect(0, 0, 8, 8);
    EXPECT_EQ(picture(c.image).substr(9), "########\n");
}

TEST_F(GraphicsTest, FillRectIsTranslatedAndClipped) {
    Canvas c = whiteOnBlack(8, 6);
    c.g->fillRect(0, 0, 0, 10); // width 0 draws nothing
    c.g->fillRect(3, 3, 5, -1);
    c.g->translate(2, 1);
    c.g->setClip(-1, 0, 4, 3); // absolute (1, 1) to (5, 4)
    c.g->fillRect(-5, -5, 100, 100);
    c.g->setClip(-10, -10, 100, 100);
    c.g->fillRect(4, 3, 10, 10); // from (6, 4) to the target's corner
    EXPECT_EQ(picture(c.image), art(R"(
........
.####...
.####...
.####...
......##
......##
)"));
}

// Rows are filled with wide stores that overlap at the ends: every width from one pixel to past two
// 64-byte runs, at every start within a store, fills exactly its span and nothing beside it.
TEST_F(GraphicsTest, FilledRowsOfEveryWidthStopAtTheirEnds) {
    constexpr int32_t kSide = 90;
    Canvas c = whiteOnBlack(kSide, 3);
    for (int32_t x = 0; x < 17; ++x)
        for (int32_t width = 1; x + width <= kSide; ++width) {
            std::fill_n(c.image->surface().row(0), 3 * kSide, uint16_t(0));
            c.g->fillRect(x, 1, width, 1);
            int32_t wrong = 0;
            for (int32_t i = 0; i < 3 * kSide; ++i) {
                const bool inside = i / kSide == 1 && i % kSide >= x && i % kSide < x + width;
                wrong += pixelAt(c.image, i % kSide, i / kSide) != (inside ? kWhite : 0);
            }
            EXPECT_EQ(wrong, 0) << "x " << x << " width " << width;
        }
}

TEST_F(GraphicsTest, LinesFollowBresenhamFromTheStartPoint) {
    struct Case {
        int x1, y1, x2, y2;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, 7, 3, R"(
##......
..##....
....##..
......##
........
)"},
        // The direction decides where the minor step falls.
        {0, 0, 4, 1, R"(
##......
..###...
........
........
........
)"},
        {4, 1, 0, 0, R"(
###.....
...##...
........
........
........
)"},
        {0, 0, 1, 4, R"(
#.......
#.......
.#......
.#......
.#......
)"},
        {5, 2, 5, 2, R"(
........
........
.....#..
........
........
)"},
    };
    for (const Case& k : cases) {
        Canvas c = whiteOnBlack(8, 5);
        c.g->drawLine(k.x1, k.y1, k.x2, k.y2);
        EXPECT_EQ(picture(c.image), art(k.expected)) << k.x1 << "," << k.y1 << " " << k.x2 << "," << k.y2;
    }
}

TEST_F(GraphicsTest, LinesAreClippedAtTheLastPixelInside) {
    Canvas c = whiteOnBlack(10, 8);
    c.g->setClip(0, 0, 8, 8);
    c.g->drawLine(-10, 5, 10, 5);
    c.g->drawLine(-4, -2, 11, 6); // start moved twice, end once; crossings from the start point
    c.g->drawLine(9, -3, 9, 20);  // wholly beyond the right clip edge
    EXPECT_EQ(picture(c.image), art(R"(
#.........
.##.......
...##.....
.....##...
.......#..
########..
..........
..........
)"));

    // The clip is relative to its own corner, and translation moves both ends.
    Canvas t = whiteOnBlack(8, 4);
    t.g->translate(1, 1);
    t.g->setClip(1, 0, 4, 2); // absolute (2, 1) to (6, 3)
    t.g->drawLine(-5, 0, 20, 0);
    t.g->drawLine(2, -3, 2, 10);
    EXPECT_EQ(picture(t.image), art(R"(
........
..####..
...#....
........
)"));
}

TEST_F(GraphicsTest, DrawRectCoversOneMoreRowAndColumnThanItsSize) {
    Canvas c = whiteOnBlack(8, 6);
    c.g->drawRect(1, 1, 3, 2);
    c.g->drawRect(6, 4, 0, 0);
    EXPECT_EQ(picture(c.image), art(R"(
........
.####...
.#..#...
.####...
......#.
........
)"));
}

} // namespace
} // namespace kelvra::test
