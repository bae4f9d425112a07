#pragma once
// The host's own diagnostics: one printf-style line on standard output, where the runtime's log goes too.

namespace kelvra::host {

// Formats into a bounded buffer (longer text is cut) and writes it with a line end, flushed.
void hostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace kelvra::host
