#pragma once
// The touch layer as the canvas calls it each frame: the softkey touch areas, the play states'
// on-screen controls (a direction pad of eight directions, the action buttons, the pause button, the
// banner and the tap-to-continue of text pages), the touch buttons painted over the picture, and the
// controls' sprite loaded at start-up.
//
// The controls' sprite is essential: when the controls pack or its entry 0 cannot be read, start-up
// stops with one message naming them. A missing banner sprite (entry 1) only hides the banner.
#include <cstdint>

namespace kelvra {

class javax_microedition_lcdui_Graphics;

// Game keys of the pad's directions: the keypad digits 2, 8, 4, 6, 3, 1, 9 and 7.
inline constexpr int32_t kPadUp = 8, kPadDown = 14, kPadLeft = 10, kPadRight = 12, kPadUpRight = 9,
                         kPadUpLeft = 7, kPadDownRight = 15, kPadDownLeft = 13;
inline constexpr int32_t kCutsceneSwallowMs = 3000;

// True when a touch on a softkey area was turned into its game key this frame.
bool SoftkeyTouchCheck();
// The direction key of a point in the game picture relative to the pad's centre.
int32_t TouchDirection(int32_t x, int32_t y);
void PlayTouchControls();
void TouchButtonsDraw(javax_microedition_lcdui_Graphics* g);
void StartupSpritesLoad();

// Whether the main menu's list shows its scroll arrows (up: the focus is not on the first selectable
// item; down: the list has not reached its last item). Stand-ins until the layout accessors land: both
// shown.
bool MenuScrollUpShown();
bool MenuScrollDownShown();

} // namespace kelvra
