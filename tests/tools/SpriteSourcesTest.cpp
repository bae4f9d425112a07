/*
 * Tests what is fed to the sprite encoder: JSON descriptions turned into flat lists, PNG sheets
 * encoded and decoded, and glyphs rendered for a font. Frames and animations do not hold their
 * parts but point into shared lists by a first index and a count, so the tests follow those
 * numbers. Refused input shows as a SpriteError. The last test builds the whole sample data set
 * and reads the start of its font pack.
 */
#include "tools/lib/DataSet.h"
#include "tools/lib/PngSheet.h"
#include "tools/lib/SpriteFontRender.h"
#include "tools/lib/SpriteWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvra::tools {
namespace {

TEST(SpriteSourcesTest, DescriptionsBecomeTheSourceTheWriterTakes) {
    // JSON has no hexadecimal numbers, so a colour may be a string such as "#80FF0000" or a
    // decimal number: 4278190335 is 0xFF0000FF. In the same way the flags 4096 are 0x1000.
    const auto d = nlohmann::json::parse(R"({
      "flags": 4096,
      "modules": [ { "x": 3, "y": 4, "width": 5, "height": 6 },
                   { "kind": 4, "width": 7, "height": 8, "colour": "#80FF0000", "params": [0, 90] },
                   { "kind": 6, "colour": 4278190335, "params": [0, 0, 4, 0] } ],
      "frames": [ { "modules": [ { "module": 1, "x": -2, "y": 3, "flags": 5 }, { "module": 0 } ] },
                  { "modules": [ { "frame": 0, "x": 1 } ], "rect": [1, 2, 3, 4] } ],
      "animations": [ [ { "frame": 1, "time": 4, "flags": 2 } ], [] ] })");
    const SpriteSource s = parseSpriteDescription(d, "d");
    ASSERT_EQ(s.modules.size(), 3u);
    EXPECT_EQ(s.modules[0].x, 3);
    EXPECT_EQ(s.modules[0].height, 6);
    EXPECT_EQ(s.modules[1].colour, 0x80FF0000u);
    EXPECT_EQ(s.modules[1].params, (std::vector<int>{0, 90}));
    EXPECT_EQ(s.modules[2].colour, 0xFF0000FFu);
    // The modules of both frames run on in one list: frame 0 owns elements 0 and 1, and frame 1
    // starts at 2. That third element names a frame instead of a module, so the parser sets 0x10
    // itself, although the JSON gives it no flags.
    ASSERT_EQ(s.fmodules.size(), 3u);
    EXPECT_EQ(s.fmodules[0].index, 1);
    EXPECT_EQ(s.fmodules[0].x, -2);
    EXPECT_EQ(s.fmodules[0].flags, 5);
    EXPECT_EQ(s.fmodules[2].index, 0);
    EXPECT_EQ(s.fmodules[2].flags, 0x10); // a nested frame
    ASSERT_EQ(s.frames.size(), 2u);
    EXPECT_EQ(s.frames[1].first, 2);
    EXPECT_EQ(s.frames[1].count, 1);
    EXPECT_EQ(s.frames[1].rect, (std::array<int, 4>{1, 2, 3, 4}));
    // A rectangle was given, so the frames carry theirs; the flags stay as written.
    EXPECT_EQ(s.flags, 0x1000u);
    ASSERT_EQ(s.anims.size(), 2u);
    EXPECT_EQ(s.anims[1].count, 0);
    EXPECT_EQ(s.aframes[0].frame, 1);
    EXPECT_EQ(s.aframes[0].time, 4);

    // Without any rectangle the loader computes them.
    EXPECT_EQ(parseSpriteDescription(nlohmann::json::parse(R"({ "frames": [ {} ] })"), "d").flags, 0x1000u);
    EXPECT_EQ(
        parseSpriteDescription(nlohmann::json::parse(R"({ "frames": [ { "rect": [0, 0, 1, 1] } ] })"), "d")
            .flags,
        0u);
}

TEST(SpriteSourcesTest, NumberedAnimationsFillTheirGapsUpToTheCount) {
    // The arguments after the text mean no callback, exceptions on a syntax error, and comments
    // allowed.
    const auto parse = [](const char* text) {
        return parseSpriteDescription(nlohmann::json::parse(text, nullptr, true, true), "d");
    };
    const SpriteSource s = parse(R"({ "frames": [ {}, {}, {} ],
        "animationCount": 6, "otherAnimations": [ { "frame": 0, "time": 9 } ],
        "animations": { "4": [ { "frame": 2 }, { "frame": 1 } ], "1": [ { "frame": 1, "time": 3 } ] } })");
    // Numbers 0, 2, 3 and 5 are the others' aframe each; 1 and 4 their own, in number order.
    std::vector<std::vector<int>> shown;
    // Each animation is resolved through its first index and count into plain frame numbers, so
    // the comparison does not depend on where the aframes lie.
    for (const SpriteAnim& a : s.anims) {
        std::vector<int> frames;
        for (int k = 0; k < a.count; ++k)
            frames.push_back(s.aframes[size_t(a.first + k)].frame);
        shown.push_back(frames);
    }
    EXPECT_EQ(shown, (std::vector<std::vector<int>>{{0}, {1}, {0}, {0}, {2, 1}, {0}}));
    // Animation 0 is a gap, so the filler with time 9 comes first. Animation 1 follows with time
    // 3, although the JSON lists 4 before it.
    EXPECT_EQ(s.aframes[0].time, 9);
    EXPECT_EQ(s.aframes[1].time, 3);
    // The highest number is 2, so the count becomes 3. An empty "otherAnimations" lets 0 and 1
    // stay empty, whereas leaving the key out makes such a gap an error, as the first refusal
    // shows.
    EXPECT_EQ(parse(R"({ "frames": [ {} ], "animations": { "2": [ { "frame": 0 } ] },
                         "otherAnimations": [] })")
                  .anims.size(),
              3u)
        << "the count defaults past the highest";

    const struct {
        const char* why;
        const char* text;
    } refusals[] = {
        {"animation 0 has nothing", R"({ "frames": [ {} ], "animations": { "1": [ { "frame": 0 } ] } })"},
        {"a key is not a number", R"({ "frames": [ {} ], "animations": { "x": [ { "frame": 0 } ] } })"},
        {"the count is below a number",
         R"({ "frames": [ {} ], "animationCount": 1, "animations": { "1": [ { "frame": 0 } ] } })"},
        {"a count without numbers",
         R"({ "frames": [ {} ], "animationCount": 2, "animations": [ [ { "frame": 0 } ] ] })"},
        {"neither form", R"({ "frames": [ {} ], "animations": 3 })"},
    };
    for (const auto& r : refusals)
        EXPECT_THROW(parse(r.text), SpriteError) << r.why;
}

TEST(SpriteSourcesTest, PngSheetsKeepTheirPixelsAndRefuseOtherBytes) {
    // The half-transparent pixels catch a codec that multiplies colours by alpha: with alpha 0x7F,
    // a blue of 3 would be stored as 1 and come back as 2.
    const SheetImage sheet{
        3, 2, {0xFF102030u, 0x80FFFFFFu, 0x00000000u, 0xFF000000u, 0xFFFFFFFFu, 0x7F010203u}};
    const SheetImage back = decodePng(encodePng(sheet));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.argb, sheet.argb);
    auto bytes = encodePng(sheet);
    // Half the file still begins with the PNG signature, so looking at the first bytes alone would
    // not reveal the damage.
    bytes.resize(bytes.size() / 2);
    EXPECT_THROW(decodePng(bytes), SpriteError);
    EXPECT_THROW(decodePng({'G', 'I', 'F', '8'}), SpriteError);
    // A 2 x 2 image needs four pixels and gets three.
    EXPECT_THROW(encodePng(SheetImage{2, 2, {1, 2, 3}}), SpriteError);
}

TEST(SpriteSourcesTest, RenderedGlyphsHaveCoverageAdvancesAndTheFontsMetrics) {
    FontRenderSettings settings;
    settings.pixelSize = 20;
    // Glyphs keep the order of first appearance, so indexes 0, 1 and 2 below are W, the space and
    // the full stop. Sizes are checked against bounds instead of exact values, so small
    // differences in rendering do not matter.
    settings.codes = {'W', ' ', '.', 'W'};
    const SpriteFontSource font = renderSpriteFont(settings);
    EXPECT_GT(font.ascent, 14);
    EXPECT_GT(font.descent, 2);
    EXPECT_GE(font.lineSpacing, 0);
    ASSERT_EQ(font.glyphs.size(), 3u); // a repeated character is rendered once
    const FontGlyph& w = font.glyphs[0];
    EXPECT_EQ(w.code, 'W');
    EXPECT_GT(w.width, 10);
    EXPECT_GT(w.advance, 10);
    EXPECT_EQ(w.coverage.size(), size_t(w.width) * size_t(w.height));
    EXPECT_GT(std::count_if(w.coverage.begin(), w.coverage.end(), [](uint8_t c) { return c >= 128; }), 20);
    EXPECT_EQ(font.glyphs[1].width * font.glyphs[1].height, 0); // the space draws nothing
    EXPECT_GT(font.glyphs[1].advance, 2);
    EXPECT_LT(font.glyphs[2].top, 5); // the full stop sits on the baseline
    EXPECT_FALSE(font.unknown.coverage.empty());

    settings.pixelSize = 200; // 'W' would be a module above 8192 pixels
    EXPECT_THROW(renderSpriteFont(settings), SpriteError);
}

TEST(SpriteSourcesTest, SampleDataSetHoldsTheFontPack) {
    const ArchiveReader archive(buildSampleDataSet(KELVRA_SOURCE_DIR).archiveBytes());
    const auto pack = archive.entry("/font");
    // Two entries in one sub-file: the font sprite and its character map.
    ASSERT_GE(pack.size(), 6u);
    // Both numbers are 16 bits wide with the low byte first, and the size check above covers the
    // four bytes read.
    EXPECT_EQ(pack[0] | pack[1] << 8, 2);
    EXPECT_EQ(pack[2] | pack[3] << 8, 1);
}

} // namespace
} // namespace kelvra::tools
