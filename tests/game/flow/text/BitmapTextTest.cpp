// Bitmap-font text with a builder-made font whose glyphs fill their cells, so a painted text covers
// exactly the box it was measured to: wrapping, anchors, the character limit, the escapes that outlast a
// text, palette codes, and a text of more lines than the break table holds.
#include "game/flow/text/BitmapText.h"
#include "runtime/lang/String.h"
#include "tests/game/flow/FlowFixture.h"

namespace kelvra::test {
namespace {

// White and red of the font's palettes, through their 5-bit green.
constexpr uint16_t kWhite = 0xFFDF, kRed = 0xF800;

// Holds one font and the latest canvas for the tests. The expected numbers follow from the font's
// advances: A and D are 4 pixels wide, B and E 5, C 6 and a space 3. Glyphs are 10 high and lines
// advance by 11, so two lines measure 21.
class BitmapTextTest : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        font = knownFont();
        ASSERT_NE(font, nullptr);
        canvas = picture(200, 120);
    }
    static String* text(const std::u16string& units) {
        // The length is passed explicitly, so control units such as the palette codes go in as
        // they are.
        return String::initFromUnits(units.data(), 0, static_cast<int32_t>(units.size()));
    }
    // The table starts with the line count n, followed by an end index and a width per line, so
    // only 1 + 2n shorts mean anything. The array itself is longer, and the rest is left out of
    // the comparison. A null table gives an empty vector.
    static std::vector<int16_t> table(ShortArray* t) {
        std::vector<int16_t> out;
        for (int32_t i = 0; t && i < 1 + 2 * (*t)[0]; ++i)
            out.push_back((*t)[i]);
        return out;
    }
    // Each call paints on a new picture, so the box covers this text alone. The font is not reset,
    // so bold and underline carry from one call to the next, which BoldAndUnderlineOutlastTheText
    // relies on.
    Box paint(const std::u16string& units, int32_t x, int32_t y, int32_t anchor) {
        canvas = picture(200, 120);
        StringDraw(font, canvas->getGraphics(), text(units), nullptr, x, y, anchor, true);
        return paintedBox(canvas);
    }

    ASprite* font = nullptr;
    Image* canvas = nullptr;
};

TEST_F(BitmapTextTest, WrapsAsTheBreakTableShows) {
    struct Case {
        const char* name;
        std::u16string text;
        int32_t width;
        std::vector<int16_t> expected; // n, then end and width per line
    };
    // The end index counts the space at a break but the width does not: "A B" at 4 gives end 2
    // with width 4. In "AB CD EA" at 12, "AB" and its space already fill 9 + 3 = 12, so "CD" moves
    // down whole.
    const Case cases[] = {
        {"an empty text is one empty line", u"", 100, {1, 0, 0}},
        {"A B, the space past the width", u"A B", 4, {2, 2, 4, 3, 5}},
        {"A B, the B past the width", u"A B", 8, {2, 2, 4, 3, 5}},
        {"a line feed ends its line at itself", u"A\nB", 100, {2, 1, 4, 3, 5}},
        {"trailing spaces past the width give a last, empty line", u"A   ", 7, {2, 4, 4, 4, 0}},
        {"a word wider than the width stays whole", u"ABC", 1, {1, 3, 15}},
        {"bold widens every glyph by one", u"\\^A B", 100, {1, 5, 14}},
        {"the words move down whole", u"AB CD EA", 12, {3, 3, 9, 6, 10, 8, 9}},
    };
    for (const Case& c : cases) {
        // The bold escape outlasts its text and would widen the glyphs of the next case.
        font->m_fontBold = false;
        EXPECT_EQ(table(TextWrap(font, text(c.text), c.width)), c.expected) << c.name;
    }
}

TEST_F(BitmapTextTest, MeasuresAndPaintsAsThePartsEdgeCasesSay) {
    // An empty text still measures one line high.
    StringSize(font, text(u""), nullptr);
    EXPECT_EQ(flow().text.textWidth, 0);
    EXPECT_EQ(flow().text.textHeight, kFontHeight);

    // Anchor 40: the end of the widest line at x, the bottom of the last line at y.
    EXPECT_EQ(paint(u"AB\nA", 100, 50, 40), (Box{91, 29, 100, 50}));
    // "AB" is 4 + 5 = 9 wide and two lines are 21 high, so with anchor 0 the box runs from (100,
    // 50) to (109, 71).
    EXPECT_EQ(paint(u"AB\nA", 100, 50, 0), (Box{100, 50, 109, 71}));
    // Anchor 3 centres both ways with halves rounded down: 100 - 9/2 = 96 and 50 - 21/2 = 40.
    EXPECT_EQ(paint(u"AB\nA", 100, 50, 3), (Box{96, 40, 105, 61}));

    // A line feed: the box's second line starts after it, one line advance down.
    ShortArray* lines = TextWrap(font, text(u"A\nB"), 100);
    canvas = picture(200, 120);
    TextBoxDraw(font, canvas->getGraphics(), text(u"A\nB"), lines, 10, 10, 0, -1, 0, -1);
    // The right edge comes from the B on the second line, 10 + 5 = 15, and the bottom from two
    // lines, 10 + 21 = 31.
    EXPECT_EQ(paintedBox(canvas), (Box{10, 10, 15, 31}));
}

TEST_F(BitmapTextTest, TheCharacterLimitCutsPaintingButNotThePlace) {
    const Box whole = paint(u"ABCDE", 100, 50, 17);
    // paint() replaces canvas, so the full picture has to be kept before the limited one is made.
    Image* full = canvas;
    EXPECT_EQ(whole, (Box{88, 50, 112, 60}));
    // Three characters take 4 + 5 + 6 = 15 pixels from the left edge of the whole word, 100 - 24/2
    // = 88, and so end at 103. Centring the cut text itself would have started it at 93.
    flow().text.textCharLimit = 3;
    const Box cut = paint(u"ABCDE", 100, 50, 17);
    flow().text.textCharLimit = -1;
    EXPECT_EQ(cut, (Box{88, 50, 103, 60})) << "A, B and C where the whole word puts them";
    // The equal left edge does not prove equal glyph places, so the shared part is compared pixel
    // by pixel.
    for (int32_t y = 50; y < 60; ++y)
        for (int32_t x = 88; x < 103; ++x)
            ASSERT_EQ(pixel(canvas, x, y), pixel(full, x, y)) << x << "," << y;
    EXPECT_EQ(flow().text.textWidth, 24) << "the measurement keeps the whole word";
}

TEST_F(BitmapTextTest, BoldAndUnderlineOutlastTheText) {
    EXPECT_EQ(paint(u"\\^A", 10, 10, 0), (Box{10, 10, 15, 20})) << "bold: painted twice, one pixel apart";
    EXPECT_TRUE(font->m_fontBold);
    // The escape toggles: it turned bold on in the first text and turns it off here before the A
    // is drawn, so the glyph is back to 4 pixels wide.
    EXPECT_EQ(paint(u"\\^A", 10, 10, 0), (Box{10, 10, 14, 20})) << "the second text starts bold";
    EXPECT_FALSE(font->m_fontBold);
    paint(u"\\_A", 10, 10, 0);
    EXPECT_TRUE(font->m_fontUnderline);
    // A text of nothing but the escape still switches the underline.
    paint(u"\\_", 10, 10, 0);
    EXPECT_FALSE(font->m_fontUnderline);
}

TEST_F(BitmapTextTest, PaletteCodesAndTheSavedPalette) {
    // The literal is split because B and C are hexadecimal digits: written in one piece, "\x01B"
    // would be read as a single escape. Unit 1 announces a palette code and the unit after it is
    // the palette, with 255 returning to the saved one.
    const std::u16string units = u"A\x01\x01"
                                 u"B\x01\xFF"
                                 u"C\\1D";
    ShortArray* lines = TextWrap(font, text(units), 100);
    canvas = picture(200, 120);
    font->setPalette(0);
    TextBoxDraw(font, canvas->getGraphics(), text(units), lines, 0, 0, 0, -1, 0, -1);
    // The codes take no width, so the glyphs start at 0, 4, 9 and 15, and each sample lies one
    // pixel inside its glyph.
    EXPECT_EQ(pixel(canvas, 1, 5), kWhite) << "A";
    EXPECT_EQ(pixel(canvas, 5, 5), kRed) << "B after code 1, 1";
    EXPECT_EQ(pixel(canvas, 10, 5), kWhite) << "C after code 1, 255: the palette of the box's start";
    EXPECT_EQ(pixel(canvas, 16, 5), kRed) << "D after the escape \\1";
    EXPECT_EQ(font->getCurrentPalette(), 0) << "a palette code does not outlast the box";

    // An invalid palette changes nothing.
    paint(u"\x01\x07"
          u"A\\9B",
          0, 0, 0);
    EXPECT_EQ(pixel(canvas, 1, 5), kWhite);
    EXPECT_EQ(pixel(canvas, 5, 5), kWhite);
}

TEST_F(BitmapTextTest, ABoxPastItsLastLinePaintsNothingAndResetsTheRange) {
    ShortArray* lines = TextWrap(font, text(u"A"), 100);
    // A leftover range, set so that the reset below can be seen even though nothing is painted.
    flow().text.textRangeStart = 2;
    flow().text.textRangeEnd = 3;
    canvas = picture(200, 120);
    TextBoxDraw(font, canvas->getGraphics(), text(u"A"), lines, 0, 0, 3, -1, 0, 5);
    EXPECT_EQ(paintedBox(canvas), Box{});
    EXPECT_EQ(flow().text.textRangeStart, -1);
    EXPECT_EQ(flow().text.textRangeEnd, -1);
    EXPECT_EQ(flow().text.textCharLimit, -1);
}

TEST_F(BitmapTextTest, TwoHundredLinesKeepTheTableAndTheLastLineTakesTheRest) {
    std::u16string units;
    for (int i = 0; i < 200; ++i)
        units += u"A\n";
    String* s = text(units);
    testing::internal::CaptureStdout();
    // The output is captured because wrapping more lines than fit prints a message, and the test
    // wants it once rather than once per lost line.
    ShortArray* lines = TextWrap(font, s, 100);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->length(), kTextBreakTableShorts);
    EXPECT_EQ((*lines)[0], kTextMaxLines);
    // Counting from 0, line k has its feed at unit 2k + 1, and its end index is also stored at
    // entry 2k + 1. That is why both sides read the same here, 295.
    EXPECT_EQ((*lines)[2 * 147 + 1], 2 * 147 + 1) << "line 148 ends at its line feed";
    EXPECT_EQ((*lines)[2 * 148 + 1], 400) << "line 149 ends at the text's end";
    // The last entry covers the remaining 52 lines, yet its width is that of one A and not their
    // sum.
    EXPECT_EQ((*lines)[2 * 148 + 2], 4);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;

    // Painting the box reaches every line of the text.
    Image* tall = picture(20, 200 * (kFontHeight + kLineSpacing));
    TextBoxDraw(font, tall->getGraphics(), s, lines, 0, 0, 0, -1, 0, -1);
    // The lines folded into the last entry are still painted one below the other. The 200th starts
    // at 199 * 11 and adds only the glyph height, ending at 2199.
    EXPECT_EQ(paintedBox(tall), (Box{0, 0, 4, 199 * (kFontHeight + kLineSpacing) + kFontHeight}));
}

} // namespace
} // namespace kelvra::test
