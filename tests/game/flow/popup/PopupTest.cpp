// The popup: closing a message, choosing and cancelling answers, the softkey question, the continue
// question of state 26 with and without lives left, the tap countdown with its blinking plate, the resume,
// the prompt's blink and the wrapping of bodies.
#include "game/flow/popup/Popup.h"
#include "game/GameValues.h"
#include "host/Clock.h"
#include "runtime/lang/System.h"
#include "tests/game/flow/menus/MenuFixture.h"

namespace kelvra::test {
namespace {

// Drives the popup frame by frame without a running game and reads its state back directly. The
// popup, the transition style and the transition phase outlive a case, so the loops set back what
// the next case depends on.
class PopupTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        setTexts({{6, u"A"},
                  {7, u"B"},
                  {23, u"C"},
                  {26, u"E"},
                  {27, u"D"},
                  {211, u"C"},
                  {212, u"C"},
                  {217, u"C"},
                  {22, u"__"},
                  {24, u"__"}});
    }

    // A question raised and opened as a screen does it.
    static void raise(int32_t textId, int32_t selected, bool cancel) {
        // The steps follow one another as frames would: the request is stored, the timer poll puts
        // the popup up, and one keyless PopupKeys call opens the box, which is complete at time
        // 300. A failed ASSERT here leaves raise, not the test that called it.
        flow().transition.transitionStyle = kStyleRaisePopup;
        PopupShowSimple(textId, selected, cancel);
        messageTimerPoll(1);
        ASSERT_TRUE(flow().popup.popupUp);
        keyDown(-1);
        PopupKeys();
        ASSERT_EQ(flow().menus.menuTransitionTime, 300);
    }
    // One frame of input; key -1 means no key, which still lets openings and countdowns move on.
    static void press(int32_t key) {
        keyDown(key);
        PopupKeys();
    }
    static std::u16string textOf(String* s) {
        return s ? std::u16string(s->chars(), size_t(s->length())) : u"<null>";
    }
    // The top of the lit plate in column 140 (-1 none).
    int32_t litPlateTop() const {
        for (int32_t y = 0; y < 480; ++y)
            if (pixel(screen, 140, y) == rgb565(frameColour(5))) return y;
        return -1;
    }
};

TEST_F(PopupTest, AMessageClosesOnAConfirmKeyOrATapAnywhere) {
    struct Case {
        const char* what;
        int32_t key;
        bool tapped;
        bool closes;
    };
    const Case cases[] = {
        {"left softkey", 18, false, true},   {"fire", 5, false, true},
        {"key 11", 11, false, true},         {"a tap", -1, true, true},
        {"right softkey", 19, false, false}, {"up", 1, false, false},
    };
    for (const Case& c : cases) {
        // The popup is put up by hand, without the raising steps, since just the closing is
        // tested.
        PopupTextSetup(23);
        flow().popup.popupUp = 1;
        flow().popup.popupClosed = 0;
        if (c.tapped) tap(600, 20);
        press(c.key);
        EXPECT_EQ(flow().popup.popupUp, c.closes ? 0 : 1) << c.what;
        EXPECT_EQ(flow().popup.popupClosed, c.closes ? 1 : 0) << c.what;
        // The tap has to be used up by the frame that handles it, or the next frame would see the
        // same release again.
        EXPECT_FALSE(PointerIsReleased()) << c.what;
        flow().transition.transitionStyle = 0;
        flow().menus.menuTransitionPhase = 0;
    }
}

TEST_F(PopupTest, KeysChooseAndCancelAnswers) {
    struct Case {
        const char* what;
        int32_t textId;
        bool cancel;
        std::vector<int32_t> keys;
        int32_t wantSelection;
        bool wantClosed;
    };
    // Selection 1 is the upper answer, 0 the lower and 2 a cancel. With two answers, up and down
    // both switch to the other one, so three down keys go from 0 to 1, 0 and 1.
    const Case cases[] = {
        {"one up selects the upper answer", 23, false, {1}, 1, false},
        {"a second up the lower again", 23, false, {1, 8}, 0, false},
        {"down keys do the same", 23, false, {2, 14, 2}, 1, false},
        {"confirm answers", 23, false, {1, 11}, 1, true},
        {"back with cancel allowed", 23, true, {19}, 2, true},
        {"back without cancel does nothing", 23, false, {19}, 0, false},
        {"the softkey question stays up on fire", 217, true, {5, 11}, 0, false},
        {"and ignores up and down", 217, true, {1, 2}, 0, false},
        {"and closes on the left softkey", 217, true, {18}, 0, true},
        {"and cancels on back", 217, true, {19}, 2, true},
    };
    for (const Case& c : cases) {
        raise(c.textId, 0, c.cancel);
        for (int32_t key : c.keys)
            press(key);
        EXPECT_EQ(flow().popup.popupSelection, c.wantSelection) << c.what;
        EXPECT_EQ(flow().popup.popupClosed, c.wantClosed ? 1 : 0) << c.what;
        EXPECT_EQ(flow().popup.popupUp, c.wantClosed ? 0 : 1) << c.what;
        flow().popup = PopupState{};
        flow().transition.transitionStyle = 0;
        flow().menus.menuTransitionPhase = 0;
    }
}

TEST_F(PopupTest, ConfirmingClearsTheCompletionNoticeExceptOnItsOwnMessage) {
    // Both ids run the same steps and differ in the outcome: confirming 23 sets the pending notice
    // to 0, confirming the completion message leaves it at 1.
    for (int32_t id : {23, gameValues().texts.popupCompletion}) {
        flow().menus.completionNoticePending = 1;
        PopupTextSetup(id);
        flow().popup.popupUp = 1;
        press(11);
        EXPECT_EQ(flow().menus.completionNoticePending, id == gameValues().texts.popupCompletion ? 1 : 0)
            << id;
        flow().menus.menuTransitionPhase = 0;
    }
}

TEST_F(PopupTest, LostWithLivesLeftTheContinueQuestionShowsTheLivesAndContinues) {
    PlayState& play = levels().play;
    // Answer 1 is the default and continues; answer 0 needs one key up first. Both runs start
    // again from two lives, as continuing takes one.
    for (int32_t answer : {1, 0}) {
        play.livesLeft = 2;
        flow().machine.pendingState = -1;
        PopupResult(nullptr, kMsgEnter);
        EXPECT_EQ(textOf(flow().popup.popupText), u"C\nD: 2");
        PopupResult(nullptr, kMsgUpdate); // completes the opening that enter asked for
        PopupResult(nullptr, kMsgUpdate); // raises the popup
        ASSERT_TRUE(flow().popup.popupUp);
        press(-1); // opens the box
        if (answer == 0) press(1);
        press(11);
        ASSERT_FALSE(flow().popup.popupUp);
        PopupResult(nullptr, kMsgUpdate);
        if (answer == 1) {
            // Continuing costs a life, 2 - 1 = 1, and reaches play through a transition style;
            // declining keeps both lives and goes through the loading state to the main menu.
            EXPECT_EQ(play.livesLeft, 1);
            EXPECT_EQ(flow().transition.transitionStyle, kStyleAfterLoading);
            EXPECT_EQ(flow().transition.stateAfterLoad, kStatePlay);
        } else {
            EXPECT_EQ(play.livesLeft, 2);
            EXPECT_EQ(flow().machine.pendingState, 4) << "the loading state";
            EXPECT_EQ(flow().transition.stateAfterLoad, kStateMainMenu);
            EXPECT_EQ(flow().transition.nextLoadKind, 4);
        }
        flow().transition.transitionStyle = 0;
        flow().menus.menuTransitionPhase = 0;
    }
}

TEST_F(PopupTest, WithoutLivesTheLastTryHasOneFixedAnswerAndTheNextLossEndsTheLevel) {
    PlayState& play = levels().play;
    play.livesLeft = 0;
    // The current state decides how many answers the last-try question has, so it is set before
    // enter; the pause state further down gives two.
    flow().machine.currentState = kStatePopupResult;
    PopupResult(nullptr, kMsgEnter);
    PopupResult(nullptr, kMsgUpdate);
    PopupResult(nullptr, kMsgUpdate);
    ASSERT_TRUE(flow().popup.popupUp);
    press(2);
    press(8);
    EXPECT_EQ(flow().popup.popupSelection, 1) << "up and down change nothing";
    PopupDraw(zrlib().currentGraphics);
    const int32_t single = litPlateTop();
    press(5);
    PopupResult(nullptr, kMsgUpdate);
    // The last try is still granted at 0 lives and takes the count to -1, the value that rules out
    // another question.
    EXPECT_EQ(play.livesLeft, -1);
    EXPECT_EQ(flow().transition.stateAfterLoad, kStatePlay);

    // The same question in the pause state has both answers, its plate 31 pixels higher.
    flow().machine.currentState = kStatePause;
    flow().transition.transitionStyle = 0;
    flow().menus.menuTransitionPhase = 0;
    play.livesLeft = 0;
    raise(gameValues().texts.popupLastTry, 1, false);
    press(2);
    EXPECT_EQ(flow().popup.popupSelection, 0);
    // Back to the upper answer, so that the plate measured next is the upper one.
    press(1);
    // The clip is opened first, as fillRect paints nothing outside it; then the old plate is
    // wiped, so litPlateTop cannot find it again.
    zrlib().currentGraphics->setClip(0, 0, 640, 480);
    zrlib().currentGraphics->setColor(0);
    zrlib().currentGraphics->fillRect(0, 0, 640, 480);
    PopupDraw(zrlib().currentGraphics);
    EXPECT_EQ(single - litPlateTop(), 31);
    flow().popup = PopupState{};
    flow().transition.transitionStyle = 0;
    flow().menus.menuTransitionPhase = 0;

    // Lost again: back to the main menu, no popup.
    play.livesLeft = -1;
    flow().machine.currentState = kStatePopupResult;
    // With -1 lives, enter asks for no opening, and the update goes straight to loading the main
    // menu.
    PopupResult(nullptr, kMsgEnter);
    EXPECT_EQ(flow().transition.transitionStyle, 0);
    PopupResult(nullptr, kMsgUpdate);
    EXPECT_FALSE(flow().popup.popupUp);
    EXPECT_EQ(flow().machine.pendingState, 4);
    EXPECT_EQ(flow().transition.stateAfterLoad, kStateMainMenu);
}

TEST_F(PopupTest, ATapOnTheUpperAnswerBlinksItsPlateAndClosesOnTheTenthCall) {
    raise(23, 0, false);
    PopupDraw(zrlib().currentGraphics);
    // cy 210, answer height 10: the upper answer's press band is 189..231.
    drag(320, 200);
    press(-1);
    EXPECT_EQ(flow().popup.popupSelection, 1) << "selected at once";
    // The drag has already selected the answer; the release starts a countdown rather than closing
    // at once.
    tap(320, 200);
    const int32_t plateTop = 215 - 5 - 16;
    // 5 is the lit plate's colour, and the colour changes after two calls: calls 1 and 2 show 5,
    // calls 3 and 4 show 4, and call 10 closes on 5.
    const int32_t blink[] = {5, 5, 4, 4, 5, 5, 4, 4, 5, 5};
    for (int32_t call = 1; call <= 10; ++call) {
        // No PopupDraw runs in this loop, so the plate's changing colours come from the PopupKeys
        // call itself.
        press(-1);
        EXPECT_EQ(pixel(screen, 140, plateTop + 2), rgb565(frameColour(blink[call - 1]))) << "call " << call;
        EXPECT_EQ(flow().popup.popupClosed, call == 10 ? 1 : 0) << "call " << call;
    }
    EXPECT_EQ(flow().popup.popupSelection, 1);
    EXPECT_EQ(constantTables().tapConfirmCountdown, -1);
}

TEST_F(PopupTest, TheFirstFrameAfterAResumeRestoresTheDefaultAnswer) {
    raise(23, 0, false);
    press(1);
    ASSERT_EQ(flow().popup.popupSelection, 1);
    zrlib().resumed = 1;
    flow().machine.repaintFlag = 0;
    // The frame that sees the resume drops its input: confirm would have answered with 1, but the
    // selection returns to the 0 given to raise and the popup stays open.
    press(11);
    zrlib().resumed = 0;
    EXPECT_EQ(flow().popup.popupSelection, 0);
    EXPECT_EQ(flow().machine.repaintFlag, 1);
    EXPECT_EQ(flow().popup.popupClosed, 0) << "no input in that frame";
}

TEST_F(PopupTest, AMessagesPromptShowsWhileBit9OfTheClockIsSet) {
    PopupTextSetup(23);
    flow().popup.popupUp = 1;
    flow().menus.menuTransitionTime = 300;
    bool seen[2] = {false, false};
    // Bit 9 changes every 512 ms, so both phases pass within about a second; 400 tries with sleeps
    // of 5 ms last about two, and the loop stops once both were seen.
    for (int32_t tries = 0; tries < 400 && !(seen[0] && seen[1]); ++tries) {
        Graphics* g = zrlib().currentGraphics;
        g->setClip(0, 0, 640, 480);
        g->setColor(0);
        g->fillRect(0, 0, 640, 480);
        const int64_t before = java_lang_System::currentTimeMillis();
        PopupDraw(g);
        const int64_t after = java_lang_System::currentTimeMillis();
        const bool on = (before & 0x200) != 0;
        // When the bit changed between the two readings, the phase PopupDraw saw is unknown, so
        // the try is dropped; 511 before and 512 after would be such a pair.
        if (on != ((after & 0x200) != 0)) continue;
        // The prompt "__" sits centred on (320, 415).
        EXPECT_EQ(pixel(screen, 320, 415) != 0, on) << "time " << before;
        seen[on] = true;
        host::sleepMs(5);
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(PopupTest, WrappingPutsOneSeparatorPerWrapPointButNoneAtALineFeed) {
    ASprite* font = (*flow().canvas.fontSlots)[kMenuFontSlot]
                        ? static_cast<ASprite*>((*flow().canvas.fontSlots)[kMenuFontSlot])
                        : nullptr;
    ASSERT_NE(font, nullptr);
    struct Case {
        const char* what;
        const char* text;
        int32_t width;
        std::u16string want;
    };
    // The separator goes in after the space, which stays at the end of its line; a line feed
    // already in the text gets no second one, and nothing is added after the last line.
    const Case cases[] = {
        {"one line", "AB CD", 590, u"AB CD"},
        {"a line feed", "AB\nCD", 590, u"AB\nCD"},
        {"two wrap points", "AA BB CC", 15, u"AA \nBB \nCC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(PopupTextWrap(font, String::initFromCString(c.text), c.width)), c.want) << c.what;
}

} // namespace
} // namespace kelvra::test
