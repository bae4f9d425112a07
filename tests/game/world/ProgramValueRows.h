#pragma once
// A table of cases over both programs: each row measures one case under the running program and holds
// the value each program must give.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/platform/Variant.h"

namespace kelvra::test {

struct ProgramValueRow {
    std::string what;
    int32_t vga, qvga;
    std::function<int32_t()> measure;
};

inline void expectProgramValues(const std::vector<ProgramValueRow>& rows) {
    const bool qvga = currentVariant().id == ProgramId::qvga;
    for (const ProgramValueRow& row : rows)
        EXPECT_EQ(row.measure(), qvga ? row.qvga : row.vga)
            << row.what << " (" << currentVariant().program << ")";
}

} // namespace kelvra::test
