// What choosing a layout menu item does: decided here by the selection's kind, the page's screen and the
// focused item's text id.
#include "game/ConstantTables.h"
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/menus/MenuList.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/popup/Popup.h"
#include "game/flow/touch/Pointer.h"
#include "game/levels/LevelsState.h"
#include "game/levels/progress/HiddenSequences.h"
#include "game/levels/progress/SaveGame.h"
#include "game/world/WorldState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

// Levels 3 and 6 are play-mode-1 levels; level 0 (the first entry of the menu) plays as they do.
constexpr int32_t kPlayModes[kLevelCount] = {1, 0, 0, 1, 0, 0, 1, 0};
constexpr int32_t kHudShowMs = 2500;
constexpr int32_t kVibrationMs = 150;

// Shared by the confirm paths here. Above 0 it holds off a new choice, and a value of 0 is turned
// into -1 once a choice or toggle has been carried out.
int32_t& blink() {
    return constantTables().menuConfirmBlink;
}

// Word 6 of an item record leads to its text element. The result is -1 when the focus is not on an
// item, and callers use that as "nothing focused".
int32_t focusedText() {
    const int32_t item = flow().layout.menuFocusItem;
    return LayoutRecordType(item) == kLayoutItem ? LayoutItemTextId(LayoutWord(item, 6)) : -1;
}

// The raw text id of the focused item's text element (word 1), before any list or selector.
int32_t focusedRawText() {
    const int32_t item = flow().layout.menuFocusItem;
    if (LayoutRecordType(item) != kLayoutItem) return -1;
    const int32_t e = LayoutWord(item, 6);
    return LayoutRecordType(e) == kLayoutText ? LayoutWord(e, 1) : -1;
}

void soundOff() {
    if (gameSound().gameSoundEnabled) GameSoundStopAll();
    gameSound().gameSoundEnabled = false;
}
void soundOn(int32_t sound) {
    gameSound().gameSoundEnabled = true;
    GameSoundPlay(sound);
}
void soundToggle() {
    if (gameSound().gameSoundEnabled)
        soundOff();
    else
        soundOn(kGameSoundConfirm);
}

// Reads only the first entry of the list: a missing or empty list, or a first entry with the
// hidden bit, counts as locked.
bool menuUnlocked() {
    IntArray* list = constantTables().menuUnlockList;
    return list && list->length() > 0 && !((*list)[0] & kEntryHidden);
}

void resumePlay() {
    StateRequest(world().map.playMode == 1 ? kStatePlay2 : kStatePlay);
    levels().play.hudBannerTimer = kHudShowMs;
    levels().play.pauseRequested = 0;
}

// The item of the screen's chain that shows `text`, highlighted in place of the screen's highlighted one.
void refocus(int32_t screen, int32_t text) {
    const int32_t first = LayoutFirstSelectable(screen);
    if (first < 0) return;
    const int32_t target = LayoutChainFindKind(first, text);
    if (target < 0) return;
    // The old highlight goes off before the new one comes on, so an item that is both ends up lit.
    // A text that is not in the chain returns earlier and leaves the old highlight alone.
    MenuItemHighlight(LayoutFindKind1(first), 0);
    MenuItemHighlight(target, 1);
}

// The next page's items: the one whose raw text is `text` lit with its highlight animation, the rest idle.
void pageItemsSet(int32_t text, int32_t litAnimation, int32_t idleAnimation) {
    LayoutItemsLight(MenuCurrentScreen(), text, litAnimation, idleAnimation);
}

// Carries out the answer of a popup that has closed, chosen by the text id of its question.
// Clearing popupClosed first makes each answer run once, and the new transition phase lets
// messageTimerPoll open the page again.
void popupAnswer() {
    FlowStatics& f = flow();
    LayoutState& l = f.layout;
    PopupState& p = f.popup;
    p.popupClosed = 0;
    f.menus.menuTransitionPhase = 1;
    f.menus.menuTransitionTime = 0;
    // Selection 1 is yes; any other value is taken as no.
    const bool yes = p.popupSelection == 1;
    switch (p.popupTextId) {
    case 23:
        if (yes) zrlib().loopState = -1;
        break;
    case 13:
        if (yes)
            gameSound().gameSoundEnabled = true;
        else
            soundOff();
        break;
    case 190:
    case 38:
        if (!yes) break;
        // Raised before SaveGameReset is called. The answer to question 217 calls the same reset
        // without raising it.
        levels().progress.fullResetRequested = 1;
        SaveGameReset(f.canvas.gameInstance);
        LayoutScreenRescan(kScreenMainList);
        l.menuListFirstItem = LayoutFirstSelectable(kScreenMainList);
        // The records have been rescanned, so the highlight is put back by text id: 43 on the main
        // list, and 13 as well when the options page is the one showing.
        refocus(kScreenMainList, 43);
        if (MenuCurrentScreen() == kScreenOptions) refocus(kScreenOptions, 13);
        LayoutFocusUpdate();
        l.menuListShift = 0;
        break;
    case 217:
        if (!yes) break;
        SaveGameReset(f.canvas.gameInstance);
        LayoutScreenRescan(MenuCurrentScreen());
        if (l.menuFocusItem != -1) {
            MenuItemHighlight(l.menuFocusItem, 0);
            refocus(kScreenMainList, 38);
        }
        MenuPageMove(+1);
        LayoutFocusUpdate();
        l.menuListFirstItem = LayoutFirstSelectable(kScreenMainList);
        l.menuFocusedSlot = 0;
        // The current screen is asked for again because the page has moved since the rescan above.
        if (MenuCurrentScreen() == kScreenDifficulty) refocus(kScreenDifficulty, 74);
        LayoutFocusUpdate();
        l.menuListShift = 0;
        break;
    case kLevelMessageText:
        // The level could not be loaded: the menu opens again on its main page.
        StateRequest(kStateMainMenu);
        break;
    default:
        break;
    }
    // Drops the selection that raised the popup, whatever the answer; MenuActionDispatch would
    // otherwise run it again on its next pass.
    l.menuPendingSelection = -1;
}

// The items of the in-game page, whose ids are the running program's.
void inGameItemChoose(int32_t t, int32_t record) {
    FlowStatics& f = flow();
    const TextIds& ids = gameValues().texts;
    // Raises a question and parks the record as the pending selection. It stays parked while the
    // popup is up, and popupAnswer clears it.
    auto ask = [&](int32_t question) {
        PopupShowSimple(question, 0, true);
        f.popup.popupUp = 1;
        f.layout.menuPendingSelection = record;
    };
    if (t == ids.resumeItem)
        resumePlay();
    else if (t == ids.pauseOptionsItem)
        StateRequest(kStatePauseOptions);
    else if (t == ids.helpItem)
        StateRequest(kStateHelpPage);
    else if (t == ids.restartItem)
        ask(ids.popupLastTry);
    else if (t == ids.leaveItem)
        ask(kLeaveQuestionText);
    else if (t == ids.upgradeItem)
        StateRequest(kStateUpgrades);
}

// Acts on the focused item, not on the selection record itself, which is only stored or rewritten.
// The screen is looked at first, and the item's text id decides on screens without a case of their
// own.
void chooseFocused(int32_t record) {
    FlowStatics& f = flow();
    LayoutState& l = f.layout;
    ProgressState& progress = levels().progress;
    if (blink() > 0) return;
    const int32_t t = focusedText();
    switch (MenuCurrentScreen()) {
    case kScreenSoundQuestion:
        l.soundQuestionActive = 0;
        ZRLib::resetKeys();
        [[fallthrough]];
    case kScreenSound: {
        const bool question = MenuCurrentScreen() == kScreenSoundQuestion;
        // Compares the raw text id, not the resolved one that focusedText gives: 6 means sound on,
        // and anything else turns it off.
        if (focusedRawText() == 6)
            soundOn(kGameSoundMenuMusic);
        else
            soundOff();
        // The opening question leads on to the next page, while the sound page returns to the one
        // before it.
        MenuPageMove(question ? +1 : -1);
        break;
    }
    case kScreenDifficulty:
        // Texts 74 to 76 map to difficulties 0 to 2, so 75 stores 1. Any other text keeps the
        // difficulty as it was.
        if (t >= 74 && t <= 76) progress.difficulty = t - 74;
        l.difficultySelectionRecord = record;
        SaveGameSerialize(f.canvas.gameInstance);
        // Level 1 already has points at this difficulty, so a confirmation is asked for ahead of
        // the load. The test needs the difficulty stored above.
        if (LevelBestPoints(progress.difficulty, 1) != 0) l.loadConfirmFirst = 1;
        LevelSelect(1);
        LayoutWordSet(record, 1, kSelectionLevel);
        l.menuLoadingSelection = record;
        break;
    default:
        switch (t) {
        case 13:
            soundToggle();
            blink() = -1;
            LayoutFocusUpdate();
            // Returns past the shared ending, so the pointer release is not consumed for a toggle.
            return;
        case 35:
        case 44:
        case 46:
        case 86:
            MenuPageMove(+1);
            break;
        case 36:
            LevelSelect(0);
            LayoutWordSet(record, 1, kSelectionLevel);
            l.menuLoadingSelection = record;
            break;
        case 38:
            // With the menu unlocked, question 217 comes first and its yes does the reset and the
            // page move. Otherwise the next page opens at once with text 74 lit.
            if (menuUnlocked()) {
                PopupShowSimple(217, 1, true);
                f.popup.popupUp = 1;
                l.menuPendingSelection = record;
            } else {
                MenuPageMove(+1);
                pageItemsSet(74, 10, 9);
                l.menuFocusedSlot = 0;
            }
            break;
        case 43: {
            MenuPageMove(+1);
            // Lights the sound item, text 13, with animation 14 and leaves the other items on 13;
            // the three focus flags below are set to match.
            pageItemsSet(13, 14, 13);
            l.optionSoundFocused = 1;
            l.optionControlFocused = l.optionVibrationFocused = 0;
            progress.progressExists =
                menuUnlocked() || LevelBestPoints(0, 1) != 0 || LevelBestPoints(1, 1) != 0 ? 1 : 0;
            break;
        }
        case 48:
            PopupShowSimple(23, 0, true);
            f.popup.popupUp = 1;
            l.menuPendingSelection = record;
            break;
        case 79:
            PopupShowSimple(190, 0, true);
            f.popup.popupUp = 1;
            l.menuPendingSelection = record;
            break;
        case 160:
            progress.controlOption = !progress.controlOption;
            blink() = -1;
            LayoutFocusUpdate();
            return;
        default:
            inGameItemChoose(t, record);
            break;
        }
    }
    // A choice made while the blink stood at 0 uses up the touch that made it, so the same release
    // is not read again on the page that follows.
    if (blink() == 0) {
        if (gameValues().menuLayout.touchInput) PointerReleaseConsume();
        blink() = -1;
    }
    LayoutFocusUpdate();
}

void toggleFocused() {
    ProgressState& progress = levels().progress;
    const int32_t t = focusedText();
    switch (t) {
    case 13:
    case 14:
        soundToggle();
        blink() = -1;
        break;
    case 21:
    case 160:
        progress.controlOption = !progress.controlOption;
        blink() = -1;
        break;
    default:
        if (IsVibrationItem(t)) {
            progress.vibrationEnabled = !progress.vibrationEnabled;
            // Vibrates only when the setting has just been switched on, so the player feels the
            // result.
            if (progress.vibrationEnabled) VibrateWithCooldown(kVibrationMs);
            blink() = -1;
        }
        break;
    }
    // Saves for any focused item, even one whose text toggled nothing; only an empty focus skips
    // the save.
    if (t != -1) SaveGameSerialize(flow().canvas.gameInstance);
    if (blink() == 0) blink() = -1;
    LayoutFocusUpdate();
}

// The main list has nothing to go back to and ignores the call; the in-game page resumes play
// instead of changing page.
void back(int32_t record) {
    FlowStatics& f = flow();
    const int32_t screen = MenuCurrentScreen();
    if (screen == kScreenMainList) return;
    if (screen == kScreenInGame) {
        resumePlay();
    } else {
        if (screen == kScreenEnd && f.menus.completionNoticePending) {
            PopupTextSetup(191);
            f.popup.popupUp = 1;
        }
        // A page is left only if the record's word 3 leads to an action, the page index is at
        // least 1 and the blink is not at 0.
        if (LayoutAction(LayoutWord(record, 3)) && f.menus.menuPage >= 1 && blink() != 0) {
            MenuPageMove(-1);
            LayoutFocusUpdate();
        }
    }
    LayoutFocusUpdate();
}

} // namespace

// Walks all records of the screen and sets every item to lit or idle, so the lighting does not
// depend on which item was lit before. If several items carry the text, each is lit.
void LayoutItemsLight(int32_t screen, int32_t text, int32_t litAnimation, int32_t idleAnimation) {
    int32_t first = 0, end = 0;
    LayoutScreenRecords(screen, first, end);
    // Records differ in length, so the step comes from the type in word 0; a fixed step would land
    // in the middle of a record.
    for (int32_t r = first; r < end; r += LayoutRecordWords(LayoutWord(r, 0))) {
        if (LayoutWord(r, 0) != kLayoutItem) continue;
        const int32_t e = LayoutWord(r, 6);
        const bool lit = LayoutRecordType(e) == kLayoutText && LayoutWord(e, 1) == text;
        LayoutWordSet(r, 1, lit ? 1 : 0);
        if (ZRLibPlayer* p = LayoutPlayer(LayoutWord(r, 5)))
            if (p->m_sprite && (lit ? litAnimation : idleAnimation) < p->m_sprite->m_animCount)
                AnimPlayerSetAnim(p, lit ? litAnimation : idleAnimation, 0);
        if (lit)
            LayoutWordSet(e, 11, LayoutWord(e, 13));
        else
            LayoutFirstSet(e, 12);
    }
}

// Levels outside the table read as mode 0, so level 3 gives 1 while -1 gives 0.
int32_t LevelPlayMode(int32_t level) {
    return level >= 0 && level < kLevelCount ? kPlayModes[level] : 0;
}

// Returns 0 for anything out of range or not allocated, including a row shorter than expected.
// Callers take 0 to mean that the level has no points yet.
int32_t LevelBestPoints(int32_t difficulty, int32_t level) {
    ObjectArray* rows = levels().progress.levelBestPoints;
    // Level 7 has no slot in the table: it reads as no points.
    if (!rows || difficulty < 0 || difficulty >= rows->length() || level < 0 || level >= kSavedLevelCount)
        return 0;
    auto* row = static_cast<IntArray*>((*rows)[difficulty]);
    return row && level < row->length() ? (*row)[level] : 0;
}

// Clamps the level, then sets the level, the play mode and the state to enter after loading before
// it starts the transition. Level 3, for example, has mode 1, so it loads as kLoadKindMode1 and
// continues in kStatePlay2.
void LevelSelect(int32_t level) {
    FlowStatics& f = flow();
    level = level < 0 ? 0 : level > kLastLevel ? kLastLevel : level;
    levels().play.currentLevel = level;
    const int32_t mode = LevelPlayMode(level);
    world().map.playMode = mode;
    TransitionState& t = f.transition;
    t.transitionStyle = 1;
    t.stateAfterLoad = mode == 1 ? kStatePlay2 : kStatePlay;
    TransitionStart(mode == 1 ? kLoadKindMode1 : kLoadKindLevel);
    MenuPageMove(+1);
}

// MenuActionQvga hands what it does not handle to MenuActionCommon, not back to this function, so
// the two cannot call each other in a loop.
void MenuAction(int32_t record) {
    if (gameValues().menuLayout.layoutPausePages) {
        MenuActionQvga(record);
        return;
    }
    MenuActionCommon(record);
}

void MenuActionCommon(int32_t record) {
    switch (LayoutRecordSelectionKind(record)) {
    case kSelectionBack:
        back(record);
        break;
    case kSelectionChoose:
        chooseFocused(record);
        break;
    case kSelectionLevel: {
        LayoutState& l = flow().layout;
        // The item field counts from 0 but stands for levels from 1 on: field 2 starts level 3.
        // Level 0 is started by the item with text 36 instead.
        const int32_t n = LayoutItemField(record);
        LevelSelect(n + 1);
        l.menuLoadingSelection = record;
        if (LevelBestPoints(levels().progress.difficulty, n + 1) != 0) l.loadConfirmFirst = 1;
        LayoutFocusUpdate();
        break;
    }
    case kSelectionToggle:
        toggleFocused();
        break;
    default:
        LayoutFocusUpdate();
        break;
    }
}

// One pass over a screen: its records are updated first, then a closed popup is answered, and only
// then is a pending selection run. At most one of the last two happens in a pass.
void MenuActionDispatch(int32_t screen) {
    FlowStatics& f = flow();
    LayoutState& l = f.layout;
    if (const int32_t first = LayoutFirstSelectable(screen); first != -1) LayoutChildScan(first);
    int32_t begin = 0, end = 0;
    LayoutScreenRecords(screen, begin, end);
    for (int32_t r = begin; r < end; r += LayoutRecordWords(LayoutWord(r, 0))) {
        switch (LayoutWord(r, 0)) {
        case kLayoutSelection:
            MenuItemSelect(r);
            break;
        case kLayoutSelector:
            LayoutItemActivate(r);
            break;
        default:
            LayoutRecordUpdate(r);
            break;
        }
    }
    // The backdrop screen has its records updated but must not answer popups or run selections,
    // which belong to the page in front.
    if (screen == kScreenBackdrop) return;
    // Tested ahead of popupUp and the pending selection: the answer clears that selection, so the
    // action that asked the question is not started a second time.
    if (f.popup.popupClosed) {
        popupAnswer();
        return;
    }
    if (f.popup.popupUp) return;
    // A selection waits here until the page has finished scrolling.
    if (l.menuPendingSelection != -1 && l.menuScrollLeft == 0) {
        MenuAction(l.menuPendingSelection);
        // Kept when the action has just raised a popup, because the selection then belongs to the
        // question until it is answered.
        if (!f.popup.popupUp) l.menuPendingSelection = -1;
    }
}

} // namespace kelvra
