// Fuzz target: arbitrary bytes as a level's tile map (header, cells, flags) and the view's set-up and
// path. Drawing, directly and through the ring buffer, with every wrap and clamp choice, and reading
// cells back must never crash or touch memory outside the map, its flags or the images.
//
// Input: 12 control bytes, then the map bytes: [0] tile size, [1] view width, [2] view height (in
// pixels, small), [3] wrap x, [4] wrap y, [5] bits (1 buffered, 2 from the bottom, 4 framed tile
// sprite, 8 flags given), [6] cells/flags split, [7] path length, [8..11] start position; the path's
// steps come from the end of the data, two signed bytes each.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/VmContext.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/lib/SpriteWriter.h"

namespace {

using namespace kelvra;

ObjectManager* g_manager = nullptr;
std::vector<uint8_t> g_moduleSprite, g_frameSprite;

// Four filled-rectangle modules; the framed sprite places each in a frame of its own.
std::vector<uint8_t> spriteBytes(bool framed) {
    tools::SpriteSource s;
    for (int k = 0; k < 4; ++k) {
        tools::SpriteModule m;
        m.kind = 2;
        m.width = 6 + k;
        m.height = 5 + k;
        m.colour = 0xFF000000u | uint32_t(0x203040 * (k + 1));
        s.modules.push_back(m);
        if (framed) {
            s.fmodules.push_back({k, k - 2, 1 - k, k & 3});
            s.frames.push_back({1, k, 0, {0, 0, 6 + k, 5 + k}});
        }
    }
    s.flags = tools::fitSpriteFlags(s);
    return tools::encodeSprite(s);
}

ASprite* loadSprite(const std::vector<uint8_t>& bytes) {
    ASprite* sprite = newObject<ASprite>();
    ByteArray* data = fuzz::byteArrayOf(bytes.data(), bytes.size());
    return sprite && data && sprite->load(data, 0, 0xFFFFFF, true) ? sprite : nullptr;
}

int32_t wrapValue(uint8_t b) {
    return b % 4 == 3 ? -1 : b % 4; // 0 clamps, 1 wraps, anything else neither
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Damaged input prints a diagnostic line each, which goes to /dev/null.
    g_manager = fuzz::startRuntime(8u << 20, 64u << 20);
    g_moduleSprite = spriteBytes(false);
    g_frameSprite = spriteBytes(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12 || size > (1u << 16)) return 0;
    const uint8_t* c = data;
    const int32_t tile = 1 + c[0] % 24;
    const int32_t viewW = c[1] % 96, viewH = c[2] % 96;
    const int32_t bits = c[5];
    const uint8_t* map = data + 12;
    const size_t mapSize = size - 12;
    const size_t headerSize = mapSize < 4 ? mapSize : 4;
    const size_t rest = mapSize - headerSize;
    const size_t cellsSize = bits & 8 ? rest * c[6] / 255 : rest;
    const size_t steps = c[7] % 16;

    zrlib().screenWidth = 64;
    zrlib().screenHeight = 48;
    clearTileLayerStatics();
    Image* screen = Image::createImage(64, 48);
    Graphics* g = screen ? screen->getGraphics() : nullptr;
    ASprite* sprite = loadSprite(bits & 4 ? g_frameSprite : g_moduleSprite);
    if (g && sprite) {
        TileLayerSetup(viewW, viewH, tile, tile);
        TileLayerAlloc(0, true);
        ByteArray* header = fuzz::byteArrayOf(map, headerSize);
        ByteArray* cells = fuzz::byteArrayOf(map + headerSize, cellsSize);
        ByteArray* flags =
            bits & 8 ? fuzz::byteArrayOf(map + headerSize + cellsSize, rest - cellsSize) : nullptr;
        TileLayerInitBuffered(0, header, cells, flags, sprite, bits & 1, bits & 2 ? 32 : 16, wrapValue(c[3]),
                              wrapValue(c[4]));
        int32_t x = int8_t(c[8]) * 4 + int8_t(c[9]), y = int8_t(c[10]) * 4 + int8_t(c[11]);
        for (size_t s = 0; s <= steps; ++s) {
            if (s > 0 && size >= 12 + 2 * s) {
                x += int8_t(data[size - 2 * s]);
                y += int8_t(data[size - 2 * s + 1]);
            }
            TileLayerSetPosition(0, x, y);
            TileLayerDraw(g, int8_t(c[9]) % 8, int8_t(c[11]) % 8, 0);
            TileLayerDraw(nullptr, 0, 0, -1);
            TileLayerScroll(0, x / tile, y / tile);
            TileLayerScroll(0, int8_t(c[8]), int8_t(c[10]));
        }
        TileLayerReset(0);
        TileLayerDraw(g, 0, 0, -1);
    }
    clearPendingException();
    clearTileLayerStatics();
    clearSpriteStatics();
    zrlib().workBuffer1 = zrlib().workBuffer2 = nullptr;
    g_manager->gc(gcflags::kFreeAll);
    return 0;
}
