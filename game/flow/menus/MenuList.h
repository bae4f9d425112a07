#pragma once
// The current menu list of the option and in-game menus: its entries (bits 0-27 a text id, bit 31
// disabled), selection and scroll window, key navigation, painter and the touch input of the pause lists
// with the pressed look of a tapped row. Also the menu box with its open and close transition, which the
// popup shares, and the translucent fill that paints both boxes.
//
// Everything runs on the game thread inside the state machine's frame. Every change of what is shown
// sets repaintFlag.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class ASprite;
class String;
class javax_microedition_lcdui_Graphics;

inline constexpr int32_t kStatePauseOptions = 11;
inline constexpr int32_t kMenuRowStep = 63;
inline constexpr int32_t kMenuHalfStep = 31;
inline constexpr int32_t kTransitionOpen = 300;
inline constexpr int32_t kTapCountdown = 10;
inline constexpr int32_t kMenuBoxFill = static_cast<int32_t>(0x800000FFu);
inline constexpr int32_t kMenuBoxBorder = -1;
// Button sprite frames of a row: normal and selected.
inline constexpr int32_t kRowPlate = 4, kRowPlateLit = 5;
inline constexpr int32_t kRowPlateX = 121; // from the box's left edge

// Transition styles (transitionStyle).
inline constexpr int32_t kStyleNone = 0, kStyleLoading = 1, kStyleRaisePopup = 2, kStyleLowerPopup = 3,
                         kStyleAfterLoading = 4;

// Makes `entries` the current list and restores its remembered selection.
void menuItemsSet(int32_t listId, IntArray* entries, int32_t visibleRows);
void menuSelectionRestore(int32_t listId, int32_t visibleRows);
// Disables the entries equal to textId; with remove, the first of them also leaves the list.
void menuItemDisable(int32_t textId, bool remove);
void MenuListNavigate();
// Entry i of the current list (0 outside it), the number of rows shown, and an entry's label in capitals
// measured with the font (its height in textHeight; null without a text): the list painters share them.
int32_t menuEntryAt(int32_t i);
int32_t menuVisibleCount();
String* menuEntryLabel(ASprite* font, int32_t entry);
void MenuListDraw(javax_microedition_lcdui_Graphics* g, int32_t centreY);
// Touch input of the pause lists (states 10 and 11); nothing in other states.
void MenuPointerInput();
void MenuListPointerDraw(int32_t centreY);
// One step of the menu box's transition; 1 when it opened or closed.
int32_t messageTimerPoll(int32_t runAction);
// The clip of the transition band: the whole width while open, nothing while closed.
void menuBandClip(javax_microedition_lcdui_Graphics* g);
void menuGaugeDraw(javax_microedition_lcdui_Graphics* g, int32_t fill, int32_t border);
void fillBufferColor(int32_t colour);
void imageRegionDrawClipped(int32_t x, int32_t y, int32_t w, int32_t h);

} // namespace kelvra
