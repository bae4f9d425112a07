// The list screens: the pause list's first item and remembered selection, the pause's sound to resume,
// the pause options without the reset item, the options' reset question and the scrolling text.
#include "game/ConstantTables.h"
#include "game/GameValues.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/popup/Popup.h"
#include "game/levels/progress/SaveGame.h"
#include "tests/game/flow/menus/MenuFixture.h"

namespace kelvra::test {
namespace {

// Sends enter, update and leave messages straight to the pause, pause options, options and
// scrolling text states, with no state machine running between them. The tests therefore plant
// what the machine or a popup would have left: the previous state before an enter, the pending
// state before a leave, and a closed popup's answer before an update. Results are read back from
// the shared menu, popup and transition state and from the log of sound calls.
constexpr int32_t kPauseList = 4, kPlay = 19, kPlay2 = 21, kPause = 10, kPauseOptions = 11, kHelp = 25;

class ListScreensTest : public MenuFixture {
  protected:
    // The previous state has to be in place before the enter, which uses it to choose between the
    // first item and the remembered one and to decide whether a sound is kept for later.
    static void enterPauseFrom(int32_t previous) {
        flow().machine.previousState = previous;
        flow().machine.currentState = kPause;
        State10Pause(nullptr, kMsgEnter);
    }
    static void leavePauseTo(int32_t next) {
        flow().machine.pendingState = next;
        State10Pause(nullptr, kMsgLeave);
    }
    // The count bounds the list; entries of the array beyond it are not shown.
    static std::vector<int32_t> shownItems() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < flow().menus.menuItemCount; ++i)
            out.push_back((*constantTables().menuItems)[i]);
        return out;
    }
    // Imitates a popup that has just been closed on the given selection, 1 being yes. The next
    // update acts on it and clears the closed flag, so an answer counts once.
    static void answer(int32_t question, int32_t selection) {
        PopupState& p = flow().popup;
        p.popupTextId = question;
        p.popupSelection = selection;
        p.popupClosed = 1;
    }
    PrivateDataHome home; // the options' reset writes the save record
};

TEST_F(ListScreensTest, ThePauseOpensOnItsFirstItemFromPlayAndKeepsItsSelectionOtherwise) {
    struct Case {
        int32_t previous, remembered, expected;
    };
    for (const Case& c :
         {Case{kPlay, 3, 0}, Case{kPlay2, 2, 0}, Case{kPauseOptions, 3, 3}, Case{kHelp, 2, 2}}) {
        SCOPED_TRACE(c.previous);
        (*flow().menus.menuListSelections)[kPauseList] = c.remembered;
        enterPauseFrom(c.previous);
        EXPECT_EQ(flow().menus.menuSelection, c.expected);
        EXPECT_EQ(shownItems(), (std::vector<int32_t>{209, 213, 214, 215, 216}));
        // Index 4 differs from every remembered value above, so finding it in the list's slot
        // proves that the leave wrote it.
        flow().menus.menuSelection = 4;
        leavePauseTo(kPauseOptions);
        EXPECT_EQ((*flow().menus.menuListSelections)[kPauseList], 4) << "the leave remembers the selection";
    }
}

// The sound playing when the pause began from play comes back only on the way back to play.
TEST_F(ListScreensTest, ThePausedSoundResumesOnlyOnTheWayBackToPlay) {
    struct Case {
        const char* name;
        int32_t from;
        bool soundOnAtLeave;
        int32_t to;
        bool resumes;
    };
    const Case cases[] = {
        {"play, back to play", kPlay, true, kPlay, true},
        {"play mode 1, back to its play state", kPlay2, true, kPlay2, true},
        {"play, on to the pause options", kPlay, true, kPauseOptions, false},
        {"play, out to the loading state", kPlay, true, 4, false},
        {"play, back to play with the sound turned off", kPlay, false, kPlay, false},
        {"the pause options, back to play", kPauseOptions, true, kPlay, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSoundSetEnabled(1);
        GameSoundPlay(6);
        enterPauseFrom(c.from);
        ASSERT_EQ(callsOf(6).back(), "stop") << "the pause silences the game";
        // The log is emptied after the pause's stop, so a start found below can come from the
        // leave alone.
        g_calls.clear();
        GameSoundSetEnabled(c.soundOnAtLeave ? 1 : 0);
        leavePauseTo(c.to);
        EXPECT_EQ(soundPlayed(6), c.resumes);
        g_calls.clear();
        leavePauseTo(c.to);
        EXPECT_FALSE(soundPlayed(6)) << "a second leave finds nothing to resume";
        GameSoundSetEnabled(1);
        // Stopping the sound here keeps a resumed one from running into the next case.
        GameSoundStopAll();
    }
}

TEST_F(ListScreensTest, LeavingForTheMainMenuThroughTheRestartQuestionDropsThePausedSound) {
    GameSoundPlay(6);
    enterPauseFrom(kPlay);
    answer(gameValues().texts.popupLastTry, 1);
    State10Pause(nullptr, kMsgUpdate);
    // The way to the main menu goes through the loading state 4, which takes its target from
    // stateAfterLoad.
    EXPECT_EQ(flow().machine.pendingState, 4);
    EXPECT_EQ(flow().transition.stateAfterLoad, kStateMainMenu);
    g_calls.clear();
    leavePauseTo(kPlay); // even a later way to play does not bring it back
    EXPECT_FALSE(soundPlayed(6));
}

TEST_F(ListScreensTest, ThePauseQuitQuestionEndsTheRunLoopOnlyOnYes) {
    for (int32_t selection : {0, 1}) {
        // Yes sets the loop state to -1, so it is put back to 0 before each selection and again
        // after the loop.
        zrlib().loopState = 0;
        enterPauseFrom(kPlay);
        answer(25, selection);
        State10Pause(nullptr, kMsgUpdate);
        EXPECT_EQ(zrlib().loopState.load(), selection == 1 ? -1 : 0);
        EXPECT_EQ(flow().popup.popupClosed, 0);
    }
    zrlib().loopState = 0;
}

TEST_F(ListScreensTest, ThePauseOptionsLeaveOutTheResetItemWhichTheOptionsKeep) {
    (*flow().menus.menuListSelections)[2] = 2;
    State11PauseOptions(nullptr, kMsgEnter);
    EXPECT_EQ(shownItems(), (std::vector<int32_t>{14, 21}));
    // The remembered index 2 belongs to the third item, which this list of two lacks, so the
    // selection falls back to the first.
    EXPECT_EQ(flow().menus.menuSelection, 0);
    State11PauseOptions(nullptr, kMsgLeave);
    State8Options(nullptr, kMsgEnter);
    EXPECT_EQ(shownItems(), (std::vector<int32_t>{14, 21, 79}));
}

TEST_F(ListScreensTest, TheOptionsResetQuestionResetsAndSaysSoOnlyOnYes) {
    // The reset works on the progress tables, so they have to exist before the question is
    // answered.
    ASSERT_TRUE(ProgressTablesInit());
    for (int32_t selection : {0, 1}) {
        SCOPED_TRACE(selection);
        State8Options(nullptr, kMsgEnter);
        (*constantTables().levelList)[2] &= ~kEntryHidden;
        flow().popup.popupUp = 0;
        answer(80, selection);
        State8Options(nullptr, kMsgUpdate);
        EXPECT_EQ(flow().popup.popupClosed, 0);
        // The hidden bit was cleared above, so finding it set again means that the reset has
        // locked the entry.
        const bool locked = (*constantTables().levelList)[2] & kEntryHidden;
        EXPECT_EQ(locked, selection == 1);
        // No leaves the popup down at 0, and yes raises it at 1 with the text that confirms the
        // reset.
        EXPECT_EQ(flow().popup.popupUp, selection);
        if (selection == 1) {
            EXPECT_EQ(flow().popup.popupTextId, 81);
        }
    }
}

TEST_F(ListScreensTest, TheScrollingTextRisesToItsStopAndTheBackKeyLeavesAtAnyTime) {
    struct Case {
        const char* name;
        int32_t height, key;
        int32_t stop; // the first y of 8 or less
        int32_t frames;
    };
    // The text starts at the height less 32. From 448 the 440 pixels down to 8 take 220 frames of
    // 2 or 110 of 4; from 449 the 221st frame ends on 7.
    const Case cases[] = {
        {"2 a frame lands on 8", 480, -1, 8, 220},
        {"an odd start stops below 8", 481, -1, 7, 221},
        {"a confirm key rises 4 a frame", 480, kKeyCentre, 8, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flow().canvas.screenHeight = c.height;
        State14Dialog(nullptr, kMsgEnter);
        EXPECT_EQ(flow().transition.loadStep, c.height - 32);
        int32_t frames = 0;
        for (; frames < 1000 && flow().transition.loadStep > 8; ++frames) {
            // The key is pressed anew for every frame, because keyDown clears the keys first.
            keyDown(c.key);
            State14Dialog(nullptr, kMsgUpdate);
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(flow().transition.loadStep, c.stop);
        keyDown(c.key);
        State14Dialog(nullptr, kMsgUpdate);
        EXPECT_EQ(flow().transition.loadStep, c.stop) << "it stays";
    }
    // Entering again puts the text back at its start, so the back key is tried long before the
    // stop.
    State14Dialog(nullptr, kMsgEnter);
    flow().machine.pendingState = -1;
    keyDown(kKeyBackSoftkey);
    State14Dialog(nullptr, kMsgUpdate);
    EXPECT_EQ(flow().machine.pendingState, kStateMainMenu);
}

} // namespace
} // namespace kelvra::test
