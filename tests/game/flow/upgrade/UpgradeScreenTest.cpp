// The upgrade screen's economy and input: what a level pays, buying by press and hold with the top at
// 300, undo, the ways out after a level and from the pause, the hidden slots, taps and the ticker.
#include "game/ConstantTables.h"
#include "game/GameValues.h"
#include "game/levels/progress/SaveGame.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/game/flow/upgrade/EndScreensFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kPlay = 19, kUpgrades = 24, kPauseState = 10, kLoading = 4;

// The cases drive State24Upgrade by its messages: an entry from play or from the pause, updates
// with a pressed or held key, and the leave message. Between messages they set and read the shared
// level, flow and screen state directly, so leftovers of one case in a loop reach the next unless
// it resets them.
class UpgradeScreenTest : public EndScreensFixture {
  protected:
    // The points must be in place before the entry, because coming from kPlay makes it replace
    // levelPoints, the points earned, with what may be spent: 40 earned and 5 banked over a best
    // of 0 read back as 45.
    static void enterAfterLevel(int32_t earned, int32_t banked = 0) {
        levels().upgrades.levelPoints = earned;
        levels().upgrades.bankedPoints = banked;
        enter(kUpgrades, kPlay, State24Upgrade);
    }
    // One frame with a freshly pressed key; -1 stands for no key.
    static void step(int32_t key = -1) { update(State24Upgrade, key); }
    // One frame of 40 ms with the key already down. It sends the update message itself, since
    // going through step would make it a new press.
    static void hold(int32_t key) {
        holdKey(key);
        zrlib().frameDelta = 40;
        State24Upgrade(nullptr, kMsgUpdate);
    }
    static int32_t balance() { return levels().upgrades.levelPoints; }
    static int32_t selected() { return upgradeScreen().selected; }
};

// The pay is the gain over the best, never below zero, plus the bank: 80 over 50 with 5 banked
// gives 35, while 30 under 50 leaves just the 5 and keeps the best at 50.
TEST_F(UpgradeScreenTest, ALevelPaysOnlyWhatImprovesOnItsBestPlusTheBank) {
    struct Case {
        const char* name;
        int32_t best, earned, banked, balance, bestAfter;
    };
    for (const Case& c : {Case{"first time", 0, 40, 5, 45, 40}, Case{"replayed with less", 50, 30, 5, 5, 50},
                          Case{"replayed with more", 50, 80, 5, 35, 80}}) {
        SCOPED_TRACE(c.name);
        (*bestRow(1))[3] = c.best;
        // The difficulty picks the row of bests, so it has to match the row prepared above.
        levels().progress.difficulty = 1;
        enterAfterLevel(c.earned, c.banked);
        EXPECT_EQ(balance(), c.balance);
        EXPECT_EQ((*bestRow(1))[3], c.bestAfter);
        EXPECT_EQ(upgradeScreen().entryPoints, c.balance);
    }
}

// Each purchase is cut to what the slot and the balance allow. From 299 the step of 3 buys only 1
// and leaves 5 points; with 1 point left at 22 the step of 2 buys 1. A hold after that changes
// nothing.
TEST_F(UpgradeScreenTest, HoldingTheBuyKeyMovesOneOneTwoThreeFourThenFiveAndStopsAtTheTop) {
    struct Case {
        const char* name;
        int32_t start, points;
        std::vector<std::pair<int32_t, int32_t>> afterEach; // value, balance after the press, then each hold
    };
    for (const Case& c : {
             Case{"295 with 10 points", 295, 10, {{296, 9}, {297, 8}, {299, 6}, {300, 5}, {300, 5}}},
             Case{"a balance of 3", 20, 3, {{21, 2}, {22, 1}, {23, 0}, {23, 0}}},
             Case{"a long hold",
                  20,
                  100,
                  {{21, 99}, {22, 98}, {24, 96}, {27, 93}, {31, 89}, {36, 84}, {41, 79}}},
         }) {
        SCOPED_TRACE(c.name);
        upgrade(0) = c.start;
        (*bestRow(0))[3] = 0;
        // All points are paid because the best was set back to 0. With the best of 10 from the
        // first case still there, the 3 points of the second would pay nothing.
        enterAfterLevel(c.points);
        std::vector<std::pair<int32_t, int32_t>> seen;
        step(kKeyCentre);
        seen.emplace_back(upgrade(0), balance());
        for (size_t i = 1; i < c.afterEach.size(); ++i) {
            hold(kKeyCentre);
            seen.emplace_back(upgrade(0), balance());
        }
        EXPECT_EQ(seen, c.afterEach);
    }
}

TEST_F(UpgradeScreenTest, UndoGivesBackWhatTheSelectedSlotTookInThisVisit) {
    upgrade(2) = 60;
    enterAfterLevel(40);
    step(4);
    step(12);
    ASSERT_EQ(selected(), 2);
    step(kKeyFire);
    // The press and ten holds spend the 40 points: 1, 1, 2, 3, 4, five times 5, then the last 4.
    // The bound of 20 ends the loop even if the balance stops falling.
    for (int32_t i = 0; i < 20 && balance() > 0; ++i)
        hold(kKeyFire);
    ASSERT_EQ(upgrade(2), 100);
    // The softkey labels are read after an update without a key, here and again after the undo.
    step();
    EXPECT_EQ(flow().softkeys.softkeyRight, 3) << "the undo label shows once the slot changed";
    step(kKeyBackSoftkey);
    EXPECT_EQ(upgrade(2), 60);
    EXPECT_EQ(balance(), 40);
    step();
    EXPECT_EQ(flow().softkeys.softkeyRight, -1);
    EXPECT_EQ(flow().softkeys.softkeyLeft, 4);
}

// Crossing from 90 to 110 sets health anew, to 7 or, at difficulty 2, to 4; reaching only 95 does
// not.
TEST_F(UpgradeScreenTest, LeavingReinitialisesHitPointsWhenSlot5ChangedLevelAndBanksTheRest) {
    struct Case {
        const char* name;
        int32_t difficulty, points, health;
    };
    for (const Case& c : {Case{"90 to 110", 0, 20, 7}, Case{"90 to 110 at difficulty 2", 2, 20, 4},
                          Case{"90 to 95 keeps the level", 0, 5, 1}}) {
        SCOPED_TRACE(c.name);
        levels().progress.difficulty = c.difficulty;
        (*bestRow(c.difficulty))[3] = 0;
        upgrade(5) = 90;
        // A value neither expected result of a refill shares, so an untouched health can be told
        // from a new one.
        hero->health = 1;
        levels().upgrades.levelPickupCount = 30;
        enterAfterLevel(c.points);
        // One step back from slot 0 wraps round to slot 5.
        step(10);
        ASSERT_EQ(selected(), 5);
        step(kKeyCentre);
        for (int32_t i = 0; i < 20 && balance() > 0; ++i)
            hold(kKeyCentre);
        ASSERT_EQ(upgrade(5), 90 + c.points);
        // The health and the bank are checked after the leave message, which is sent here directly
        // without a softkey. The balance is down to 0 by then, so nothing is banked.
        State24Upgrade(nullptr, kMsgLeave);
        EXPECT_EQ(hero->health, c.health);
        EXPECT_EQ(levels().upgrades.bankedPoints, 0);
        EXPECT_EQ(levels().upgrades.levelPickupCount, 30 - c.points);
    }
}

// Level 1 goes on with its follow-up event; the others open the next level, save and load the menu.
TEST_F(UpgradeScreenTest, LeavingAfterALevelContinuesItOrOpensTheNextAndSaves) {
    PrivateDataHome home;
    IntArray* list = constantTables().levelList;
    levels().play.currentLevel = 1;
    enterAfterLevel(0);
    step(kKeyLeftSoftkey);
    EXPECT_EQ(requested(), kPlay);
    EXPECT_EQ(levels().play.currentLevel, 1);
    EXPECT_NE((*list)[1] & kEntryHidden, 0);

    // List entries count from 0, so these are levels 1 to 3. Leaving level 3 opens entry 3, which
    // makes the 4 unlocked levels read from the save record.
    for (int32_t i = 0; i < 3; ++i)
        (*list)[i] &= ~kEntryHidden;
    levels().play.currentLevel = 3;
    enterAfterLevel(0);
    step(kKeyLeftSoftkey);
    EXPECT_EQ(requested(), kLoading);
    EXPECT_EQ(flow().transition.nextLoadKind, 4);
    EXPECT_EQ(flow().transition.stateAfterLoad, kStateMainMenu);
    EXPECT_TRUE(flow().layout.menuReturnPage);
    EXPECT_EQ(levels().play.currentLevel, 4);
    EXPECT_EQ((*list)[3] & kEntryHidden, 0);
    EXPECT_FALSE(flow().popup.popupUp);
    ByteArray* record = SaveStoreRead(StringLiteralPool(pool::kSaveStoreName));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ((*record)[30], 4) << "levels unlocked";
}

TEST_F(UpgradeScreenTest, TheLastLevelRaisesTheCompletionPopupEveryTimeAndSetsItsFlagsOnce) {
    PrivateDataHome home;
    // The second visit keeps allLevelsFinished from the first. The popup flag and the pending
    // notice are cleared by hand, so each visit shows what it raises itself: the popup both times,
    // the notice only on the first.
    for (int32_t visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        levels().play.currentLevel = kLastLevel;
        flow().popup.popupUp = 0;
        enterAfterLevel(0);
        step(kKeyLeftSoftkey);
        EXPECT_EQ(requested(), kLoading);
        EXPECT_EQ(levels().play.currentLevel, kLastLevel);
        EXPECT_TRUE(flow().popup.popupUp);
        EXPECT_EQ(flow().popup.popupTextId, gameValues().texts.popupCompletion);
        EXPECT_TRUE(flow().layout.menuReturnToScreen7);
        EXPECT_TRUE(levels().progress.allLevelsFinished);
        EXPECT_EQ(flow().menus.completionNoticePending, visit == 0 ? 1 : 0);
        flow().menus.completionNoticePending = 0;
    }
}

// An entry from the pause pays nothing: the 12 points and the bank of 30 stay apart, and leaving
// keeps the bank. Here the back softkey goes back to the pause instead of undoing.
TEST_F(UpgradeScreenTest, FromThePauseTheCursorMovesButNothingIsBoughtOrUndone) {
    upgrade(2) = 150;
    levels().upgrades.levelPoints = 12;
    levels().upgrades.bankedPoints = 30;
    enter(kUpgrades, kPauseState, State24Upgrade);
    EXPECT_EQ(balance(), 12);
    step();
    EXPECT_EQ(flow().softkeys.softkeyRight, 2);
    EXPECT_EQ(flow().softkeys.softkeyLeft, -1);
    step(4);
    step(4);
    EXPECT_EQ(selected(), 2);
    step(kKeyCentre);
    hold(kKeyCentre);
    EXPECT_EQ(upgrade(2), 150);
    EXPECT_EQ(balance(), 12);
    step(kKeyBackSoftkey);
    EXPECT_EQ(requested(), kPauseState);
    EXPECT_EQ(entityConstants().respawnDelay, 10000);
    State24Upgrade(nullptr, kMsgLeave);
    EXPECT_EQ(levels().upgrades.bankedPoints, 30);

    // The respawn delay found after leaving follows slot 2: 10000 at 150 and 15000 at 300. The
    // left softkey leads back to the pause as well.
    upgrade(2) = 300;
    enter(kUpgrades, kPauseState, State24Upgrade);
    step(kKeyLeftSoftkey);
    EXPECT_EQ(requested(), kPauseState);
    EXPECT_EQ(entityConstants().respawnDelay, 15000);
}

TEST_F(UpgradeScreenTest, HiddenSlotsAreSkippedAndCannotBeTapped) {
    levels().play.currentLevel = 1;
    levels().play.carriedItemFlag = 1;
    levels().play.abilityFlag = 0;
    enterAfterLevel(10);
    // With slots 3 and 4 hidden, four steps either way make a full round and end on slot 0, which
    // the taps below rely on.
    std::vector<int32_t> right, left;
    for (int32_t i = 0; i < 4; ++i) {
        step(4);
        right.push_back(selected());
    }
    for (int32_t i = 0; i < 4; ++i) {
        step(3);
        left.push_back(selected());
    }
    EXPECT_EQ(right, (std::vector<int32_t>{1, 2, 5, 0}));
    EXPECT_EQ(left, (std::vector<int32_t>{5, 2, 1, 0}));
    // The paint comes first because the taps take their places from scratchPoints, where slot k
    // has its x at 12 + 2k and its y at 13 + 2k.
    UpgradeScreenPaint();
    for (int32_t k : {3, 4}) {
        const int32_t x = upgradeScreen().scratchPoints[12 + 2 * k] + 30,
                      y = upgradeScreen().scratchPoints[13 + 2 * k];
        tap(x, y);
        step();
        EXPECT_EQ(selected(), 0) << k;
    }
    // Without the carried item only slot 4 hides, at level 2 and below.
    levels().play.carriedItemFlag = 0;
    right.clear();
    for (int32_t i = 0; i < 5; ++i) {
        step(4);
        right.push_back(selected());
    }
    EXPECT_EQ(right, (std::vector<int32_t>{1, 2, 3, 5, 0}));
}

TEST_F(UpgradeScreenTest, ATapSelectsASlotAndASecondTapOnItBuys) {
    enterAfterLevel(10);
    UpgradeScreenPaint();
    const int32_t x = upgradeScreen().scratchPoints[12 + 2 * 2] - 30,
                  y = upgradeScreen().scratchPoints[13 + 2 * 2];
    // The first touch only moves the selection. The tap after it records slot 2 in lastTap and
    // still buys nothing; the next touch buys one point, 20 to 21, and the balance drops from 10
    // to 9.
    drag(x + 5, y - 5);
    step();
    EXPECT_EQ(selected(), 2);
    tap(x + 5, y - 5);
    step();
    EXPECT_EQ(upgrade(2), 20) << "selecting buys nothing";
    EXPECT_EQ(upgradeScreen().lastTap, 2);
    drag(x, y);
    step();
    EXPECT_EQ(upgrade(2), 21);
    EXPECT_EQ(balance(), 9);
}

// 40 pixels a second whatever the frame time: 25 frames of 40 ms move it 40 pixels.
TEST_F(UpgradeScreenTest, TheTickerMovesFortyPixelsASecondAndTurnsThePageWhenOut) {
    setTexts({{253, u"AB"}, {256, u"ABCDE"}, {254, u"C"}, {257, u"D"}});
    enterAfterLevel(0);
    EXPECT_EQ(upgradeScreen().tickerX, 640);
    // A 40 ms frame is worth 1.6 pixels, so the fraction has to carry over between frames: cut to
    // whole pixels each time, 25 frames would move it only 25.
    for (int32_t i = 0; i < 25; ++i)
        step();
    EXPECT_EQ(upgradeScreen().tickerX, 600);
    // One pixel short of being wholly out on the left, so a single frame takes it past the edge,
    // turns the page and starts again at 640.
    upgradeScreen().tickerX = -upgradeScreen().tickerWidth + 1;
    step();
    EXPECT_EQ(upgradeScreen().tickerPage, 1);
    EXPECT_EQ(upgradeScreen().tickerX, 640);
}

} // namespace
} // namespace kelvra::test
