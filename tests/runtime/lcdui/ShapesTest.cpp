#include <algorithm>
#include <functional>
#include <string>

#include "tests/runtime/lcdui/LcduiFixture.h"

namespace kelvra::test {
namespace {

class ShapesTest : public LcduiFixture {};

// Columns of the set pixels in one row, as first and last.
std::pair<int, int> rowExtent(Image* image, int32_t y) {
    pixels::Surface s = image->surface();
    int first = -1, last = -1;
    for (int32_t x = 0; x < s.width; ++x)
        if (s.row(y)[x] == kWhite) {
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}

TEST_F(ShapesTest, RoundRectCornersAreQuarterCirclesOfHalfTheArcWidth) {
    Canvas c = whiteOnBlack(12, 10);
    c.g->drawRoundRect(0, 0, 12, 10, 10, 999); // r = 4; arcHeight is not used
    EXPECT_EQ(picture(c.image), art(R"(
...######...
.##......##.
.#........#.
#..........#
#..........#
#..........#
#..........#
.#........#.
.##......##.
...######...
)"));

    Canvas f = whiteOnBlack(12, 10);
    f.g->fillRoundRect(0, 0, 12, 10, 10, 0);
    EXPECT_EQ(picture(f.image), art(R"(
...######...
.##########.
.##########.
############
############
############
############
.##########.
.##########.
...######...
)"));

    // Small arcs: arcWidth 6 gives r = 2, arcWidth 3 or less square corners. Translated like the rest.
    Canvas s = whiteOnBlack(10, 6);
    s.g->translate(1, 0);
    s.g->drawRoundRect(-1, 0, 5, 6, 6, 6);
    s.g->fillRoundRect(4, 1, 4, 4, 3, 3);
    EXPECT_EQ(picture(s.image), art(R"(
.###......
#...#####.
#...#####.
#...#####.
#...#####.
.###......
)"));
}

TEST_F(ShapesTest, ArcsAreMidpointEllipsesOfOddSize) {
    Canvas c = whiteOnBlack(8, 6);
    c.g->drawArc(0, 0, 6, 4, 0, 360); // a = 3, b = 2: 7 x 5 pixels
    EXPECT_EQ(picture(c.image), art(R"(
..###...
.#...#..
#.....#.
.#...#..
..###...
........
)"));

    Canvas t = whiteOnBlack(6, 8);
    t.g->drawArc(0, 0, 5, 6, 0, 360); // a = 2, b = 3, through both regions
    EXPECT_EQ(picture(t.image), art(R"(
.###..
#...#.
#...#.
#...#.
#...#.
#...#.
.###..
......
)"));

    Canvas f = whiteOnBlack(8, 4);
    f.g->fillArc(0, 0, 6, 4, 0, 90); // upper-right quadrant, spans from the centre column
    EXPECT_EQ(picture(f.image), art(R"(
...##...
...###..
...####.
........
)"));
}

TEST_F(ShapesTest, OnlyWhollyCoveredQuadrantsAreDrawn) {
    struct Case {
        int start, arc;
        const char* expected;
    };
    const Case cases[] = {
        {0, 90, "UR"}, {0, 180, "UR UL"}, {90, 180, "UL LL"},  {180, 180, "LL LR"},  {45, 90, ""},
        {90, 360, ""}, {360, 90, ""},     {450, 180, "UL LL"}, {0, 359, "UR UL LL"}, {-90, 450, "UL LL LR"},
    };
    for (const Case& k : cases) {
        Canvas c = whiteOnBlack(7, 7);
        c.g->fillArc(0, 0, 6, 6, k.start, k.arc); // centre (3, 3)
        std::string quadrants;
        auto add = [&](int x, int y, const char* name) {
            if (pixelAt(c.image, x, y) != kWhite) return;
            if (!quadrants.empty()) quadrants += ' ';
            quadrants += name;
        };
        add(5, 1, "UR");
        add(1, 1, "UL");
        add(1, 5, "LL");
        add(5, 5, "LR");
        EXPECT_EQ(quadrants, k.expected) << k.start << " + " << k.arc;
    }
}

TEST_F(ShapesTest, EllipseTopRowsMatchTheirRadii) {
    Canvas circle = whiteOnBlack(84, 84);
    circle.g->drawArc(1, 1, 80, 80, 0, 360); // a = b = 40, centre (41, 41)
    EXPECT_EQ(rowExtent(circle.image, 0), std::make_pair(-1, -1));
    EXPECT_EQ(rowExtent(circle.image, 1), std::make_pair(41 - 6, 41 + 6));
    EXPECT_EQ(rowExtent(circle.image, 81), std::make_pair(41 - 6, 41 + 6));
    EXPECT_EQ(rowExtent(circle.image, 41), std::make_pair(1, 81));

    // w = 21 and w = 20 both give 21 columns; h = 11 gives 11 rows.
    for (int w : {21, 20}) {
        Canvas e = whiteOnBlack(24, 12);
        e.g->drawArc(0, 0, w, 11, 0, 360); // a = 10, b = 5, centre (10, 5)
        EXPECT_EQ(rowExtent(e.image, 0), std::make_pair(10 - 4, 10 + 4));
        EXPECT_EQ(rowExtent(e.image, 5), std::make_pair(0, 20));
        EXPECT_EQ(rowExtent(e.image, 10), std::make_pair(10 - 4, 10 + 4));
        EXPECT_EQ(rowExtent(e.image, 11), std::make_pair(-1, -1));
    }
}

TEST_F(ShapesTest, TrianglesFillSpansWithoutTheirRightEnd) {
    Canvas c = whiteOnBlack(8, 7);
    c.g->fillTriangle(4, 0, 0, 4, 7, 6);
    EXPECT_EQ(picture(c.image), art(R"(
........
...#....
..###...
.####...
######..
...###..
........
)"));

    Canvas flat = whiteOnBlack(8, 5);
    flat.g->fillTriangle(0, 4, 6, 0, 0, 0); // sorted by y: flat top from x 0 to 6
    EXPECT_EQ(picture(flat.image), art(R"(
######..
####....
###.....
#.......
........
)"));

    Canvas bottom = whiteOnBlack(8, 4);
    bottom.g->fillTriangle(3, 0, 0, 3, 6, 3); // a flat bottom fills its bottom row
    EXPECT_EQ(rowExtent(bottom.image, 3), std::make_pair(0, 5));

    Canvas line = whiteOnBlack(8, 3);
    line.g->translate(0, 1);
    line.g->fillTriangle(5, 0, 1, 0, 7, 0); // one row: the first two x, right end excluded
    EXPECT_EQ(picture(line.image), art(R"(
........
.####...
........
)"));
}

TEST_F(ShapesTest, TrianglesReachingFarOutsideTheClipKeepTheirEdges) {
    // The rows above the clip are stepped over, not drawn; the visible rows must be the same as when
    // the whole triangle is inside.
    Canvas whole = whiteOnBlack(40, 40);
    whole.g->fillTriangle(30, 0, 2, 25, 37, 39);
    Canvas cut = whiteOnBlack(40, 40);
    cut.g->setClip(0, 20, 40, 12);
    cut.g->fillTriangle(30, 0, 2, 25, 37, 39);
    std::string expected = picture(whole.image);
    for (int y = 0; y < 40; ++y)
        if (y < 20 || y >= 32) expected.replace(size_t(y) * 41, 40, std::string(40, '.'));
    EXPECT_EQ(picture(cut.image), expected);
}

TEST_F(ShapesTest, EveryShapeIsTranslatedAndThenCutByTheClip) {
    // Each shape drawn translated by (3, 2) under a clip must be its untranslated picture moved by
    // (3, 2), with every pixel outside the clip left alone. (A slanted line is not: it is rasterised from
    // its clipped end points, see LinesAreClippedAtTheLastPixelInside.)
    const std::pair<const char*, std::function<void(Graphics*)>> shapes[] = {
        {"fillRect", [](Graphics* g) { g->fillRect(1, 1, 12, 9); }},
        {"drawRect", [](Graphics* g) { g->drawRect(1, 1, 12, 9); }},
        {"drawRoundRect", [](Graphics* g) { g->drawRoundRect(0, 0, 14, 12, 8, 8); }},
        {"fillRoundRect", [](Graphics* g) { g->fillRoundRect(0, 0, 14, 12, 8, 8); }},
        {"drawArc", [](Graphics* g) { g->drawArc(0, 0, 13, 11, 0, 360); }},
        {"fillArc", [](Graphics* g) { g->fillArc(0, 0, 13, 11, 90, 270); }},
        {"fillTriangle", [](Graphics* g) { g->fillTriangle(7, 0, 0, 12, 14, 9); }},
    };
    for (const auto& [name, draw] : shapes) {
        Canvas reference = whiteOnBlack(20, 16);
        draw(reference.g);
        Canvas moved = whiteOnBlack(20, 16);
        moved.g->translate(3, 2);
        moved.g->setClip(2, 1, 8, 9); // absolute (5, 3) to (13, 12)
        draw(moved.g);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const bool inside = x >= 5 && x < 13 && y >= 3 && y < 12;
                const uint16_t expected = inside ? pixelAt(reference.image, x - 3, y - 2) : 0;
                ASSERT_EQ(pixelAt(moved.image, x, y), expected) << name << " at " << x << "," << y;
            }
    }
}

} // namespace
} // namespace kelvra::test
