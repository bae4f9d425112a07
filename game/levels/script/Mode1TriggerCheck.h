#pragma once
// Play mode 1's trigger pass: every trigger whose rectangle lies on screen runs in every frame, also while
// a sequence runs. The touch counters are left alone, so they stay 0 in this mode: the kinds that act on a
// first touch (2, 18, the event of 17) never act, and kind 11 is used up without selecting bounds. Game
// thread only.

namespace kelvra {

// The candidates filed around the screen centre whose rectangle overlaps the screen, each run once. The
// screen is the canvas, or the program's own trigger screen where it has one (kelvra_qvga's 320 x 240).
void Mode1TriggerCheck();

} // namespace kelvra
