#include "host/HostLog.h"

#include <cstdio>

namespace kelvra::host {

void writeDiagnostic(const char* format, va_list args, bool lineEnd) {
    char line[1024];
    int n = vsnprintf(line, sizeof line, format, args);
    if (n < 0) return;
    // A longer line is cut rather than overrun; diagnostics never need more.
    size_t length = static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
    // Through stdout, not file descriptor 1: the shell may have reopened stdout onto its log file.
    fwrite(line, 1, length, stdout);
    if (lineEnd) fputc('\n', stdout);
    fflush(stdout);
}

void writeTerminalLine(std::string_view text) {
    fwrite(text.data(), 1, text.size(), stderr);
    fputc('\n', stderr);
    fflush(stderr);
}

void hostLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeDiagnostic(format, args, true);
    va_end(args);
}

} // namespace kelvra::host
