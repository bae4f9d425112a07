/*
 * Turns outline fonts into packed sprite entries. A JSON description is read into settings,
 * FreeType renders the listed characters to 8-bit coverage, buildSpriteFont lays the glyphs out as
 * a sprite with a character map, and encodeSprite and encodeTypedArray turn both into bytes for a
 * PackWriter. The order of the character codes decides the frame numbers, so it is kept from the
 * description to the map. A font pack runs the same path once per font and depends on each run
 * giving the same map. Bad input ends in a SpriteError that names the file or font.
 */
#include "tools/lib/SpriteFontRender.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "tools/lib/PackWriter.h"

namespace kelvra::tools {
namespace {

// Frees the face before the library, because FT_Done_FreeType also destroys the faces still open
// in it. A null member is skipped, so a throw between the two opening calls in renderSpriteFont
// cleans up just what was opened.
struct FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeType() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Halves round upward: 12.5 pixels is 800, and (800 + 32) >> 6 gives 13, while -800 gives -12.
int pixels(FT_Pos v) {
    return int((v + 32) >> 6); // 26.6 fixed point, rounded
}

std::string codeName(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(code));
    return text;
}

// Loads and renders one glyph by index. The face has a single glyph slot that the next load
// overwrites, so the pixels are copied into the result before returning; `code` serves as the
// label and for messages.
FontGlyph glyphOf(FT_Face face, FT_UInt index, int code, const std::string& font) {
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
        throw SpriteError(font + ": cannot render " + codeName(code));
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A blank such as a space has no bitmap area, so its pixel mode does not matter.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0 && bitmap.width > 0)
        throw SpriteError(font + ": " + codeName(code) + " did not render to a grey bitmap");
    // The game's loader refuses image modules above its 8192-pixel work buffer.
    if (uint64_t{bitmap.width} * bitmap.rows > 8192)
        throw SpriteError(font + ": the glyph of " + codeName(code) +
                          " is above 8192 pixels; use a smaller size");
    FontGlyph g;
    g.code = code;
    g.width = int(bitmap.width);
    g.height = int(bitmap.rows);
    // FreeType measures `top` upward from the baseline to the first row; buildSpriteFont negates
    // it for y growing downward.
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.advance = pixels(slot->advance.x);
    for (int y = 0; y < g.height; ++y) {
        // The pitch can be larger than the width, so rows are copied one by one without padding.
        // Coverage then holds exactly width * height bytes, which buildSpriteFont checks.
        const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        g.coverage.insert(g.coverage.end(), row, row + g.width);
    }
    return g;
}

// Code points of UTF-8 text; refuses malformed text and characters past 0xFFFF, which the map cannot hold.
std::vector<int> codePoints(const std::string& text, const std::string& where) {
    std::vector<int> out;
    for (size_t i = 0; i < text.size();) {
        const auto b = uint8_t(text[i]);
        // `n` is the number of continuation bytes that follow the lead byte; -1 marks a stray
        // continuation byte or a longer sequence. The bytes C3 A9 give n = 1 and code 3, then 3 <<
        // 6 | 0x29 = 0xE9.
        int n = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : -1;
        if (n < 0 || i + size_t(n) >= text.size())
            throw SpriteError(where + ": \"characters\" is not UTF-8 of characters up to U+FFFF");
        int code = n == 0 ? b : n == 1 ? b & 0x1F : b & 0x0F;
        for (int k = 1; k <= n; ++k) {
            const auto c = uint8_t(text[i + size_t(k)]);
            if ((c & 0xC0) != 0x80) throw SpriteError(where + ": \"characters\" is not UTF-8");
            code = code << 6 | (c & 0x3F);
        }
        out.push_back(code);
        i += size_t(n) + 1;
    }
    return out;
}

} // namespace

SpriteFontSource renderSpriteFont(const FontRenderSettings& settings) {
    const std::string font = settings.fontFile.string();
    if (settings.pixelSize < 1 || settings.pixelSize > 255)
        throw SpriteError(font + ": size " + std::to_string(settings.pixelSize) + " is outside 1..255");
    FreeType ft;
    if (FT_Init_FreeType(&ft.library) != 0) throw SpriteError("cannot start FreeType");
    if (FT_New_Face(ft.library, font.c_str(), 0, &ft.face) != 0)
        throw SpriteError("cannot read the font " + font);
    // A width of 0 means the same as the height. The size must be set before the metrics below are
    // read or a glyph is loaded.
    if (FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(settings.pixelSize)) != 0)
        throw SpriteError(font + ": no size " + std::to_string(settings.pixelSize));

    SpriteFontSource out;
    const FT_Size_Metrics& m = ft.face->size->metrics;
    out.ascent = pixels(m.ascender);
    // FreeType's descender is negative below the baseline; the sprite font wants a positive
    // distance.
    out.descent = -pixels(m.descender);
    // The metrics' height runs from baseline to baseline, so what is left after ascent and descent
    // is the gap: 17 - 12 - 3 = 2. A font with tighter lines gets 0.
    out.lineSpacing = std::max(0, pixels(m.height) - out.ascent - out.descent);
    out.buckets = settings.buckets;
    // Index 0 is the font's missing-glyph shape. Its code 0 does not enter the character map.
    out.unknown = glyphOf(ft.face, 0, 0, font);
    std::set<int> seen;
    for (int code : settings.codes) {
        if (code < 0 || code > 0xFFFF) throw SpriteError(font + ": character " + std::to_string(code));
        // buildSpriteFont refuses a repeated character, so overlaps between "characters" and
        // "ranges" are dropped here and the first occurrence sets the order.
        if (!seen.insert(code).second) continue;
        const FT_UInt index = FT_Get_Char_Index(ft.face, FT_ULong(code));
        if (index == 0) throw SpriteError(font + " has no glyph for " + codeName(code));
        out.glyphs.push_back(glyphOf(ft.face, index, code, font));
    }
    return out;
}

namespace {

nlohmann::json readDescription(const std::filesystem::path& file) {
    const std::string where = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SpriteError("cannot open " + where);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    nlohmann::json d;
    try {
        d = nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& error) {
        throw SpriteError(where + ": not valid JSON: " + error.what());
    }
    if (!d.is_object()) throw SpriteError(where + ": a font description is a JSON object");
    return d;
}

// The settings of one font object; `folder` resolves its "font".
FontRenderSettings fontSettingsOf(const nlohmann::json& d, const std::filesystem::path& folder,
                                  const std::string& where) {
    FontRenderSettings s;
    if (const auto it = d.find("font"); it != d.end()) {
        if (!it->is_string()) throw SpriteError(where + ": \"font\" must be a path");
        // An absolute path replaces `folder` when joined this way.
        s.fontFile = folder / it->get<std::string>();
    }
    auto intOf = [&](const char* key, int fallback) {
        const auto it = d.find(key);
        if (it == d.end()) return fallback;
        // Compared as 64 bits before narrowing to int. The size has a tighter limit, checked in
        // renderSpriteFont.
        if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 32767)
            throw SpriteError(where + ": \"" + key + "\" must be an integer 0..32767");
        return it->get<int>();
    };
    s.pixelSize = intOf("size", s.pixelSize);
    s.buckets = intOf("buckets", 0);
    if (const auto it = d.find("characters"); it != d.end()) {
        if (!it->is_string()) throw SpriteError(where + ": \"characters\" must be a string");
        s.codes = codePoints(it->get<std::string>(), where);
    }
    if (const auto it = d.find("ranges"); it != d.end()) {
        if (!it->is_array()) throw SpriteError(where + ": \"ranges\" must be an array of [first, last]");
        for (const auto& r : *it) {
            // The order of these tests matters: the elements are read after the array and its
            // length are confirmed. [65, 67] adds 65, 66 and 67.
            const bool ok = r.is_array() && r.size() == 2 && r[0].is_number_integer() &&
                            r[1].is_number_integer() && r[0].get<int64_t>() >= 0 &&
                            r[0].get<int64_t>() <= r[1].get<int64_t>() && r[1].get<int64_t>() <= 0xFFFF;
            if (!ok) throw SpriteError(where + ": a range is [first, last] with 0 <= first <= last <= 65535");
            for (int c = r[0].get<int>(); c <= r[1].get<int>(); ++c)
                s.codes.push_back(c);
        }
    }
    return s;
}

} // namespace

FontRenderSettings loadFontDescription(const std::filesystem::path& file) {
    const FontRenderSettings s = fontSettingsOf(readDescription(file), file.parent_path(), file.string());
    // Checked here and not in fontSettingsOf, because the font objects inside a pack have no
    // characters of their own.
    if (s.codes.empty()) throw SpriteError(file.string() + ": no \"characters\" or \"ranges\"");
    return s;
}

FontPackSource loadFontPackSource(const std::filesystem::path& file) {
    const std::string where = file.string();
    const nlohmann::json d = readDescription(file);
    // Of these outer settings, the codes and the bucket count reach the fonts; path and size come
    // from each font object or the defaults.
    const FontRenderSettings shared = fontSettingsOf(d, file.parent_path(), where);
    if (shared.codes.empty()) throw SpriteError(where + ": no \"characters\" or \"ranges\"");
    FontPackSource out;
    const auto fonts = d.find("fonts");
    if (fonts == d.end() || !fonts->is_array() || fonts->empty())
        throw SpriteError(where + ": \"fonts\" is a non-empty array of font objects");
    for (size_t i = 0; i < fonts->size(); ++i) {
        const std::string at = where + ": font " + std::to_string(i);
        if (!(*fonts)[i].is_object()) throw SpriteError(at + " must be a JSON object");
        if ((*fonts)[i].contains("characters") || (*fonts)[i].contains("ranges"))
            throw SpriteError(at + ": the characters are shared; give them once, outside \"fonts\"");
        FontRenderSettings s = fontSettingsOf((*fonts)[i], file.parent_path(), at);
        // Tests for the key and not for a value of 0, since 0 is a valid request for the automatic
        // count. Fonts with different bucket counts get different maps, which buildFontPack
        // refuses.
        if (!(*fonts)[i].contains("buckets")) s.buckets = shared.buckets;
        s.codes = shared.codes;
        out.fonts.push_back(std::move(s));
    }
    const auto palettes = d.find("palettes");
    if (palettes == d.end() || !palettes->is_array() || palettes->empty())
        throw SpriteError(where + ": \"palettes\" is a non-empty array of 0xAARRGGBB colours");
    for (const auto& p : *palettes) {
        const std::string text = p.is_string() ? p.get<std::string>() : std::string();
        // Ten characters allow eight digits after "0x", so the value fits 32 bits. A non-string
        // entry became empty text above and fails here too.
        const bool hex = text.size() > 2 && text.size() <= 10 && (text.rfind("0x", 0) == 0) &&
                         text.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
        if (!hex) throw SpriteError(where + ": a palette is a \"0xAARRGGBB\" string");
        out.palettes.push_back(uint32_t(std::stoul(text.substr(2), nullptr, 16)));
    }
    return out;
}

std::vector<std::vector<uint8_t>> buildFontPack(const FontPackSource& source) {
    std::vector<std::vector<uint8_t>> fonts;
    std::vector<int16_t> sharedMap;
    for (size_t i = 0; i < source.fonts.size(); ++i) {
        SpriteFont font = buildSpriteFont(renderSpriteFont(source.fonts[i]));
        // The game keeps one map for both fonts: each font's frames must follow it.
        if (i == 0)
            sharedMap = font.charMap;
        else if (font.charMap != sharedMap)
            throw SpriteError("the fonts of a font pack must map the same characters to the same frames");
        // Must come before encodeSprite, which writes the palettes. The packed pixels stay valid
        // because the palettes keep two colours each.
        setFontPalettes(font.sprite, source.palettes);
        fonts.push_back(encodeSprite(font.sprite));
    }
    TypedArraySource map;
    map.kind = 1;
    map.values.assign(sharedMap.begin(), sharedMap.end());
    std::vector<std::vector<uint8_t>> entries{encodeTypedArray(map)};
    entries.insert(entries.end(), fonts.begin(), fonts.end());
    return entries;
}

std::vector<BuiltEntry> fontPackKind(const ManifestEntry& entry) {
    PackWriter writer;
    for (auto& data : buildFontPack(loadFontPackSource(entry.source)))
        writer.addStored(std::move(data));
    // One sub-file: the separator is never used.
    return writer.build(entry.name, u"");
}

// The order of the two addStored calls gives the sprite entry 0 and the map entry 1, the reverse
// of a font pack, where the map comes first.
std::vector<BuiltEntry> spriteFontKind(const ManifestEntry& entry) {
    const SpriteFont font = buildSpriteFont(renderSpriteFont(loadFontDescription(entry.source)));
    TypedArraySource map;
    map.kind = 1;
    map.values.assign(font.charMap.begin(), font.charMap.end());
    PackWriter writer;
    writer.addStored(encodeSprite(font.sprite));
    writer.addStored(encodeTypedArray(map));
    // One sub-file: the separator is never used.
    return writer.build(entry.name, u"");
}

} // namespace kelvra::tools
