#pragma once
// What the game and the layers under it contribute to start-up; both programs' entry points use it.
#include "runtime/platform/Program.h"

namespace kelvra {

// The services running the scene MIDlet: the scene's test program.
ProgramServices gameServices();
// The same start-up running the game's MIDlet (Velkaroth); the game's statics are reset with the
// static block. Screen modules register their state handlers before the run starts.
ProgramServices gameMidletServices();
// The game's screens (boot, start-up loading, title, loading) take their states. Test builds that put
// a probe in a state leave this out or register the probe afterwards.
void GameScreensRegister();
// kelvra_qvga's screens: kelvra_vga's, with the states it forks replaced by its own handlers.
void GameScreensRegisterQvga();

} // namespace kelvra
