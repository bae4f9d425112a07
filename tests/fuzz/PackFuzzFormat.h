#pragma once
// The input layout of fuzz_pack, shared with pack_seeds: up to four files, the main file "f" and its
// sub-files "f.1" to "f.3". Byte 0 gives the file count (1 + byte % 4); each file but the last is a
// 16-bit little-endian length and that many bytes; the last file is the rest of the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvra::fuzz {

inline std::vector<std::vector<uint8_t>> splitPackFiles(const uint8_t* data, size_t size) {
    std::vector<std::vector<uint8_t>> files;
    if (size == 0) return files;
    const size_t count = 1 + data[0] % 4;
    size_t at = 1;
    for (size_t k = 0; k + 1 < count && at + 2 <= size; ++k) {
        size_t length = std::min<size_t>(data[at] | (size_t(data[at + 1]) << 8), size - at - 2);
        at += 2;
        files.emplace_back(data + at, data + at + length);
        at += length;
    }
    files.emplace_back(data + at, data + size);
    return files;
}

inline std::vector<uint8_t> joinPackFiles(const std::vector<std::vector<uint8_t>>& files) {
    std::vector<uint8_t> out{uint8_t(files.size() - 1)};
    for (size_t k = 0; k < files.size(); ++k) {
        if (k + 1 < files.size()) {
            out.push_back(uint8_t(files[k].size()));
            out.push_back(uint8_t(files[k].size() >> 8));
        }
        out.insert(out.end(), files[k].begin(), files[k].end());
    }
    return out;
}

inline std::string packFileName(size_t k) {
    return k == 0 ? "f" : "f." + std::to_string(k);
}

} // namespace kelvra::fuzz
