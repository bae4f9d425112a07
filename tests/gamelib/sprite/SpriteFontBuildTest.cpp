/*
 * Checks that the font builder turns glyph descriptions into a sprite and a character map that the
 * sprite loader and font code can read. Frame 0 carries the metrics, frame 1 the glyph for unknown
 * characters, and the given glyphs follow in order from frame 2.
 */
#include <gtest/gtest.h>

#include "tests/gamelib/sprite/SpriteFixture.h"

namespace kelvra::test {
namespace {

using tools::FontGlyph;

class SpriteFontBuildTest : public SpriteFixture {};

TEST_F(SpriteFontBuildTest, LaysOutMetricsGlyphFramesAndTheCharacterMap) {
    tools::SpriteFontSource font;
    font.ascent = 12;
    font.descent = 4;
    font.lineSpacing = 2;
    font.buckets = 2;
    font.unknown = FontGlyph{0, 2, 1, 0, 1, 3, {255, 255}};
    // The numbers after the code are width, height, left, top and advance, then one coverage byte
    // per pixel.
    font.glyphs = {FontGlyph{'A', 3, 2, 1, 9, 5, {0, 200, 0, 255, 127, 128}},
                   FontGlyph{'B', 1, 1, 0, 8, 6, {255}}, FontGlyph{'C', 1, 1, 0, 8, 7, {255}},
                   FontGlyph{' ', 0, 0, 0, 0, 4, {}}};
    const tools::SpriteFont built = tools::buildSpriteFont(font);
    // Buckets are the code modulo 2: 'B' (66) and ' ' (32) fall in 0, 'A' (65) and 'C' (67) in 1.
    // One first pair per bucket comes first, then records of bucket, pair count and pairs.
    EXPECT_EQ(built.charMap, (std::vector<int16_t>{2, 'B', 3, 'A', 2, 0, 1, ' ', 5, 1, 1, 'C', 4}));

    ASprite* s = load(built.sprite);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->getFrameCount(), 6);
    // Frame 0: font top 12, font height 16, line spacing 2 as the font code derives them.
    EXPECT_EQ(-s->getFModuleOffsetY(0, 0), 12);
    EXPECT_EQ(s->getFModuleOffsetY(0, 1) - s->getFModuleOffsetY(0, 0), 16);
    EXPECT_EQ(s->getFModuleOffsetY(0, 2) - s->getFModuleOffsetY(0, 1), 2);
    // Each glyph frame: the marker at its advance first, then its bitmap.
    EXPECT_EQ(s->getModuleKind(s->getFModuleModule(2, 0)), sprite::kMarker);
    EXPECT_EQ(s->getFModuleOffsetX(2, 0), 5);
    EXPECT_EQ(s->getFModuleOffsetX(2, 1), 1);
    EXPECT_EQ(s->getFModuleOffsetY(2, 1), -9);
    // The space has no bitmap, so its frame holds only the advance marker.
    EXPECT_EQ(s->getFModuleCount(5), 1);
    EXPECT_EQ(s->getFModuleOffsetX(5, 0), 4);
    EXPECT_EQ(s->getFModuleOffsetX(1, 0), 3);
    EXPECT_EQ(uint16_t(s->m_pixelFormat), 0x0200);
    IntArray* rgb = s->decodeModulePixels(s->getFModuleModule(2, 1));
    ASSERT_NE(rgb, nullptr);
    const int32_t key = sprite::kColourKey, white = int32_t(0xFFF8F8F8u);
    // Coverage 127 becomes the key and 128 becomes white.
    EXPECT_EQ(ints(rgb, 6), (std::vector<int32_t>{key, white, key, white, key, white}));
}

TEST_F(SpriteFontBuildTest, RefusesRepeatedCodes) {
    tools::SpriteFontSource font;
    font.glyphs = {FontGlyph{'A', 0, 0, 0, 0, 1, {}}, FontGlyph{'A', 0, 0, 0, 0, 2, {}}};
    EXPECT_THROW(tools::buildSpriteFont(font), tools::SpriteError);
}

} // namespace
} // namespace kelvra::test
