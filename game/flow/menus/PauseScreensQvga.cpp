// kelvra_qvga's in-game pages: the pause menu (state 10), the pause options (11) and the text page (25)
// are layout screens 9, 10 and 12, each shown alone over the blue page and run by the layout menu; the
// retry question (26) asks by the retries left. Their registration with the state machine sits here too.
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/QvgaScreens.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/menus/MenuList.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/menus/MenuScreensQvga.h"
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/popup/PopupQvga.h"
#include "game/flow/popup/Popup.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

constexpr int32_t kScreenPause = 9, kScreenPauseOptions = 10, kScreenTextPage = 12;
// Slot of menuListSelections in which the pause options and the text page both store the selection
// on leaving.
constexpr int32_t kListOptions = 2;
// The toggle items: lit and idle animations of the pause menu and of the pause options; the pause menu
// lights the item whose text element shows entry 0, the options the one of text 14 (sound).
constexpr int32_t kPauseLitAnimation = 12, kPauseIdleAnimation = 11;
constexpr int32_t kOptionsLitAnimation = 14, kOptionsIdleAnimation = 13;
constexpr int32_t kPauseLitText = 0, kOptionsLitText = 14;
constexpr int32_t kRetriesLeftText = 231, kRetryQuestionText = 211, kLastTryText = 210;
constexpr int32_t kYesSoftkey = 1, kNoSoftkey = 7;

// Restarts the menu box's opening from its first step.
void openingTransition() {
    MenuState& m = flow().menus;
    m.menuTransitionPhase = 1;
    m.menuTransitionTime = 0;
}

// The page strip holds the one screen, at rest, with nothing chosen.
void screenAlone(int32_t screen) {
    FlowStatics& f = flow();
    LayoutState& l = f.layout;
    if (IntArray* screens = f.menus.menuPageScreens) {
        for (int32_t i = 0; i < screens->length(); ++i)
            (*screens)[i] = 0;
        if (screens->length() > 0) (*screens)[0] = screen;
    }
    if (ShortArray* offsets = l.menuPageOffsets)
        for (int32_t i = 0; i < offsets->length(); ++i)
            (*offsets)[i] = 0;
    f.menus.menuPage = 0;
    l.menuScrollX = l.menuScrollLeft = 0;
    l.menuPendingSelection = l.menuLoadingSelection = -1;
    SoftkeysSetQvga(-1, -1, 0);
}

// Tells a pause opened out of play from a return to it out of another state, such as the pause
// options.
bool fromPlay() {
    const int32_t previous = flow().machine.previousState;
    return previous == kStatePlay || previous == kStatePlay2;
}

// The load kind and the state that follows are stored before the loading state is requested, since
// that request itself carries neither of them.
void leaveToMainMenu(bool mode1) {
    TransitionState& t = flow().transition;
    t.nextLoadKind = mode1 ? kLoadKindReleaseMode1 : kLoadKindRelease;
    t.stateAfterLoad = kStateMainMenu;
    StateRequest(kStateLoading);
}

void rememberSelection() {
    MenuState& m = flow().menus;
    if (m.menuListSelections && kListOptions < m.menuListSelections->length())
        (*m.menuListSelections)[kListOptions] = m.menuSelection;
}

// A page that uses this is painted only on demand: after a change set repaintFlag or when the
// program was resumed. Its painter clears repaintFlag at the end.
bool painting() {
    return zrlib().currentGraphics && (flow().machine.repaintFlag || zrlib().resumed.load());
}

// The layout page over the blue page and the dim layer.
void dimmedPagePaint() {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    SceneBehindMenuDrawQvga();
    MenuDimLayerDraw(g);
    MenuScreenDraw();
}

// ---- State 10 ----
void pauseEnter() {
    FlowStatics& f = flow();
    PauseSoundHold();
    screenAlone(kScreenPause);
    openingTransition();
    // Only a pause opened from play starts at the first selectable item. On a return from another
    // page the focus item is left as it was, and LayoutFocusUpdate then works from whichever item
    // is set.
    if (fromPlay()) {
        LayoutItemsLight(kScreenPause, kPauseLitText, kPauseLitAnimation, kPauseIdleAnimation);
        f.layout.menuFocusItem = LayoutFirstSelectable(kScreenPause);
    }
    LayoutFocusUpdate();
    f.machine.repaintFlag = 1;
}

// Runs the layout menu until a popup reports its answer through popupClosed. That frame is spent
// on the answer alone, and popupTextId tells which question was asked.
void pauseUpdate() {
    FlowStatics& f = flow();
    PopupState& p = f.popup;
    if (!p.popupClosed) {
        MenuScreenLogic();
        return;
    }
    // Taken back at once, so that one answer is handled in one frame only.
    p.popupClosed = 0;
    openingTransition();
    const bool yes = p.popupSelection == 1;
    if (p.popupTextId == gameValues().texts.popupLastTry && yes) {
        leaveToMainMenu(world().map.playMode == 1);
        // Drops the remembered game sound, which pauseLeave would otherwise be able to start again
        // on the way out.
        PauseSoundForget();
    } else if (p.popupTextId == kLeaveQuestionText && yes) {
        zrlib().loopState = -1;
    }
    // Done for yes and no alike: the choice that raised the popup is used up and must not be
    // carried out again when the menu resumes.
    f.layout.menuPendingSelection = -1;
}

void pausePaint() {
    FlowStatics& f = flow();
    if (!painting()) return;
    Graphics* g = zrlib().currentGraphics;
    SceneBehindMenuDrawQvga();
    PauseBackgroundDraw(g);
    // While a popup is up only the background is repainted here, without the menu page.
    if (!f.popup.popupUp) {
        MenuScreenDraw();
        g->setClip(0, 0, f.canvas.screenWidth, f.canvas.screenHeight);
    }
    f.machine.repaintFlag = 0;
}

// ---- State 11 ----
void pauseOptionsEnter() {
    LayoutState& l = flow().layout;
    screenAlone(kScreenPauseOptions);
    LayoutItemsLight(kScreenPauseOptions, kOptionsLitText, kOptionsLitAnimation, kOptionsIdleAnimation);
    // The focus flags have to agree with the item lit just above, which is the sound item.
    l.optionSoundFocused = 1;
    l.optionControlFocused = l.optionVibrationFocused = 0;
    LayoutFocusUpdate();
}

// ---- State 26 ----
void retryEnter() {
    FlowStatics& f = flow();
    const int32_t retries = levels().play.livesLeft;
    if (retries > 0) {
        PopupTextSetup(kRetriesLeftText);
        f.popup.popupUp = 1;
    } else if (retries == 0) {
        PopupShow(kLastTryText, 1, 0, kYesSoftkey, kNoSoftkey);
        f.transition.transitionStyle = kStyleRaisePopup;
        openingTransition();
    }
    f.softkeys.softkeyLeft = f.softkeys.softkeyRight = -1;
    f.machine.repaintFlag = 1;
    // Cleared whatever the count is, so neither flag carries over into the next try.
    camera().hazardImmune = 0;
    f.overlays.key17ActionBlocked = 0;
}

// Handles one closed popup at a time. With retries left it runs twice, first for the notice and
// then for the question; with none left the first answer already decides.
void retryUpdate() {
    FlowStatics& f = flow();
    PlayState& play = levels().play;
    // Must come before the wait below, because retryEnter raised no popup for a negative count and
    // none would ever close.
    if (play.livesLeft < 0) {
        leaveToMainMenu(play.mode1Active);
        return;
    }
    if (!f.popup.popupClosed) {
        messageTimerPoll(1);
        return;
    }
    // Reset before the next question goes up, so the following frames wait for its own answer.
    f.popup.popupClosed = 0;
    openingTransition();
    const int32_t answer = f.popup.popupSelection;
    if (f.popup.popupTextId == kRetriesLeftText) {
        PopupShowSimpleQvga(kRetryQuestionText, 1, true);
        f.transition.transitionStyle = kStyleRaisePopup;
    } else if (answer == 1 || answer == 2) {
        PopupResultContinue();
    } else if (answer == 0) {
        leaveToMainMenu(play.mode1Active);
    }
}

void blackPaint() {
    if (!painting()) return;
    Graphics* g = zrlib().currentGraphics;
    const CanvasState& c = flow().canvas;
    // The clip is widened first, as a narrower one left by an earlier painter would keep parts of
    // the old picture.
    g->setClip(0, 0, c.screenWidth, c.screenHeight);
    g->setColor(0x000000);
    g->fillRect(0, 0, c.screenWidth, c.screenHeight);
    flow().machine.repaintFlag = 0;
}

void textPageEnter() {
    screenAlone(kScreenTextPage);
    LayoutTextRestart();
    flow().machine.repaintFlag = 1;
}

// The page has no focus to move: the arrows do nothing here.
void textPageUpdate() {
    // In a frame whose first pressed key is an arrow MenuScreenLogic is not run at all, so the
    // rest of the screen's logic pauses for that frame too.
    switch (ZRLib::getFirstKeyPressed()) {
    case kKeyUpArrow:
    case kKeyDownArrow:
    case kKeyUp8:
    case kKeyDown14:
        break;
    default:
        MenuScreenLogic();
        break;
    }
}

// The leaves of the pause and the retry question are kelvra_vga's (the pause's keeps its selection and
// starts the game sound again on the way to play); neither reads the game.
void pauseLeave() {
    State10Pause(nullptr, kMsgLeave);
}
void retryLeave() {
    PopupResult(nullptr, kMsgLeave);
}

// The four steps of a state's handler. The handlers below fill it by position, so the order of the
// fields matters.
struct Page {
    void (*enter)();
    void (*update)();
    void (*paint)();
    void (*leave)();
};

// A message other than these four, or an empty step, does nothing.
void run(int32_t message, const Page& page) {
    void (*step)() = message == kMsgEnter    ? page.enter
                     : message == kMsgUpdate ? page.update
                     : message == kMsgPaint  ? page.paint
                     : message == kMsgLeave  ? page.leave
                                             : nullptr;
    if (step) step();
}

} // namespace

void State10PauseQvga(cGame*, int32_t message) {
    run(message, {pauseEnter, pauseUpdate, pausePaint, pauseLeave});
}

void State11PauseOptionsQvga(cGame*, int32_t message) {
    run(message, {pauseOptionsEnter, MenuScreenLogic, dimmedPagePaint, rememberSelection});
}

void State25TextPageQvga(cGame*, int32_t message) {
    run(message, {textPageEnter, textPageUpdate, dimmedPagePaint, rememberSelection});
}

void PopupResultQvga(cGame*, int32_t message) {
    run(message, {retryEnter, retryUpdate, blackPaint, retryLeave});
}

// Has to run after MenuScreensRegister, whose handlers for states 7 to 12 and 25 these replace.
// States 3, 6 and 14 are not touched and keep theirs.
void MenuScreensRegisterQvga() {
    StateHandlerRegister(7, State7LevelSelectQvga);
    StateHandlerRegister(8, State8OptionsQvga);
    StateHandlerRegister(9, State9SoundQvga);
    StateHandlerRegister(kStatePause, State10PauseQvga);
    StateHandlerRegister(kStatePauseOptions, State11PauseOptionsQvga);
    StateHandlerRegister(12, State12PauseSoundQvga);
    StateHandlerRegister(kStateHelpPage, State25TextPageQvga);
    StateHandlerRegister(kStatePopupResult, PopupResultQvga);
}

} // namespace kelvra
