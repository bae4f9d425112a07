/*
 * Wraps the caller's variable arguments in a va_list for the host's diagnostic writer.
 */
#include "runtime/platform/Debug.h"

#include <cstdarg>

#include "host/HostLog.h"

namespace kelvra {

void DebugPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    host::writeDiagnostic(format, args, false);
    va_end(args);
}

} // namespace kelvra
