#pragma once
// The runtime's argument checks. Both programs test the same conditions and take the same safe
// fall-back when one fails (copy nothing, delete nothing, answer null or an empty result): nothing is
// ever read or written outside the objects concerned. Only the report differs: kelvra_qvga prints the
// check's message and then the method-name stack ("stacktrace:" and the names), kelvra_vga prints
// nothing. No exception is thrown or left pending by a report.
//
// A table of checks holds its rows in the order they are tested:
//
//     constexpr ArgumentCheck<CopyArgs> kCopyChecks[] = {
//         {"NullPointerException", [](const CopyArgs& a) { return !a.src || !a.dst; }, CheckEnd::Here},
//         {"arraycopy length", [](const CopyArgs& a) { return a.length < 0; }},
//     };
//     if (!passesChecks(kCopyChecks, args)) return; // the fall-back
#include <cstddef>

namespace kelvra {

enum class CheckEnd {
    Never, // later rows are tested whether this one failed or not
    Here,  // when this row fails, later rows would read what it found missing: testing stops
};

// A row without a message is a silent guard: a fault no check reports still takes the fall-back.
template <typename Args> struct ArgumentCheck {
    const char* message;
    bool (*fails)(const Args& args);
    CheckEnd end = CheckEnd::Never;
};

// The report of a failed check (see above).
void reportCheck(const char* message);
// The same for a message with values (printf format).
[[gnu::format(printf, 1, 2)]] void reportCheckf(const char* format, ...);
// A check both programs report: the message in both, the method-name stack only in kelvra_qvga.
void reportSharedCheck(const char* message);

// Tests the rows in order and reports each failed one; false when any failed.
template <typename Args, size_t N> bool passesChecks(const ArgumentCheck<Args> (&rows)[N], const Args& args) {
    bool passed = true;
    for (const ArgumentCheck<Args>& row : rows) {
        if (!row.fails(args)) continue;
        if (row.message) reportCheck(row.message);
        passed = false;
        if (row.end == CheckEnd::Here) break;
    }
    return passed;
}

} // namespace kelvra
