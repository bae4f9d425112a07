#include "runtime/platform/Debug.h"

#include <cstdarg>
#include <cstdio>

namespace kelvra {

void DebugPrintf(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return;
    // A longer line is cut rather than overrun; diagnostics never need more.
    size_t length = static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
    fwrite(line, 1, length, stdout);
    fflush(stdout);
}

} // namespace kelvra
