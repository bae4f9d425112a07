#include "host/HostLog.h"

#include <cstdarg>
#include <cstdio>

namespace kelvra::host {

void hostLog(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return;
    size_t length = static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
    // Through stdout, not file descriptor 1: the shell may have reopened stdout onto its log file.
    fwrite(line, 1, length, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

} // namespace kelvra::host
