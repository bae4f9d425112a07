// Writes a small seed corpus for fuzz_lzma into the folder named on the command line: sound entries
// of text, records and runs under several lc/lp/pb, with and without an end marker, and an empty one.
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tools/lib/LzmaEncode.h"

namespace {

std::vector<uint8_t> text() {
    std::string s;
    for (int i = 0; s.size() < 600; ++i)
        s += "The gate opens at level " + std::to_string(i % 7) + ". The knight returns north.\n";
    return {s.begin(), s.end()};
}

std::vector<uint8_t> records() {
    std::vector<uint8_t> b;
    uint32_t seed = 7;
    for (uint32_t i = 0; i < 120; ++i) {
        seed = seed * 1103515245u + 12345u;
        for (int k = 0; k < 4; ++k)
            b.push_back(uint8_t((i * 3) >> (8 * k)));
        b.push_back(uint8_t(seed >> 24));
        if (i % 9 == 0) b.insert(b.end(), 20, 0);
    }
    return b;
}

kelvra::fuzz::Seeds makeSeeds() {
    struct Seed {
        const char* name;
        std::vector<uint8_t> data;
        int lc, lp, pb;
        bool endMarker;
    } seeds[] = {
        {"text-3-0-2", text(), 3, 0, 2, false},
        {"text-0-4-4", text(), 0, 4, 4, false},
        {"text-eos", text(), 3, 0, 2, true},
        {"records-1-2-0", records(), 1, 2, 0, false},
        {"records-4-0-3", records(), 4, 0, 3, false},
        {"run", std::vector<uint8_t>(500, 'A'), 3, 0, 2, false},
        {"empty", {}, 3, 0, 2, false},
    };
    kelvra::fuzz::Seeds files;
    for (const Seed& s : seeds)
        files.push_back({s.name, kelvra::lzmaEncodeEntry(s.data.data(), s.data.size(), s.lc, s.lp, s.pb,
                                                         1u << 16, s.endMarker)});
    return files;
}

} // namespace

int main(int argc, char** argv) {
    return kelvra::fuzz::seedProgram(argc, argv, makeSeeds);
}
