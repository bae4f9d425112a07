// The level text page in state 19: a text that fits its box stays, a taller one waits 2 s after its first
// paint, rises 24 pixels a second at 40 ms frames (and at 30 ms frames, whose steps are less than a
// pixel) and re-enters from below once wholly above; only a confirm leaves, for the upgrade screen;
// kelvra_qvga's page rises faster and re-enters at its own offset.
#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/levels/LevelsState.h"
#include "game/levels/play/PlayState.h"
#include "tests/game/flow/loading/StartupFixture.h"

namespace kelvra::test {
namespace {

class LevelTextTest : public StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        PlayStateRegister();
        CanvasState& c = flow().canvas;
        c.fontSlots = newObjectArray(nullptr, 4);
        (*c.fontSlots)[2] = knownFont();
        c.imageSlots = newObjectArray(nullptr, 3);
        // The menu box of the 640 x 480 picture.
        getStaticClass().screen.menuBoxWidth = 620;
        getStaticClass().screen.menuBoxHeight = 320;
    }
    void TearDown() override {
        LevelsStaticsReset();
        PlayStaticsReset();
        getStaticClass().screen = ScreenStatics{};
        StartupFixture::TearDown();
    }
    // The known font's lines are 10 pixels with 1 between them: `lines` lines of "A".
    void show(int lines) {
        std::u16string text = u"A";
        for (int i = 1; i < lines; ++i)
            text += u"\nA";
        setTexts({{gameValues().texts.levelText, text}, {kLevelTextPrompt, u"C"}});
        PackLoadTextPack(String::initFromCString("/en"), 0);
        levels().play.levelTextActive = 1;
        flow().transition.levelTextStill = 1;
        flow().machine.currentState = kStatePlay;
        flow().machine.stateJustEntered = 1;
    }
    std::vector<int32_t> scrollOver(int frames, int32_t ms) {
        std::vector<int32_t> scroll;
        for (int i = 0; i < frames; ++i) {
            frame(ms);
            scroll.push_back(playStatics().levelTextScroll);
        }
        return scroll;
    }
};

TEST_F(LevelTextTest, ATextThatFitsItsBoxStays) {
    show(17); // 186 pixels
    for (int32_t s : scrollOver(200, 40))
        ASSERT_EQ(s, 0);
    EXPECT_EQ(flow().transition.levelTextStill, 1);
}

TEST_F(LevelTextTest, ATallTextWaitsTwoSecondsRisesTwentyFourPixelsASecondAndReentersFromBelow) {
    show(18); // 197 pixels
    const std::vector<int32_t> scroll = scrollOver(500, 40);
    EXPECT_EQ(scroll[49], 0) << "the wait starts with the first paint";
    EXPECT_EQ(scroll[49 + 25], -24) << "one second";
    EXPECT_EQ(scroll[49 + 50], -48) << "two seconds";
    const auto back = std::find_if(scroll.begin(), scroll.end(), [](int32_t s) { return s > 0; });
    ASSERT_NE(back, scroll.end());
    EXPECT_EQ(*back, 320) << "the menu box's height";
    // The frame that reaches -197 re-enters in its own paint: the frame before was less than a step short.
    EXPECT_GT(*(back - 1), -197);
    EXPECT_LE(*(back - 1), -196);
}

TEST_F(LevelTextTest, ShortFramesStillRiseTwentyFourPixelsASecond) {
    show(18);
    const std::vector<int32_t> scroll = scrollOver(200, 30);
    // 30 ms frames: 0.72 pixel each; 100 frames after the wait are 3 s.
    const auto first = std::find_if(scroll.begin(), scroll.end(), [](int32_t s) { return s < 0; });
    ASSERT_NE(first, scroll.end());
    const auto start = first - 1;
    ASSERT_GE(scroll.end() - start, 101);
    EXPECT_EQ(*(start + 100), -72);
}

TEST_F(LevelTextTest, OnlyAConfirmLeavesForTheUpgradeScreen) {
    record({kStateUpgradeScreen});
    show(3);
    frame();
    for (int32_t key : {4, 8, 19}) {
        (*zrlib().liveKeys)[key] = 1;
        frame();
        (*zrlib().liveKeys)[key] = 0;
        frame();
        EXPECT_EQ(flow().machine.currentState, kStatePlay) << "key " << key;
    }
    (*zrlib().liveKeys)[5] = 1;
    frame();
    EXPECT_EQ(levels().play.levelTextActive, 0);
    frame();
    EXPECT_EQ(flow().machine.currentState, kStateUpgradeScreen);
}

// kelvra_qvga's page in its 300 x 80 menu box: 40 pixels a second, and back in at 180 rather than at the
// box's height.
TEST_F(LevelTextTest, InQvgaATallTextRisesFortyPixelsASecondAndReentersAt180) {
    const Variant* before = &currentVariant();
    selectVariant(qvgaVariant());
    installSampleStringPool();
    flow().canvas.screenWidth = 320;
    flow().canvas.screenHeight = 240;
    getStaticClass().screen.menuBoxWidth = 300;
    getStaticClass().screen.menuBoxHeight = 80;
    show(18); // 197 pixels
    const std::vector<int32_t> scroll = scrollOver(500, 40);
    EXPECT_EQ(scroll[49], 0);
    EXPECT_EQ(scroll[49 + 25], -40) << "one second";
    const auto back = std::find_if(scroll.begin(), scroll.end(), [](int32_t s) { return s > 0; });
    ASSERT_NE(back, scroll.end());
    EXPECT_EQ(*back, 180);
    selectVariant(*before);
    installSampleStringPool();
}

} // namespace
} // namespace kelvra::test
