// The bonus phase on the sample level 1: from the results screen's last stage the total rains down as
// coins over the play state, each collected one counts a point and a pickup, and once all are in the
// scene fades in and the game moves on to the upgrade screen or the level text page.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/entities/core/Entity.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/LevelResults.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/levels/LevelsState.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/script/DialogueBox.h"
#include "game/levels/script/Sequences.h"
#include "game/world/features/SceneFade.h"
#include "game/world/pickups/Pickups.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "tests/game/levels/loading/SampleLevelFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kConfirm = 11, kFire = 5;
constexpr int32_t kHeroHoldFlag = 15;
constexpr int32_t kFrameMs = 40;
constexpr int32_t kMostFrames = 2000;

class BonusPhaseTest : public SampleLevelFixture {
  protected:
    void SetUp() override {
        SampleLevelFixture::SetUp();
        ASSERT_TRUE(ProgressTablesInit());
        loadLevel();
        PlayCallsReset();
        PlayStaticsReset();
        ResultsScreenReset();
        // A quarter-turn cosine table in 8.8, as the math pack holds it.
        IntArray* trig = newIntArray(65);
        for (int32_t i = 0; i <= 64; ++i)
            (*trig)[i] = static_cast<int32_t>(std::lround(256 * std::cos(i * M_PI / 128)));
        zrlib().trigTable = trig;
        // Spread heights and looks for the falling coins.
        SharedRandomSeed(1234);
        ASSERT_EQ(world().map.playMode, 0);
        ASSERT_NE(entityTable().heroEntity, nullptr);
        // The level in play: its section started by a first frame.
        flow().machine.currentState = kStateLoading;
        switchTo(kStatePlay, State19Play);
        frame(State19Play);
        ASSERT_TRUE(levelLoad().sectionReady);
        SceneFadeClear();
    }
    void TearDown() override {
        ResultsScreenReset();
        PlayStaticsReset();
        SequencesReset();
        DialogueBoxReset();
        zrlib().frameKeys = zrlib().liveKeys = nullptr;
        zrlib().trigTable = nullptr;
        zrlib().sharedRandom = nullptr;
        SampleLevelFixture::TearDown();
    }

    static void keys(int32_t key) {
        zrlib().frameKeys = newByteArray(kGameKeyCount);
        zrlib().liveKeys = newByteArray(kGameKeyCount);
        if (key >= 0) (*zrlib().frameKeys)[key] = 1;
    }
    static void frame(void (*handler)(cGame*, int32_t), int32_t key = -1) {
        keys(key);
        zrlib().frameDelta = kFrameMs;
        handler(nullptr, kMsgUpdate);
        flow().machine.stateTime += kFrameMs;
    }
    // The machine's switch to `state`, as it makes it at the start of the next frame.
    static void switchTo(int32_t state, void (*handler)(cGame*, int32_t)) {
        StateMachineState& m = flow().machine;
        m.previousState = m.currentState;
        m.currentState = state;
        m.pendingState = -1;
        m.stateSwitchRequested = 0;
        m.stateTime = 0;
        handler(nullptr, kMsgEnter);
    }
    static int32_t requested() {
        return flow().machine.stateSwitchRequested ? flow().machine.pendingState : -1;
    }

    // The results screen with these row values, run to its last stage and confirmed there.
    static void resultsConfirmed(std::vector<int32_t> rows) {
        flow().machine.currentState = kStatePlay;
        switchTo(kStateLevelEnd, State23LevelEnd);
        for (int32_t i = 0; i < kResultsRowCount; ++i)
            resultsScreen().rowValues[i] = rows[i];
        frame(State23LevelEnd, kConfirm);
        for (int32_t i = 0; i < 40 && resultsScreen().stage != kResultsLastStage; ++i)
            frame(State23LevelEnd);
        ASSERT_EQ(resultsScreen().stage, kResultsLastStage);
        frame(State23LevelEnd, kConfirm);
        ASSERT_EQ(requested(), kStatePlay);
    }

    struct Phase {
        std::vector<int32_t> counts; // levelPickupCount after each frame in which it changed
        int32_t lastCollectFrame = -1, leaveFrame = -1, frames = 0;
        bool heldWhileRaining = true, pointsKeptPace = true;
    };
    // Play frames after the results until the game leaves for the upgrade screen or shows the level
    // text page.
    static Phase play(int32_t total) {
        Phase r;
        UpgradeState& u = levels().upgrades;
        const int32_t countBase = u.levelPickupCount, pointsBase = u.levelPoints;
        switchTo(kStatePlay, State19Play);
        for (; r.frames < kMostFrames; ++r.frames) {
            const int32_t before = u.levelPickupCount;
            frame(State19Play);
            if (u.levelPickupCount != before) {
                r.counts.push_back(u.levelPickupCount - countBase);
                r.lastCollectFrame = r.frames;
            }
            r.pointsKeptPace &= u.levelPoints - pointsBase == u.levelPickupCount - countBase;
            if (u.levelPickupCount - countBase < total)
                r.heldWhileRaining &=
                    entityTable().heroEntity->hasFlag(kHeroHoldFlag) && levels().play.hudHidden;
            if (requested() != -1 || levels().play.levelTextActive) {
                r.leaveFrame = r.frames;
                break;
            }
        }
        return r;
    }

    // The falling coins now in the table, each with whether its sprite has the look it took.
    static std::vector<bool> fallingCoinsShown() {
        std::vector<bool> out;
        const ShortArray& t = *world().level.pickups;
        for (int32_t p = 0; p + kPickupWords <= t.length(); p += kPickupWords)
            if (t[p + pickup::kKind] == pickup::kFalling && t[p + pickup::kFrame] != -1)
                out.push_back(animExists(levelSprite(t[p + pickup::kSprite]), t[p + pickup::kAnim]));
        return out;
    }
};

TEST_F(BonusPhaseTest, TheTotalRainsDownAsCoinsThenTheFadeInLeadsOn) {
    struct Case {
        const char* name;
        std::vector<int32_t> rows;
        int32_t coins, best;
        bool levelText; // else the upgrade screen is requested
    };
    for (const Case& c : {
             Case{"five coins, no points recorded: upgrades", {4, 1, 0, 0}, 5, 0, false},
             Case{"three coins, points recorded: level text", {2, 1, 0, 0}, 3, 40, true},
             Case{"a zero total, no points recorded: upgrades", {0, 0, 0, 0}, 0, 0, false},
             Case{"a zero total, points recorded: level text", {0, 0, 0, 0}, 0, 40, true},
             Case{"a negative total is nothing to collect", {0, -2, 0, 0}, 0, 0, false},
         }) {
        SCOPED_TRACE(c.name);
        levels().play.levelTextActive = 0;
        SceneFadeClear();
        const int32_t level = levels().play.currentLevel;
        (*static_cast<IntArray*>((*levels().progress.levelBestPoints)[levels().progress.difficulty]))[level] =
            c.best;
        levels().upgrades.levelPoints = 7;
        levels().upgrades.levelPickupCount = 2;

        resultsConfirmed(c.rows);
        EXPECT_EQ(resultsScreen().total, c.coins);
        EXPECT_EQ(levels().upgrades.levelPoints, 7) << "the coins pay, not the total";
        EXPECT_EQ(fallingCoinsShown(), std::vector<bool>(c.coins, true)) << "the coin sprite has every look";
        const Phase r = play(c.coins);

        ASSERT_NE(r.leaveFrame, -1) << "the phase never ended";
        // Coins arrive as they reach the hero, one after another, none counted twice.
        EXPECT_EQ(r.counts.empty() ? 0 : r.counts.back(), c.coins);
        EXPECT_TRUE(std::is_sorted(r.counts.begin(), r.counts.end()));
        EXPECT_GE(static_cast<int32_t>(r.counts.size()), c.coins > 1 ? 2 : c.coins);
        EXPECT_EQ(levels().upgrades.levelPickupCount, 2 + c.coins);
        EXPECT_EQ(levels().upgrades.levelPoints, 7 + c.coins);
        EXPECT_TRUE(r.pointsKeptPace) << "each coin adds one point as it is counted";
        EXPECT_TRUE(r.heldWhileRaining) << "the hero holds its catch pose and the HUD stays hidden";
        // The last coin starts the fade-in from full black: 255 per 800 ms at 40 ms frames.
        if (c.coins > 0) {
            EXPECT_GE(r.leaveFrame - r.lastCollectFrame, 800 / kFrameMs - 1);
        }
        EXPECT_FALSE(entityTable().heroEntity->hasFlag(kHeroHoldFlag));
        EXPECT_EQ(levels().play.sceneFadeState, kFadeNone);
        EXPECT_TRUE(levels().play.hudHidden);
        if (c.levelText) {
            EXPECT_EQ(requested(), -1);
            EXPECT_TRUE(levels().play.levelTextActive);
            frame(State19Play, kFire);
            EXPECT_FALSE(levels().play.levelTextActive);
        }
        EXPECT_EQ(requested(), kStateUpgrades);
        flow().machine.stateSwitchRequested = 0;
    }
}

} // namespace
} // namespace kelvra::test
