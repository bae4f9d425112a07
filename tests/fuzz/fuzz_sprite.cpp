// Fuzz target: arbitrary bytes as sprite data. The loader must refuse what it cannot take and never
// crash or read outside its buffers; a sprite it accepts must survive every accessor walk, the bounds of
// every frame and aframe, marker queries, module decoding in every palette and the palette operations.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/VmContext.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace kelvra;

ObjectManager* g_manager = nullptr;

void walk(ASprite* s) {
    IntArray* out = newIntArray(4);
    const int32_t frames = std::min(s->getFrameCount(), 64);
    for (int32_t f = 0; f < frames; ++f) {
        for (int32_t i = 0; i < s->getFModuleCount(f); ++i) {
            s->getFModuleModule(f, i);
            s->getFModuleOffsetX(f, i);
            s->getFModuleBounds(out, f, i, 3, -4, i & 7);
        }
        SpriteFrameBounds(s, out, f, 0, 0, f & 7);
        s->getFrameX(f);
        s->getFrameWidth(f);
        for (int32_t n = 0; n <= s->getFrameRectCount(f) && n < 8; ++n)
            s->getFrameRect(f, n, out, n & 3);
        s->getFrameMarkers(f, nullptr, true, -1);
    }
    for (int32_t a = 0; a < std::min(s->m_animCount, 32); ++a)
        for (int32_t k = 0; k < s->getAFrameCount(a); ++k) {
            s->getAFrameFrame(a, k);
            s->getAFrameRect(a, k, 0, out, 1, true);
            SpriteAnimFrameBounds(s, out, a, k, 1, 1, k & 7);
        }
    for (int32_t p = 0; p < s->m_paletteCount; ++p) {
        s->setPaletteAlpha(p, 0x80, p & 1, p & 2);
        s->tintPalette(p, 0x123456);
        s->setPaletteAlphaFromLast(p);
        s->buildCacheImages(p, 0, -1, p > 0 ? p - 1 : -1);
        s->buildCacheImages(p, 0, -1, -1);
    }
    s->addPalette();
    s->freeRawData();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Damaged input prints a diagnostic line each, which goes to /dev/null.
    g_manager = fuzz::startRuntime(8u << 20, 96u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    clearSpriteStatics();
    ByteArray* bytes = fuzz::byteArrayOf(data, size);
    ASprite* sprite = newObject<ASprite>();
    if (bytes && sprite && sprite->load(bytes, 0, 0xFFFFFF, true)) walk(sprite);
    clearPendingException();
    clearSpriteStatics();
    zrlib().workBuffer1 = zrlib().workBuffer2 = nullptr;
    g_manager->gc(gcflags::kFreeAll);
    return 0;
}
