// The front end over the sample layouts: the page scroll, the focus rules, the main list's window, the
// confirm blink, the level choice and its clamp, the questions' answers and the difficulty choice.
#include <algorithm>
#include <functional>

#include "game/flow/loading/Transition.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/popup/Popup.h"
#include "game/flow/touch/TouchControls.h"
#include "game/levels/progress/SaveGame.h"
#include "game/world/WorldState.h"
#include "gamelib/sound/GameSound.h"
#include "tests/game/flow/layout/LayoutFixture.h"

namespace kelvra::test {
namespace {

// The fixture puts a chosen screen of the sample layouts on the menu strip, moves the focus to an
// item by its text id and then plays the menu one key frame at a time. The tests read the outcome
// from the shared flow, progress and sound state, which they also write directly to reach a
// situation without playing up to it. loadSample has to come before any focusing, because it loads
// the layout whose items are searched. Many tests run a table of cases over the same state, so
// each pass sets again whatever the previous one may have changed.
class FrontEndTest : public LayoutFixture {
  protected:
    // The strip at rest on its first page, showing `firstScreen`, with nothing chosen or asked.
    void loadSample(int32_t firstScreen) {
        // All pages go back to 0 before the first one is set, so a screen that an earlier pass put
        // on another page does not stay on the strip.
        for (int32_t page = 0; page < kMenuPageCount; ++page)
            (*flow().menus.menuPageScreens)[page] = 0;
        (*flow().menus.menuPageScreens)[0] = firstScreen;
        flow().menus.menuPage = 0;
        LayoutState& l = flow().layout;
        l.menuScrollX = l.menuScrollLeft = 0;
        // -1 stands for no selection in both fields; the tests wait for, or check, a change from
        // it.
        l.menuPendingSelection = l.menuLoadingSelection = -1;
        constantTables().menuConfirmBlink = -1;
        flow().popup = PopupState{};
        serveScreens(tools::loadLayoutScreens(std::string(KELVRA_SOURCE_DIR) + "/data/layouts/layouts.json"));
        // ASSERT_TRUE returns from the function it stands in, which is why this helper returns
        // void; the same holds for focusText and someProgress.
        ASSERT_TRUE(InterfaceLayoutLoad(nullptr));
    }
    // Word 6 of an item leads to its text id, the number by which the tests name menu rows.
    static int32_t text(int32_t item) { return LayoutItemTextId(LayoutWord(item, 6)); }
    // The old item loses its highlight while menuFocusItem still names it; only then is the new
    // one highlighted and the focus brought up to date from the highlights.
    static void focus(int32_t item) {
        MenuItemHighlight(flow().layout.menuFocusItem, 0);
        MenuItemHighlight(item, 1);
        LayoutFocusUpdate();
    }
    // Focuses the item of the screen's list that shows `textId`.
    static void focusText(int32_t screen, int32_t textId) {
        // The chain search is given a text id here. The assertion below confirms that the item
        // really took the focus, so a wrong id fails at this point and not later in the test.
        focus(LayoutChainFindKind(LayoutFirstSelectable(screen), textId));
        ASSERT_EQ(text(flow().layout.menuFocusItem), textId);
    }
    // One frame of the menu with key k pressed; the focused item's text afterwards.
    int32_t press(int32_t k) {
        // The key has to be set up before the menu logic runs, as that logic is what reads it. A k
        // of -1 makes a frame with no key.
        keyFrame(k);
        MenuScreenLogic();
        return text(flow().layout.menuFocusItem);
    }
    // Confirms the focused item, then runs frames until `done` holds (at most a second of frames).
    bool confirmUntil(const std::function<bool()>& done) {
        // The key is down for one frame only; the following frames pass -1, so the confirm blink
        // can run out without a second press.
        press(kKeyCentre);
        // The condition is tested before each idle frame, so the loop stops on the frame that
        // meets it. At 40 ms a frame, 25 frames make the second.
        for (int32_t frame = 0; frame < 25 && !done(); ++frame)
            press(-1);
        // Asked once more, so running out of frames gives false and the caller's expectation
        // fails.
        return done();
    }
    // Progress that the new-game question guards, best points that only the full reset clears.
    static void someProgress() {
        // The tables are set up first, since the best points written below live in them.
        ASSERT_TRUE(ProgressTablesInit());
        ProgressState& p = levels().progress;
        p.difficulty = 1;
        (*static_cast<IntArray*>((*p.levelBestPoints)[0]))[1] = 5;
        (*constantTables().menuUnlockList)[0] &= ~kEntryHidden;
        (*constantTables().levelList)[3] &= ~kEntryHidden;
    }
    // An entry is open when its hidden bit is clear, so a level closed again by a reset reads
    // false.
    static bool levelOpen(int32_t n) { return !((*constantTables().levelList)[n] & kEntryHidden); }

    PrivateDataHome home; // the choices save the record
};

TEST_F(FrontEndTest, APageScrollOfAnyDistanceLandsExactlyOnItsTarget) {
    loadSample(kScreenMainList);
    LayoutState& l = flow().layout;
    // Both directions are covered, with the shortest distances, where a step rounded down to 0
    // would never arrive, and long ones such as 651.
    for (int32_t distance : {1, 2, 3, 7, 100, 651, -1, -2, -100, -651}) {
        SCOPED_TRACE(distance);
        flow().menus.menuPage = 0;
        (*l.menuPageOffsets)[0] = 0;
        // Position and remaining distance add up to page 0's offset of 0: for 100, -100 + 100. The
        // scroll has to keep that sum to end exactly on the page.
        l.menuScrollX = -distance;
        l.menuScrollLeft = distance;
        std::vector<int32_t> steps;
        // The limit of 100 frames turns a scroll that never ends into a failed expectation below
        // instead of a hang.
        for (int32_t frame = 0; frame < 100 && l.menuScrollLeft != 0; ++frame) {
            const int32_t before = l.menuScrollX;
            keyFrame();
            MenuScreenLogic();
            steps.push_back(l.menuScrollX - before);
        }
        EXPECT_EQ(l.menuScrollLeft, 0);
        EXPECT_EQ(l.menuScrollX, 0);
        // At a distance of 2 the strip must take two frames of one pixel, not a single jump of 2.
        if (std::abs(distance) <= 2) {
            for (int32_t s : steps)
                EXPECT_EQ(std::abs(s), 1) << "one pixel a frame";
        }
    }
}

TEST_F(FrontEndTest, FocusWrapsOffTheMainListButNeverOntoDisabledItems) {
    struct Case {
        const char* name;
        int32_t screen;
        int8_t finished, progress;
        int32_t from, key;
        int32_t expected;
    };
    // Texts 74, 75 and 76 are the three difficulties from top to bottom, the third locked until
    // all levels are finished; 38 and 48 are the ends of the main list, which does not wrap.
    const Case cases[] = {
        {"difficulty: up from the top wraps past the locked third", kScreenDifficulty, 0, 0, 74, kKeyUp8, 75},
        {"difficulty: down onto the locked third goes to the top", kScreenDifficulty, 0, 0, 75, kKeyDown14,
         74},
        {"difficulty: once finished the third is reached", kScreenDifficulty, 1, 0, 75, kKeyDown14, 76},
        {"difficulty: down from the bottom wraps to the top", kScreenDifficulty, 1, 0, 76, kKeyDown14, 74},
        {"difficulty: up from the top reaches an open third", kScreenDifficulty, 1, 0, 74, kKeyUp8, 76},
        {"main list: up on the first item stays", kScreenMainList, 0, 0, 38, kKeyUp8, 38},
        {"main list: down on the last item stays", kScreenMainList, 0, 0, 48, kKeyDown14, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadSample(c.screen);
        // Written in each case, so that a finished game from one row of the table does not unlock
        // the third difficulty for the next.
        levels().progress.allLevelsFinished = c.finished;
        levels().progress.progressExists = c.progress;
        const int32_t first = LayoutFirstSelectable(c.screen);
        focus(LayoutChainFindKind(first, c.from));
        ASSERT_EQ(text(flow().layout.menuFocusItem), c.from);
        EXPECT_EQ(press(c.key), c.expected);
    }
}

TEST_F(FrontEndTest, TheMainListScrollsByARowAndItsShiftReturnsToZero) {
    loadSample(kScreenMainList);
    LayoutState& l = flow().layout;
    // The list's window is set to begin at the first row, the position from which the shifts below
    // are counted.
    l.menuListFirstItem = LayoutFirstSelectable(kScreenMainList);
    std::vector<int32_t> shifts;
    for (int32_t i = 0; i < 5; ++i) {
        press(kKeyDown14);
        shifts.push_back(l.menuListShift);
    }
    // Three presses move the focus inside the window, the fourth scrolls the list up by one row
    // and the fifth adds no further shift.
    EXPECT_EQ(shifts, (std::vector<int32_t>{0, 0, 0, -kMenuRowPitch, -kMenuRowPitch}));
    EXPECT_EQ(text(l.menuFocusItem), 48);
    EXPECT_FALSE(MenuScrollDownShown());
    EXPECT_TRUE(MenuScrollUpShown());
    shifts.clear();
    for (int32_t i = 0; i < 5; ++i) {
        press(kKeyUp8);
        shifts.push_back(l.menuListShift);
    }
    // On the way back the shift holds for three presses, as the focus is still inside the moved
    // window; the fourth takes it to the first row and the shift to 0.
    EXPECT_EQ(shifts, (std::vector<int32_t>{-kMenuRowPitch, -kMenuRowPitch, -kMenuRowPitch, 0, 0}))
        << "the window moves back once the focus passes above it";
    EXPECT_EQ(l.menuListFirstItem, LayoutFirstSelectable(kScreenMainList));
    EXPECT_EQ(text(l.menuFocusItem), 38);
}

TEST_F(FrontEndTest, NoKeyActsDuringTheConfirmBlink) {
    loadSample(kScreenMainList);
    focus(LayoutFirstSelectable(kScreenMainList));
    // Set after loadSample, which puts the blink back to -1. Each Down below must then leave the
    // focus on text 38.
    constantTables().menuConfirmBlink = 10;
    for (int32_t frame = 0; frame < 5; ++frame)
        EXPECT_EQ(press(kKeyDown14), 38) << "frame " << frame;
}

TEST_F(FrontEndTest, LevelsLoadByTheirPlayModeAndTheChoiceIsClamped) {
    loadSample(kScreenMainList);
    struct Case {
        int32_t level, currentLevel, kind, state;
    };
    // Levels 0, 3 and 6 load in play mode 1, the others as ordinary levels. Numbers outside 0 to 7
    // are clamped: 12 becomes 7, and -3 becomes 0 and so takes level 0's mode too.
    const Case cases[] = {{0, 0, kLoadKindMode1, kStatePlay2}, {1, 1, kLoadKindLevel, kStatePlay},
                          {2, 2, kLoadKindLevel, kStatePlay},  {3, 3, kLoadKindMode1, kStatePlay2},
                          {4, 4, kLoadKindLevel, kStatePlay},  {5, 5, kLoadKindLevel, kStatePlay},
                          {6, 6, kLoadKindMode1, kStatePlay2}, {7, 7, kLoadKindLevel, kStatePlay},
                          {8, 7, kLoadKindLevel, kStatePlay},  {12, 7, kLoadKindLevel, kStatePlay},
                          {-3, 0, kLoadKindMode1, kStatePlay2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Back to the first page each time, because the previous choice has moved the strip to
        // page 1.
        flow().menus.menuPage = 0;
        LevelSelect(c.level);
        EXPECT_EQ(levels().play.currentLevel, c.currentLevel);
        EXPECT_EQ(flow().transition.loadKind, c.kind);
        EXPECT_EQ(flow().transition.stateAfterLoad, c.state);
        EXPECT_EQ(world().map.playMode, c.kind == kLoadKindMode1 ? 1 : 0);
        EXPECT_EQ(flow().menus.menuPage, 1) << "the strip moves on to the loading page";
    }
    ASSERT_TRUE(ProgressTablesInit());
    // Every slot gets 5, so a 0 returned below can only come from the index being out of range,
    // not from an empty slot.
    for (int32_t d = 0; d < 3; ++d)
        for (int32_t level = 0; level < kSavedLevelCount; ++level)
            (*static_cast<IntArray*>((*levels().progress.levelBestPoints)[d]))[level] = 5;
    EXPECT_EQ(LevelBestPoints(2, 1), 5);
    EXPECT_EQ(LevelBestPoints(2, 7), 0) << "level 7 has no slot";
    EXPECT_EQ(LevelBestPoints(3, 1), 0);
    EXPECT_EQ(LevelBestPoints(0, -1), 0);
}

// A question's answer acts by the question's text once the popup has closed.
TEST_F(FrontEndTest, QuestionsActByTheirTextAndAnswer) {
    struct Case {
        const char* name;
        int32_t question;
        int32_t answer; // 1 yes
        int32_t screen, focus;
        bool levelsKept;
        int32_t difficulty, bestPoints, loopState;
    };
    // Level 3, opened by someProgress, tells whether progress was kept: yes to 217 or 190 closes
    // it again. The best points of 5 survive a new game and go only with the reset, which also
    // puts the difficulty back to 0.
    const Case cases[] = {
        {"new game, yes: progress goes, the difficulty page opens on 74", 217, 1, kScreenDifficulty, 74,
         false, 1, 5, 0},
        {"new game, no: nothing changes", 217, 0, kScreenMainList, 38, true, 1, 5, 0},
        {"reset, yes: upgrades and best points go too, focus on Options", 190, 1, kScreenMainList, 43, false,
         0, 0, 0},
        {"reset, no: nothing changes", 190, 0, kScreenMainList, 38, true, 1, 5, 0},
        {"quit, yes: the run loop ends", 23, 1, kScreenMainList, 38, true, 1, 5, -1},
        {"quit, no: nothing changes", 23, 0, kScreenMainList, 38, true, 1, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        someProgress(); // first: it brings the hidden first row into the list
        loadSample(kScreenMainList);
        (*flow().menus.menuPageScreens)[1] = kScreenDifficulty;
        zrlib().loopState = 0;
        focusText(kScreenMainList, 38);
        PopupState& p = flow().popup;
        // These three fields imitate a popup that has just closed with an answer, so no question
        // has to be opened and confirmed first.
        p.popupTextId = c.question;
        p.popupSelection = c.answer;
        p.popupClosed = 1;
        // The choice that asked is still pending, as it is in the game while a question is up; the
        // frame without a key then carries out the answer.
        flow().layout.menuPendingSelection = recordOf(kScreenMainList, kLayoutSelection);
        press(-1);
        EXPECT_EQ(p.popupClosed, 0);
        EXPECT_EQ(flow().layout.menuPendingSelection, -1) << "the choice that asked is done";
        EXPECT_EQ(MenuCurrentScreen(), c.screen);
        EXPECT_EQ(text(flow().layout.menuFocusItem), c.focus);
        EXPECT_EQ(levelOpen(3), c.levelsKept);
        EXPECT_EQ(levels().progress.difficulty, c.difficulty);
        EXPECT_EQ(LevelBestPoints(0, 1), c.bestPoints);
        EXPECT_EQ(zrlib().loopState.load(), c.loopState);
    }
    // The loop state outlives the loop over the cases, so it is put back to 0 and a quit does not
    // reach past this test.
    zrlib().loopState = 0;
}

TEST_F(FrontEndTest, NewGameAsksOnlyWhenThereIsProgress) {
    for (bool progress : {false, true}) {
        SCOPED_TRACE(progress);
        // The constant tables hold the hidden flags that someProgress clears, so they are rebuilt
        // first in each pass.
        ASSERT_TRUE(cGameConstantTablesInit());
        if (progress) someProgress();
        loadSample(kScreenMainList);
        focusText(kScreenMainList, 38);
        // Either result ends the wait: the question comes up, or the strip moves to page 1. The
        // branches below check that it was the right one.
        EXPECT_TRUE(confirmUntil([] { return flow().popup.popupUp || flow().menus.menuPage == 1; }));
        if (progress) {
            EXPECT_EQ(flow().popup.popupTextId, 217);
            EXPECT_EQ(flow().popup.popupSelection, 1) << "the question opens on yes";
            EXPECT_EQ(flow().menus.menuPage, 0);
            EXPECT_NE(flow().layout.menuPendingSelection, -1) << "the choice waits for the answer";
        } else {
            EXPECT_EQ(flow().popup.popupUp, 0);
            EXPECT_EQ(MenuCurrentScreen(), kScreenDifficulty);
            EXPECT_EQ(text(flow().layout.menuFocusItem), 74);
        }
    }
}

// On the title picture only the confirm keys 18, 5 and 11 or a tap go on to the main menu, with the music.
TEST_F(FrontEndTest, OnlyAConfirmKeyOrATapLeavesTheTitle) {
    servePack("/sounds", {{25, {25}}});
    // The sound pack is served before the sound system starts, and sound is enabled so that a
    // start of the music shows in the recorded calls.
    SoundSystemInit();
    GameSoundSetEnabled(1);
    struct Case {
        int32_t key; // -1: a tap
        bool leaves;
    };
    for (const Case& c :
         {Case{kKeyLeftSoftkey, true}, Case{kKeyFire, true}, Case{kKeyCentre, true}, Case{-1, true},
          Case{kKeyUp8, false}, Case{kKeyDown14, false}, Case{kKeyBackSoftkey, false}, Case{7, false}}) {
        SCOPED_TRACE(c.key);
        // With no sound question active, the title's own rule for keys and taps is what decides.
        flow().layout.soundQuestionActive = 0;
        flow().machine.pendingState = -1;
        g_calls.clear();
        keyFrame(c.key);
        // A tap is given as a release position after a frame with no key, so the pointer alone can
        // cause the move.
        if (c.key == -1) {
            flow().pointer.pointerReleaseX = 300;
            flow().pointer.pointerReleaseY = 200;
        }
        // The state's handler is called directly with an update; leaving shows as a requested
        // state, and -1 means that none was requested.
        State3Title(nullptr, kMsgUpdate);
        EXPECT_EQ(flow().machine.pendingState, c.leaves ? kStateMainMenu : -1);
        const std::vector<std::string> music = callsOf(25);
        EXPECT_EQ(std::count(music.begin(), music.end(), "start"), c.leaves ? 1 : 0);
        // The music is stopped after each case, so the next one begins without it playing.
        GameSoundStopAll();
    }
}

// The start-up question: "Yes" turns sound on with the menu music, "No" leaves it off; either moves on.
TEST_F(FrontEndTest, TheSoundQuestionsAnswerSetsTheSound) {
    servePack("/sounds", {{25, {25}}});
    SoundSystemInit();
    // 6 is the text of "Yes" and 7 that of "No".
    for (int32_t answer : {6, 7}) {
        SCOPED_TRACE(answer);
        loadSample(kScreenSoundQuestion);
        flow().layout.soundQuestionActive = 1;
        GameSoundSetEnabled(answer == 7 ? 1 : 0); // the answer changes it either way
        // Cleared after the sound setting is changed, so only calls made by the answer itself are
        // counted.
        g_calls.clear();
        focusText(kScreenSoundQuestion, answer);
        EXPECT_TRUE(confirmUntil([] { return flow().menus.menuPage == 1; }));
        EXPECT_EQ(gameSound().gameSoundEnabled, answer == 6);
        const std::vector<std::string> music = callsOf(25);
        EXPECT_EQ(std::count(music.begin(), music.end(), "start"), answer == 6 ? 1 : 0);
        EXPECT_EQ(flow().layout.soundQuestionActive, 0);
        GameSoundStopAll();
    }
}

// A difficulty is saved and level 1 starts loading; its best points make the loading page wait.
TEST_F(FrontEndTest, ADifficultyIsSavedAndWaitsForAConfirmWhenItsFirstLevelHasPoints) {
    for (int32_t d = 0; d < 3; ++d)
        for (int32_t points : {0, 7}) {
            SCOPED_TRACE(testing::Message() << "difficulty " << d << ", points " << points);
            loadSample(kScreenDifficulty);
            ASSERT_TRUE(ProgressTablesInit());
            // All levels count as finished so that the third difficulty, text 76, can take the
            // focus when d is 2.
            levels().progress.allLevelsFinished = 1;
            levels().progress.difficulty = 0;
            (*static_cast<IntArray*>((*levels().progress.levelBestPoints)[d]))[1] = points;
            // Cleared beforehand, so a 1 left by the pass with points cannot stand in for the
            // result of the next.
            flow().layout.loadConfirmFirst = 0;
            focusText(kScreenDifficulty, 74 + d);
            // loadSample left this selection at -1, so any other value shows that the difficulty
            // was accepted and the load is under way.
            EXPECT_TRUE(confirmUntil([] { return flow().layout.menuLoadingSelection != -1; }));
            EXPECT_EQ(levels().progress.difficulty, d);
            EXPECT_EQ(levels().play.currentLevel, 1);
            EXPECT_EQ(flow().layout.loadConfirmFirst, points != 0 ? 1 : 0);
            EXPECT_EQ(flow().menus.menuPage, 1) << "on to the loading page";
            // The value in memory is overwritten before the save is read back, so for difficulties
            // 0 and 1 only the stored record can restore the choice.
            levels().progress.difficulty = 2;
            SaveGameLoad(nullptr);
            EXPECT_EQ(levels().progress.difficulty, d) << "the choice was saved";
        }
}

} // namespace
} // namespace kelvra::test
