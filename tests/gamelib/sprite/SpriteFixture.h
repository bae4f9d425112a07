#pragma once
// Shared pieces of the sprite tests: sprites written by the data builder and loaded from bytes or from a
// pack served from memory, with the sprite statics cleared around each test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "tests/gamelib/data/PackFixture.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::test {

using tools::SpriteSource;

class SpriteFixture : public PackFixture {
  protected:
    void afterSetUp() override {
        PackFixture::afterSetUp();
        clearSpriteStatics();
        zrlib().workBuffer1 = zrlib().workBuffer2 = nullptr;
    }
    void TearDown() override {
        clearSpriteStatics();
        zrlib().workBuffer1 = zrlib().workBuffer2 = nullptr;
        PackFixture::TearDown();
    }

    // The sprite loaded from the bytes, or null when the loader refuses them.
    static ASprite* load(const Bytes& bytes) {
        ASprite* sprite = newObject<ASprite>();
        return sprite->load(byteArray(bytes), 0, 0xFFFFFF, true) ? sprite : nullptr;
    }
    static ASprite* load(const SpriteSource& source) { return load(tools::encodeSprite(source)); }

    // Serves the sprites as entries 0.. of pack "s" and makes it current.
    void servePack(const std::vector<Bytes>& sprites) {
        tools::PackWriter writer;
        for (const Bytes& s : sprites)
            writer.addStored(s);
        serve(writer, "s");
        open("s");
    }
};

inline tools::SpriteModule imageModule(int w, int h, std::vector<uint8_t> pixels = {}) {
    tools::SpriteModule m;
    m.width = w;
    m.height = h;
    m.pixels = std::move(pixels);
    return m;
}

inline std::vector<int32_t> ints(const IntArray* a, int32_t n = -1) {
    if (!a) return {};
    if (n < 0) n = a->length();
    return std::vector<int32_t>(a->data(), a->data() + n);
}

// Two 10x10 modules at (0, 0) and (20, 5) in frame 0; one empty frame 1.
inline SpriteSource twoModuleFrames(uint32_t flags) {
    SpriteSource s;
    s.flags = flags;
    s.modules = {imageModule(10, 10), imageModule(10, 10)};
    s.fmodules = {{0, 0, 0, 0}, {1, 20, 5, 0}};
    s.frames = {{2, 0, 0, {0, 0, 30, 15}}, {0, 0, 0, {0, 0, 0, 0}}};
    return s;
}

} // namespace kelvra::test
