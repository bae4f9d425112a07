#pragma once
#include <functional>
#include <string>

#include "runtime/platform/Variant.h"

namespace kelvra {

// What the layers above the runtime contribute to start-up; the program's entry point fills it.
struct ProgramServices {
    // Fills the static block (class initialisers, the string pool). False stops start-up, with the
    // reason in the argument.
    std::function<bool(std::string& why)> initialiseStatics;
};

// Starts the chosen program and runs it until it ends; the process exit code.
int runProgram(const Variant& variant, const ProgramServices& services = {});

} // namespace kelvra
