// The surface overlay: per-cell motion from the cell index, the shared generator left alone, the clock
// that runs only while painted, and where a cell's animation is painted.
#include "game/world/features/SurfaceOverlay.h"

#include "classlib/util/Random.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/features/SceneFade.h"
#include "runtime/lcdui/Image.h"
#include "tests/game/world/pool/PoolFixture.h"

namespace kelvra::test {
namespace {

class SurfaceOverlayTest : public PoolFixture {
  protected:
    void TearDown() override {
        FeatureTablesReset();
        zrlib().currentGraphics = zrlib().drawGraphics = nullptr;
        PoolFixture::TearDown();
    }
};

TEST_F(SurfaceOverlayTest, EachCellsPeriodAndSpeedAreTheSharedGeneratorsDrawsSeededWithItsIndex) {
    for (int32_t mode : {1, 2}) {
        for (int32_t cell : {0, 1, 61, 2699, 123456}) {
            SharedRandomSeed(cell);
            const int32_t period = ZRLib::random(16, 64);
            const int32_t speed = mode == 2 ? ZRLib::random(4, 8) : ZRLib::random(1, 4);
            const OverlayCellMotion m = OverlayCellMotionOf(cell, mode);
            EXPECT_EQ(m.period, period) << cell;
            EXPECT_EQ(m.speed, speed) << cell;
        }
    }
}

TEST_F(SurfaceOverlayTest, PaintingLeavesTheSharedGeneratorAndTicksOnlyWhileShown) {
    // A ledge row across the view (row 20) over code-0 cells: every cell under it is painted.
    std::vector<std::string> rows(45, std::string(60, '.'));
    rows[20] = std::string(60, 'S');
    rows[21] = std::string(60, '0');
    installMap(rows, 32, 640, 480);
    Image* image = Image::createImage(640, 480);
    zrlib().currentGraphics = zrlib().drawGraphics = image->getGraphics();
    SharedRandomSeed(77);
    const uint64_t before = zrlib().sharedRandom->seed();

    zrlib().frameDelta = 50;
    TimedTileOverlayDraw(); // flags 0: not shown, the clock stands
    EXPECT_EQ(features().overlayTimeAccumulator, 0);
    LevelEffectModeSet(1);
    struct Step {
        int32_t ms, accumulator, tick;
    } steps[] = {{40, 40, 0}, {50, 50, 1}, {100, 110, 2}, {0, 70, 3}};
    for (const Step& s : steps) {
        zrlib().frameDelta = s.ms;
        TimedTileOverlayDraw();
        EXPECT_EQ(features().overlayTimeAccumulator, s.accumulator) << s.ms;
        EXPECT_EQ(features().overlayTick, s.tick) << s.ms;
    }
    EXPECT_EQ(zrlib().sharedRandom->seed(), before);
}

TEST_F(SurfaceOverlayTest, ACellRisesFromTheCentreOfTheCellUnderTheLedge) {
    // One solid cell at (25, 17) over an empty (code 0) cell, index 18 x 60 + 25; beside it the other
    // code-0 cell has nothing above it.
    std::vector<std::string> rows(45, std::string(60, '.'));
    rows[17][25] = 'S';
    rows[18][25] = '0';
    rows[18][27] = '0';
    installMap(rows, 32, 640, 480);
    LevelEffectModeSet(1);
    Image* image = Image::createImage(640, 480);
    zrlib().currentGraphics = zrlib().drawGraphics = image->getGraphics();
    features().overlayTick = 5 - 1;
    features().overlayTimeAccumulator = 40;
    zrlib().frameDelta = 1; // the tick moves to 5
    TimedTileOverlayDraw();
    ASSERT_EQ(features().overlayTick, 5);
    const OverlayCellMotion m = OverlayCellMotionOf(18 * 60 + 25, 1);
    // Tile centre on the picture, raised by phase x speed; the test frame is a square with its corner there.
    const int32_t x = 25 * 32 - 640 + 16, y = 18 * 32 - 480 + 16 - (5 % m.period) * m.speed;
    // The frame's top-left corner is there: painted, with nothing to its left or above it.
    IntArray* px = newIntArray(1);
    auto painted = [&](int32_t px_, int32_t py) {
        image->getRGB(px, 0, 1, px_, py, 1, 1);
        return ((*px)[0] & 0xFFFFFF) != 0;
    };
    EXPECT_TRUE(painted(x, y));
    EXPECT_TRUE(painted(x + 15, y + 15));
    EXPECT_FALSE(painted(x - 1, y));
    EXPECT_FALSE(painted(x, y - 1));
    EXPECT_FALSE(painted(x + 16, y + 16));
}

} // namespace
} // namespace kelvra::test
