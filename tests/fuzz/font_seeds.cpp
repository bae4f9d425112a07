// Writes a small seed corpus for fuzz_font into the folder named on the command line: the built font's
// character map as the data builder writes it, at several font scales; the same with the font sprite in
// the input; and near-valid maps (one bucket more than the pairs, a record naming a bucket beyond the
// count, a record cut short, no buckets).
#include <vector>

#include "tests/fuzz/FontFuzzFormat.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes input(uint8_t control, const std::vector<int16_t>& map, const Bytes* sprite = nullptr) {
    Bytes out{control};
    if (sprite) {
        out.push_back(uint8_t(sprite->size()));
        out.push_back(uint8_t(sprite->size() >> 8));
        out.insert(out.end(), sprite->begin(), sprite->end());
    }
    const Bytes values = kelvra::fuzz::charMapBytes(map);
    out.insert(out.end(), values.begin(), values.end());
    return out;
}

kelvra::fuzz::Seeds makeSeeds() {
    const kelvra::tools::SpriteFont font = kelvra::fuzz::builtFont();
    const Bytes sprite = kelvra::tools::encodeSprite(font.sprite);
    const std::vector<int16_t>& map = font.charMap;
    std::vector<int16_t> extraBucket = map;
    extraBucket[0] = int16_t(extraBucket[0] + 1);
    std::vector<int16_t> beyond = map;
    beyond.insert(beyond.end(), {int16_t(map[0] + 2), 1, 66, 3});
    std::vector<int16_t> cut = map;
    cut.insert(cut.end(), {0, 3, 65, 2});
    return {
        {"map", input(0xFE, map)},
        {"map-scaled", input(0x40, map)},
        {"map-small", input(0x02, map)},
        {"with-sprite", input(0xFF, map, &sprite)},
        {"extra-bucket", input(0xFE, extraBucket)},
        {"beyond", input(0xFE, beyond)},
        {"cut", input(0xFE, cut)},
        {"no-buckets", input(0xFE, {0, 65, 2})},
    };
}

} // namespace

int main(int argc, char** argv) {
    return kelvra::fuzz::seedProgram(argc, argv, makeSeeds);
}
