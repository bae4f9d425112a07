/*
 * Keeps the entries, selection and scroll position of the plain list menus, moves the selection by
 * key or touch, and draws the rows and their panels. A page fills the shared entry list, which
 * also restores its remembered row; navigation then changes the selection and raises the repaint
 * flag that painters wait for. Touch does not act on an entry itself: a tap starts a countdown,
 * and its end presses the virtual confirm key. The page transition lives here too, as a phase and
 * an opening time that set the width of the clip band for the panels.
 */
#include "game/flow/menus/MenuList.h"

#include <algorithm>
#include <tuple>

#include "classlib/vm/StaticClass.h"
#include "game/ConstantTables.h"
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/menus/MenuPaintQvga.h"
#include "game/flow/menus/SoftkeyBar.h"
#include "game/flow/text/BitmapText.h"
#include "game/flow/touch/Pointer.h"
#include "game/levels/LevelsState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lang/String.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

constexpr int32_t kFillTileSide = 16;
constexpr int32_t kTitleStripHeight = 40;
constexpr int32_t kAnchorCentre = 3;
constexpr int32_t kPaletteNormal = 1, kPaletteDisabled = 2, kPaletteSelected = 4;
constexpr int32_t kRowLeft = 132;        // touch rows leave this much at each side
constexpr int32_t kOptionsRowStep = 126; // the pause options' rows
constexpr int32_t kArrowWidth = 150;
constexpr int32_t kUpArrowTop = 80, kUpArrowBottom = 140, kDownArrowTop = 410, kDownArrowBottom = 470;
constexpr int32_t kKeyUp = 8, kKeyDown = 14, kKeyConfirm = 11;
constexpr int32_t kConfirmSound = 6;
constexpr int32_t kSoundEntry = 14, kControlEntry = 21, kOnText = 19, kOffText = 20;

IntArray* items() {
    return constantTables().menuItems;
}

// -1 means that no tap is pending. A tap sets it to kTapCountdown, and MenuPointerInput lowers it
// by one per call until it reaches 0 and the confirm key is pressed.
int32_t& countdown() {
    return constantTables().tapConfirmCountdown;
}

// The disabled mark is the sign bit, so the sign alone tells; the text id has to be masked out
// with kEntryTextMask before use.
bool disabled(int32_t entry) {
    return entry < 0;
}

ASprite* menuFont() {
    ObjectArray* slots = flow().canvas.fontSlots;
    return slots && kMenuFontSlot < slots->length() ? static_cast<ASprite*>((*slots)[kMenuFontSlot])
                                                    : nullptr;
}

int32_t canvasWidth() {
    return zrlib().screenWidth.load();
}

// Scrolls just far enough to put the selection on the last visible row: with 7 rows and selection
// 9 the top becomes 9 - 7 + 1 = 3. A selection within the first 7 leaves the top unchanged.
void scrollToShow(MenuState& m) {
    if (m.menuSelection > m.menuVisibleRows - 1) m.menuScrollTop = m.menuSelection - m.menuVisibleRows + 1;
}

// Presses the confirm key at the end of a tap countdown, with the confirm sound when `sound`.
void confirmByTap(bool sound) {
    countdown() = -1;
    PointerReleaseConsume();
    VirtualKeyPress(kKeyConfirm, kVirtualPress);
    if (sound && gameSound().gameSoundEnabled) GameSoundPlay(kConfirmSound);
}

} // namespace

// An index out of range gives 0, which counts as an enabled entry, so callers must check their row
// before they rely on the disabled test.
int32_t menuEntryAt(int32_t i) {
    IntArray* list = items();
    return list && i >= 0 && i < list->length() ? (*list)[i] : 0;
}

int32_t menuVisibleCount() {
    const MenuState& m = flow().menus;
    return std::max(0, std::min(m.menuItemCount, m.menuVisibleRows));
}

// Also measures the label: callers read textHeight straight after this call to place the plate
// behind the text.
String* menuEntryLabel(ASprite* font, int32_t entry) {
    String* text = zrtext::getString(entry & kEntryTextMask);
    if (!text) return nullptr;
    String* label = text->toUpperCase();
    if (font && label) StringSize(font, label, nullptr);
    return label;
}

// Copies the entries into the shared list, so later disabling or removal changes the copy and not
// the caller's array. Entries beyond the shared list's length are dropped.
void menuItemsSet(int32_t listId, IntArray* entries, int32_t visibleRows) {
    MenuState& m = flow().menus;
    IntArray* list = items();
    if (!entries || !list) return;
    m.menuItemCount = std::min(entries->length(), list->length());
    for (int32_t i = 0; i < m.menuItemCount; ++i)
        (*list)[i] = (*entries)[i];
    menuSelectionRestore(listId, visibleRows);
}

// Expects the item count to be set already. A remembered row that no longer fits the list, or an
// unknown list id, falls back to the first row.
void menuSelectionRestore(int32_t listId, int32_t visibleRows) {
    MenuState& m = flow().menus;
    m.menuScrollTop = 0;
    m.menuVisibleRows = visibleRows;
    IntArray* remembered = m.menuListSelections;
    m.menuSelection = listId >= 0 && remembered && listId < remembered->length() ? (*remembered)[listId] : 0;
    if (m.menuSelection >= m.menuItemCount || m.menuSelection < 0) m.menuSelection = 0;
    scrollToShow(m);
}

// Marks the entry, or closes the gap over it when it is to be removed. Removing 13 from 43, 13, 48
// copies 48 into the second place and lowers the count to 2. The match is on the whole entry, so
// one that is already marked is not found again.
void menuItemDisable(int32_t textId, bool remove) {
    MenuState& m = flow().menus;
    IntArray* list = items();
    if (!list) return;
    bool shifting = false;
    for (int32_t i = 0; i < m.menuItemCount; ++i) {
        if ((*list)[i] == textId) {
            (*list)[i] |= kEntryHidden;
            if (remove) shifting = true;
        }
        if (shifting && i + 1 < list->length()) (*list)[i] = (*list)[i + 1];
    }
    if (!shifting) return;
    m.menuItemCount -= 1;
    if (m.menuSelection >= m.menuItemCount) m.menuSelection = 0;
    scrollToShow(m);
}

void MenuListNavigate() {
    if (gameValues().menuLayout.touchInput) MenuPointerInput();
    MenuState& m = flow().menus;
    if (m.menuItemCount < 1) return;
    const int32_t key = ZRLib::getFirstKeyPressed();
    // Each direction answers to two key codes: 1 and 8 go up, 2 and 14 go down.
    const bool up = key == 1 || key == 8, down = key == 2 || key == kKeyDown;
    if (!up && !down) return;
    // At most one lap: a list without an enabled entry stops where it started.
    for (int32_t step = 0; step < m.menuItemCount; ++step) {
        if (up) {
            // The window follows only when the selection would leave it: with 7 rows from the top,
            // moving down from row 6 to row 7 makes the scroll position 1.
            if (m.menuSelection - 1 < m.menuScrollTop) m.menuScrollTop -= 1;
            m.menuSelection -= 1;
            if (m.menuSelection < 0) {
                m.menuSelection = m.menuItemCount - 1;
                // Replaces the scroll position, which the step above may have taken to -1.
                // Wrapping up in a list of 10 with 7 rows selects 9 and starts the window at 3.
                m.menuScrollTop = std::max(0, m.menuItemCount - m.menuVisibleRows);
            }
        } else {
            if (m.menuSelection + 1 > m.menuVisibleRows + m.menuScrollTop - 1) m.menuScrollTop += 1;
            m.menuSelection += 1;
            if (m.menuSelection >= m.menuItemCount) {
                m.menuSelection = 0;
                m.menuScrollTop = 0;
            }
        }
        if (!disabled(menuEntryAt(m.menuSelection))) break;
    }
    flow().machine.repaintFlag = 1;
}

void MenuListDraw(Graphics* g, int32_t centreY) {
    if (gameValues().interfaceLayouts.qvgaPainters) {
        MenuListDrawQvga(g, centreY);
        return;
    }
    const MenuState& m = flow().menus;
    ASprite* font = menuFont();
    if (!g || !font || m.menuItemCount < 1) return;
    ASprite* button = flow().canvas.buttonSprite;
    const int32_t boxX = getStaticClass().screen.menuBoxX;
    const int32_t n = menuVisibleCount();
    // The first row lies n - 1 half steps above the centre, which centres the block: three rows
    // start two half steps up, and a single row sits on centreY itself.
    const int32_t y0 = centreY - (n - 1) * kMenuHalfStep;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t y = y0 + kMenuRowStep * i;
        const int32_t entry = menuEntryAt((m.menuScrollTop + i) % m.menuItemCount);
        String* label = menuEntryLabel(font, entry);
        const int32_t h = flow().text.textHeight;
        // Tested before the selection, so a disabled entry has no plate and keeps its own palette
        // even when it is the selected one.
        if (disabled(entry)) {
            font->setPalette(kPaletteDisabled);
        } else if (m.menuScrollTop + i == m.menuSelection) {
            font->setPalette(kPaletteSelected);
            if (button)
                SpriteFrameDraw(button, g, kRowPlateLit, boxX + kRowPlateX, y - (h >> 1) - 16, 0, 0, 0);
        } else {
            if (button) SpriteFrameDraw(button, g, kRowPlate, boxX + kRowPlateX, y - (h >> 1) - 16, 0, 0, 0);
            font->setPalette(kPaletteNormal);
        }
        if (label) StringDraw(font, g, label, nullptr, canvasWidth() / 2, y, kAnchorCentre, false);
    }
}

// Serves only the pause list and the pause options. Steps 1 to 4 run in order within one call, so
// a tap found in step 1 already gets its first pressed frame in step 4.
void MenuPointerInput() {
    FlowStatics& f = flow();
    const int32_t state = f.machine.currentState;
    if (state != kStatePause && state != kStatePauseOptions) return;
    MenuState& m = f.menus;
    if (m.menuItemCount < 1) return;
    const ScreenStatics& screen = getStaticClass().screen;
    const bool options = state == kStatePauseOptions;
    const int32_t sw = f.canvas.screenWidth;
    const int32_t n = menuVisibleCount();
    // The options block is centred one row step higher. MenuListPointerDraw is given this same
    // centre, so the pressed row is drawn where the touch was tested.
    const int32_t c = screen.menuBoxY + screen.menuBoxHeight / 2 - (options ? kMenuRowStep : 0);
    const int32_t y0 = c - (n - 1) * kMenuHalfStep;
    const int32_t step = options ? kOptionsRowStep : kMenuRowStep;

    // 1. Hover or tap a row.
    if (countdown() == -1) {
        int32_t row = -1;
        // Dragging over a row only selects it; the countdown needs a release.
        if (PointerIsDragging()) {
            for (int32_t r = 0; r < n && row < 0; ++r)
                if (PointerDraggedIn(kRowLeft, y0 - 40 + step * r, sw - kRowLeft,
                                     y0 - 40 + step * r + kMenuRowStep))
                    row = r;
        } else if (PointerIsReleased()) {
            for (int32_t r = 0; r < n && row < 0; ++r) {
                const bool hit =
                    options ? PointerReleasedIn(0, y0 - 12 + step * r, sw, y0 - 12 + step * r + kMenuRowStep)
                            : PointerReleasedIn(kRowLeft, y0 - 40 + step * r, sw - kRowLeft,
                                                y0 - 40 + step * r + kMenuRowStep);
                if (!hit) continue;
                row = r;
                PointerReleaseConsume();
                // A tap on a disabled row is taken and does nothing: it would otherwise confirm the entry
                // selected before.
                if (disabled(menuEntryAt(options ? r : m.menuScrollTop + r))) return;
                countdown() = kTapCountdown;
            }
        }
        // Options rows are indexed directly, while the pause list adds its scroll position.
        // Without a hit, row is -1 and the index is not used.
        const int32_t index = options ? row : m.menuScrollTop + row;
        if (row >= 0 && !disabled(menuEntryAt(index))) {
            m.menuSelection = index;
            f.machine.repaintFlag = 1;
            f.pointer.touchInputUsed = 1;
        }
    }

    // 2. The scroll arrows of the pause list.
    if (!options) {
        const int32_t x0 = (sw - kArrowWidth) >> 1;
        for (auto [top, bottom, key] : {std::tuple{kUpArrowTop, kUpArrowBottom, kKeyUp},
                                        std::tuple{kDownArrowTop, kDownArrowBottom, kKeyDown}}) {
            if (PointerReleasedIn(x0, top, x0 + kArrowWidth, bottom)) {
                PointerReleaseConsume();
                // An arrow acts as the matching key, so the move, the wrap and the skipping of
                // disabled entries stay in MenuListNavigate.
                VirtualKeyPress(key, kVirtualPress);
                return;
            }
        }
    }

    // 3. A release on the list confirms the selected entry.
    const int32_t listTop = options ? y0 : y0 - 40;
    // A release on the list during a countdown also comes here, as step 1 is closed then, and it
    // starts the countdown afresh for the same entry.
    if (PointerReleasedIn(kRowLeft, listTop, sw - kRowLeft, listTop + step * n) &&
        !disabled(menuEntryAt(m.menuSelection))) {
        PointerReleaseConsume();
        countdown() = kTapCountdown;
    } else if (countdown() < 1) {
        return;
    }

    // 4. The pressed look counts down to the confirm key.
    MenuListPointerDraw(c);
    countdown() -= 1;
    // The sound entry of the options page is confirmed without the confirm sound; every other
    // entry plays it if sound is on.
    if (countdown() == 0)
        confirmByTap(!options || (menuEntryAt(m.menuSelection) & kEntryTextMask) != kSoundEntry);
}

// Draws the selected row alone over the list already on screen, in its pressed look, so the
// flicker needs no full repaint.
void MenuListPointerDraw(int32_t centreY) {
    FlowStatics& f = flow();
    const MenuState& m = f.menus;
    ASprite* font = menuFont();
    Graphics* g = zrlib().currentGraphics;
    if (!font || !g || m.menuItemCount < 1) return;
    const bool options = f.machine.currentState == kStatePauseOptions;
    const int32_t sw = f.canvas.screenWidth;
    const int32_t y0 = centreY - (menuVisibleCount() - 1) * kMenuHalfStep;
    const int32_t v = m.menuSelection - m.menuScrollTop;
    const int32_t y = options ? y0 + kOptionsRowStep * v + 10 : y0 + kMenuRowStep * v;
    const int32_t entry = menuEntryAt(m.menuSelection % m.menuItemCount);
    String* label = menuEntryLabel(font, entry);
    const int32_t h = f.text.textHeight;
    font->setPalette(kPaletteSelected);
    if (ASprite* button = f.canvas.buttonSprite) {
        // The division by 2 holds each frame for two counts: counts 4 and 5 show the lit plate, 2
        // and 3 the frame before it, and 1 the lit plate again.
        const int32_t frame = kRowPlateLit - ((countdown() / 2) % 2);
        SpriteFrameDraw(button, g, frame, getStaticClass().screen.menuBoxX + kRowPlateX,
                        y - (h >> 1) - (options ? 10 : 16), 0, 0, 0);
        if (label)
            StringDraw(font, g, label, nullptr, options ? sw / 2 - sw / 8 + 50 : canvasWidth() / 2, y,
                       kAnchorCentre, false);
    }
    const int32_t id = entry & kEntryTextMask;
    int32_t value = -1;
    // Only the sound and control entries have an on or off text; for others the value stays -1 and
    // nothing is drawn beside the label.
    if (id == kSoundEntry) value = gameSound().gameSoundEnabled ? kOnText : kOffText;
    if (id == kControlEntry) value = levels().progress.controlOption ? kOnText : kOffText;
    if (String* text = value >= 0 ? zrtext::getString(value) : nullptr)
        StringDraw(font, g, text, nullptr, sw / 2 + sw / 4 - 80, y, kAnchorCentre, false);
}

// Advances the page transition. A positive phase opens the band fully, a negative one shuts it and
// carries out the pending style, and 0 rests. It returns 1 when something changed and 0 at rest.
int32_t messageTimerPoll(int32_t runAction) {
    FlowStatics& f = flow();
    MenuState& m = f.menus;
    TransitionState& t = f.transition;
    // A pending style starts the closing only from rest. If an opening is still due, that is done
    // in this call and the closing follows in the next.
    if (t.transitionStyle != kStyleNone && m.menuTransitionPhase == 0) m.menuTransitionPhase = -1;
    if (m.menuTransitionPhase > 0) {
        f.machine.repaintFlag = 1;
        m.menuTransitionTime = kTransitionOpen;
        m.menuTransitionPhase = 0;
        return 1;
    }
    if (m.menuTransitionPhase == 0) return 0;
    f.machine.repaintFlag = 1;
    m.menuTransitionTime = 0;
    m.menuTransitionPhase = 0;
    if (runAction != 0) {
        switch (t.transitionStyle) {
        case kStyleLoading:
            StateRequest(kStateLoading);
            break;
        case kStyleRaisePopup:
            f.popup.popupUp = 1;
            // The band was just shut, so raising or lowering a popup asks for an opening on the
            // next call; the cases that request a state leave the phase at rest.
            m.menuTransitionPhase = 1;
            break;
        case kStyleLowerPopup:
            f.popup.popupUp = 0;
            m.menuTransitionPhase = 1;
            break;
        case kStyleAfterLoading:
            StateRequest(t.stateAfterLoad);
            break;
        default:
            break;
        }
    }
    // Cleared even when runAction is 0, so a style that was not carried out is dropped and not
    // kept for later.
    t.transitionStyle = kStyleNone;
    return 1;
}

// Clips to a band in the middle of the screen, as wide as the transition is open: at width 320 and
// half of kTransitionOpen it is 160 wide and starts at 80. The product is taken in 64 bits so it
// cannot overflow.
void menuBandClip(Graphics* g) {
    if (!g) return;
    const int32_t w = canvasWidth(), h = zrlib().screenHeight.load();
    const auto b = static_cast<int32_t>(int64_t{w} * flow().menus.menuTransitionTime / kTransitionOpen);
    g->setClip((w - b) / 2, 0, b, h);
}

void menuGaugeDraw(Graphics* g, int32_t fill, int32_t border) {
    if (!g) return;
    const ScreenStatics& s = getStaticClass().screen;
    menuBandClip(g);
    fillBufferColor(fill);
    imageRegionDrawClipped(s.menuBoxX, s.menuBoxY, s.menuBoxWidth, s.menuBoxHeight);
    imageRegionDrawClipped(s.menuBoxX, s.menuTitleY, s.menuBoxWidth, kTitleStripHeight);
    g->setColor(border);
    g->drawRect(s.menuBoxX, s.menuBoxY, s.menuBoxWidth, s.menuBoxHeight);
    g->drawRect(s.menuBoxX, s.menuTitleY, s.menuBoxWidth, kTitleStripHeight);
}

void fillBufferColor(int32_t colour) {
    IntArray*& tile = flow().menus.fillTile;
    if (!tile) tile = newIntArray(kFillTileSide * kFillTileSide);
    // The first pixel stands for the whole tile, as all pixels are written together; an unchanged
    // colour then costs no refill.
    if (!tile || (*tile)[0] == colour) return;
    for (int32_t i = 0; i < tile->length(); ++i)
        (*tile)[i] = colour;
}

// Fills the rectangle with copies of the tile that fillBufferColor prepared, and draws nothing
// before a tile exists. The caller's clip is narrowed, not replaced, so a panel stays inside the
// transition band.
void imageRegionDrawClipped(int32_t x, int32_t y, int32_t w, int32_t h) {
    Graphics* g = zrlib().currentGraphics;
    IntArray* tile = flow().menus.fillTile;
    if (!g || !tile) return;
    const int32_t cx = g->getClipX(), cy = g->getClipY(), cw = g->getClipWidth(), ch = g->getClipHeight();
    const int32_t left = std::max(x, cx), top = std::max(y, cy);
    const int32_t width = std::min(x + w, cx + cw) - left, height = std::min(y + h, cy + ch) - top;
    g->setClip(left, top, std::max(0, width), std::max(0, height));
    // Tiles start at the rectangle's own corner and may overhang its far edges, where the clip
    // cuts them: a width of 300 takes 19 columns, and the last shows 12 of its 16 pixels.
    if (width > 0 && height > 0)
        for (int32_t tx = x; tx < x + w; tx += kFillTileSide)
            for (int32_t ty = y; ty < y + h; ty += kFillTileSide)
                g->drawRGB(tile, 0, kFillTileSide, tx, ty, kFillTileSide, kFillTileSide, true);
    // Puts the caller's clip back, so the next panel and the outlines are still cut to the band.
    g->setClip(cx, cy, cw, ch);
}

} // namespace kelvra
