#pragma once
// The statics of the interface layouts and of the menu page strip that the layouts, the menu screens and
// the loading page share. Part of the flow statics (flow().layout); the reference fields are collector
// roots with the other flow fields. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class String;

inline constexpr int32_t kMenuPageCount = 8;

struct LayoutState {
    // The whole layout pack as 16-bit words (see Layout.h), the players of its animated records, and
    // the part of a pixel each scrolling text has still to move (pixel-milliseconds, by record position).
    ShortArray* layoutTable = nullptr;
    ObjectArray* layoutPlayers = nullptr;
    IntArray* layoutScrollRemainders = nullptr;
    String* layoutFormattedText = nullptr; // text 157 with the version filled in
    int32_t layoutSelectorStep = 1;        // -1 or +1: the direction of the last selector step
    int8_t layoutTextRestart = 0;          // a selector value changed: scrolling texts start again
    int32_t loadingPercent = 0;            // 0..100, the running load

    // The menu page strip (menuPage and menuPageScreens are MenuState's).
    ShortArray* menuPageOffsets = nullptr; // 8 horizontal page positions in pixels
    int32_t menuScrollX = 0;
    int32_t menuScrollLeft = 0;
    int32_t menuPendingSelection = -1;
    int32_t menuLoadingSelection = -1;
    int32_t menuFocusItem = -1;
    int32_t menuListFirstItem = -1; // first item record shown by the main-menu list window
    int32_t menuListTopItem = -1;   // first item record of that list
    int32_t menuListShift = 0;      // a multiple of 73
    int8_t soundQuestionActive = 1;
    int8_t menuReturnPage = 0;
    int8_t menuReturnToScreen7 = 0;
    int8_t loadConfirmFirst = 0;            // a chosen level waits for a confirm before its load starts
    int32_t difficultySelectionRecord = -1; // the difficulty choice that started a level load
    // The loading screen's translucent scan band: ARGB rows of a quarter of the picture, and its position
    // in 1/256 pixel.
    IntArray* scanBandPixels = nullptr;
    int32_t scanBandY = 0;

    // Which option's value texts show, and the focused difficulty row.
    int8_t optionSoundFocused = 0;
    int8_t optionControlFocused = 0;
    int8_t optionVibrationFocused = 0;
    int32_t menuFocusedSlot = 0;
    // The stylus holds the upper or lower half of the end page.
    int8_t touchUpperHalf = 0;
    int8_t touchLowerHalf = 0;
};

} // namespace kelvra
