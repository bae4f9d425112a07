// The level-end screens painted with the sample data set's sprites (feature slots 33, 34 and 40): the
// panels, rows and total of the results, and the upgrade screen's backdrop, icons and bar, each where the
// sprites' markers put them. KELVRA_PICTURE_DUMP (a folder) keeps the two pictures as PNG files.
#include <cstdlib>
#include <fstream>

#include "tests/game/flow/upgrade/EndScreensFixture.h"
#include "tools/lib/PngSheet.h"

namespace kelvra::test {
namespace {

constexpr int32_t kPlay = 19, kUpgrades = 24;

// The fixture's base gives every test empty feature slots, so the three sprites and the texts are
// installed anew for each one. The tests send the real state messages and then read single pixels
// back from the 640 x 480 screen.
class SampleScreensTest : public EndScreensFixture {
  protected:
    void SetUp() override {
        // Must come first: it makes the featureSprites array that installSprite writes into.
        EndScreensFixture::SetUp();
        const std::filesystem::path folder = std::filesystem::path(KELVRA_SOURCE_DIR) / "data" / "levels";
        installSprite(33, tools::loadSpriteDescription(folder / "results_back.json"));
        installSprite(34, tools::loadSpriteDescription(folder / "results_panel.json"));
        installSprite(40, tools::loadSpriteDescription(folder / "upgrade_icons.json"));
        setTexts({{kRowHitPoints, u"A"},
                  {kRowContinues, u"B"},
                  {kRowDefeated, u"C"},
                  {kRowPickups, u"D"},
                  {234, u"ABC"},
                  {240, u"E"},
                  {248, u"ABCDE"},
                  {242, u"A"}});
    }
    // Does nothing unless the environment variable is set. The folder has to exist already, since
    // ofstream creates none, and a failed write does not fail the test.
    void dump(const char* name) {
        const char* folder = std::getenv("KELVRA_PICTURE_DUMP");
        if (!folder) return;
        tools::SheetImage image{.width = 640, .height = 480, .argb = {}};
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x) {
                const uint16_t p = pixel(screen, x, y);
                // Widens 5-6-5 to 8 bits a channel by shifting alone, so the low bits stay 0:
                // white 0xFFFF becomes 0xFFF8FCF8.
                image.argb.push_back(0xFF000000u | uint32_t(p >> 11) << 19 | uint32_t((p >> 5) & 63) << 10 |
                                     uint32_t(p & 31) << 3);
            }
        const std::vector<uint8_t> png = tools::encodePng(image);
        std::ofstream(std::filesystem::path(folder) / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    bool lit(int32_t x, int32_t y) const { return pixel(screen, x, y) != 0; }
};

TEST_F(SampleScreensTest, TheResultsShowTheBandTheHeaderTheRowsAndTheTotal) {
    enter(23, kPlay, State23LevelEnd);
    NotificationsUnlockAll();
    // Thirty updates of 40 ms with no key give the screen 1200 ms to finish by itself; the
    // assertion stops the test if it is still running, as the pixels below belong to the finished
    // picture.
    for (int32_t i = 0; i < 30; ++i)
        update(State23LevelEnd);
    ASSERT_TRUE(flow().menus.resultsDone);
    State23LevelEnd(nullptr, kMsgPaint);
    dump("results.png");
    // This pixel is the reference for the checks below, which show that something differs from the
    // band, not what it is.
    const uint16_t band = pixel(screen, 320, 100);
    EXPECT_NE(band, 0);
    EXPECT_NE(pixel(screen, 320, 20), band) << "the header bar above the band";
    EXPECT_EQ(pixel(screen, 320, 470), 0) << "the bottom strip";
    for (int32_t row = 0; row < kResultsRowCount; ++row) {
        SCOPED_TRACE(row);
        const int32_t y = 130 + 60 * row;
        EXPECT_NE(pixel(screen, 298, y), band) << "label";
        EXPECT_NE(pixel(screen, 520, y), band) << "score";
    }
    EXPECT_NE(pixel(screen, 450, 430), pixel(screen, 420, 430)) << "the total's number";
}

TEST_F(SampleScreensTest, TheUpgradeScreenShowsItsBackdropIconsAndBar) {
    // Set before entering, so the screen opens with this value.
    upgrade(0) = 60;
    enter(kUpgrades, kPlay, State24Upgrade);
    State24Upgrade(nullptr, kMsgPaint);
    dump("upgrades.png");
    const uint16_t backdrop = pixel(screen, 600, 250);
    EXPECT_NE(backdrop, 0);
    for (int32_t k = 0; k < kUpgradeSlots; ++k) {
        SCOPED_TRACE(k);
        // Read after the paint, which fills scratchPoints. Icons stand 30 outward from the axis
        // end, left for slots 0 to 2 and right for the others; slots 1 and 4 come 8 back in, so
        // slot 1 is at -22.
        int32_t x = upgradeScreen().scratchPoints[12 + 2 * k] + (k < 3 ? -30 : 30);
        if (k == 1) x += 8;
        if (k == 4) x -= 8;
        EXPECT_NE(pixel(screen, x, upgradeScreen().scratchPoints[13 + 2 * k] - 5 - 18), backdrop) << "icon";
    }
    // Slot 0 at 60 of 100: the bar from (196, 376) is filled 144 pixels, its frame around it.
    EXPECT_NE(pixel(screen, 250, 384), backdrop);
    // The fill ends at 196 + 144 = 340, so x 250 lies inside it and x 400 in the empty part.
    EXPECT_NE(pixel(screen, 250, 384), pixel(screen, 400, 384)) << "filled against empty";
    EXPECT_NE(pixel(screen, 192, 384), backdrop) << "the bar frame";
}

} // namespace
} // namespace kelvra::test
