// Writes a small seed corpus for fuzz_sprite into the folder named on the command line: sprites made by
// the data builder with every module kind, 8- and 16-bit fields, computed and tabled frame rectangles,
// nested frames and image blocks in several pixel formats.
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tools/lib/SpriteWriter.h"

namespace {

using namespace kelvra::tools;

SpriteModule module(int kind, int w, int h, std::vector<int> params = {}) {
    SpriteModule m;
    m.kind = kind;
    m.width = w;
    m.height = h;
    m.colour = 0x80FF4020;
    m.params = std::move(params);
    return m;
}

SpriteSource base(uint32_t flags, int pixelFormat) {
    SpriteSource s;
    s.flags = flags | kSpriteImageData;
    std::vector<uint8_t> indices(12);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t(i / 3);
    std::vector<uint8_t> alphas(indices.size(), 0x80);
    s.modules = {module(0, 4, 3),
                 module(1, 5, 5),
                 module(2, 6, 2),
                 module(3, 8, 8, {30, 120}),
                 module(4, 8, 8, {0, 90}),
                 module(5, 1, 1),
                 module(6, 0, 0, {4, 0, 0, 4}),
                 module(7, 0, 0, {-3, 2, 3, 2})};
    s.modules[0].pixels = packPixels(pixelFormat, indices, 4, pixelFormat == 0xA256 ? &alphas : nullptr);
    s.pixelFormat = pixelFormat;
    s.fmodules = {{0, -2, 3, 0}, {1, 4, -5, 1}, {5, 1, 1, 2}, {0, 0, 0, 0x14}, {3, 2, 2, 5}};
    s.frames = {{3, 0, 0, {-2, -5, 10, 11}}, {2, 3, 0, {0, 0, 9, 9}}};
    s.aframes = {{0, 3, 1, -1, 0}, {1, 2, -4, 4, 3}};
    s.anims = {{2, 0}, {1, 1}};
    s.palettes = {{0x7C1F, 0x801F, 0xFC00, 0x83E0}, {0x0000, 0xFFFF, 0x8421, 0x1234}};
    return s;
}

kelvra::fuzz::Seeds makeSeeds() {
    SpriteSource tabled = base(0x8000 | 0x400, 0x27F1);
    tabled.rectTable = {{1, 2, 3, 4}, {-5, -6, 7, 8}};
    tabled.frames[0].rectCount = 2;
    return {
        {"narrow", encodeSprite(base(0, 0x1600))},
        {"wide", encodeSprite(base(0x10 | 0x20 | 0x80 | 0x400 | 0x40000, 0x64F0))},
        {"computed", encodeSprite(base(0x1000, 0xA256))},
        {"tabled", encodeSprite(tabled)},
        {"runs", encodeSprite(base(0x1000 | 0x400, 0x56F2))},
        {"bits", encodeSprite(base(0, 0x0400))},
    };
}

} // namespace

int main(int argc, char** argv) {
    return kelvra::fuzz::seedProgram(argc, argv, makeSeeds);
}
