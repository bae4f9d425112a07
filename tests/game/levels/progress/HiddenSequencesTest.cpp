// The hidden sequences: the typed number, the code confirm, the corner taps and the level-end corner.
#include "game/levels/progress/HiddenSequences.h"

#include <algorithm>
#include <functional>

#include "game/flow/touch/Pointer.h"
#include "game/world/WorldState.h"
#include "gamelib/sound/GameSound.h"
#include "host/Vibration.h"
#include "tests/game/flow/layout/LayoutFixture.h"

namespace kelvra::test {
namespace {

// Feeds keys and touches to the hidden-sequence handlers and reads the outcome from the game's
// global state. type() sets up a key frame before each CheatCodeKeys call and tap() places a press
// before each CheatTouchCorners call, so one handler call sees one input. Digits build up in
// codeEntryValue until key 16 confirms them, while corner taps build up in cornerTapCount; both
// routes can open the level entry that levelsOpen() looks at. The last test uses the same fixture
// for the vibration cooldown, with a clock it controls.
class HiddenSequencesTest : public LayoutFixture {
  protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        hiddenSequences() = HiddenSequenceState{};
        CheatCodeEntryReset();
        // Written last, so the level-end corner starts off whatever the two resets above leave
        // there.
        hiddenSequences().levelEndCornerOn = 0;
    }
    void TearDown() override {
        hiddenSequences() = HiddenSequenceState{};
        LayoutFixture::TearDown();
    }
    static void type(std::initializer_list<int32_t> keys) {
        for (int32_t k : keys) {
            keyFrame(k);
            CheatCodeKeys();
        }
    }
    static void tap(int32_t x, int32_t y) {
        flow().pointer.pointerPressX = x;
        flow().pointer.pointerPressY = y;
        CheatTouchCorners();
    }
    // Open means the hidden flag is clear in entry 7, the one entry these tests look at.
    static bool levelsOpen() { return !((*constantTables().levelList)[7] & kEntryHidden); }
};

TEST_F(HiddenSequencesTest, TheNumberKeepsFiveDigitsAndTheArrowsTypeTheirDigits) {
    // Each digit is the key number less 6. The sixth digit pushes out the first: 123456 keeps its
    // last five, 23456.
    type({7, 8, 9, 10, 11, 12}); // the digits 1 to 6
    EXPECT_EQ(hiddenSequences().codeEntryValue, 23456);
    hiddenSequences().codeEntryValue = 0;
    // The value grows 2, 24, 246, 2468.
    type({1, 3, 4, 2}); // up, left, right, down
    EXPECT_EQ(hiddenSequences().codeEntryValue, 2468);
    type({16});
    EXPECT_EQ(hiddenSequences().codeEntryValue, 0) << "'*' on a number that is no code clears it";
    EXPECT_FALSE(levelsOpen());
}

TEST_F(HiddenSequencesTest, CodesTriggerTheirEffects) {
    // Puts the number straight into the entry and presses only key 16, so these checks depend on
    // the confirm and not on the typing.
    auto enter = [](int32_t code) {
        hiddenSequences().codeEntryValue = code;
        type({16});
    };
    enter(28451);
    EXPECT_TRUE(levelsOpen());
    EXPECT_EQ(levels().progress.allLevelsFinished, 1);
    enter(35012);
    EXPECT_EQ(hiddenSequences().heroInvulnerable, 1);
    // Entered after 35012 has set the flag, so the 0 shows that this code cleared it.
    enter(24180);
    EXPECT_EQ(hiddenSequences().heroInvulnerable, 0);
    enter(73614);
    EXPECT_EQ(hiddenSequences().debugFreezeFlags[0] + hiddenSequences().debugFreezeFlags[1], 2);
    enter(50287);
    EXPECT_EQ(levels().play.livesLeft, 99);
    enter(60384);
    EXPECT_EQ(hiddenSequences().levelEndRequested, 1);
}

TEST_F(HiddenSequencesTest, EightCornerTapsUnlockAndAPressOnTheEdgeRestartsTheCount) {
    flow().machine.currentState = 6;
    // One short of the eight that unlock, so the edge press has a count to clear.
    for (int32_t i = 0; i < 7; ++i)
        tap(10, 10);
    tap(80, 10); // on the edge: outside
    EXPECT_EQ(hiddenSequences().cornerTapCount, 0);
    // 79 is still inside on both axes. Seven more taps leave the levels shut, which shows the
    // first seven no longer count.
    for (int32_t i = 0; i < 7; ++i)
        tap(79, 79);
    EXPECT_FALSE(levelsOpen());
    EXPECT_EQ(flow().pointer.pointerPressX.load(), kPointerNone) << "each press lasts one frame";
    tap(1, 1);
    EXPECT_TRUE(levelsOpen());
    EXPECT_EQ(hiddenSequences().cornerTapCount, 0);
}

TEST_F(HiddenSequencesTest, TheLevelEndCornerWorksOnlyWhenCheatsAreOn) {
    flow().machine.currentState = 19;
    world().map.playMode = 0;
    tap(5, 5);
    EXPECT_EQ(hiddenSequences().levelEndRequested, 0);
    EXPECT_EQ(flow().pointer.pointerPressX.load(), 5) << "an ordinary touch of the play controls";
    EXPECT_EQ(hiddenSequences().cornerTapCount, 0) << "no corner count in play";
    // Only this switch differs between the two taps at (5, 5), so the request depends on it.
    hiddenSequences().levelEndCornerOn = 1;
    tap(5, 5);
    EXPECT_EQ(hiddenSequences().levelEndRequested, 1);
}

TEST_F(HiddenSequencesTest, AnUnlockSoundsOnlyWithSoundOn) {
    servePack("/sounds", {{6, {6}}});
    SoundSystemInit();
    flow().machine.currentState = 6;
    struct Case {
        const char* name;
        std::function<void()> unlock;
    };
    const Case cases[] = {
        {"the level code",
         [] {
             hiddenSequences().codeEntryValue = 28451;
             type({16});
         }},
        {"eight corner taps",
         [] {
             for (int32_t i = 0; i < 8; ++i)
                 tap(10, 10);
         }},
    };
    for (const Case& c : cases)
        for (int32_t sound : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", sound " << sound);
            // Builds the tables anew for each run; an entry left open by the run before would let
            // levelsOpen() pass without any unlock.
            ASSERT_TRUE(cGameConstantTablesInit());
            GameSoundSetEnabled(sound);
            g_calls.clear();
            c.unlock();
            EXPECT_TRUE(levelsOpen());
            const std::vector<std::string> calls = callsOf(6);
            // The loop value is 0 or 1, so it doubles as the expected number of starts.
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "start"), sound);
            GameSoundStopAll();
        }
}

} // namespace
} // namespace kelvra::test

namespace kelvra::test {
namespace {

int64_t g_vibrationNow = 0;

TEST_F(HiddenSequencesTest, VibrationWaitsStrictlyPastTwiceItsTimeAndOffChangesNothing) {
    zrlibServices().clock = [] { return g_vibrationNow; };
    host::clearVibrationRecord();
    world().tables.vibrationNextAllowed = 0;
    // An accepted request at time t moves the next allowed time to t + 2 x 100. 1000 gives 1200;
    // 1100 and 1200 are refused, as the time must be past 1200, not equal to it. At 1201 the row
    // with vibration off comes first and changes nothing, then the same time with it on counts a
    // second request and gives 1401.
    struct Case {
        int64_t now;
        int8_t enabled;
        uint32_t requests; // since the start
        int64_t nextAllowed;
    } cases[] = {
        {1000, 1, 1, 1200}, {1100, 1, 1, 1200}, {1200, 1, 1, 1200}, {1201, 0, 1, 1200}, {1201, 1, 2, 1401},
    };
    for (const Case& c : cases) {
        g_vibrationNow = c.now;
        levels().progress.vibrationEnabled = c.enabled;
        VibrateWithCooldown(100);
        EXPECT_EQ(host::vibrationRecord().requests, c.requests) << c.now;
        EXPECT_EQ(world().tables.vibrationNextAllowed, c.nextAllowed) << c.now;
    }
    zrlibServices().clock = nullptr;
}

} // namespace
} // namespace kelvra::test
