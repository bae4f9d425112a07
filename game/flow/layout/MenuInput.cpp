// The layout menu's input: a selection's per-frame step, the highlight of an item, and the stylus on the
// touch rectangles of the layout pack.
#include "game/ConstantTables.h"
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/touch/Pointer.h"
#include "game/levels/LevelsState.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

// Turns stylus and confirm input into menu focus, virtual key presses and a pending selection.
// TouchMenuInput picks a handler by the current screen; the handlers test the pointer against the
// touch tables, move the focus through focusItem and feed keys. MenuItemSelect acts on a selection
// record: it prepares the next page, records the pending selection and may start the confirm
// countdown. That countdown is shared, and while it is not -1 the row handlers leave the focus
// alone.
constexpr int32_t kBlinkFrames = 10, kConfirmSound = 6, kPageGap = 11;
constexpr int32_t kQuietText = 13, kResetText = 79, kResetIdleAnimation = 13;
constexpr int32_t kKeyUp = 8, kKeyDown = 14, kKeyLeft = 10, kKeyRight = 12, kKeyTap = 11;

// The confirm countdown, returned by reference so that callers change the shared value: -1 when no
// confirm runs, 10 down to 1 while it blinks, 0 when it has run out.
int32_t& blink() {
    return constantTables().menuConfirmBlink;
}

// Gives -1 without a page strip or with a page outside it.
int32_t currentScreen() {
    const FlowStatics& f = flow();
    IntArray* screens = f.menus.menuPageScreens;
    const int32_t page = f.menus.menuPage;
    return screens && page >= 0 && page < screens->length() ? (*screens)[page] : -1;
}

int32_t focusedText() {
    const int32_t item = flow().layout.menuFocusItem;
    return LayoutRecordType(item) == kLayoutItem ? LayoutItemTextId(LayoutWord(item, 6)) : -1;
}

// Texts that open no screen give -1, which prepareNextPage stores as the next page's screen.
int32_t screenOfText(int32_t text) {
    switch (text) {
    case 86:
    case 35:
        return kScreenTextPages;
    case 36:
        return kScreenLoading;
    case 38:
        return kScreenDifficulty;
    case 43:
        return kScreenOptions;
    case 44:
        return kScreenItem44;
    case 46:
        return kScreenEnd;
    default:
        return -1;
    }
}

// Prepares the page after the current one for the choice the selection would make.
void prepareNextPage(int32_t r, int32_t kind) {
    // The record's own target comes first, with the item's field added for a choice; out of range
    // it becomes screen 0. A focused item then overrides it, by the current screen or by its text.
    FlowStatics& f = flow();
    const int32_t current = currentScreen();
    int32_t n = LayoutWord(r, 4) + (kind == kSelectionChoose ? LayoutItemField(r) : 0);
    if (n < 0 || n >= LayoutScreenCount()) n = 0;
    const int32_t focus = f.layout.menuFocusItem;
    if (focus != -1) {
        if (current == kScreenSoundQuestion)
            n = kScreenSoundQuestion;
        else if (current == kScreenDifficulty)
            n = kScreenLoading;
        else if (LayoutRecordType(LayoutWord(focus, 6)) == kLayoutText)
            n = screenOfText(focusedText());
    }
    IntArray* screens = f.menus.menuPageScreens;
    ShortArray* offsets = f.layout.menuPageOffsets;
    const int32_t page = f.menus.menuPage;
    // The last page of the strip has no successor to prepare.
    if (!screens || !offsets || page < 0 || page + 1 >= kMenuPageCount) return;
    (*screens)[page + 1] = n;
    // Nothing follows the loading page, so a screen left there by an earlier choice is cleared.
    if (n == kScreenLoading && page + 2 < kMenuPageCount) (*screens)[page + 2] = -1;
    (*offsets)[page + 1] =
        int16_t((*offsets)[page] + LayoutItemOffset(current) + LayoutScreenWidth(current) + kPageGap);
}

// Entry i is x, y, width, height, while the pointer tests take corners. Entry 2 fills words 8 to
// 11, so it needs a table of at least 12; a shorter or null table counts as no hit.
bool hit(IntArray* table, int32_t i, bool (*test)(int32_t, int32_t, int32_t, int32_t)) {
    if (!table || 4 * i + 3 >= table->length()) return false;
    const int32_t x = (*table)[4 * i], y = (*table)[4 * i + 1];
    return test(x, y, x + (*table)[4 * i + 2], y + (*table)[4 * i + 3]);
}
bool on(IntArray* table, int32_t i) {
    return hit(table, i, PointerDraggedIn);
}
bool pressed(IntArray* table, int32_t i) {
    return hit(table, i, PointerPressedIn);
}
bool released(IntArray* table, int32_t i) {
    return hit(table, i, PointerReleasedIn);
}

// The release is consumed first, so that one lift of the stylus is spent on one key.
void feed(int32_t key) {
    PointerReleaseConsume();
    VirtualKeyPress(key, kVirtualPress);
}

// The k-th item of the current screen (from 1) takes the focus; none when the screen has fewer.
void focusItem(int32_t k) {
    int32_t first = 0, end = 0, item = -1;
    LayoutScreenRecords(currentScreen(), first, end);
    for (int32_t r = first; r < end && item == -1; r += LayoutRecordWords(LayoutWord(r, 0)))
        if (LayoutWord(r, 0) == kLayoutItem && --k == 0) item = r;
    LayoutState& l = flow().layout;
    if (item == l.menuFocusItem) return;
    // The old item must go dark before the new one lights up: switching off clears the option
    // flags that switching on sets.
    MenuItemHighlight(l.menuFocusItem, 0);
    l.menuFocusItem = item;
    MenuItemHighlight(item, 1);
    LayoutFocusUpdate();
}

void mainListTouch() {
    TouchTables& t = flow().touch;
    if (blink() == -1) {
        int32_t k = 0;
        for (int32_t i = 0; i < 4; ++i) {
            // Each of the four rows has two rectangles, i and i + 4; if several rows match, the
            // last one wins.
            bool row = on(t.touchRectsScreen1, i) || on(t.touchRectsScreen1, i + 4) ||
                       pressed(t.touchRectsScreen1, i) || pressed(t.touchRectsScreen1, i + 4);
            if (released(t.touchRectsScreen1, i) || released(t.touchRectsScreen1, i + 4)) {
                feed(kKeyTap);
                row = true;
            }
            if (row) k = i + 1;
        }
        if (k >= 1) {
            const int32_t shift = flow().layout.menuListShift;
            // A list scrolled up by two row pitches makes its first visible row item 3 instead of
            // item 1.
            if (shift < 0) k += -shift / kMenuRowPitch;
            focusItem(k);
        }
    }
    // The arrows lie outside the countdown check, so they also answer while a confirm blinks.
    if (released(t.touchRectsScreen1, 9))
        feed(kKeyUp);
    else if (released(t.touchRectsScreen1, 10))
        feed(kKeyDown);
}

void soundQuestionTouch() {
    IntArray* rects = flow().touch.touchRectsScreen4;
    if (blink() == -1) {
        // Rectangle 1 belongs to the first item and rectangle 0 to the second. Dragging counts
        // only inside rectangle 2 and takes precedence over a release.
        int32_t row = 0;
        if (on(rects, 2)) {
            row = on(rects, 1) ? 1 : on(rects, 0) ? 2 : 0;
        } else if (released(rects, 1)) {
            feed(kKeyTap);
            row = 1;
        } else if (released(rects, 0)) {
            feed(kKeyTap);
            row = 2;
        }
        if (row > 0) focusItem(row);
    }
    // A release that hit neither answer is discarded as well.
    if (PointerIsReleased()) PointerReleaseConsume();
}

// Dragging over a row only focuses it; a release also feeds the tap key. Without `thirdRow` the
// third rectangle is not tested.
void rowsTouch(IntArray* rects, bool thirdRow) {
    if (blink() != -1) return;
    int32_t k = 0;
    for (int32_t i = 0; i < (thirdRow ? 3 : 2); ++i) {
        if (on(rects, i)) k = i + 1;
        if (released(rects, i)) {
            feed(kKeyTap);
            k = i + 1;
        }
    }
    if (k > 0) focusItem(k);
}

void endPageTouch() {
    FlowStatics& f = flow();
    LayoutState& l = f.layout;
    const int32_t w = f.canvas.screenWidth, half = f.canvas.screenHeight / 2;
    // Cleared on each call, so a half counts only while the stylus is on it.
    // LayoutTextScrollUpdate reads both flags to speed up or reverse text 157.
    l.touchUpperHalf = l.touchLowerHalf = 0;
    if (PointerDraggedIn(0, 0, w, half)) {
        PointerReleaseConsume();
        l.touchUpperHalf = 1;
    } else if (PointerDraggedIn(0, half, w, 2 * half)) {
        PointerReleaseConsume();
        l.touchLowerHalf = 1;
    }
}

} // namespace

// Choose and level selections first use up the countdown, one step per call, and do nothing else
// until it reaches 0. The next page is prepared before the trigger is tested, so it is ready when
// the trigger fires.
void MenuItemSelect(int32_t r) {
    if (LayoutRecordType(r) != kLayoutSelection) return;
    const int32_t kind = LayoutWord(r, 1);
    if (kind == kSelectionChoose || kind == kSelectionLevel) {
        if (blink() > 0) {
            blink() -= 1;
            return;
        }
        prepareNextPage(r, kind);
    }
    const int32_t trigger = LayoutWord(r, 3);
    if (!LayoutAction(trigger)) return;
    // During the countdown nothing is selected; once it stands at 0, only a choose selection may
    // still go through.
    if (blink() > 0 || (blink() == 0 && kind != kSelectionChoose)) return;
    flow().layout.menuPendingSelection = r;
    if ((trigger != 0 && trigger != 1) || blink() != -1) return;
    const int32_t text = focusedText();
    if (text != gameValues().menuLayout.silentConfirmText && gameSound().gameSoundEnabled)
        GameSoundPlay(kConfirmSound);
    const int32_t screen = currentScreen();
    // On these screens and for this text the countdown stays at -1, so touch rows keep answering
    // after the confirm.
    if (screen == kScreenTextPages || screen == kScreenOptions || screen == 10 || text == kQuietText) return;
    blink() = kBlinkFrames;
}

// An unchanged state returns early. This matters because the animation moves by one relative to
// the current one, and a repeated call would move it again.
void MenuItemHighlight(int32_t item, int32_t state) {
    if (LayoutRecordType(item) != kLayoutItem || LayoutWord(item, 1) == state) return;
    LayoutWordSet(item, 1, state);
    const int32_t e = LayoutWord(item, 6);
    const int32_t w = LayoutRecordType(e) == kLayoutText ? LayoutWord(e, 1) : -1;
    ZRLibPlayer* p = LayoutPlayer(LayoutWord(item, 5));
    auto show = [p](int32_t animation) {
        // An animation the sprite lacks is ignored and the player keeps its current one.
        if (p && p->m_sprite && animation >= 0 && animation < p->m_sprite->m_animCount)
            AnimPlayerSetAnim(p, animation, 0);
    };
    LayoutState& l = flow().layout;
    if (state) {
        if (p) show(p->m_animation + 1);
        LayoutFirstSet(e, 13);
        const int32_t screen = currentScreen();
        if (screen == kScreenOptions || screen == 10) {
            if (w == 13 || w == 14) l.optionSoundFocused = 1;
            if (w == 160 || w == 21) l.optionControlFocused = 1;
            if (IsVibrationItem(w)) l.optionVibrationFocused = 1;
        } else if (screen == kScreenDifficulty && w >= 74 && w <= 76) {
            // Texts 74 to 76 are the difficulty rows: 75 gives slot 1. The slot is kept when the
            // highlight goes off.
            l.menuFocusedSlot = w - 74;
        }
    } else {
        // The reset text returns to a fixed animation instead of stepping back by one.
        if (p) show(w == kResetText ? kResetIdleAnimation : p->m_animation - 1);
        LayoutFirstSet(e, 12);
        l.optionSoundFocused = l.optionControlFocused = l.optionVibrationFocused = 0;
    }
}

void TouchMenuInput() {
    TouchTables& t = flow().touch;
    const ProgressState& progress = levels().progress;
    switch (currentScreen()) {
    case kScreenMainList:
        mainListTouch();
        break;
    case kScreenTextPages:
        if (released(t.touchRectsScreen2, 2))
            feed(kKeyTap);
        else if (released(t.touchRectsScreen2, 0))
            feed(kKeyLeft);
        else if (released(t.touchRectsScreen2, 1))
            feed(kKeyRight);
        break;
    case kScreenSoundQuestion:
        soundQuestionTouch();
        break;
    case kScreenOptions:
        rowsTouch(t.touchRectsScreen6, progress.progressExists);
        // The progress flags decide whether the third row of the options and difficulty screens
        // can be touched.
        break;
    case kScreenDifficulty:
        rowsTouch(t.touchRectsScreen11, progress.allLevelsFinished);
        break;
    case kScreenEnd:
        endPageTouch();
        break;
    default:
        break;
    }
}

} // namespace kelvra
