#pragma once
// The sample data set's string pool (data/string_pool.tsv), for tests that need the program's own file
// names and messages.
#include <cstdint>
#include <vector>

#include "runtime/lang/String.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tools/lib/StringPoolTable.h"

#ifndef KELVRA_SOURCE_DIR
#define KELVRA_SOURCE_DIR "."
#endif

namespace kelvra::test {

// Makes the running program's pool in the current pools and installs it; the table is read once per test
// program.
inline void installSampleStringPool() {
    static const std::vector<tools::StringPoolEntry> entries =
        tools::loadStringPoolTable(KELVRA_SOURCE_DIR "/data/string_pool.tsv");
    const auto texts =
        tools::poolStrings(entries, currentVariant().id == ProgramId::qvga ? tools::PoolNumbering::qvga
                                                                           : tools::PoolNumbering::vga);
    ObjectArray* strings = newObjectArray(nullptr, static_cast<int32_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        (*strings)[i] = String::initFromUnits(texts[i].data(), 0, static_cast<int32_t>(texts[i].size()));
    setStringPool(strings);
}

} // namespace kelvra::test
