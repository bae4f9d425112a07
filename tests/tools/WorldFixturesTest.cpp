// Text-art play maps and the frame clock of the world tests.
#include <gtest/gtest.h>

#include "tools/lib/WorldFixtures.h"

namespace kelvra::tools {
namespace {

// The dot gives 255 and B to D give their character codes unless the legend says otherwise: W is
// 24 here, not 87. The record's sizes are counts times the tile side, 4 * 20 = 80 and 2 * 20 = 40.
TEST(WorldFixturesTest, ArtGivesCodesAndTheLayerRecord) {
    const PlayMapArt map = playMapFromArt({".BCD", "0W.."}, 20, 33, {{'0', 0}, {'W', 24}});
    EXPECT_EQ(map.codes, (std::vector<uint8_t>{255, 66, 67, 68, 0, 24, 255, 255}));
    EXPECT_EQ(map.info[kLayerInfoColumns], 4);
    EXPECT_EQ(map.info[kLayerInfoRows], 2);
    EXPECT_EQ(map.info[kLayerInfoWidth], 80);
    EXPECT_EQ(map.info[kLayerInfoHeight], 40);
    EXPECT_EQ(map.info[kLayerInfoViewX], 33);
    // A legend may redraw a default character.
    EXPECT_EQ(playMapFromArt({"."}, 32, 0, {{'.', 0}}).codes, (std::vector<uint8_t>{0}));
}

// In order: uneven rows, a character without a code, no rows, a side of 24, and a code too large
// for a byte.
TEST(WorldFixturesTest, ArtThatCannotBeAMapIsRefused) {
    EXPECT_THROW(playMapFromArt({"...", ".."}, 32), WorldFixtureError);
    EXPECT_THROW(playMapFromArt({"..x"}, 32), WorldFixtureError);
    EXPECT_THROW(playMapFromArt({}, 32), WorldFixtureError);
    EXPECT_THROW(playMapFromArt({"..."}, 24), WorldFixtureError);
    EXPECT_THROW(playMapFromArt({"A"}, 32, 0, {{'A', 256}}), WorldFixtureError);
}

TEST(WorldFixturesTest, TheClockCapsLongFrames) {
    FakeFrameClock clock(1000);
    clock.step(40);
    const FakeFrameClock::Tick t = clock.step(200);
    // The long step adds 80 to game time, 40 + 80 = 120, while frameClock takes it in full: 1000 +
    // 40 + 200.
    EXPECT_EQ(t.frameDelta, 80);
    EXPECT_EQ(t.frameCount, 2);
    EXPECT_EQ(t.gameTime, 120);
    EXPECT_EQ(t.frameClock, 1240);
}

} // namespace
} // namespace kelvra::tools
