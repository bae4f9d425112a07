#pragma once
// kelvra_qvga's state machine step and state request, which StateMachineStep and StateRequest run in its
// place (GameValues::flowForks). The step differs from kelvra_vga's: while a popup is up the state below
// is painted only when repaintFlag asks for it, and the popup's softkey icons are painted over every
// popup; there are no touch corners, and the sound step is the worker rule of its one-thread program.
#include <cstdint>

namespace kelvra {

class cGame;

void StateMachineStepQvga(cGame* game);
// Requesting state 26 while a retry is left first raises the message with the retries left, so every
// caller's game over shows it before the question.
void StateRequestQvga(int32_t state);

} // namespace kelvra
