#pragma once
#include "runtime/platform/Variant.h"

namespace kelvra {

// Starts the chosen program and runs it until it ends; the process exit code.
int runProgram(const Variant& variant);

} // namespace kelvra
