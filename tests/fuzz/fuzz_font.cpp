// Fuzz target: arbitrary values as a sprite font's character map (and, when the input says so, arbitrary
// bytes as the font sprite), through setCharMap, the metrics it computes and the font calls that read the
// map: character frames, advances, spacing and height at any font scale, and a line of text drawn frame
// by frame. Nothing may crash or read outside the map or the sprite; a map that is taken has its bucket
// count, and a character's frame is either the unknown-character frame or a frame the map names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/SpriteFont.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/vm/Exceptions.h"
#include "tests/fuzz/FontFuzzFormat.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace kelvra;

ObjectManager* g_manager = nullptr;
std::vector<uint8_t> g_builtSprite;

ASprite* loadSprite(const uint8_t* data, size_t size) {
    ByteArray* bytes = fuzz::byteArrayOf(data, size);
    ASprite* sprite = newObject<ASprite>();
    return bytes && sprite && sprite->load(bytes, 0, 0xFFFFFF, true) ? sprite : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Damaged input prints a diagnostic line each, which goes to /dev/null.
    g_manager = fuzz::startRuntime(8u << 20, 64u << 20);
    g_builtSprite = tools::encodeSprite(fuzz::builtFont().sprite);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    const uint8_t control = data[0];
    size_t at = 1;
    const uint8_t* spriteBytes = g_builtSprite.data();
    size_t spriteSize = g_builtSprite.size();
    if (control & 1) {
        if (size < 3) return 0;
        spriteSize = std::min<size_t>(data[1] | data[2] << 8, size - 3);
        spriteBytes = data + 3;
        at = 3 + spriteSize;
    }
    std::vector<int16_t> values;
    for (; at + 1 < size; at += 2)
        values.push_back(int16_t(data[at] | data[at + 1] << 8));

    clearSpriteStatics();
    zrlib().screenWidth = 64;
    zrlib().screenHeight = 48;
    Image* screen = Image::createImage(64, 48);
    javax_microedition_lcdui_Graphics* g = screen ? screen->getGraphics() : nullptr;
    ASprite* font = loadSprite(spriteBytes, spriteSize);
    ShortArray* map = newShortArray(int32_t(values.size()));
    if (g && font && map) {
        for (size_t i = 0; i < values.size(); ++i)
            (*map)[int32_t(i)] = values[i];
        font->m_fontScale = (control >> 1) == 0x7F ? -1 : (control >> 1) * 4;
        font->setCharMap(map);
        fuzz::collectNowAndThen(g_manager);

        if (font->m_bucketCount > 0 &&
            (!font->m_charMap || font->m_charMap->length() != font->m_bucketCount ||
             values[0] != font->m_bucketCount))
            __builtin_trap();
        // The codes and frames of every (code, frame) pair the map could hold.
        std::set<int32_t> codes = {-1, 0, 32, 65, 0x20AC, 0xFFFF}, frames = {1};
        for (size_t i = 1; i + 1 < values.size(); ++i) {
            codes.insert(values[i]);
            frames.insert(values[i + 1]);
        }
        int32_t x = -8;
        for (int32_t c : codes) {
            const int32_t frame = font->getCharFrame(c);
            if (!frames.count(frame) || (c < 0 && frame != 1)) __builtin_trap();
            // A frame the map answers is always the sprite's; the unknown-character frame 1 is only as
            // good as the sprite.
            if (frame != 1 && (frame < 0 || frame >= font->getFrameCount())) __builtin_trap();
            if (frame < font->getFrameCount()) SpriteFrameDraw(font, g, frame, x, 20, 0, 0, 0);
            x += font->getCharWidthScaled(frame) + font->getCharSpacing();
            if (c == ' ') x += font->getSpaceWidth();
        }
        font->getFontHeight();
        font->getLineSpacing();
        font->computeLineSpacing();
        font->computeSpaceWidth();
        font->resetCharSpacing();
    }
    clearPendingException();
    clearSpriteStatics();
    zrlib().workBuffer1 = zrlib().workBuffer2 = nullptr;
    fuzz::collectInput(g_manager);
    return 0;
}
