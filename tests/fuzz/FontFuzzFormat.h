#pragma once
// The input layout of fuzz_font, shared with font_seeds, and the font both build. Byte 0: bit 0 set, the
// sprite is in the input (a 16-bit little-endian length, then that many sprite bytes); clear, the built
// font below is used. Bits 1 to 7 give the font scale (0x7F: none). The rest is the character map, 16-bit
// little-endian values.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/lib/SpriteWriter.h"

namespace kelvra::fuzz {

// A small font laid out as the data builder lays out the game's fonts: ten glyphs of plain blocks (no
// outline font needed), in three buckets.
inline tools::SpriteFont builtFont() {
    tools::SpriteFontSource source;
    source.ascent = 9;
    source.descent = 3;
    source.lineSpacing = 2;
    source.buckets = 3;
    auto glyph = [](int code, int width) {
        tools::FontGlyph g;
        g.code = code;
        g.width = width;
        g.height = 7;
        g.top = 7;
        g.advance = width + 1;
        g.coverage.assign(size_t(width) * 7, 0);
        for (size_t i = 0; i < g.coverage.size(); i += 2)
            g.coverage[i] = 255;
        return g;
    };
    source.unknown = glyph(0, 4);
    const int codes[] = {' ', 'A', 'B', 'C', 'a', 'e', '0', '9', 0xE9, 0x20AC};
    for (int code : codes)
        source.glyphs.push_back(glyph(code, 1 + code % 5));
    return tools::buildSpriteFont(source);
}

inline std::vector<uint8_t> charMapBytes(const std::vector<int16_t>& map) {
    std::vector<uint8_t> out;
    for (int16_t v : map) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return out;
}

} // namespace kelvra::fuzz
