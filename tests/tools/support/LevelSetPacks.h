#pragma once
// The level set tests' helpers: the sample string pool's texts (the pack names), the packs of a built
// set by name, and the little-endian words of their records.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/tools/support/PackEntries.h"
#include "tools/lib/DataSet.h"
#include "tools/lib/StringPoolTable.h"

#ifndef KELVRA_SOURCE_DIR
#define KELVRA_SOURCE_DIR "."
#endif

namespace kelvra::tools::testing {

using LevelPacks = std::map<std::string, std::vector<PackEntry>>;

inline std::vector<std::u16string> samplePool() {
    std::vector<std::u16string> texts;
    for (auto& row : loadStringPoolTable(KELVRA_SOURCE_DIR "/data/string_pool.tsv"))
        texts.push_back(row.text);
    return texts;
}

inline LevelPacks readPacks(const std::vector<BuiltEntry>& files) {
    LevelPacks packs;
    for (const BuiltEntry& file : files)
        packs[file.name] = readSingleFilePack(file.data);
    return packs;
}

inline int le16(const std::vector<uint8_t>& b, size_t at) {
    return int16_t(uint16_t(b.at(at) | b.at(at + 1) << 8));
}

} // namespace kelvra::tools::testing
