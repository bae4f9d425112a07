#pragma once
// The runtime's diagnostics: printf-style lines on standard output (the log file in a debug build).

namespace kelvra {

void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace kelvra
