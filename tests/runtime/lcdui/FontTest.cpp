/*
 * Pins down how the runtime measures and draws text with its one fixed font. Absolute numbers and
 * one full picture fix the widths, the metrics and the glyph pixels. The other drawing tests take
 * the ink of a text drawn at the origin, shift and cut it, and compare it with what a call under
 * test left on its own target. The loaded font is shared by the whole process, so the test that
 * makes loading fail has to load the real file again before it ends.
 */
#include <climits>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "runtime/lang/String.h"
#include "runtime/lcdui/Font.h"
#include "runtime/lcdui/SystemFont.h"
#include "runtime/vm/ClassTable.h"
#include "tests/runtime/lcdui/LcduiFixture.h"

namespace kelvra::test {
namespace {

using Font = javax_microedition_lcdui_Font;
using lcdui::SystemFont;

// The metrics and widths below are those of DejaVuSans.ttf (fonts-dejavu-core) at 16 pixels,
// rendered monochrome: the fixed font the runtime draws all text with.
constexpr int32_t kAscent = 15;
// The ascent of 15 leaves 4 rows from the baseline down.
constexpr int32_t kHeight = 19;
constexpr int32_t kWidthHi = 15; // "Hi": 'H' 12, 'i' 3

String* text(const char* s) {
    return String::initFromCString(s);
}

// The length comes from the view, so a text may hold a 0 unit or surrogates, which the char
// overload cannot pass on.
String* text(std::u16string_view units) {
    return newStringFromChars(units.data(), int32_t(units.size()));
}

class FontVariantsTest : public LcduiBothVariantsFixture {};
class FontTest : public LcduiFixture {};

TEST_P(FontVariantsTest, EveryFontHasTheFixedFontsMetricsWhateverItAskedFor) {
    Font* plain = Font::create(Font::FACE_SYSTEM, Font::STYLE_PLAIN, Font::SIZE_MEDIUM);
    Font* fancy =
        Font::create(Font::FACE_PROPORTIONAL, Font::STYLE_BOLD | Font::STYLE_ITALIC, Font::SIZE_LARGE);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(fancy, nullptr);
    EXPECT_EQ(plain->classId(), classTable().idOf(Cls::javax_microedition_lcdui_Font));
    // Face, style and size have no effect on the metrics: the large bold italic font is as high as
    // the plain medium one.
    for (Font* f : {plain, fancy}) {
        EXPECT_EQ(f->getHeight(), kHeight);
        EXPECT_EQ(f->getBaselinePosition(), kAscent);
    }
    // What was asked for is still stored and answered, even though drawing and measuring do not
    // follow it.
    EXPECT_EQ(fancy->getFace(), Font::FACE_PROPORTIONAL);
    // 3 is STYLE_BOLD | STYLE_ITALIC, both bits kept together.
    EXPECT_EQ(fancy->getStyle(), 3);
    EXPECT_EQ(fancy->getSize(), Font::SIZE_LARGE);
    EXPECT_TRUE(plain->isPlain());
    EXPECT_FALSE(fancy->isPlain());
    EXPECT_TRUE(fancy->isBold());
    EXPECT_TRUE(fancy->isItalic());
    EXPECT_FALSE(fancy->isUnderlined());

    // init() clears everything.
    Font* empty = newObject<Font>();
    // The metrics are filled in by create, so an object that was only allocated answers 0 even
    // though the system font is loaded.
    EXPECT_EQ(empty->getHeight(), 0);
    EXPECT_EQ(empty->getBaselinePosition(), 0);
    EXPECT_EQ(empty->classId(), classTable().idOf(Cls::javax_microedition_lcdui_Font));
}

KELVRA_BOTH_VARIANTS(FontVariantsTest);

TEST_F(FontTest, WidthsAreFixedNumbersAndBadRangesMeasureZero) {
    Font* f = Font::create(0, 0, 0);
    // Everything printed inside is collected and must come to nothing, so bad ranges measure zero
    // without a report.
    std::string output = printed([&] {
        EXPECT_EQ(f->stringWidth(text("Hi")), kWidthHi);
        EXPECT_EQ(f->stringWidth(text("Kelvra")), 47);
        EXPECT_EQ(f->charWidth(u'W'), 17);
        EXPECT_EQ(f->charWidth(u' '), 5);
        EXPECT_EQ(f->stringWidth(text("")), 0);
        EXPECT_EQ(f->stringWidth(nullptr), 0);
        // The arguments are offset and length: 1 and 2 pick "Hi" out of "xHiy".
        EXPECT_EQ(f->substringWidth(text("xHiy"), 1, 2), kWidthHi);

        CharArray* chars = newCharArray(3);
        (*chars)[0] = u'x', (*chars)[1] = u'H', (*chars)[2] = u'i';
        EXPECT_EQ(f->charsWidth(chars, 1, 2), kWidthHi);
        // Each pair is bad for both the three chars and the two-character string: (2, 2) would end
        // at 4. With (INT_MAX, 1) the sum of offset and length does not fit in an int, so a bounds
        // check that simply adds them would go wrong.
        for (auto [offset, length] :
             {std::pair{2, 2}, std::pair{-1, 1}, std::pair{0, -1}, std::pair{INT_MAX, 1}}) {
            EXPECT_EQ(f->charsWidth(chars, offset, length), 0);
            EXPECT_EQ(f->substringWidth(text("Hi"), offset, length), 0);
        }
        EXPECT_EQ(f->charsWidth(nullptr, 0, 1), 0);
        EXPECT_EQ(Font::measureTextWidth(text("Hi"), 1, 0), 0);

        // A 0 unit ends the text; a surrogate pair is one character.
        EXPECT_EQ(f->stringWidth(text(std::u16string_view(u"Hi\0W", 4))), kWidthHi);
        EXPECT_EQ(f->charWidth(0), 0);
        // A surrogate without its partner still has a width. The pair must come out narrower than
        // two such units, which fails if its halves are measured one by one. No exact width is
        // fixed here.
        const int32_t lone = f->charWidth(char16_t(0xD83D));
        EXPECT_GT(lone, 0);
        EXPECT_LT(f->stringWidth(text(u"\xD83D\xDE00")), 2 * lone);
    });
    EXPECT_EQ(output, "");
}

// Every set pixel of the target, as (x, y, value).
std::set<std::tuple<int32_t, int32_t, uint16_t>> inkOf(Image* image, uint16_t background) {
    // A pixel that has the background value is not recorded, so text in exactly that colour would
    // look like no text at all. Keeping the value in each entry makes one comparison cover both
    // position and colour.
    std::set<std::tuple<int32_t, int32_t, uint16_t>> ink;
    pixels::Surface s = image->surface();
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x)
            if (s.row(y)[x] != background) ink.insert({x, y, s.row(y)[x]});
    return ink;
}

// The ink of a text drawn with TOP | LEFT at (0, 0) on a target just as big as its box, moved by
// (dx, dy) and cut to a target of the given size.
std::set<std::tuple<int32_t, int32_t, uint16_t>> movedInk(const char* s, int32_t dx, int32_t dy,
                                                          int32_t width, int32_t height) {
    // 64 columns leave room for the texts used here, the widest being "Hi" at 15.
    Canvas box = whiteOnBlack(64, kHeight);
    box.g->drawString(text(s), 0, 0, Graphics::TOP | Graphics::LEFT);
    std::set<std::tuple<int32_t, int32_t, uint16_t>> moved;
    // Pixels moved off the target are dropped, just as drawing there must drop them. With dx = -5,
    // only box columns 5 and up remain.
    for (auto [x, y, v] : inkOf(box.image, 0))
        if (x + dx >= 0 && x + dx < width && y + dy >= 0 && y + dy < height)
            moved.insert({x + dx, y + dy, v});
    return moved;
}

// movedInk draws through drawString too, so the tests built on it would not notice if every glyph
// changed in the same way. This picture is what ties the glyphs to fixed pixels. Rows 3 to 14
// carry ink, which ends just above the baseline at 15, and the stem of the 'i' stands in column 13
// because the 'H' takes up 12.
TEST_F(FontTest, TheTextPixelsAreFixed) {
    Canvas c = whiteOnBlack(kWidthHi, kHeight);
    c.g->drawString(text("Hi"), 0, 0, Graphics::TOP | Graphics::LEFT);
    EXPECT_EQ(picture(c.image), art(R"(
...............
...............
...............
.#........#..#.
.#........#..#.
.#........#....
.#........#..#.
.#........#..#.
.##########..#.
.#........#..#.
.#........#..#.
.#........#..#.
.#........#..#.
.#........#..#.
.#........#..#.
...............
...............
...............
...............
)"));
}

TEST_F(FontTest, AnchorsPlaceTheBoxFromTheRawPoint) {
    // The sizes keep every box below whole: the lowest one ends at 24 + 19 = 43 and the leftmost
    // starts at 0. A mismatch is therefore a wrong position and never a cut edge.
    constexpr int32_t W = 48, H = 48, x = 20, y = 24;
    struct Case {
        const char* text;
        int32_t anchor;
        int32_t left, top; // the box's top-left corner
    };
    const int32_t T = Graphics::TOP, B = Graphics::BOTTOM, L = Graphics::LEFT, R = Graphics::RIGHT,
                  HC = Graphics::HCENTER, VC = Graphics::VCENTER, BL = Graphics::BASELINE;
    // The cases together give the order in which bits are looked at: HCENTER, RIGHT, LEFT across
    // and BASELINE, BOTTOM, TOP down. If an anchor other than 0 has no bit for one direction, the
    // box goes to coordinate 0 there and the point is ignored. Centring halves the width as an
    // integer, so "Hi" starts at 20 - 15 / 2 = 13.
    const Case cases[] = {
        {"Hi", T | L, x, y},
        {"Hi", 0, x, y},                          // 0 means TOP | LEFT
        {"Hi", B | R, x - kWidthHi, y - kHeight}, // ends just above and left of the point
        {"Hi", T | HC, x - 7, y},                 // 15 wide: x - 7 .. x + 7
        {"H", T | HC, x - 6, y},                  // 12 wide: x - 6 .. x + 5
        {"Hi", BL | L, x, y - kAscent},           // the baseline at y
        {"Hi", T, 0, y},                          // no horizontal bit: the left edge
        {"Hi", L, x, 0},                          // no vertical bit: the top edge
        {"Hi", VC | L, x, 0},                     // VCENTER is no vertical bit for text
        {"Hi", T | R | HC, x - 7, y},             // HCENTER overrides RIGHT
        {"Hi", T | B | L, x, y - kHeight},        // BOTTOM overrides TOP
        {"Hi", B | BL | L, x, y - kAscent},       // BASELINE overrides BOTTOM
        {"Hi", T | L | R, x - kWidthHi, y},       // RIGHT overrides LEFT
    };
    for (const Case& k : cases) {
        // A new target for each case, because ink from an earlier one would stay and add up.
        Canvas c = whiteOnBlack(W, H);
        c.g->drawString(text(k.text), x, y, k.anchor);
        EXPECT_EQ(inkOf(c.image, 0), movedInk(k.text, k.left, k.top, W, H))
            << k.text << " anchor " << k.anchor;
    }
}

TEST_F(FontTest, NeitherTranslationNorClipMoveOrCutTheTextOnlyTheTargetsEdges) {
    // One point lies well inside, one hangs over the top left and one over the bottom right. At
    // (40, 30) on a 48 x 40 target, 8 columns and 10 rows of the box are left.
    for (auto [x, y] : {std::pair{10, 8}, std::pair{-5, -7}, std::pair{40, 30}}) {
        Canvas c = whiteOnBlack(48, 40);
        // If text followed the translation, the ink would move by (7, 5); if it followed the clip,
        // at most one pixel would be left. Shapes such as fillRect obey both, so text is the
        // exception.
        c.g->translate(7, 5);
        c.g->setClip(0, 0, 1, 1);
        c.g->drawString(text("Hi"), x, y, 0);
        EXPECT_EQ(inkOf(c.image, 0), movedInk("Hi", x, y, 48, 40)) << x << "," << y;
    }
    // Far off the target: nothing, and nothing written outside it.
    Canvas c = whiteOnBlack(8, 8);
    // BOTTOM | RIGHT takes the box's width and height off the point, and INT_MIN - 15 does not fit
    // in 32 bits. A wrapped result could land back on the target.
    for (auto [x, y] :
         {std::pair{INT_MIN, 0}, std::pair{INT_MAX, 0}, std::pair{0, INT_MIN}, std::pair{0, INT_MAX}})
        c.g->drawString(text("Hi"), x, y, Graphics::BOTTOM | Graphics::RIGHT);
    EXPECT_TRUE(inkOf(c.image, 0).empty());
}

TEST_F(FontTest, TextUsesOnlyTheColoursRgbAndNeverWritesTheBackground) {
    // A target whose every pixel differs; text of colour word 0 (a fresh Graphics) comes out black.
    Image* image = Image::createImage(24, kHeight);
    pixels::Surface s = image->surface();
    // The values run from 0x100 to 0x2C7, so no two pixels are alike and none is 0. Black ink can
    // thus be told from every background pixel, and any stray write shows.
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x)
            s.row(y)[x] = uint16_t(0x100 + y * 24 + x);
    Graphics* g = Graphics::create(image);
    g->drawString(text("Hi"), 0, 0, 0);
    // Used only as a mask. Its entries carry the white they were drawn in, which is why the lookup
    // below asks for kWhite although the text on this target is black.
    const auto ink = movedInk("Hi", 0, 0, 24, kHeight);
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x) {
            const bool inked = ink.count({x, y, kWhite}) != 0;
            EXPECT_EQ(s.row(y)[x], inked ? 0 : 0x100 + y * 24 + x) << x << "," << y;
        }

    // The colour's RGB truncated to 565; even the one colour whose RGB is the background key is drawn.
    for (uint32_t colour : {0x123456u, 0x00F81Fu}) {
        Canvas c = whiteOnBlack(kWidthHi, kHeight);
        c.g->setColor(int32_t(colour));
        c.g->drawString(text("Hi"), 0, 0, 0);
        // Same positions, new value: 0x123456 becomes (2 << 11) | (13 << 5) | 10 = 0x11AA.
        std::set<std::tuple<int32_t, int32_t, uint16_t>> expected;
        for (auto [x, y, v] : movedInk("Hi", 0, 0, kWidthHi, kHeight))
            expected.insert({x, y, pixels::rgb888To565(colour)});
        EXPECT_EQ(inkOf(c.image, 0), expected) << std::hex << colour;
    }
}

TEST_F(FontTest, CharsSubstringsAndBadArgumentsDrawLikeTheirString) {
    const auto hi = movedInk("Hi", 2, 1, 40, 24);
    CharArray* chars = newCharArray(4);
    (*chars)[0] = u'x', (*chars)[1] = u'H', (*chars)[2] = u'i', (*chars)[3] = u'y';
    std::string output = printed([&] {
        Canvas sub = whiteOnBlack(40, 24);
        // The arguments are offset 1, length 2, then the point (2, 1) and the anchor, so only "Hi"
        // is drawn and it starts at the point, with no gap for the skipped 'x'.
        sub.g->drawSubstring(text("xHiy"), 1, 2, 2, 1, 0);
        EXPECT_EQ(inkOf(sub.image, 0), hi);
        Canvas array = whiteOnBlack(40, 24);
        array.g->drawChars(chars, 1, 2, 2, 1, 0);
        EXPECT_EQ(inkOf(array.image, 0), hi);
        Canvas one = whiteOnBlack(40, 24);
        one.g->drawChar(u'H', 2, 1, 0);
        EXPECT_EQ(inkOf(one.image, 0), movedInk("H", 2, 1, 40, 24));
        Canvas ended = whiteOnBlack(40, 24);
        // The 0 unit ends drawing as it ends measuring: the 'W' after it leaves no ink.
        ended.g->drawString(text(std::u16string_view(u"Hi\0W", 4)), 2, 1, 0);
        EXPECT_EQ(inkOf(ended.image, 0), hi);

        // One target serves all the bad calls, since each of them must leave it blank. A range
        // that runs too far is refused whole, not shortened: offset 1 with length 2 in "Hi" does
        // not even draw the 'i'.
        Canvas bad = whiteOnBlack(40, 24);
        bad.g->drawString(nullptr, 0, 0, 0);
        bad.g->drawString(text(""), 0, 0, 0);
        bad.g->drawSubstring(text("Hi"), 1, 2, 0, 0, 0);
        bad.g->drawSubstring(text("Hi"), -1, 1, 0, 0, 0);
        bad.g->drawSubstring(nullptr, 0, 1, 0, 0, 0);
        bad.g->drawChars(chars, 3, 2, 0, 0, 0);
        bad.g->drawChars(chars, 0, -1, 0, 0, 0);
        bad.g->drawChars(nullptr, 0, 1, 0, 0, 0);
        EXPECT_TRUE(inkOf(bad.image, 0).empty());
        // A Graphics without a target.
        newObject<Graphics>()->drawString(text("Hi"), 0, 0, 0);
    });
    // None of the calls, not even those with null or a bad range, may print a report.
    EXPECT_EQ(output, "");
}

TEST_F(FontTest, AMissingFontFileIsReportedOnceThenMeasuresZeroAndDrawsNothing) {
    // The destructor loads the real font however the test is left, even by an exception. Without
    // it, later tests in the same process would measure zero.
    struct Restore {
        ~Restore() { SystemFont::instance().load(lcdui::kSystemFontFile); }
    } restore;
    // A failed load also gives up the font that was loaded before, as the zero results below show.
    EXPECT_EQ(printed([] { EXPECT_FALSE(SystemFont::instance().load("/nonexistent/font.ttf")); }),
              "system font: cannot load /nonexistent/font.ttf\n");
    // The failure was printed once by load itself. Using the missing font afterwards adds no
    // further output.
    std::string output = printed([] {
        Font* f = Font::create(0, 0, 0);
        EXPECT_EQ(f->getHeight(), 0);
        EXPECT_EQ(f->getBaselinePosition(), 0);
        EXPECT_EQ(f->stringWidth(text("Hi")), 0);
        EXPECT_EQ(f->charWidth(u'W'), 0);
        Canvas c = whiteOnBlack(20, 20);
        c.g->drawString(text("Hi"), 0, 0, 0);
        c.g->drawChar(u'W', 0, 0, 0);
        EXPECT_TRUE(inkOf(c.image, 0).empty());
    });
    EXPECT_EQ(output, "");
    EXPECT_EQ(printed([] { EXPECT_TRUE(SystemFont::instance().load(lcdui::kSystemFontFile)); }), "");
    // Asks a newly created font, because the one made while the file was missing took its metrics
    // at that time.
    EXPECT_EQ(Font::create(0, 0, 0)->getHeight(), kHeight);
}

} // namespace
} // namespace kelvra::test
