#pragma once
// Reads back the entries of a single-file pack by the layout tools/lib/PackWriter.h documents: entry
// count, sub-file count 1, first entry 0, the offset table, then each entry as a method byte and data.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kelvra::tools::testing {

struct PackEntry {
    std::optional<int> method; // unset for an empty entry
    std::vector<uint8_t> data;
};

inline std::vector<PackEntry> readSingleFilePack(const std::vector<uint8_t>& file) {
    auto u16 = [&](size_t at) {
        if (at + 2 > file.size()) throw std::runtime_error("pack ends inside its header");
        return int(file[at] | file[at + 1] << 8);
    };
    auto u32 = [&](size_t at) {
        if (at + 4 > file.size()) throw std::runtime_error("pack ends inside its offset table");
        return size_t(file[at]) | size_t(file[at + 1]) << 8 | size_t(file[at + 2]) << 16 |
               size_t(file[at + 3]) << 24;
    };
    const int count = u16(0);
    if (u16(2) != 1 || u16(4) != 0) throw std::runtime_error("not a single-file pack");
    std::vector<PackEntry> entries;
    for (int i = 0; i < count; ++i) {
        const size_t begin = u32(6 + 4 * size_t(i));
        const size_t end = u32(6 + 4 * size_t(i) + 4);
        if (begin > end || end > file.size()) throw std::runtime_error("bad entry offsets");
        PackEntry entry;
        if (end > begin) {
            entry.method = file[begin];
            entry.data.assign(file.begin() + long(begin) + 1, file.begin() + long(end));
        }
        entries.push_back(std::move(entry));
    }
    if (u32(6 + 4 * size_t(count)) != file.size())
        throw std::runtime_error("pack has bytes past its last entry");
    return entries;
}

} // namespace kelvra::tools::testing
