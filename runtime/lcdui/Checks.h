#pragma once
// How the lcdui natives report a bad argument: the message as a diagnostic line, then the method-name
// stack. Nothing is thrown; the caller goes on or draws nothing.
#include "runtime/platform/Debug.h"
#include "runtime/vm/RuntimeHooks.h"

namespace kelvra::lcdui {

inline void reportCheck(const char* message) {
    DebugPrintf("%s\n", message);
    printStackTrace();
}

} // namespace kelvra::lcdui
