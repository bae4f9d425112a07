#pragma once
// Game keys: device key codes turned into 20 game keys through two key maps, counted in a live state
// array by the GUI thread and copied into a per-frame snapshot by the game thread. A state is 0 (up),
// 1 (pressed since the last frame), 2..126 (held that many frames) or negative (released after being
// held that many frames).
//
// The live states are changed only by compare-and-swap: a key event on the GUI thread retries until
// its change lands, while the frame's update gives way, leaving the newer GUI value for the next frame.
#include <cstdint>

namespace kelvra {

// keyMapB, then keyMapA, as new Hashtables of 11 buckets.
void KeyMapTablesCreate();
// Both maps with the device's digit, star, hash, soft and direction keys.
void KeyMapInit();
// Replaces the key code's entry in keyMapB (whichMap != 0) or keyMapA.
void KeyMapPut(int32_t whichMap, int32_t keyCode, int32_t gameKey);
// The canvas's keyPressed and keyReleased (GUI thread).
void KeyPressedHandler(int32_t keyCode);
void KeyReleasedHandler(int32_t keyCode);

} // namespace kelvra
