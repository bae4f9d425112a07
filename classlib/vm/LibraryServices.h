#pragma once
// The class library's part in program start-up.
#include "runtime/platform/Program.h"

namespace kelvra {

ProgramServices libraryServices();

} // namespace kelvra
