#pragma once
// Sprite fonts rendered from an outline font: the glyphs of chosen characters at a pixel size, laid out by
// buildSpriteFont, and the "sprite-font" entry kind of the data set.
#include <filesystem>
#include <string>
#include <vector>

#include "tools/lib/DataSet.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::tools {

inline constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct FontRenderSettings {
    std::filesystem::path fontFile = kDefaultFontFile;
    int pixelSize = 12;
    std::vector<int> codes; // characters to render, each once
    int buckets = 0;        // character map buckets; 0: one per four glyphs
};

// The glyphs of the settings' characters with the font's ascent, descent and line gap in whole pixels;
// the unknown-character glyph is the font's own missing-glyph shape. Throws SpriteError for a font file
// that cannot be read, a size outside 1..255, or a character the font has no glyph for.
SpriteFontSource renderSpriteFont(const FontRenderSettings& settings);

// The settings of a font description, read from JSON:
//   { "font": "DejaVuSans.ttf" (relative to the description; left out: kDefaultFontFile),
//     "size": 12, "characters": " ABC...", "ranges": [[32, 126]], "buckets": 0 }
// "characters" is UTF-8; characters from both are taken once each, in the order given.
FontRenderSettings loadFontDescription(const std::filesystem::path& file);

// The "sprite-font" entry kind: a pack whose entry 0 is the font sprite and entry 1 its character map,
// a short array.
std::vector<BuiltEntry> spriteFontKind(const ManifestEntry& entry);

// The game's font pack: entry 0 the character map the fonts share, then one font sprite per entry of
// "fonts", all with the same characters and the same palettes:
//   { "characters": "...", "ranges": [[32, 126]],            (shared, as in a font description)
//     "fonts": [ { "font": "DejaVuSans-Bold.ttf", "size": 22 }, { "size": 16 } ],
//     "palettes": [ "0xFFFFFFFF", "0xFFA0C8FF", ... ] }        (the glyph colour of each palette)
// A "font" is relative to the source (left out: kDefaultFontFile). Throws SpriteError for a malformed
// source, a character some font lacks, and for no "fonts" or no "palettes".
struct FontPackSource {
    std::vector<FontRenderSettings> fonts;
    std::vector<uint32_t> palettes;
};
FontPackSource loadFontPackSource(const std::filesystem::path& file);
// The pack's entries: the shared map, then the fonts.
std::vector<std::vector<uint8_t>> buildFontPack(const FontPackSource& source);
// The "font-pack" entry kind: a pack of buildFontPack's entries.
std::vector<BuiltEntry> fontPackKind(const ManifestEntry& entry);

} // namespace kelvra::tools
