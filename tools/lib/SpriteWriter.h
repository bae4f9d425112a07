#pragma once
// Sprites for the data builder: the binary sprite layout the game's loader reads (flags word, modules,
// frame modules, frames, aframes, animations and the optional image block with palettes and packed
// module pixels), and the packers of every pixel format.
//
// The writer writes what it is given, with the flags as given; fitSpriteFlags adds the width bits a
// source needs. Values that the chosen widths cannot carry are refused with SpriteError rather than
// truncated, so a sprite never reads back different from its source.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/lib/DataSet.h"

namespace kelvra::tools {

class SpriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct SpriteModule {
    int kind = 0;     // 0 image, 1 rect outline, 2 filled rect, 3 arc, 4 filled arc, 5 marker, 6/7 triangles
    int x = 0, y = 0; // image source position (written with flag 0x20)
    int width = 0, height = 0;
    uint32_t colour = 0;         // 0xAARRGGBB, kinds 1-4, 6, 7
    std::vector<int> params;     // start, arc (kinds 3, 4); x1, y1, x2, y2 (kinds 6, 7)
    std::vector<uint8_t> pixels; // packed pixel bytes in the image block
};

// index is the full 10-bit module or frame index: its bits 8-9 go to flags bits 6-7.
struct SpriteFModule {
    int index = 0;
    int x = 0, y = 0;
    int flags = 0; // bits 0-3 flip and turn, 0x10 nested frame
};

struct SpriteFrame {
    int count = 0;                       // frame modules
    int first = 0;                       // first frame module
    int rectCount = 0;                   // rectangles in the table (flag 0x8000)
    std::array<int, 4> rect{0, 0, 0, 0}; // x, y, width, height (written unless flag 0x1000)
};

struct SpriteAFrame {
    int frame = 0; // full 10-bit index
    int time = 1;
    int x = 0, y = 0;
    int flags = 0;
};

struct SpriteAnim {
    int count = 0;
    int first = 0;
};

struct SpriteSource {
    uint32_t flags = 0;
    std::vector<SpriteModule> modules;
    std::vector<SpriteFModule> fmodules;
    std::vector<std::array<int, 4>> rectTable; // flag 0x8000
    std::vector<SpriteFrame> frames;
    std::vector<SpriteAFrame> aframes;
    std::vector<SpriteAnim> anims;
    // The image block (flag 0x01000000).
    int paletteFormat = 0x5515;
    std::vector<std::vector<uint16_t>> palettes; // ARGB1555 colours
    int coloursPerPalette = 0;                   // 0: the first palette's size (256 is written as 0)
    int pixelFormat = 0x1600;
};

inline constexpr uint32_t kSpriteImageData = 0x01000000;

// The sprite's bytes. Throws SpriteError for a value its field cannot hold.
std::vector<uint8_t> encodeSprite(const SpriteSource& sprite);
// The flags with the 16-bit width bits (module sizes, frame values, aframe offsets, pixel lengths) that
// the source's values need added.
uint32_t fitSpriteFlags(const SpriteSource& sprite);

// The "colour" field of a description object: 0xAARRGGBB as a number or as a "0x..." / "#..."
// hexadecimal string; opaque black when left out. Throws SpriteError for anything else.
uint32_t colourField(const nlohmann::json& object, const std::string& where);

// ARGB1555 from 0xAARRGGBB: alpha 0 gives a transparent colour.
uint16_t colour5515(uint32_t argb);

// Packs palette indices (and, for 0xA256, one alpha per pixel) in a pixel format. colours is the palette
// size (it sets the index width of 0x64F0). Throws SpriteError for an index the format cannot carry.
std::vector<uint8_t> packPixels(int format, const std::vector<uint8_t>& indices, int colours,
                                const std::vector<uint8_t>* alphas = nullptr);
// The format that packs all the given modules smallest; 0xA256 when alphas are needed.
int choosePixelFormat(const std::vector<std::vector<uint8_t>>& modules, int colours, bool needsAlpha);

// A decoded picture sheet, 0xAARRGGBB row by row.
struct SheetImage {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};

// The sprite of a description whose image modules name rectangles of the sheet (x, y, width, height;
// their pixels are ignored): one palette of the sheet's colours in ARGB1555 (transparent pixels become
// the colour key; alpha between 0 and 255 selects 0xA256 with an alpha plane), the smallest pixel format,
// and image modules above 8192 pixels cut into strips of whole rows, the frame modules that place them
// repeated for each strip where the module's own flip and turn flags put it. Throws SpriteError for more
// than 256 colours, a rectangle outside the sheet, a module wider than 8192 pixels or an index past 1023.
SpriteSource buildSpriteFromSheet(const SheetImage& sheet, SpriteSource description);

// One rendered glyph: a coverage bitmap (one byte per pixel, row by row) placed at (left, -top) from the
// pen on the baseline, and the pen advance. An empty bitmap is allowed (the space).
struct FontGlyph {
    int code = 0;
    int width = 0, height = 0;
    int left = 0, top = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;
};

struct SpriteFontSource {
    int ascent = 0, descent = 0, lineSpacing = 0;
    FontGlyph unknown; // drawn for characters the map does not hold
    std::vector<FontGlyph> glyphs;
    int buckets = 0; // 0: one bucket per four glyphs
};

struct SpriteFont {
    SpriteSource sprite;
    std::vector<int16_t> charMap;
};

// A font laid out as the game's font sprites are: module 0 a marker; frame 0 the metrics (the y offsets
// of its three marker frame modules are -ascent, descent and descent + line spacing); frame 1 the glyph
// for unknown characters and frame 2 + i glyph i, each with the marker at its advance as frame module 0
// and its bitmap (coverage 128 and above opaque) after it; palette format 0x5515 with the colour key and
// white. The character map: bucket count B, B first pairs (code, frame), then per fuller bucket its index,
// the count of its further pairs and those pairs. Throws SpriteError for more than 1022 glyphs, a repeated
// code or a code outside 0..65535.
SpriteFont buildSpriteFont(const SpriteFontSource& font);
// Gives a font sprite of buildSpriteFont one palette per colour (0xAARRGGBB), the glyphs painted in it.
// Throws SpriteError for no colours or more than 16.
void setFontPalettes(SpriteSource& font, const std::vector<uint32_t>& colours);

// A sprite description read from JSON; image modules name rectangles of the sheet:
//   { "sheet": "hero.png",                      (PNG, relative to the description; no image modules: none)
//     "flags": 0,                                (further flag bits; the width bits are added as needed)
//     "modules": [ { "x": 0, "y": 0, "width": 16, "height": 16 },                      (an image)
//                  { "kind": 2, "width": 4, "height": 4, "colour": "0xFFFF0000", "params": [] } ],
//     "frames": [ { "modules": [ { "module": 0, "x": 0, "y": 0, "flags": 0 },
//                                { "frame": 1, "x": 2, "y": 3 } ],              (a nested frame)
//                   "rect": [0, 0, 16, 16],
//                   "rects": [ [0, 0, 8, 8], [4, 4, 8, 8] ] } ],  (the frame's rectangles in the rect table)
//     "animations": [ [ { "frame": 0, "time": 2, "x": 0, "y": 0, "flags": 0 } ] ],
//                   (or numbered: { "7": [ ... ], "29": [ ... ] } with "otherAnimations": [ ... ] for
//                    every number left out below "animationCount", default one past the highest)
//     "palettes": [ { "0xFFFFFFFF": "0xFF8080FF" },     (further palettes: the sheet's with colours replaced,
//                   [ "0xFF808080" ] ] }                  or colours by index, the last filling the rest)
// When no frame gives "rect" the rectangles are left to the loader (flag 0x1000); otherwise a frame
// without one gets (0, 0, 0, 0). Throws SpriteError for a malformed description, naming `where`.
SpriteSource parseSpriteDescription(const nlohmann::json& description, const std::string& where);

// A description file's JSON (comments allowed). Throws SpriteError when it cannot be read or parsed.
nlohmann::json readDescriptionFile(const std::filesystem::path& file);

// The sprite of a description file: its sheet read, cut and packed by buildSpriteFromSheet, then its
// further palettes (a colour the sheet does not have is refused). halfSize: the sheet and the
// description halved first (tools/lib/SpriteHalfScale.h).
SpriteSource loadSpriteDescription(const std::filesystem::path& file, bool halfSize = false);

// The "sprite" entry kind: a pack of one stored entry, the sprite of the source description; the
// setting "halfSize": true writes it at half size.
std::vector<BuiltEntry> spriteKind(const ManifestEntry& entry);

} // namespace kelvra::tools
