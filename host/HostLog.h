#pragma once
// The host's own diagnostics: one printf-style line on standard output, where the runtime's log goes too.
#include <cstdarg>
#include <string_view>

namespace kelvra::host {

// Formats into a bounded buffer (longer text is cut) and writes it with a line end, flushed.
void hostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same writer for every diagnostic of the process: the formatted text, cut at 1023 bytes, then a
// line end when asked, flushed.
void writeDiagnostic(const char* format, va_list args, bool lineEnd);

// One line on standard error, flushed: the terminal the program was started from, also when standard
// output has been reopened onto the log file.
void writeTerminalLine(std::string_view text);

} // namespace kelvra::host
