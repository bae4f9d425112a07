#pragma once
// A string-pool entry that code names. The two programs number their pools differently, so a name
// carries both numbers and answers with the running program's; -1 where that program's pool lacks it
// (StringLiteralPool then reports and answers null).
#include <cstdint>

namespace kelvra {

struct PoolConstant {
    int32_t vga;
    int32_t qvga;

    // The running program's number.
    int32_t number() const;
    operator int32_t() const { return number(); }
};

} // namespace kelvra
