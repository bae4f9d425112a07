#pragma once
// What the game and the layers under it contribute to start-up; both programs' entry points use it.
#include "runtime/platform/Program.h"

namespace kelvra {

ProgramServices gameServices();

} // namespace kelvra
