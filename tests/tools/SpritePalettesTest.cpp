// Sprite descriptions with further palettes (the sheet's colours replaced), a pack entry that names a
// sprite description, and the game's font pack.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/tools/support/PackEntries.h"
#include "tests/tools/support/TempFolder.h"
#include "tools/lib/DataSet.h"
#include "tools/lib/PackWriter.h"
#include "tools/lib/PngSheet.h"
#include "tools/lib/SpriteFontRender.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::tools {
namespace {

// Descriptions, sheet and pack sources are written side by side in one folder, because they name
// one another by relative file names.
class SpritePalettesTest : public ::testing::Test {
  protected:
    void write(const std::string& name, const std::string& text) {
        std::ofstream(temp_.path() / name, std::ios::binary) << text;
    }
    // One opaque red pixel is followed by one opaque blue pixel. The sheet's own palette therefore
    // has two colours in that order, and the palettes expected below are two entries long. Call
    // this before loading a description that names the sheet.
    void writeSheet() {
        const std::vector<uint8_t> png = encodePng(SheetImage{2, 1, {0xFFFF0000u, 0xFF0000FFu}});
        std::ofstream(temp_.path() / "sheet.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    // KELVRA_SOURCE_DIR is joined to the path as a neighbouring string literal, so it must be
    // defined with its quotes.
    ManifestEntry entry(const std::string& name, const std::string& kind, const std::string& source) {
        return ManifestEntry{name, kind, temp_.path() / source,
                             nlohmann::json{{"string-pool", KELVRA_SOURCE_DIR "/data/string_pool.tsv"}}};
    }
    testing::TempFolder temp_;
};

// Palette 0 comes from the sheet, and each object in "palettes" adds one more. An object maps a
// sheet colour to its replacement and leaves colours it does not name as they are, so the first
// changes only red and the second only blue.
TEST_F(SpritePalettesTest, FurtherPalettesReplaceTheSheetsColours) {
    writeSheet();
    write("s.json", R"({ "sheet": "sheet.png", "modules": [ { "width": 2, "height": 1 } ],
                         "palettes": [ { "0xFFFF0000": "0xFF00FF00" }, { "0xFF0000FF": "0x00000000" } ] })");
    const SpriteSource s = loadSpriteDescription(temp_.path() / "s.json");
    // Opaque palette colours carry bit 15: red is 0x7C00 in five bits a channel and becomes
    // 0xFC00. The key 0x7C1F has that bit clear, so it differs from an opaque magenta, 0xFC1F.
    const uint16_t red = colour5515(0xFFFF0000u) | 0x8000, blue = colour5515(0xFF0000FFu) | 0x8000,
                   green = colour5515(0xFF00FF00u) | 0x8000;
    ASSERT_EQ(s.palettes.size(), 3u);
    EXPECT_EQ(s.palettes[0], (std::vector<uint16_t>{red, blue}));
    EXPECT_EQ(s.palettes[1], (std::vector<uint16_t>{green, blue}));
    EXPECT_EQ(s.palettes[2], (std::vector<uint16_t>{red, 0x7C1F})) << "a transparent colour becomes the key";

    // 0xFF123456 does not occur in the sheet, and a replacement for an absent colour is an error
    // instead of being ignored.
    write("bad.json", R"({ "sheet": "sheet.png", "modules": [ { "width": 2, "height": 1 } ],
                           "palettes": [ { "0xFF123456": "0xFF00FF00" } ] })");
    EXPECT_THROW(loadSpriteDescription(temp_.path() / "bad.json"), SpriteError);
}

TEST_F(SpritePalettesTest, AColourListGivesAPaletteByIndexItsLastColourFillingTheRest) {
    writeSheet();
    // An array goes by palette index and not by the colour it replaces. The single grey is
    // repeated for the second index, while the list of two fits the sheet exactly.
    write("s.json", R"({ "sheet": "sheet.png", "modules": [ { "width": 2, "height": 1 } ],
                         "palettes": [ [ "0xFF808080" ], [ "0xFF00FF00", "0xFFFFFFFF" ] ] })");
    const SpriteSource s = loadSpriteDescription(temp_.path() / "s.json");
    const uint16_t grey = colour5515(0xFF808080u) | 0x8000, green = colour5515(0xFF00FF00u) | 0x8000,
                   white = colour5515(0xFFFFFFFFu) | 0x8000;
    ASSERT_EQ(s.palettes.size(), 3u);
    EXPECT_EQ(s.palettes[1], (std::vector<uint16_t>{grey, grey}));
    EXPECT_EQ(s.palettes[2], (std::vector<uint16_t>{green, white}));

    // An empty list has no last colour to repeat, three colours are more than the sheet's two, and
    // "red" is not a colour value.
    for (const char* palettes :
         {R"([ [] ])", R"([ [ "0xFF000000", "0xFF000000", "0xFF000000" ] ])", R"([ [ "red" ] ])"}) {
        write("bad.json",
              std::string(
                  R"({ "sheet": "sheet.png", "modules": [ { "width": 2, "height": 1 } ], "palettes": )") +
                  palettes + " }");
        EXPECT_THROW(loadSpriteDescription(temp_.path() / "bad.json"), SpriteError) << palettes;
    }
}

TEST_F(SpritePalettesTest, FramesListTheirRectanglesInTheRectTable) {
    // The rectangles of all frames lie end to end in one table, and each frame keeps a count. The
    // last frame has both keys, but only its "rects" go into the table; its single "rect" is the
    // frame's own rectangle.
    const SpriteSource s = parseSpriteDescription(nlohmann::json::parse(R"({
      "frames": [ { "rects": [ [1, 2, 3, 4], [-5, -6, 7, 8] ] }, {}, { "rect": [0, 0, 1, 1], "rects": [ [9, 9, 9, 9] ] } ] })"),
                                                  "d");
    EXPECT_EQ(s.rectTable, (std::vector<std::array<int, 4>>{{1, 2, 3, 4}, {-5, -6, 7, 8}, {9, 9, 9, 9}}));
    EXPECT_EQ(s.frames[0].rectCount, 2);
    EXPECT_EQ(s.frames[1].rectCount, 0);
    EXPECT_EQ(s.frames[2].rectCount, 1);
    EXPECT_EQ(s.flags, 0x8000u) << "the rect table's flag; the frame rectangles are given";
    // The refused lists have three numbers instead of four, a value as large as 40000, and a
    // number where a rectangle belongs.
    for (const char* rects : {R"([ [1, 2, 3] ])", R"([ [1, 2, 3, 40000] ])", R"([ 1 ])"})
        EXPECT_THROW(
            parseSpriteDescription(
                nlohmann::json::parse(std::string(R"({ "frames": [ { "rects": )") + rects + " } ] }"), "d"),
            SpriteError)
            << rects;
}

TEST_F(SpritePalettesTest, APackEntryMayNameASpriteDescription) {
    writeSheet();
    write("s.json", R"({ "sheet": "sheet.png", "modules": [ { "width": 2, "height": 1 } ] })");
    write("p.json", R"({ "entries": [ { "empty": true }, { "sprite": "s.json" } ] })");
    write("bad.json", R"({ "entries": [ { "sprite": "missing.json" } ] })");
    // The kind's function is called straight from the table, without a manifest or an archive. The
    // sprite's entry must equal a direct encoding of the same description, so the pack adds
    // nothing to it, and the empty entry still takes slot 0.
    const auto files = builtinEntryKinds().at("pack")(entry("/p", "pack", "p.json"));
    ASSERT_EQ(files.size(), 1u);
    const auto entries = testing::readSingleFilePack(files[0].data);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].method.has_value());
    EXPECT_EQ(entries[1].data, encodeSprite(loadSpriteDescription(temp_.path() / "s.json")));
    // The missing description must reach the caller as a PackError, the pack's own error type.
    EXPECT_THROW(builtinEntryKinds().at("pack")(entry("/b", "pack", "bad.json")), PackError);
}

// Two fonts give three entries, the character map first and then the fonts. One map can serve both
// because they have the same characters, so the map built from the small font alone must match
// entry 0.
TEST_F(SpritePalettesTest, TheFontPackSharesOneMapAndThePalettes) {
    write("f.json", R"({ "characters": "AB_ ", "fonts": [ { "size": 20 }, { "size": 10 } ],
                         "palettes": ["0xFFFFFFFF", "0xFF0000FF", "0xFF00FF00"] })");
    const FontPackSource source = loadFontPackSource(temp_.path() / "f.json");
    ASSERT_EQ(source.fonts.size(), 2u);
    EXPECT_EQ(source.fonts[1].pixelSize, 10);
    EXPECT_EQ(source.fonts[1].codes, (std::vector<int>{'A', 'B', '_', ' '}));
    const auto entries = buildFontPack(source);
    ASSERT_EQ(entries.size(), 3u);
    const SpriteFont small = buildSpriteFont(renderSpriteFont(source.fonts[1]));
    TypedArraySource map;
    map.kind = 1;
    map.values.assign(small.charMap.begin(), small.charMap.end());
    EXPECT_EQ(entries[0], encodeTypedArray(map));
    EXPECT_NE(entries[1], entries[2]);

    // In turn these lack a font, lack palettes, give one font its own characters, lack characters
    // and name a colour by a word. The third is refused because a font with other characters could
    // not use the shared map.
    for (const char* bad :
         {R"({ "characters": "A", "fonts": [], "palettes": ["0xFFFFFFFF"] })",
          R"({ "characters": "A", "fonts": [ {} ] })",
          R"({ "characters": "A", "fonts": [ { "characters": "B" } ], "palettes": ["0xFFFFFFFF"] })",
          R"({ "fonts": [ {} ], "palettes": ["0xFFFFFFFF"] })",
          R"({ "characters": "A", "fonts": [ {} ], "palettes": ["white"] })"}) {
        write("bad.json", bad);
        EXPECT_THROW(loadFontPackSource(temp_.path() / "bad.json"), SpriteError) << bad;
    }
}

} // namespace
} // namespace kelvra::tools
