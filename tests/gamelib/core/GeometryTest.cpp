#include "gamelib/core/Geometry.h"

#include "tests/gamelib/core/LibraryFixture.h"

namespace kelvra::test {
namespace {

class GeometryTest : public LibraryFixture {
  protected:
    static std::array<int32_t, 4> clipped() {
        ObjectArray* points = zrlib().clipPoints;
        auto* p0 = static_cast<IntArray*>((*points)[0]);
        auto* p1 = static_cast<IntArray*>((*points)[1]);
        return {(*p0)[0], (*p0)[1], (*p1)[0], (*p1)[1]};
    }
};

TEST_F(GeometryTest, RectangleTestsAtTheirEdges) {
    // Two 10 x 10 squares sharing the edge x = 10.
    EXPECT_EQ(RectsOverlap(0, 0, 10, 10, 10, 0, 10, 10), 0);
    EXPECT_EQ(ZRLib::cornerRectsOverlap(0, 0, 10, 10, 10, 0, 20, 10), 1);
    EXPECT_EQ(ZRLib::cornerRectsOverlap(0, 0, 10, 10, 11, 0, 20, 10), 0);
    EXPECT_EQ(RectsOverlap(0, 0, 10, 10, 9, 9, 10, 10), 1);
    EXPECT_EQ(rectContains(2, 2, 8, 8, 0, 0, 10, 10), 1);
    EXPECT_EQ(rectContains(2, 2, 9, 8, 0, 0, 10, 10), 0);
    EXPECT_EQ(intervalsOverlap(5, 0, 5, 9), 1);
    EXPECT_EQ(intervalsOverlap(0, 4, 9, 5), 0);
}

TEST_F(GeometryTest, RectIntersectLeavesTheCommonPart) {
    EXPECT_EQ(RectIntersect(0, 0, 10, 10, 5, -5, 20, 7), 1);
    const ZRLibStatics& s = zrlib();
    EXPECT_EQ(s.rectLeft, 5);
    EXPECT_EQ(s.rectTop, 0);
    EXPECT_EQ(s.rectRight, 10);
    EXPECT_EQ(s.rectBottom, 7);
    EXPECT_EQ(RectIntersect(0, 0, 10, 10, 10, 10, 20, 20), 1); // a shared corner
    EXPECT_EQ(s.rectLeft, 10);
    EXPECT_EQ(s.rectBottom, 10);
    EXPECT_EQ(RectIntersect(0, 0, 10, 10, 0, 11, 10, 20), 0);
    EXPECT_EQ(RectIntersect(0, 0, 10, 10, 11, 0, 20, 10), 0);
}

TEST_F(GeometryTest, ClipLineToTheRectangle) {
    struct Case {
        int32_t x0, y0, x1, y1, result;
        std::array<int32_t, 4> points;
    };
    // The rectangle [0, 100] x [0, 50].
    const Case cases[] = {
        {10, -5, 10, 80, 4, {10, 0, 10, 50}},   // vertical
        {-20, 30, 20, 30, 4, {0, 30, 100, 30}}, // horizontal
        {0, 0, 10, 10, 4, {0, 0, 50, 50}},      // diagonal, cut at the bottom edge
        {0, 10, 10, 0, 4, {0, 10, 10, 0}},      // leaves through the top edge
        {150, 0, 150, 10, 0, {}},               // vertical beside it
        {0, 60, 10, 60, 0, {}},                 // horizontal below it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZRLib::clipLine(c.x0, c.y0, c.x1, c.y1, 0, 0, 100, 50), c.result) << c.x0 << "," << c.y0;
        if (c.result) {
            EXPECT_EQ(clipped(), c.points) << c.x0 << "," << c.y0;
        }
    }
    // A line touching only the corner gives the same point twice.
    EXPECT_EQ(ZRLib::clipLine(-10, 10, 10, -10, 0, 0, 100, 50), 2);
    EXPECT_EQ(clipped(), (std::array<int32_t, 4>{0, 0, 0, 0}));
}

TEST_F(GeometryTest, ClipSegmentMeetsParallelsAndCollinears) {
    EXPECT_EQ(ZRLib::clipSegment(0, 0, 10, 10, 0, 10, 10, 0), 1);
    EXPECT_EQ(zrlib().segmentX, 5);
    EXPECT_EQ(zrlib().segmentY, 5);
    EXPECT_EQ(ZRLib::clipSegment(0, 0, 9, 0, 3, -6, 3, 3), 1);
    EXPECT_EQ(zrlib().segmentX, 3);
    EXPECT_EQ(zrlib().segmentY, 0);
    EXPECT_EQ(ZRLib::clipSegment(0, 0, 10, 0, 0, 5, 10, 5), 0);  // parallel
    EXPECT_EQ(ZRLib::clipSegment(0, 0, 10, 0, 5, 0, 20, 0), -1); // collinear, overlapping
    EXPECT_EQ(ZRLib::clipSegment(0, 0, 4, 4, 5, 0, 9, -4), 0);   // boxes apart
    // Huge coordinates wrap like the game's arithmetic instead of trapping.
    ZRLib::clipSegment(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX,
                       INT32_MIN);
    EXPECT_EQ(pendingException(), nullptr);
}

TEST_F(GeometryTest, SegmentRectTest) {
    EXPECT_EQ(SegmentRectTest(0, 0, 10, 10, -5, 5, 15, 5), 1);   // through it
    EXPECT_EQ(SegmentRectTest(0, 0, 10, 10, -5, 20, 15, 20), 0); // below it
    EXPECT_EQ(SegmentRectTest(0, 0, 10, 10, -5, 8, 8, -5), 1);   // cuts a corner off
    EXPECT_EQ(SegmentRectTest(0, 0, 10, 10, -5, 4, 4, -5), 0);   // its line passes beside the corner
}

} // namespace
} // namespace kelvra::test
