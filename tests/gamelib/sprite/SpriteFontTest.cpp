#include <gtest/gtest.h>

#include "gamelib/sprite/SpriteFont.h"
#include "runtime/lang/String.h"
#include "tests/gamelib/sprite/SpriteFixture.h"

namespace kelvra::test {
namespace {

class SpriteFontTest : public SpriteFixture {
  protected:
    // Frame 0: markers at y -12, 4, 6 (or only the first two). Frames 1..7: one marker each at x = 10 + f.
    ASprite* font(bool fullMetrics = true) {
        SpriteSource s;
        tools::SpriteModule marker;
        marker.kind = 5;
        s.modules = {marker};
        s.fmodules = {{0, 0, -12, 0}, {0, 0, 4, 0}, {0, 0, 6, 0}};
        s.frames = {{fullMetrics ? 3 : 2, 0, 0, {0, 0, 0, 0}}};
        for (int f = 1; f <= 7; ++f) {
            s.fmodules.push_back({0, 10 + f, 0, 0});
            s.frames.push_back({1, int(s.fmodules.size()) - 1, 0, {0, 0, 0, 0}});
        }
        return load(s);
    }
    static ShortArray* map(std::vector<int16_t> values) {
        ShortArray* a = newShortArray(int32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            (*a)[int32_t(i)] = values[i];
        return a;
    }
};

TEST_F(SpriteFontTest, CharacterMapFindsFirstAndFurtherPairs) {
    ASprite* s = font();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getCharFrame('A'), 1); // no map yet
    s->setCharMap(map({2, 66, 6, 65, 5, 1, 1, 67, 7}));
    EXPECT_EQ(s->getCharFrame('A'), 5);
    EXPECT_EQ(s->getCharFrame('B'), 6);
    EXPECT_EQ(s->getCharFrame('C'), 7);
    EXPECT_EQ(s->getCharFrame('D'), 1);
    // A later record for a bucket replaces the earlier one, keeping the bucket's first pair.
    s->setCharMap(map({2, 66, 6, 65, 5, 1, 1, 67, 7, 1, 1, 69, 3}));
    EXPECT_EQ(s->getCharFrame('C'), 1);
    EXPECT_EQ(s->getCharFrame('E'), 3);
    EXPECT_EQ(s->getCharFrame('A'), 5);
}

TEST_F(SpriteFontTest, MetricsComeFromFrameZeroAndScaleIn8Dot8) {
    ASprite* s = font();
    ASSERT_NE(s, nullptr);
    s->setCharMap(map({1, 32, 3}));
    EXPECT_EQ(s->m_fontTop, 12);
    EXPECT_EQ(s->getFontHeight(), 16);
    EXPECT_EQ(s->getLineSpacing(), 2);
    EXPECT_EQ(s->getSpaceWidth(), 13); // advance of frame 3
    EXPECT_EQ(s->getCharSpacing(), 0);
    s->m_fontScale = 384;
    EXPECT_EQ(s->getFontHeight(), 24);
    EXPECT_EQ(s->getCharWidthScaled(2), 18);
    s->m_fontScale = -1;
    EXPECT_EQ(s->getFontHeight(), 16);
}

TEST_F(SpriteFontTest, BadMapsAndFontsGiveAnEmptyMapAndZeroMetrics) {
    const std::vector<std::vector<int16_t>> bad = {
        {0, 65, 5},                     // no buckets
        {-3},                           // negative bucket count
        {2, 66, 6},                     // ends inside the first pairs
        {2, 66, 6, 65, 5, 1, 3, 67},    // record longer than the map
        {2, 66, 6, 65, 5, 2, 1, 67, 7}, // bucket beyond the count
        {2, 66, 6, 65, 5, 1},           // record cut after its bucket
        {1, 65, 8},                     // a frame past the sprite's eight
        {1, 65, 5, 0, 1, 66, -1},       // a record's frame below 0
    };
    for (const auto& values : bad) {
        ASprite* s = font();
        ASSERT_NE(s, nullptr);
        s->setCharMap(map(values));
        EXPECT_EQ(s->m_charMap, nullptr);
        EXPECT_EQ(s->getCharFrame(66), 1);
        EXPECT_EQ(s->getCharFrame(0), 1);
    }
    ASprite* thin = font(false);
    ASSERT_NE(thin, nullptr);
    thin->setCharMap(map({1, 65, 5}));
    EXPECT_EQ(thin->getCharFrame('A'), 5);
    EXPECT_EQ(thin->getFontHeight(), 0);
    EXPECT_EQ(thin->getLineSpacing(), 0);
    EXPECT_EQ(thin->m_fontTop, 0);
}

TEST_F(SpriteFontTest, StringFindAllSplitsAtEverySeparator) {
    const char16_t text[] = u"ab|c|";
    String* s = String::initFromUnits(text, 0, 5);
    IntArray* out = newIntArray(8);
    EXPECT_EQ(stringFindAll(s, 0, 4, '|', out), 2);
    EXPECT_EQ(ints(out, 3), (std::vector<int32_t>{-1, 2, 4}));
    EXPECT_EQ(stringFindAll(s, 0, 5, '|', out), 3);
    EXPECT_EQ(ints(out, 4), (std::vector<int32_t>{-1, 2, 4, 5}));
    EXPECT_EQ(stringFindAll(s, 1, 2, '|', out), 1);
    EXPECT_EQ(ints(out, 2), (std::vector<int32_t>{0, 2}));
    IntArray* small = newIntArray(2); // too small: the count stays right, nothing is written past it
    EXPECT_EQ(stringFindAll(s, 0, 5, '|', small), 3);
    EXPECT_EQ(ints(small), (std::vector<int32_t>{-1, 2}));
}

TEST_F(SpriteFontTest, BitmapFontIsInertUntilLoadedThenDecodesPackedGlyphs) {
    auto* font = newObject<BitmapFont>();
    font->initFields();
    font->m_chars = String::initFromUnits(u"A", 0, 1);
    font->m_glyphWidths = byteArray({3});
    font->m_glyphStarts = newIntArray(1);
    // Two bits per pixel, four pixels a byte, lowest bits first: row 0 = 1 0 2, row 1 = 0 1 3.
    font->m_glyphData = byteArray({0x21, 0x0D});
    font->m_glyphHeight = 2;
    font->m_spaceWidth = 4;
    font->m_pixelShift = 2;
    font->m_positionMask = 3;
    font->m_bitShift = 1;
    font->m_valueMask = 3;
    font->setColor(0x112233);
    EXPECT_EQ(font->m_colour, int32_t(0xFF112233));
    EXPECT_EQ(font->charWidth('A'), 0);
    EXPECT_FALSE(font->decodeGlyph(0));
    EXPECT_EQ(FontCharAdvance(font, nullptr, 'A', 0, 0), 0);

    font->m_loaded = 1;
    EXPECT_EQ(font->charWidth('A'), 3);
    EXPECT_EQ(font->charWidth(' '), 4);
    EXPECT_EQ(font->charWidth('|'), 0);
    EXPECT_EQ(font->charWidth('Z'), 0);
    const int32_t c = int32_t(0xFF112233), o = int32_t(0xFF00FF00);
    ASSERT_TRUE(font->decodeGlyph(0));
    EXPECT_EQ(ints(font->m_glyphBuffer, 6), (std::vector<int32_t>{c, 0, 0, 0, c, 0})); // no outline yet
    font->setOutlineColor(0x00FF00);
    ASSERT_TRUE(font->decodeGlyph(0));
    EXPECT_EQ(ints(font->m_glyphBuffer, 6), (std::vector<int32_t>{c, 0, o, 0, c, o}));
}

} // namespace
} // namespace kelvra::test
