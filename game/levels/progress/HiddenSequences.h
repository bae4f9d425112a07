#pragma once
// The hidden key and touch sequences, fed after every frame's state step. Stand-ins (they read nothing)
// until the progress subsystem lands.
namespace kelvra {

void CheatCodeKeys();
// Forgets the number typed so far (start-up).
void CheatCodeEntryReset();
void CheatTouchCorners();

} // namespace kelvra
