/*
 * Prints failed argument checks through DebugPrintf, with the current variant deciding at each
 * call how much appears. Nothing is returned, so the fall-back stays with the caller.
 */
#include "runtime/vm/ArgumentChecks.h"

#include <cstdarg>
#include <cstdio>

#include "runtime/platform/Debug.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

void reportCheck(const char* message) {
    if (!currentVariant().runtimeArgumentChecks) return;
    DebugPrintf("%s\n", message);
    printStackTrace();
}

void reportCheckf(const char* format, ...) {
    if (!currentVariant().runtimeArgumentChecks) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut off, as vsnprintf keeps the last byte for the terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DebugPrintf("%s\n", text);
    printStackTrace();
}

void reportSharedCheck(const char* message) {
    DebugPrintf("%s\n", message);
    if (currentVariant().runtimeArgumentChecks) printStackTrace();
}

} // namespace kelvra
