// Writes a small seed corpus for fuzz_tiles into the folder named on the command line: well-formed maps
// drawn directly and buffered, wrapping, clamped and neither, from the top and from the bottom, with and
// without flags, walked along a short path.
#include "tests/fuzz/FuzzSupport.h"
#include <string>
#include <vector>

namespace {

// Control bytes, then a columns x rows map with cells 0..4 (4 is past the sprite) and some empty ones,
// its flags when asked, then the path.
std::vector<uint8_t> seed(uint8_t tile, uint8_t wrapX, uint8_t wrapY, uint8_t bits, int cols, int rows) {
    std::vector<uint8_t> b = {tile, 40, 30, wrapX, wrapY, bits, 0, 6, 0xF0, 3, 2, 0xFE};
    b.push_back(uint8_t(cols));
    b.push_back(uint8_t(cols >> 8));
    b.push_back(uint8_t(rows));
    b.push_back(uint8_t(rows >> 8));
    const int cells = cols * rows;
    for (int i = 0; i < cells; ++i) {
        const int v = i % 7 == 6 ? 0xFFFF : i % 5;
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    if (bits & 8) {
        b[6] = uint8_t(255 * 2 * cells / (3 * cells)); // cells take two of every three bytes
        for (int i = 0; i < cells; ++i)
            b.push_back(uint8_t(i % 4));
    }
    for (int s = 0; s < 6; ++s) {
        b.push_back(uint8_t(s * 7 - 20));
        b.push_back(uint8_t(11 - s * 5));
    }
    return b;
}

kelvra::fuzz::Seeds makeSeeds() {
    const std::vector<std::vector<uint8_t>> seeds = {
        seed(7, 0, 0, 0, 10, 8),
        seed(7, 1, 1, 1, 10, 8),
        seed(5, 2, 0, 1 | 8, 9, 12),
        seed(9, 1, 2, 2 | 4, 6, 5),
        seed(3, 0, 1, 1 | 2 | 4 | 8, 20, 3),
        seed(8, 1, 1, 1, 0, 4),
    };
    kelvra::fuzz::Seeds files;
    for (size_t i = 0; i < seeds.size(); ++i)
        files.push_back({"seed" + std::to_string(i), seeds[i]});
    return files;
}

} // namespace

int main(int argc, char** argv) {
    return kelvra::fuzz::seedProgram(argc, argv, makeSeeds);
}
