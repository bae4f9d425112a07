#pragma once
// Compressed pack entries for the data builder, the tests and the benchmarks: liblzma's raw LZMA
// encoder behind the 13-byte entry header that the game's decoder reads.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvra {

// The entry data (without the pack's method byte): properties byte (lc + 9 lp + 45 pb), dictionary
// size, the real unpacked size as 64 bits (little-endian), then the range-coded stream. No end
// marker follows the data unless endMarker is set. liblzma takes only lc + lp <= 4; other values
// throw std::invalid_argument.
std::vector<uint8_t> lzmaEncodeEntry(const uint8_t* data, size_t n, int lc = 3, int lp = 0, int pb = 2,
                                     uint32_t dictSize = 1u << 20, bool endMarker = false);

// liblzma's raw decoder over the same entry data, as a reference for what the entry holds. False
// when liblzma refuses the header or the stream.
bool lzmaReferenceDecodeEntry(const uint8_t* entry, size_t size, std::vector<uint8_t>& out);

} // namespace kelvra
