#pragma once
// Sprites for the drawing benchmarks: square 4-bit modules with a pattern and a 16-colour palette,
// loaded and with their module images cached, as a loaded game sprite's are.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gamelib/sprite/ASprite.h"
#include "runtime/vm/Allocation.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::bench {

inline ByteArray* byteArray(const std::vector<uint8_t>& bytes) {
    ByteArray* data = newByteArray(int32_t(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        (*data)[int32_t(i)] = int8_t(bytes[i]);
    return data;
}

// `count` modules of size x size pixels; pixel i of module m is palette index pattern(i, m) (0 is
// transparent). Palette colour n is n x colourStep.
template <class Pattern>
tools::SpriteSource patternedModules(int count, int size, uint32_t colourStep, Pattern pattern) {
    tools::SpriteSource src;
    src.flags = tools::kSpriteImageData;
    src.pixelFormat = 0x1600;
    std::vector<uint16_t> palette(16);
    for (int i = 1; i < 16; ++i)
        palette[size_t(i)] = tools::colour5515(0xFF000000u | uint32_t(i) * colourStep);
    src.palettes = {palette};
    for (int m = 0; m < count; ++m) {
        std::vector<uint8_t> indices(size_t(size) * size);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = pattern(i, m);
        tools::SpriteModule module;
        module.width = module.height = size;
        module.pixels = tools::packPixels(0x1600, indices, 16);
        src.modules.push_back(module);
    }
    return src;
}

// The sprite loaded with its palette 0 images cached; a benchmark without its sprite cannot run.
inline ASprite* loadCachedSprite(const tools::SpriteSource& src) {
    ASprite* sprite = newObject<ASprite>();
    if (!sprite || !sprite->load(byteArray(tools::encodeSprite(src)), 0, 0xFFFFFF, true)) std::abort();
    sprite->buildCacheImages(0, 0, -1, -1);
    return sprite;
}

} // namespace kelvra::bench
