#pragma once
// The hidden key and touch sequences, fed after every frame's state step. Stand-ins (they read nothing)
// until the progress subsystem lands.
namespace kelvra {

void CheatCodeKeys();
void CheatTouchCorners();

} // namespace kelvra
