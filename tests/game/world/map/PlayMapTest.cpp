// Cell addressing, the code classes and the view tests of the play map, then the ground and tile probes.
#include <algorithm>

#include "game/world/map/GroundProbes.h"
#include "game/world/map/PlayMap.h"
#include "tests/game/world/WorldFixture.h"

namespace kelvra::test {
namespace {

class PlayMapTest : public WorldFixture {
  protected:
    static void setCode(int32_t index, int32_t stored) {
        (*world().map.collisionCodes)[index] = int8_t(stored);
    }
    // The columns a row scan visits.
    static std::vector<int32_t> rowScanColumns(int32_t a, int32_t b, int32_t row) {
        std::vector<int32_t> out;
        TileRowScan(a, b, row, [&](int32_t i) {
            out.push_back(i % PlayMapColumns());
            return false;
        });
        return out;
    }
};

// A 6 x 4 map of 32-pixel cells (192 x 128 pixels) viewed from (10, 20); the canvas (100 x 80) is smaller
// than the picture (640 x 480), so the point and rectangle tests must measure differently.
TEST_F(PlayMapTest, CellsAndViewAtTheEdges) {
    installMap({"......", "......", "......", "......"}, 32, 10, 20, 100, 80);
    setCode(7, 200);
    struct Case {
        const char* what;
        int32_t got, want;
    } cases[] = {
        {"column of x -5", TileColumnAt(-5), 0},
        {"column of x = width", TileColumnAt(192), 5},
        {"column far right", TileColumnAt(5000), 5},
        {"row of y = height", TileRowAt(128), 3},
        {"cell (-1, 3)", TileCellIndex(-1, 3), TileCellIndex(0, 3)},
        {"cell (0, 3)", TileCellIndex(0, 3), 18},
        {"cell (9, -4)", TileCellIndex(9, -4), 5},
        {"cell at pixel (70, 40)", TileCellAtPixel(70, 40), 8},
        {"(-1, 3) in map", CellInMap(-1, 3), 0},
        {"(5, 3) in map", CellInMap(5, 3), 1},
        {"(6, 3) in map", CellInMap(6, 3), 0},
        {"stored 255 reads", TileCodeAt(0, 0), -1},
        {"stored 200 is not empty", TileCodeAt(1, 1) != kCodeEmpty, 1},
        {"blocking 67", IsBlockingCode('C'), 1},
        {"blocking 68", IsBlockingCode('D'), 0},
        {"second slope set 45", TileCodeIn26To45(45), 1},
        {"second slope set 46", TileCodeIn26To45(46), 0},
        {"point at the view origin", PointOnScreen(10, 20), 1},
        {"point one view width right", PointOnScreen(10 + 640, 20), 0},
        {"point past the canvas, inside the picture", PointOnScreen(10 + 639, 20 + 479), 1},
        {"rectangle equal to the canvas view", RectInsideScreen(10, 20, 110, 100), 1},
        {"rectangle one past the canvas", RectInsideScreen(10, 20, 111, 100), 0},
        {"rectangle touching the right edge", RectOnScreen(110, 20, 150, 60), 0},
        {"rectangle one pixel in", RectOnScreen(109, 20, 150, 60), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(rowScanColumns(2, 5, 1), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(rowScanColumns(0, 1, 1), (std::vector<int32_t>{0, 1}));
}

// A code table shorter than the map reads as empty past its end, and says so once.
TEST_F(PlayMapTest, ReadsPastTheTableAreEmpty) {
    installMap({"000", "000"});
    world().map.collisionCodes = newByteArray(4);
    testing::internal::CaptureStdout();
    EXPECT_EQ(TileCodeAt(0, 1), 0);
    EXPECT_EQ(TileCodeAt(1, 1), kCodeEmpty);
    EXPECT_EQ(TileCodeAt(2, 1), kCodeEmpty);
    EXPECT_EQ(TileCodeAtIndex(-1), kCodeEmpty);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

// Every slope shape of the three sets at both ends of the cell, against the surface the shape draws.
TEST_F(PlayMapTest, GroundOffsetOfEverySlope) {
    struct Shape {
        int32_t s, atLeft, atRight, angle;
    };
    const std::vector<Shape> by32 = {
        {4, 29, -2, 224}, {5, -3, 28, 32},   {6, 29, 14, 238},  {7, 13, -2, 238},  {8, -3, 13, 18},
        {9, 13, 29, 18},  {10, 29, 19, 243}, {11, 19, 9, 243},  {12, 8, -2, 243},  {13, -3, 7, 13},
        {14, 7, 17, 13},  {15, 18, 28, 13},  {16, 29, 21, 247}, {17, 21, 13, 247}, {18, 13, 5, 247},
        {19, 5, -3, 247}, {20, -3, 5, 9},    {21, 5, 13, 9},    {22, 13, 21, 9},   {23, 21, 29, 9}};
    const std::vector<Shape> by20 = {{4, 17, -2, 224},  {5, -3, 16, 32},  {6, 17, 8, 238},   {7, 7, -2, 238},
                                     {8, -3, 7, 18},    {9, 7, 17, 18},   {10, 17, 11, 243}, {11, 11, 5, 243},
                                     {12, 4, -2, 243},  {13, -3, 3, 13},  {14, 3, 9, 13},    {15, 10, 16, 13},
                                     {16, 17, 12, 247}, {17, 12, 7, 247}, {18, 7, 2, 247},   {19, 2, -3, 247},
                                     {20, -3, 2, 9},    {21, 2, 7, 9},    {22, 7, 12, 9},    {23, 12, 17, 9}};
    for (int32_t t : {32, 20}) {
        installMap({"...", "...", "..."}, t);
        for (const Shape& shape : t == 32 ? by32 : by20)
            for (int32_t set : {0, 22, 42}) {
                setCode(4, shape.s + set);
                const std::string what = "T " + std::to_string(t) + " code " + std::to_string(shape.s + set);
                world().map.groundAngle = 99;
                EXPECT_EQ(TileGroundOffset(t, 777, t, t), t + shape.atLeft) << what;
                EXPECT_EQ(world().map.groundAngle, shape.angle) << what;
                EXPECT_EQ(TileGroundOffset(2 * t - 1, 777, t, t), t + shape.atRight) << what;
            }
    }
}

TEST_F(PlayMapTest, GroundOffsetOfFlatAndEmptyCodes) {
    installMap({"...", "...", "..."});
    struct Case {
        int32_t stored, want, angle;
    } cases[] = {{1, 32 + 5, 0},   {2, 32 + 13, 0}, {3, 32 + 21, 0}, {24, 32 - 3, 0},
                 {200, 32 - 3, 0}, {0, 777, 0},     {25, 777, 0},    {66, 777, 0},
                 {67, 777, 0},     {68, 777, -1},   {255, 777, -1}};
    for (const Case& c : cases) {
        setCode(4, c.stored);
        EXPECT_EQ(TileGroundOffset(40, 777, 32, 32), c.want) << c.stored;
        EXPECT_EQ(world().map.groundAngle, c.angle) << c.stored;
    }
    // A cell x at the layer's width is off the map: no read, no ground.
    world().map.collisionCodes = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(TileGroundOffset(96, 5, 96, 0), 5);
    EXPECT_EQ(world().map.groundAngle, -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(PlayMapTest, BeamProbesUnderAndAboveABox) {
    installMap({"......", "......", "CCC...", "..C..."});
    cEntity* e = entityWithBox(0, 10, 10, 70, 40);
    EXPECT_TRUE(BoxOnCodeC(e));
    EXPECT_TRUE(BoxFreeOfCodeDBelow(e));
    setCode(12 + 1, 0);
    EXPECT_FALSE(BoxOnCodeC(e));
    setCode(12 + 1, 'D');
    EXPECT_FALSE(BoxFreeOfCodeDBelow(e));
    EXPECT_TRUE(TileIsCodeCOrDBelow(40, 40));
    EXPECT_TRUE(TileSolidBelow(40, 40));
    EXPECT_FALSE(TileSolidBelow(130, 40));

    // The beam search leaves out the column of the box's right edge.
    installMap({"......", "......", "......", "..C..."});
    e = entityWithBox(0, 10, 70, 70, 100);
    EXPECT_EQ(BoxFindCodeCOrDRow(e), -1);
    e->boxRight = 100;
    EXPECT_EQ(BoxFindCodeCOrDRow(e), 96);
}

TEST_F(PlayMapTest, WallBehindLooksAwayFromTheFacing) {
    installMap({".....", ".....", ".W.B.", "....."});
    cEntity* e = entityWithBox(0, 70, 40, 90, 60, 0);
    EXPECT_EQ(EntityWallBehind(e), 24);
    e->facing = 1;
    EXPECT_EQ(EntityWallBehind(e), 'B');
}

TEST_F(PlayMapTest, OpenCellAheadOfTheHero) {
    installMap({".....", "..0..", "..0..", "....."});
    cEntity* hero = entityWithBox(0, 40, 40, 60, 60, 0);
    entityTable().heroEntity = hero;
    EXPECT_FALSE(HeroOpenCellAhead(12345));
    hero->facing = 1;
    EXPECT_TRUE(HeroOpenCellAhead(0));
}

TEST_F(PlayMapTest, LedgeAhead) {
    // A platform cell at (1, 2) with open air beside it.
    installMap({"......", "......", ".W....", "......", "......"});
    cEntity* e = entityWithBox(0, 40, 20, 56, 60, 0);
    e->x = 48 << 8;
    e->y = 40 << 8;
    EXPECT_EQ(EntityLedgeAhead(e), 32);
    // Ground diagonally ahead of the box: no ledge, though (2, 2) is one.
    installMap({"......", "......", ".WW...", "......", "......"});
    EXPECT_EQ(EntityLedgeAhead(e), -1);

    // In the last column the neighbour ahead is the next row's first cell.
    e = entityWithBox(0, 100, 20, 120, 70, 0);
    e->x = 112 << 8;
    e->y = 40 << 8;
    installMap({"....", "....", "...W", "....", "...."});
    EXPECT_EQ(EntityLedgeAhead(e), 96);
    installMap({"....", "....", "...W", "0...", "...."});
    EXPECT_EQ(EntityLedgeAhead(e), -1);
}

} // namespace
} // namespace kelvra::test
