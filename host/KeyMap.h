#pragma once
// Desktop keys to the device's virtual keys. The keyboard stands in for the phone's keypad:
//
//   desktop key                        virtual key
//   Left, Up, Right, Down              VK_LEFT..VK_DOWN (0x25-0x28)
//   Return, Keypad Enter               VK_RETURN (0x0D)
//   F1 .. F12                          0x70 .. 0x7B (F1/F2 soft keys, F3 talk, F4 end, F6/F7 volume)
//   0 .. 9                             '0'..'9' (0x30-0x39)
//   Keypad 0 .. Keypad 9               VK_NUMPAD0..VK_NUMPAD9 (0x60-0x69)
//   '*', Keypad *                      VK_F8 (0x77), the phone's star key
//   '#', Keypad #                      VK_F9 (0x78), the phone's pound key
//   Volume Up, Volume Down             VK_F6 (0x75), VK_F7 (0x76)
//   A .. Z                             'A'..'Z' (0x41-0x5A)
//   Escape, Home, End                  0x1B, 0x24, 0x23
//   Left/Right GUI (logo) keys         VK_LWIN 0x5B, VK_RWIN 0x5C
//   Backspace, Tab, Space              0x08, 0x09, 0x20
//   Page Up, Page Down, Insert, Delete 0x21, 0x22, 0x2D, 0x2E
//   anything else                      0: not delivered
#include <cstdint>

namespace kelvra::host {

// `keycode` is the desktop library's key code (a layout-mapped, unshifted key).
uint32_t virtualKeyForDesktopKey(int32_t keycode);

} // namespace kelvra::host
