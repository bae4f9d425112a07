/*
 * Builds sprites and sprite fonts from JSON sources in a temporary folder and reads them back
 * through the runtime's pack and sprite loader. The fixture runs the builder registered for an
 * entry kind, serves the files it returns and opens the pack, so a test can compare the values in
 * the source with what comes out at the far end. Two tests follow that path, one for a PNG sheet
 * and one for a font. The last calls the builders alone and expects a SpriteError for each
 * malformed source.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "gamelib/data/Pack.h"
#include "runtime/lcdui/Graphics.h"
#include "tests/gamelib/sprite/SpriteFixture.h"
#include "tests/tools/support/TempFolder.h"
#include "tools/lib/DataSet.h"
#include "tools/lib/PngSheet.h"
#include "tools/lib/SpriteFontRender.h"

namespace kelvra::test {
namespace {

// 0xF8 and 0x80 have their low three bits clear, so five bits per channel hold them without loss
// and decoded pixels can be compared for equality.
constexpr uint32_t kRed = 0xFFF80000u, kBlue = 0xFF0000F8u, kGrey = 0xFF808080u, kClear = 0x00000000u;

class SpriteSourcesTest : public SpriteFixture {
  protected:
    // Lives for one test, as gtest makes a new fixture object for each. Sheets and the sources
    // that use them go in here side by side, because a source names its sheet by bare file name.
    tools::testing::TempFolder folder;

    std::filesystem::path write(const std::string& name, const std::string& text) {
        const auto path = folder.path() / name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a builder reads it. Opening truncates, which lets a later and shorter text reuse
        // the name.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Builds the entry with its kind, serves its pack files and opens the pack.
    void buildAndOpen(const std::string& kind, const std::filesystem::path& source) {
        // The entry name has to match the one given to open() below, and the files must be served
        // before that call. If the builder refuses the source it throws before the loop body runs,
        // so nothing has been served.
        const tools::ManifestEntry entry{"spr", kind, source, nlohmann::json::object()};
        for (const auto& file : tools::builtinEntryKinds().at(kind)(entry))
            serve(file.name, file.data);
        open("spr");
    }
};

// A 100 x 90 grey sheet: a 4 x 3 red and blue block at (2, 1) and a 3 x 2 block with a transparent pixel
// at (10, 4).
tools::SheetImage sampleSheet() {
    tools::SheetImage sheet{100, 90, std::vector<uint32_t>(9000, kGrey)};
    // Pixels are stored row by row, 100 to a row: (2, 1) is element 102.
    auto at = [&](int x, int y) -> uint32_t& { return sheet.argb[size_t(y) * 100 + size_t(x)]; };
    // An even x + y gives red, so the first row reads red, blue, red, blue. Neighbours differ in
    // both directions, and a decode shifted by one pixel or mirrored left to right would not
    // match.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            at(2 + x, 1 + y) = (x + y) % 2 ? kBlue : kRed;
    // The one pixel with zero alpha; it must come back as the colour key.
    at(10, 4) = kClear;
    at(11, 4) = kRed;
    at(12, 4) = kBlue;
    at(10, 5) = at(11, 5) = at(12, 5) = kBlue;
    return sheet;
}

TEST_F(SpriteSourcesTest, SpriteFromAPngSheetLoadsBackWithItsModulesFramesAndPixels) {
    const auto png = tools::encodePng(sampleSheet());
    std::ofstream(folder.path() / "sheet.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    const auto source = write("hero.json", R"({
      // comments are allowed
      "sheet": "sheet.png",
      "modules": [ { "x": 2, "y": 1, "width": 4, "height": 3 },
                   { "x": 10, "y": 4, "width": 3, "height": 2 },
                   { "kind": 2, "width": 5, "height": 6, "colour": "0xFF00F800" },
                   { "x": 0, "y": 0, "width": 100, "height": 90 } ],
      "frames": [ { "modules": [ { "module": 0 }, { "module": 1, "x": 5, "y": 1, "flags": 1 } ] },
                  { "modules": [ { "frame": 0, "x": 2, "y": 2 } ] },
                  { "modules": [ { "module": 3 }, { "module": 2, "x": -3 } ] } ],
      "animations": [ [ { "frame": 0, "time": 3 }, { "frame": 2, "time": 2, "x": 1, "y": -1 } ] ] })");
    buildAndOpen("sprite", source);
    ASprite* s = PackSpriteLoad(0, 1, 0, 0, false, false);
    ASSERT_NE(s, nullptr);

    // The 9000-pixel module is cut into strips of 81 and 9 rows, placed one below the other.
    ASSERT_EQ(s->m_moduleCount, 5);
    // Modules 0 to 2 keep their source numbers. The whole-sheet module, number 3 in the source,
    // becomes modules 3 and 4.
    EXPECT_EQ(s->getModuleWidth(0), 4);
    EXPECT_EQ(s->getModuleHeight(1), 2);
    EXPECT_EQ(s->getModuleKind(2), 2);
    EXPECT_EQ(s->getModuleHeight(3), 81);
    EXPECT_EQ(s->getModuleHeight(4), 9);
    ASSERT_EQ(s->getFrameCount(), 3);
    EXPECT_EQ(s->getFModuleCount(0), 2);
    EXPECT_EQ(s->getFModuleOffsetX(0, 1), 5);
    EXPECT_EQ(s->getFModuleOffsetY(0, 1), 1);
    // Frame 2 lists two parts but gets three: the strips at y 0 and y 81, then module 2, which
    // moves from place 1 to place 2 and keeps its x of -3.
    EXPECT_EQ(s->getFModuleCount(2), 3);
    EXPECT_EQ(s->getFModuleOffsetY(2, 1), 81);
    EXPECT_EQ(s->getFModuleModule(2, 2), 2);
    EXPECT_EQ(s->getFModuleOffsetX(2, 2), -3);
    // No rectangles were given: the loader computes them, the nested frame included.
    EXPECT_EQ(s->getFrameWidth(0), 8);
    // Module 0 ends at x 4 and module 1 at 5 + 3 = 8, so the width is 8. They end at y 3 and 1 + 2
    // = 3, so the height is 3.
    EXPECT_EQ(s->getFrameHeight(0), 3);
    EXPECT_EQ(s->getFrameWidth(1), 8);
    // Module 2 starts at x -3 and the strips end at 100, which spans 103 pixels.
    EXPECT_EQ(s->getFrameWidth(2), 103);
    ASSERT_EQ(s->getAFrameCount(0), 2);
    EXPECT_EQ(s->getAFrameFrame(0, 1), 2);
    EXPECT_EQ(s->getAFrameTime(0, 0), 3);
    EXPECT_EQ(s->getAFrameOffsetX(0, 1), 1);
    EXPECT_EQ(s->getAFrameOffsetY(0, 1), -1);

    const int32_t red = int32_t(kRed), blue = int32_t(kBlue), key = sprite::kColourKey;
    IntArray* rgb = s->decodeModulePixels(0);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(ints(rgb, 12),
              (std::vector<int32_t>{red, blue, red, blue, blue, red, blue, red, red, blue, red, blue}));
    rgb = s->decodeModulePixels(1);
    ASSERT_NE(rgb, nullptr);
    // Decoding is per module, so the flags that frame 0 sets on this module do not change the
    // order of the pixels.
    EXPECT_EQ(ints(rgb, 6), (std::vector<int32_t>{key, red, blue, blue, blue, blue}));
    rgb = s->decodeModulePixels(4);
    ASSERT_NE(rgb, nullptr);
    // Module 4 starts at sheet row 81, well below both coloured blocks.
    EXPECT_EQ(uint32_t((*rgb)[0]), kGrey);
}

TEST_F(SpriteSourcesTest, SpriteFontPackHoldsTheFontSpriteAndItsCharacterMap) {
    const auto source = write("font.json", R"({ "size": 14, "characters": "AB", "ranges": [[32, 32]],
                                                "buckets": 2 })");
    buildAndOpen("sprite-font", source);
    ASprite* s = PackSpriteLoad(0, 1, 0, 0, false, false);
    ASSERT_NE(s, nullptr);
    // Frame 0 the metrics, frame 1 the unknown glyph, then 'A', 'B' and the space.
    ASSERT_EQ(s->getFrameCount(), 5);
    // The metrics frame carries its numbers as y offsets: minus the top, then the bottom relative
    // to the baseline. Offsets of -13 and 4, for instance, would mean a top of 13 and a height of
    // 17.
    const int top = -s->getFModuleOffsetY(0, 0), height = s->getFModuleOffsetY(0, 1) + top;
    EXPECT_GT(top, 8);
    EXPECT_LT(top, 16);
    EXPECT_GT(height, top);
    EXPECT_GE(s->getFModuleOffsetY(0, 2), s->getFModuleOffsetY(0, 1));
    // One palette in ARGB1555: the colour key and white.
    EXPECT_EQ(ints(s->getPalette(0), 2), (std::vector<int32_t>{sprite::kColourKey, int32_t(0xFFF8F8F8u)}));
    // The unknown glyph, 'A' and 'B' share one layout: a marker whose x offset is the advance,
    // then the bitmap. The space has no bitmap and is checked after the loop.
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(s->getModuleKind(s->getFModuleModule(frame, 0)), sprite::kMarker);
        EXPECT_GT(s->getFModuleOffsetX(frame, 0), 4); // the advance
        ASSERT_EQ(s->getFModuleCount(frame), 2);
        const int module = s->getFModuleModule(frame, 1);
        // The glyph stands on the baseline: its top row above it, inside the font's top.
        EXPECT_LT(s->getFModuleOffsetY(frame, 1), 0);
        EXPECT_GE(s->getFModuleOffsetY(frame, 1), -top);
        IntArray* rgb = s->decodeModulePixels(module);
        ASSERT_NE(rgb, nullptr);
        const auto pixels = ints(rgb, s->getModuleWidth(module) * s->getModuleHeight(module));
        // Both colours must occur, since a blank bitmap or a solid block would also have a
        // plausible size and position.
        EXPECT_GT(std::count(pixels.begin(), pixels.end(), int32_t(0xFFF8F8F8u)), 5);
        EXPECT_GT(std::count(pixels.begin(), pixels.end(), sprite::kColourKey), 0);
    }
    EXPECT_EQ(s->getFModuleCount(4), 1); // the space: its advance and no bitmap
    EXPECT_GT(s->getFModuleOffsetX(4, 0), 0);

    // 'B' (66) and the space (32) head bucket 0, 'A' (65) bucket 1.
    auto* map = static_cast<ShortArray*>(PackReadEntryArray(1));
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->classId(), classTable().idOf(Cls::ShortArray));
    std::vector<int> values(map->data(), map->data() + map->length());
    // The bucket count 2 comes first, then the head pairs 66, 3 and 65, 2. A bucket is the
    // character code modulo 2, so the even codes 66 and 32 collide and the space's pair 32, 4
    // follows later.
    EXPECT_EQ(values, (std::vector<int>{2, 66, 3, 65, 2, 0, 1, 32, 4}));

    // A character is drawn as frame getCharFrame(c); an unknown one as frame 1.
    s->setCharMap(map);
    EXPECT_EQ(s->getCharFrame('A'), 2);
    EXPECT_EQ(s->getCharFrame('B'), 3);
    EXPECT_EQ(s->getCharFrame(' '), 4);
    EXPECT_EQ(s->getCharFrame(0x4E00), 1);
    // Counts the pixels a frame leaves on a black image. The baseline is at y 24 and the font's
    // top is below 16, so a glyph starts at row 9 or lower and is not cut off.
    auto litPixels = [&](int32_t frame) {
        Image* image = Image::createImage(32, 32);
        Graphics* g = image->getGraphics();
        g->setColor(0);
        g->fillRect(0, 0, 32, 32);
        SpriteFrameDraw(s, g, frame, 8, 24, 0, 0, 0);
        IntArray* out = newIntArray(32 * 32);
        image->getRGB(out, 0, 32, 0, 0, 32, 32);
        const auto rgb = ints(out, 32 * 32);
        // The alpha bits are masked off because opaque black is not zero as a whole.
        return std::count_if(rgb.begin(), rgb.end(), [](int32_t p) { return (p & 0xFFFFFF) != 0; });
    };
    EXPECT_GT(litPixels(s->getCharFrame('A')), 5);
    EXPECT_EQ(litPixels(s->getCharFrame(' ')), 0);
}

TEST_F(SpriteSourcesTest, BadSourcesAreRefused) {
    // A valid 2 x 2 sheet, so the cases that use it fail for their own fault and not for the
    // image.
    const auto png = tools::encodePng(tools::SheetImage{2, 2, std::vector<uint32_t>(4, kRed)});
    std::ofstream(folder.path() / "s.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    write("broken.png", "not a png");
    // Each case breaks one rule. Some are only wrong in relation to the rest: x 1 plus width 2
    // passes the edge of the 2-pixel sheet, frame 1 is named where only frame 0 exists, and the
    // range 70 to 65 runs backwards.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"sprite", R"({ "sheet": "missing.png", "modules": [ { "width": 1, "height": 1 } ] })"},
        {"sprite", R"({ "sheet": "broken.png", "modules": [ { "width": 1, "height": 1 } ] })"},
        {"sprite", R"({ "modules": [ { "width": 1, "height": 1 } ] })"},
        {"sprite", R"({ "sheet": "s.png", "modules": [ { "x": 1, "width": 2, "height": 1 } ] })"},
        {"sprite", R"({ "sheet": "s.png", "modules": [ { "kind": 8 } ] })"},
        {"sprite", R"({ "sheet": "s.png", "modules": [ { "kind": 3, "params": [1] } ] })"},
        {"sprite", R"({ "sheet": "s.png", "frames": [ { "modules": [ { "module": 0 } ] } ] })"},
        {"sprite", R"({ "frames": [ { "modules": [ { "frame": 1 } ] } ] })"},
        {"sprite", R"({ "frames": [ { "modules": [ { "x": 1 } ] } ] })"},
        {"sprite", R"({ "frames": [ {} ], "animations": [ [ { "frame": 1 } ] ] })"},
        {"sprite", R"({ "frames": [ { "rect": [1, 2] } ] })"},
        {"sprite", R"({ "modules": [ { "kind": 2, "colour": "red" } ] })"},
        {"sprite", R"([])"},
        {"sprite-font", R"({ "size": 12 })"},
        {"sprite-font", R"({ "size": 0, "characters": "A" })"},
        {"sprite-font", R"({ "font": "missing.ttf", "characters": "A" })"},
        {"sprite-font", R"({ "characters": "\u4e00" })"}, // a character DejaVu Sans does not draw
        {"sprite-font", R"({ "ranges": [[70, 65]] })"},
    };
    for (const auto& [kind, text] : cases) {
        SCOPED_TRACE(text);
        const tools::ManifestEntry entry{"x", kind, write("bad.json", text), nlohmann::json::object()};
        // The type matters: an error from the JSON parser or the file system that got through
        // unconverted would fail the test.
        EXPECT_THROW(tools::builtinEntryKinds().at(kind)(entry), tools::SpriteError);
    }
}

} // namespace
} // namespace kelvra::test
