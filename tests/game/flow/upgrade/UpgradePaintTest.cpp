// The upgrade screen's painters: the chart points every paint leaves in scratchPoints, the icon frame of
// each slot by its state, and the progress bar of the selected slot below, at and past a threshold.
#include <cmath>

#include "tests/game/flow/upgrade/EndScreensFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kPlay = 19, kUpgrades = 24;
// The three differ in which channels are full, so reducing them to 5-6-5 cannot make two of them
// equal.
constexpr uint32_t kBarColour = 0xFF00FF00, kBarFrameColour = 0xFF0000FF, kBarEndColour = 0xFFFF00FF;

// Icon frame f: a 6 x 6 square whose red channel names the frame.
uint32_t iconColour(int32_t frame) {
    // Steps of 8 survive the cut to five red bits: frame 11 gives 0x58, which is 11 again after
    // the shift by 3. This holds up to frame 31. The blue part keeps frame 0 apart from the
    // cleared black screen.
    return 0xFF000000u | uint32_t(frame * 8) << 16 | 0x80u;
}

// Enters the upgrade state once from play; the tests then change values and call the painters
// directly, with no update in between.
class UpgradePaintTest : public EndScreensFixture {
  protected:
    void SetUp() override {
        EndScreensFixture::SetUp();
        enter(kUpgrades, kPlay, State24Upgrade);
    }
    // Fills from slot 0 upwards; a shorter list leaves the remaining slots as they were.
    static void values(std::initializer_list<int32_t> v) {
        int32_t k = 0;
        for (int32_t x : v)
            upgrade(k++) = x;
    }
    // Coordinates in pairs: slot k's value point at 2k and 2k + 1, its outer point at 12 + 2k and
    // 13 + 2k.
    static const int32_t* points() { return upgradeScreen().scratchPoints; }
    void clearScreen() {
        Graphics* g = screen->getGraphics();
        // The clip is reset first, because a narrower one left by a painter would limit the fill.
        g->setClip(0, 0, 640, 480);
        g->setColor(0);
        g->fillRect(0, 0, 640, 480);
    }
};

TEST_F(UpgradePaintTest, EveryPaintLeavesTheValueAndOuterPointsOfEachSlot) {
    values({20, 20, 20, 20, 20, 20});
    UpgradeChartDraw(kChartX, kChartY, kChartW, kChartH);
    const double r = kChartW / 2.0;
    for (int32_t k = 0; k < kUpgradeSlots; ++k) {
        SCOPED_TRACE(k);
        const double vx = points()[2 * k] - kChartX, vy = points()[2 * k + 1] - kChartY;
        const double ox = points()[12 + 2 * k] - kChartX, oy = points()[13 + 2 * k] - kChartY;
        // A value of 20 lies at 20/300 of the axis, about 7.7 pixels out. Whole-pixel coordinates
        // can each be off by almost 1, together about 1.41, hence the 1.5.
        EXPECT_NEAR(std::hypot(vx, vy), r * 20 / 300, 1.5);
        EXPECT_NEAR(std::hypot(ox, oy), r, 1.5);
        // So near the centre that same error turns the angle by up to about 0.19. Slot 1 lies
        // where atan2 jumps between pi and minus pi, so its value point must not fall on the other
        // side of the horizontal.
        EXPECT_NEAR(std::atan2(vy, vx), std::atan2(oy, ox), 0.2) << "on its axis";
    }
    // Slots 4 and 1 lie on the horizontal through the centre, on either side.
    EXPECT_EQ(points()[12 + 8], kChartX + 115);
    EXPECT_EQ(points()[13 + 8], kChartY);
    EXPECT_EQ(points()[12 + 2], kChartX - 115);
    EXPECT_EQ(points()[13 + 2], kChartY);
    // A slot at 300 reaches its outer point; the next paint sees the change.
    upgrade(3) = 300;
    UpgradeScreenPaint();
    // Compared without tolerance: at full value both points must round to the same pixel.
    EXPECT_EQ(points()[6], points()[12 + 6]);
    EXPECT_EQ(points()[7], points()[13 + 6]);
}

TEST_F(UpgradePaintTest, IconsShowTheirSlotsStateAndHiddenSlotsTheirLocks) {
    std::vector<tools::RectangleFrame> frames(31);
    for (int32_t f = 0; f < 31; ++f)
        frames[size_t(f)] = {.width = 6, .height = 6, .colour = iconColour(f), .markers = {}, .rects = {}};
    installSprite(40, tools::rectangleSprite(frames));
    struct Case {
        const char* name;
        int32_t level, carried, ability, selected;
        std::vector<int32_t> values, frames;
    };
    // The expected frames are 5 + k for a plain slot, 11 + k when selected, 17 + k at 300 and 23 +
    // k for both: slot 1 at 300 gives 18, the selected slot 5 at 300 gives 28. In the second case
    // slots 3 and 4 are hidden and show the locks 29 and 30.
    for (const Case& c : {
             Case{"top levels and the selection",
                  3,
                  0,
                  1,
                  5,
                  {20, 300, 20, 20, 20, 300},
                  {5, 18, 7, 8, 9, 28}},
             Case{"hidden slots in level 1", 1, 1, 0, 0, {20, 20, 20, 20, 20, 20}, {11, 6, 7, 29, 30, 10}},
         }) {
        SCOPED_TRACE(c.name);
        levels().play.currentLevel = c.level;
        levels().play.carriedItemFlag = int8_t(c.carried);
        levels().play.abilityFlag = int8_t(c.ability);
        for (int32_t k = 0; k < kUpgradeSlots; ++k)
            upgrade(k) = c.values[size_t(k)];
        upgradeScreen().selected = c.selected;
        clearScreen();
        // Run for the points it leaves in scratchPoints, from which the icon positions are worked
        // out; the second clear then wipes the chart so that only icons remain to be probed.
        UpgradeChartDraw(kChartX, kChartY, kChartW, kChartH);
        clearScreen();
        UpgradeSlotsDraw();
        for (int32_t k = 0; k < kUpgradeSlots; ++k) {
            SCOPED_TRACE(k);
            int32_t x = points()[12 + 2 * k] + (k < 3 ? -30 : 30);
            if (k == 1) x += 8;
            if (k == 4) x -= 8;
            const int32_t y = points()[13 + 2 * k] - 5;
            // (x, y) is the icon's top left corner, so 3 further each way is well inside the 6 x 6
            // square.
            EXPECT_EQ(pixel(screen, x + 3, y + 3), rgb565(iconColour(c.frames[size_t(k)])));
        }
    }
}

// The bar runs from (100, 420) to (300, 440); its frame stands at (96, 416).
TEST_F(UpgradePaintTest, TheBarFillsByLevelAndTurnsGoldAtTheTop) {
    // Frames not given a picture below get a colour with zero alpha, so they add nothing a probe
    // could mistake for the bar.
    std::vector<tools::RectangleFrame> frames(14);
    for (auto& f : frames)
        f.colour = 0x00000000;
    // Twice as wide as the 200 pixel bar, so a fill that stops early has been cut to the level and
    // did not just run out of picture.
    frames[0] = {.width = 400, .height = 20, .colour = kBarColour, .markers = {}, .rects = {}};
    frames[12] = {.width = 4, .height = 20, .colour = kBarEndColour, .markers = {}, .rects = {}};
    frames[13] = {.width = 208, .height = 28, .colour = kBarFrameColour, .markers = {}, .rects = {}};
    // Negative heights count up from the bottom of the 480 high screen: -60 is 420, -40 is 440,
    // -64 is 416 and -200 is 280.
    frames[8].markers = {{0, 0}, {10, -300}, {600, -200}, {10, -350}, {10, -100},
                         {0, 0}, {100, -60}, {300, -40},  {96, -64}};
    installSprite(34, tools::rectangleSprite(frames));
    struct Case {
        const char* name;
        int32_t value;
        uint32_t at120, at142, at303;
        bool numbers;
    };
    // At 20 the fill covers 40 of 200 pixels and ends at 140, where the 4 wide bar end covers x
    // 142. At 100 the next level starts from zero, so the frame shows through at both places. x
    // 303 is the frame's last column, 96 + 208 - 1, and gold covers even that.
    for (const Case& c : {
             Case{"20 of 100: a fifth filled and the bar end", 20, kBarColour, kBarEndColour, kBarFrameColour,
                  true},
             Case{"100: level 1 with nothing yet", 100, kBarFrameColour, kBarFrameColour, kBarFrameColour,
                  true},
             Case{"300: gold and no numbers", 300, 0xFFFFE112, 0xFFFFE112, 0xFFFFE112, false},
         }) {
        SCOPED_TRACE(c.name);
        upgrade(0) = c.value;
        // Without this the numbers of the case before would still be lit at 300, where none may
        // appear.
        clearScreen();
        UpgradeScreenDraw();
        UpgradeScreenElementsDraw();
        EXPECT_EQ(pixel(screen, 120, 430), rgb565(c.at120));
        EXPECT_EQ(pixel(screen, 142, 430), rgb565(c.at142));
        EXPECT_EQ(pixel(screen, 303, 430), rgb565(c.at303));
        EXPECT_EQ(pixel(screen, 598, 280) != 0, c.numbers) << "the progress numbers end at (600, 280)";
    }
}

} // namespace
} // namespace kelvra::test
