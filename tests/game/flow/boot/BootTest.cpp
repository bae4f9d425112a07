// Boot and start-up loading at 40 ms frames: the splash timing, the hand-over to the start-up load, the
// loading bar, when font 2 exists, the splash pictures kept on a second entry, and the start-up block's
// tries and the stop for data that cannot be read.
#include "game/levels/LevelsState.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringCText.h"
#include "tests/game/flow/loading/StartupFixture.h"

namespace kelvra::test {
namespace {

class BootTest : public StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        BootRegister();
        LoadingScreenRegister();
        record({kStateTitle});
    }
    ASprite* fontSlot(int32_t n) const {
        ObjectArray* slots = flow().canvas.fontSlots;
        return slots ? static_cast<ASprite*>((*slots)[n]) : nullptr;
    }
    bool logoShown() const { return pixel(screen(), 320, 240) == kRed565; }
};

TEST_F(BootTest, TheSplashesLastNineSecondsThenTheStartupLoadRunsSixStepsToTheTitle) {
    StateMachineState& m = flow().machine;
    TransitionState& t = flow().transition;
    int32_t logoFrames = 0, loadingFrames = 0, switchTime = -1;
    bool font2SeenEarly = false;
    // Left over from an earlier run: the boot clears the pause request, the finished load the key-17 block.
    levels().play.pauseRequested = 1;
    flow().overlays.key17ActionBlocked = 1;
    for (int i = 0; i < 400 && m.currentState != kStateTitle; ++i) {
        const int32_t state = m.currentState;
        const int32_t time = m.stateTime;
        frame();
        ASSERT_TRUE(programStopReason().empty()) << programStopReason();
        if (state == kStateStartupLoad && logoShown()) ++logoFrames;
        if (state == kStateStartupLoad && m.currentState == kStateLoading) switchTime = time;
        if (state == kStateLoading) ++loadingFrames;
        // Font 2 comes with step 2 of the start-up load, so anything before it cannot use it.
        if (fontSlot(2) && !(state == kStateLoading && t.loadStep >= 3)) font2SeenEarly = true;
    }
    EXPECT_EQ(logoFrames, 75);
    EXPECT_EQ(switchTime, 9040);
    EXPECT_EQ(loadingFrames, 6);
    EXPECT_EQ(t.loadStep, 6);
    EXPECT_EQ(t.loadKind, kLoadKindStartup);
    EXPECT_EQ(m.currentState, kStateTitle);
    EXPECT_FALSE(font2SeenEarly);
    ASSERT_NE(fontSlot(1), nullptr);
    ASSERT_NE(fontSlot(2), nullptr);
    EXPECT_NE((*flow().canvas.imageSlots)[0], nullptr) << "the title picture";
    EXPECT_EQ(fontSlot(0), nullptr) << "leaving state 2 drops the logo";
    EXPECT_EQ(t.nextLoadKind, kLoadKindNone);
    EXPECT_EQ(flow().menus.menuTextsLoaded, 1);
    ASSERT_NE(zrlib().trigTable, nullptr);
    EXPECT_EQ(zrlib().trigTable->length(), 65);
    EXPECT_EQ(levels().play.pauseRequested, 0);
    EXPECT_EQ(flow().overlays.key17ActionBlocked, 0);
}

class SilentBootTest : public BootTest {
  protected:
    SilentBootTest() { serveSounds = false; }
};

TEST_F(SilentBootTest, WithoutTheSoundPackTheGameBootsSilently) {
    for (int i = 0; i < 400 && flow().machine.currentState != kStateTitle; ++i)
        frame();
    EXPECT_EQ(flow().machine.currentState, kStateTitle);
    EXPECT_TRUE(programStopReason().empty()) << programStopReason();
    GameSoundSetEnabled(1);
    GameSoundPlay(kGameSoundMenuMusic);
    EXPECT_EQ(pendingException(), nullptr);
    EXPECT_TRUE(callsOf(25).empty());
}

// The bar's cyan fill: none at step 0, full (348 pixels) at the last step.
TEST_F(BootTest, TheBarFillsWithTheSteps) {
    TransitionState& t = flow().transition;
    t.loadKind = kLoadKindStartup;
    t.loadStepCount = 6;
    const struct { int32_t step, width; } cases[] = {{0, 0}, {1, 55}, {3, 172}, {6, 348}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        t.loadStep = c.step;
        State4Loading(game, kMsgPaint);
        int32_t cyan = 0;
        for (int32_t x = 0; x < 640; ++x)
            cyan += pixel(screen(), x, 360) == kCyanBar565;
        EXPECT_EQ(cyan, c.width);
        EXPECT_EQ(pixel(screen(), 144, 340), kWhite565) << "the outline";
    }
}

TEST_F(BootTest, EnteringStateTwoAgainKeepsTheSplashPicturesThatArePresent) {
    frame(); // state 1
    frame(); // state 2 enters
    ObjectArray* images = flow().canvas.imageSlots;
    ASSERT_NE((*images)[1], nullptr);
    ASSERT_NE((*images)[2], nullptr);
    Object* kept = (*images)[1];
    (*images)[2] = nullptr;
    State2StartupLoad(game, kMsgEnter);
    EXPECT_EQ((*images)[1], kept);
    EXPECT_NE((*images)[2], nullptr);
}

// The font pack's opener fails a given number of times.
int g_fontOpenFailures = 0;
java_io_InputStream* failingFonts(String* name) {
    if (toCText(name) == "/fonts" && g_fontOpenFailures > 0) {
        --g_fontOpenFailures;
        return nullptr;
    }
    return openSoundFile(name);
}

TEST_F(BootTest, TheStartupBlockIsTriedThreeTimesThenTheProgramStopsNamingTheEntry) {
    setPackStreamOpener(failingFonts);
    const struct {
        int failures;
        bool boots;
    } cases[] = {{2, true}, {1000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failures);
        programStopReset();
        flow().transition.startupTries = 0;
        FontSlotClear(1);
        g_fontOpenFailures = c.failures;
        State1Boot(game, kMsgEnter);
        State2StartupLoad(game, kMsgEnter);
        EXPECT_EQ(flow().transition.startupTries, c.failures < 3 ? c.failures + 1 : 3);
        if (c.boots) {
            EXPECT_TRUE(programStopReason().empty()) << programStopReason();
            EXPECT_NE(fontSlot(1), nullptr);
        } else {
            EXPECT_NE(programStopReason().find("pack \"/fonts\" entry 0"), std::string::npos)
                << programStopReason();
            EXPECT_EQ(fontSlot(1), nullptr);
        }
    }
}

TEST_F(BootTest, EssentialPacksThatCannotBeReadStopTheProgramAndPicturesOnlyLeaveTheirPlaceEmpty) {
    // No math pack: state 1 makes no slot tables and never goes on.
    servePack("/math", {});
    frame();
    frame();
    EXPECT_EQ(flow().canvas.fontSlots, nullptr);
    EXPECT_EQ(flow().machine.currentState, kStateBoot);
    EXPECT_NE(programStopReason().find("pack \"/math\" entry 0"), std::string::npos) << programStopReason();

    // No splash or title pictures: state 2 runs with their places empty.
    programStopReset();
    servePack("/math", {{0, intArray(65)}, {1, intArray(65)}});
    servePack("/splash", {});
    servePack("/title", {});
    flow().machine.stateJustEntered = 1; // state 1 once more
    for (int i = 0; i < 3; ++i)
        frame();
    ASSERT_EQ(flow().machine.currentState, kStateStartupLoad);
    EXPECT_TRUE(programStopReason().empty()) << programStopReason();
    EXPECT_EQ(fontSlot(0), nullptr);
    EXPECT_EQ((*flow().canvas.imageSlots)[1], nullptr);
    EXPECT_EQ(pixel(screen(), 320, 240), kWhite565);

    // No text pack: the program stops naming it.
    servePack("/en", {});
    State2StartupLoad(game, kMsgEnter);
    EXPECT_NE(programStopReason().find("\"/en\" entry 0"), std::string::npos) << programStopReason();
}

// A start-up step that fails stops the load where it is and the program with it.
TEST_F(BootTest, AFailedStartupStepStopsTheLoad) {
    servePack("/fonts", {});
    TransitionState& t = flow().transition;
    t.stateAfterLoad = kStateTitle;
    TransitionStart(kLoadKindStartup);
    for (int i = 0; i < 8; ++i)
        LoadStepDriver(game);
    EXPECT_EQ(t.loadStep, 2) << "the font pack holds no fonts";
    EXPECT_EQ(t.loadActive, 0);
    EXPECT_EQ(t.loadFailed, 1);
    EXPECT_EQ(t.loadDone, 0);
    EXPECT_FALSE(TransitionEnd());
    EXPECT_NE(programStopReason().find("pack \"/fonts\" entry 2"), std::string::npos) << programStopReason();
}

} // namespace
} // namespace kelvra::test
