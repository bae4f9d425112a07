#pragma once
// Pointer input: the canvas's stylus slots (GUI thread) turn screen positions into positions in the
// game picture and keep the last press, drag and release; the game thread tests them against
// rectangles and presses game keys for touch controls.
//
// The screen shows the picture turned a quarter turn clockwise (picture (x, y) at screen
// (H - 1 - y, x)); a stylus position is turned back exactly: game x = screen y, game y = H - 1 - screen x,
// so a tap lands on the picture pixel drawn under it. Without the turn positions pass unchanged.
#include <cstdint>

namespace kelvra {

// The canvas's pointer slots (GUI thread), in screen coordinates.
void PointerPressed(int32_t x, int32_t y);
void PointerReleased(int32_t x, int32_t y);
void PointerDragged(int32_t x, int32_t y);

// The position strictly inside (x1, y1)-(x2, y2): x1 < x < x2 and y1 < y < y2.
bool PointerPressedIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool PointerReleasedIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool PointerDraggedIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
bool PointerPressedInRect(int32_t x, int32_t y, int32_t w, int32_t h);
bool PointerReleasedInRect(int32_t x, int32_t y, int32_t w, int32_t h);
bool PointerDraggedInRect(int32_t x, int32_t y, int32_t w, int32_t h);
bool PointerIsPressed();
bool PointerIsReleased();
bool PointerIsDragging();
// After a release: drag none and the keys cleared; then press and release none.
void PointerReleaseConsume();
// Every position none, the keys cleared, no touch key.
void PointerResetAll();

inline constexpr int32_t kVirtualPress = 0, kVirtualRelease = 1;
// Presses (action 0) or releases (action 1) game key `key` as a keypad key would; nothing for a key
// outside 0..19 or another action.
void VirtualKeyPress(int32_t key, int32_t action);

} // namespace kelvra
