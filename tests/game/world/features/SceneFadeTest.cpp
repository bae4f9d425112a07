// The scene fade's steps, its uncovering end and its paint, and the level effect modes.
#include "game/world/features/SceneFade.h"

#include "game/levels/loading/LevelLoadState.h"
#include "game/world/features/FeatureTables.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "tests/game/world/WorldFixture.h"

namespace kelvra::test {
namespace {

// Checks the fade that covers and uncovers the scene, what its end sets off, how it is painted,
// and the flags of the level effect modes. A test puts the fade in a state, sets the frame time in
// zrlib and calls SceneFadeStep, which moves the alpha and changes state at either end. Setting
// the state also sets the alpha, so a test that wants its own alpha must write it afterwards. The
// outcome is spread over shared state: the play state, the flow machine's pending state, the world
// tables and the hero's flags.
class SceneFadeTest : public WorldFixture {
  protected:
    void TearDown() override {
        FeatureTablesReset();
        zrlib().currentGraphics = zrlib().drawGraphics = nullptr;
        WorldFixture::TearDown();
    }
    static PlayState& play() { return levels().play; }
    // Best points of level 2 in difficulty 1.
    static void levelResult(int32_t points) {
        // A row for each difficulty, but points go into row 1 alone, at index 2, matching the
        // difficulty and level selected below. A lookup with the wrong difficulty or level would
        // miss them.
        ObjectArray* rows = newObjectArray(nullptr, kDifficultyCount);
        for (int32_t d = 0; d < kDifficultyCount; ++d)
            (*rows)[d] = newIntArray(kLevelResultsRowLength);
        (*static_cast<IntArray*>((*rows)[1]))[2] = points;
        levels().progress.levelBestPoints = rows;
        levels().progress.difficulty = 1;
        play().currentLevel = 2;
    }
};

TEST_F(SceneFadeTest, ACoveringFadeOf40MsFramesIsCoveredOnTheTwentySecondFrame) {
    SceneFadeStart();
    EXPECT_EQ(levelLoad().levelStartPending, 1);
    // A 40 ms frame adds 12, so 21 frames give 252. The next would give 264, which is held at 255
    // and ends the covering.
    for (int32_t i = 0; i < 21; ++i) {
        stepFrame(40);
        SceneFadeStep();
    }
    EXPECT_EQ(play().sceneFadeAlpha, 252);
    EXPECT_EQ(play().sceneFadeState, kFadeCovering);
    stepFrame(40);
    SceneFadeStep();
    EXPECT_EQ(play().sceneFadeAlpha, 255);
    EXPECT_EQ(play().sceneFadeState, kFadeCovered);
}

TEST_F(SceneFadeTest, LongFramesFreezeTheFadeAndOthersMoveItByTheirShare) {
    // The alphas fit a full fade of 800 ms, rounded down: 255 * 400 / 800 = 127, so uncovering
    // goes from 255 to 128. One millisecond more and the step is dropped entirely, not shortened.
    struct Case {
        int32_t state, frameMs, alpha, state2;
    } cases[] = {
        {kFadeCovering, 401, 0, kFadeCovering},       {kFadeCovering, 400, 127, kFadeCovering},
        {kFadeUncovering, 401, 255, kFadeUncovering}, {kFadeUncovering, 400, 128, kFadeUncovering},
        {kFadeCovered, 40, 255, kFadeCovered},        {kFadeNone, 40, 0, kFadeNone},
    };
    for (const Case& c : cases) {
        SceneFadeSetState(c.state);
        zrlib().frameDelta = c.frameMs;
        SceneFadeStep();
        EXPECT_EQ(play().sceneFadeAlpha, c.alpha) << c.state << " " << c.frameMs;
        EXPECT_EQ(play().sceneFadeState, c.state2) << c.state << " " << c.frameMs;
    }
}

TEST_F(SceneFadeTest, TheUncoveringEndChoosesAfterTheLevelEndState) {
    struct Case {
        const char* what;
        // State 23 is the level end. Coming from it, zero points request state 24, while points
        // above zero finish the level and open its text; in both cases the HUD stays hidden. From
        // state 6 the HUD simply returns.
        int32_t previousState, points;
        int32_t pending;
        int8_t hudHidden, finished;
    } cases[] = {
        {"an ordinary start", 6, 0, -1, 0, 0},
        {"after the level end, no result yet", 23, 0, 24, 1, 0},
        {"after the level end with a result", 23, 40, -1, 1, 1},
    };
    cEntity* hero = entityWithBox(0, 0, 0, 10, 10);
    entityTable().heroEntity = hero;
    for (const Case& c : cases) {
        // Bit 15 is the one the fade's end must clear; bit 3 is there to show that other flags
        // survive.
        hero->flags = 1 << 15 | 1 << 3;
        flow().machine.previousState = c.previousState;
        flow().machine.pendingState = -1;
        play().levelFinished = play().levelFinishedNoCountdown = 0;
        play().levelTextActive = 0;
        play().hudHidden = 1;
        world().tables.sceneFadeWhite = 1;
        levelResult(c.points);
        SceneFadeSetState(kFadeUncovering);
        // Written after the state, which would reset it to 255. One step of 12 takes 10 below
        // zero, so the fade ends in this very call with the alpha held at 0.
        play().sceneFadeAlpha = 10;
        zrlib().frameDelta = 40; // 12
        SceneFadeStep();
        EXPECT_EQ(play().sceneFadeState, kFadeNone) << c.what;
        EXPECT_EQ(play().sceneFadeAlpha, 0) << c.what;
        EXPECT_EQ(world().tables.sceneFadeWhite, 0) << c.what;
        EXPECT_EQ(play().hudHidden, c.hudHidden) << c.what;
        EXPECT_EQ(flow().machine.pendingState, c.pending) << c.what;
        EXPECT_EQ(play().levelFinished, c.finished) << c.what;
        EXPECT_EQ(play().levelFinishedNoCountdown, c.finished) << c.what;
        EXPECT_EQ(play().levelTextActive, c.finished) << c.what << ": the level text page";
        EXPECT_EQ(hero->flags, 1 << 3) << c.what << ": the fade's hero flag cleared";
    }
}

// While coins of the bonus phase still fall, the end of its opening fade neither leaves nor lets the
// hero go; the end of any other fade does as before.
TEST_F(SceneFadeTest, AFadeEndingDuringTheBonusShowerKeepsTheHeroAndTheScreen) {
    cEntity* hero = entityWithBox(0, 0, 0, 10, 10);
    entityTable().heroEntity = hero;
    for (const int32_t previous : {23, 6}) {
        hero->flags = 1 << 15;
        flow().machine.previousState = previous;
        flow().machine.pendingState = -1;
        play().hudHidden = 1;
        world().level.showerCount = 4;
        // With no points, a fade ending after state 23 would normally request state 24, so a
        // pending state of -1 below shows that the falling coins held it back.
        levelResult(0);
        SceneFadeSetState(kFadeUncovering);
        play().sceneFadeAlpha = 10;
        zrlib().frameDelta = 40;
        SceneFadeStep();
        const bool held = previous == 23;
        // The fade itself ends in both cases; the shower holds back only what follows from it.
        EXPECT_EQ(play().sceneFadeState, kFadeNone) << previous;
        EXPECT_EQ(hero->flags, held ? 1 << 15 : 0) << previous;
        EXPECT_EQ(play().hudHidden, held ? 1 : 0) << previous;
        EXPECT_EQ(flow().machine.pendingState, -1) << previous;
    }
    world().level.showerCount = 0;
}

TEST_F(SceneFadeTest, CoveredPaintsOpaqueAndAFadeInMotionBlends) {
    getStaticClass().screen.viewWidth = 8;
    getStaticClass().screen.viewHeight = 8;
    struct Case {
        const char* what;
        int32_t state, alpha, white, background;
        int32_t low, high; // every channel of the painted pixel (the picture is 16-bit)
    } cases[] = {
        {"covered black", kFadeCovered, 0, 0, 0xFFFFFF, 0, 0},
        {"covered white", kFadeCovered, 0, 1, 0x000000, 255, 255},
        {"covering black at 128", kFadeCovering, 128, 0, 0xFFFFFF, 100, 150},
        {"uncovering white at 128", kFadeUncovering, 128, 1, 0x000000, 100, 150},
        {"none", kFadeNone, 255, 0, 0xFFFFFF, 255, 255},
    };
    IntArray* pixel = newIntArray(1);
    for (const Case& c : cases) {
        Image* image = Image::createImage(8, 8);
        Graphics* g = image->getGraphics();
        g->setColor(c.background);
        g->fillRect(0, 0, 8, 8);
        zrlib().currentGraphics = zrlib().drawGraphics = g;
        // State and alpha are written directly to get pairs that SceneFadeSetState would not
        // leave. Covered with alpha 0 must still paint solid, and no fade with alpha 255 must
        // paint nothing.
        play().sceneFadeState = c.state;
        play().sceneFadeAlpha = c.alpha;
        world().tables.sceneFadeWhite = static_cast<int8_t>(c.white);
        SceneFadeDraw();
        // Pixel (7, 7) is the far corner of the 8 x 8 view, so the fill has to reach its whole
        // extent.
        image->getRGB(pixel, 0, 1, 7, 7, 1, 1);
        for (int32_t shift = 0; shift <= 16; shift += 8) {
            const int32_t v = ((*pixel)[0] >> shift) & 0xFF;
            EXPECT_GE(v, c.low) << c.what;
            EXPECT_LE(v, c.high) << c.what;
        }
    }
}

TEST_F(SceneFadeTest, EffectModesSetTheirFlagsAndOtherModesKeepThem) {
    struct Case {
        int32_t mode, flags;
    } cases[] = {{1, 30}, {7, 30}, {2, 106}, {-1, 106}, {0, 0}};
    // The order matters: -1 is stored as the mode but keeps the flags of the row before, 106 from
    // mode 2, and 0 then clears them.
    for (const Case& c : cases) {
        LevelEffectModeSet(c.mode);
        EXPECT_EQ(features().levelEffectMode, c.mode);
        EXPECT_EQ(features().levelEffectFlags, c.flags) << c.mode;
    }
    LevelEffectModeSet(2);
    // The argument is a mask, not a bit number: 106 is 64 + 32 + 8 + 2, so it contains 2 but not
    // 4. Mode 1's 30 is 16 + 8 + 4 + 2 and does contain 4.
    EXPECT_TRUE(LevelEffectFlag(2));
    EXPECT_FALSE(LevelEffectFlag(4));
    features().overlayTick = 9;
    LevelEffectMode1Start();
    EXPECT_EQ(features().overlayTick, 0);
    EXPECT_TRUE(LevelEffectFlag(4));
    LevelEffectsClear();
    // Tests the bits of both flag sets at once, so a leftover from either mode would fail.
    EXPECT_FALSE(LevelEffectFlag(30 | 106));
}

} // namespace
} // namespace kelvra::test
