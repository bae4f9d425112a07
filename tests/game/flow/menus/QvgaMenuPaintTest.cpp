// kelvra_qvga's menu painters on its 320 x 240 screen: the softkey bar's labels, arrows and pause icon,
// the menu list with its selection bar (a whole picture rebuilt from the font and the bar colour), and
// the menu screen beside kelvra_vga's.
#include "game/ConstantTables.h"
#include "game/flow/menus/MenuList.h"
#include "game/flow/menus/MenuPaintQvga.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/menus/SoftkeyBar.h"
#include "game/flow/text/BitmapText.h"
#include "game/levels/LevelsState.h"
#include "gamelib/data/TextPack.h"
#include "runtime/lang/String.h"
#include "tests/game/flow/FlowFixture.h"
#include "tests/game/flow/layout/QvgaElements.h"
#include "tests/game/flow/loading/StartupFixture.h"
#include "tools/lib/PackWriter.h"

namespace kelvra::test {
namespace {

// The font palettes: 0 plain, 2 disabled, 5 selected; the others unused by the list.
constexpr std::array<uint32_t, 6> kPalettes = {0xFFFFFFFFu, 0xFFFF0000u, 0xFF808080u,
                                               0xFF00FF00u, 0xFF0000FFu, 0xFFFFE040u};
// One colour has an alpha byte and the other has none; rgb565 masks it off, so both compare alike:
// 0x222222 becomes 0x2104 and 0xFF2040A0 becomes 0x2214.
constexpr uint32_t kBar = 0x222222, kBackground = 0xFF2040A0u;

uint16_t rgb565(uint32_t rgb) {
    return uint16_t((rgb >> 8 & 0xF800) | (rgb >> 5 & 0x07E0) | (rgb >> 3 & 0x001F));
}
// Widens a picture pixel back to 8 bits a channel and allows a difference of 12, room for the bits
// lost in 565. The grey 0x808080 is stored as 0x8410, which widens to 131, 129, 131 and passes
// against 128.
bool near(uint16_t c565, uint32_t rgb) {
    const int r = (c565 >> 11) * 255 / 31, g = (c565 >> 5 & 63) * 255 / 63, b = (c565 & 31) * 255 / 31;
    return std::abs(r - int(rgb >> 16 & 0xFF)) <= 12 && std::abs(g - int(rgb >> 8 & 0xFF)) <= 12 &&
           std::abs(b - int(rgb & 0xFF)) <= 12;
}

// The known font with six palettes.
ASprite* sixPaletteFont() {
    tools::SpriteFont built = knownFontBuilt();
    tools::setFontPalettes(built.sprite, std::vector<uint32_t>(kPalettes.begin(), kPalettes.end()));
    ASprite* font = newObject<ASprite>();
    // A failed load gives nullptr, which SetUp catches when it reads the font back from its slot.
    // The character map is not set by this call; it is copied and handed over separately below.
    if (!font->load(toByteArray(tools::encodeSprite(built.sprite)), 0, 0xFFFFFF, true)) return nullptr;
    ShortArray* map = newShortArray(int32_t(built.charMap.size()));
    for (size_t i = 0; i < built.charMap.size(); ++i)
        (*map)[int32_t(i)] = built.charMap[i];
    font->setCharMap(map);
    return font;
}

// Runs the painters as kelvra_qvga with tables, font and text pack loaded, painting into a picture
// that the tests read back pixel by pixel.
class QvgaMenuPaintTest : public FlowFixture {
  protected:
    void SetUp() override {
        // Taken before anything changes the selection, because TearDown has to give the next test
        // the program that was running.
        previous = &currentVariant();
        FlowFixture::SetUp();
        // The program is selected before the tables are reset and built, so
        // cGameConstantTablesInit runs as kelvra_qvga.
        run(qvgaVariant());
        ConstantTablesReset();
        LevelsStaticsReset();
        ASSERT_TRUE(cGameConstantTablesInit());
        flow().canvas.fontSlots = newObjectArray(nullptr, 3);
        (*flow().canvas.fontSlots)[kMenuFontSlot] = sixPaletteFont();
        ASSERT_NE(FontInSlot(kMenuFontSlot), nullptr);
        flow().canvas.layoutElementSprite = interfaceElements(); // the pause icon ends at its anchor
        // Text ids 0..5 are "A", "B", "C", "D", "", "E"; the list's 10..14; the prompt 22.
        std::vector<std::u16string> texts(30, u"");
        const char16_t* letters[] = {u"A", u"B", u"C", u"D", u"", u"E"};
        for (int i = 0; i < 6; ++i)
            texts[size_t(i)] = letters[i];
        texts[10] = u"a";
        texts[11] = u"BC";
        texts[12] = u"CAB";
        texts[13] = u"DE";
        texts[14] = u"E";
        // The prompt needs visible text: with an empty one the screen test could not tell a
        // missing prompt from a painted one.
        texts[22] = u"ABC";
        clearTextStatics();
        servePack("/en", {{0, tools::encodeTextPack(texts, u"UTF-8")}});
        PackLoadTextPack(String::initFromCString("/en"), 0);
    }
    void TearDown() override {
        // The graphics belong to this test's picture, so the global pointer is dropped first; the
        // earlier program is selected last, after FlowFixture has torn down under the current one.
        zrlib().currentGraphics = nullptr;
        clearTextStatics();
        ConstantTablesReset();
        LevelsStaticsReset();
        FlowFixture::TearDown();
        selectVariant(*previous);
    }
    // Switches the program together with its picture and screen sizes; the canvas and zrlib each
    // hold a size, and both are set. It does not rebuild tables, font or texts, so a test that
    // calls it again works with what SetUp loaded.
    void run(const Variant& v) {
        selectVariant(v);
        installSampleStringPool();
        flow().canvas.screenWidth = v.pictureWidth;
        flow().canvas.screenHeight = v.pictureHeight;
        zrlib().screenWidth = v.pictureWidth;
        zrlib().screenHeight = v.pictureHeight;
        image = picture(v.pictureWidth, v.pictureHeight);
        zrlib().currentGraphics = image->getGraphics();
    }

    // Replacing this picture does not move zrlib's currentGraphics, so a test of a painter that
    // uses the global has to set both.
    Image* image = nullptr;
    const Variant* previous = nullptr;
};

// Each case compares the box around all painted pixels. Labels sit 3 pixels in from the sides and
// end on the bottom edge: "A" is 4 wide and covers x 3 to 6, "C" is 6 wide and ends at 317, 3
// short of 320. A popup or the level-end hint hides the pause icon, while a label stays under a
// popup.
TEST_F(QvgaMenuPaintTest, TheSoftkeyBarPaintsLabelsArrowsAndThePauseIcon) {
    struct Case {
        const char* name;
        // A text id or a special value: -1 leaves the side empty, -2 gives an arrow, and 8 on the
        // right gives the pause icon.
        int32_t left, right;
        int8_t popupUp, levelText;
        Box box; // the painted pixels' box; an arrow's lies inside it
        bool exact;
    } cases[] = {
        {"left label \"A\"", 0, -1, 0, 0, {3, 230, 7, 240}, true},
        {"right label \"C\"", -1, 2, 0, 0, {311, 230, 317, 240}, true},
        {"both labels", 1, 3, 0, 0, {3, 230, 317, 240}, true},
        {"the pause icon", -1, 8, 0, 0, {310, 230, 320, 240}, true},
        {"the pause icon under a popup", -1, 8, 1, 0, {}, true},
        {"the pause icon under the level-end hint", -1, 8, 0, 1, {}, true},
        {"left label under a popup", 0, -1, 1, 0, {3, 230, 7, 240}, true},
        {"no softkeys", -1, -1, 0, 0, {}, true},
        {"left arrow", -2, -1, 0, 0, {0, 231, 11, 240}, false},
        {"right arrow", -1, -2, 0, 0, {311, 231, 320, 240}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh picture for each case, since paintedBox would otherwise take in what earlier
        // cases painted.
        image = picture(320, 240);
        flow().softkeys.softkeyLeft = c.left;
        flow().softkeys.softkeyRight = c.right;
        flow().popup.popupUp = c.popupUp;
        levels().play.levelTextActive = c.levelText;
        SoftkeyBarDraw(image->getGraphics());
        const Box painted = paintedBox(image);
        if (c.exact) {
            EXPECT_EQ(painted, c.box);
        } else {
            EXPECT_NE(painted, Box{});
            EXPECT_TRUE(painted.x0 >= c.box.x0 && painted.y0 >= c.box.y0 && painted.x1 <= c.box.x1 &&
                        painted.y1 <= c.box.y1)
                << painted.x0 << "," << painted.y0 << " " << painted.x1 << "," << painted.y1;
        }
    }
}

// A list of five entries, three rows shown, the fourth selected (so scrolled by one), the third
// disabled: the whole picture, every pixel derived from the font's glyph boxes and palettes and from
// the bar colour.
TEST_F(QvgaMenuPaintTest, AListPageShowsItsRowsAndTheSelectionBar) {
    IntArray* entries = newIntArray(5);
    // The flag shares one number with text id 12; the row keeps its place in the list and is
    // painted with the disabled palette.
    const int32_t ids[5] = {10, 11, int32_t(12u | kEntryHidden), 13, 14};
    for (int32_t i = 0; i < 5; ++i)
        (*entries)[i] = ids[i];
    menuItemsSet(-1, entries, 3);
    // The selection counts entries, not rows: entry 3 with entry 1 at the top lands on row 3 - 1 =
    // 2, the last one, at y 164.
    flow().menus.menuSelection = 3;
    flow().menus.menuScrollTop = 1;
    MenuListDraw(image->getGraphics(), 120);

    // Expected: rows 43 apart centred on 120 (78, 121, 164) showing entries 1, 2 and 3 in capitals,
    // each centred on x 160 and on its row; the selected one over the bar (11, y - 5, 299, 10).
    enum Look { kBlack, kBarLook, kGlyph0, kGlyph2, kGlyph5 };
    // One look per pixel, filled in from back to front: black, then the bar, then the glyphs over
    // it, so the later write wins.
    std::vector<Look> expected(320 * 240, kBlack);
    struct Row {
        const char* label;
        int32_t y;
        Look look;
        bool bar;
    } rows[] = {{"BC", 78, kGlyph0, false}, {"CAB", 121, kGlyph2, false}, {"DE", 164, kGlyph5, true}};
    for (const Row& r : rows) {
        const int32_t top = r.y - kFontHeight / 2;
        if (r.bar)
            for (int32_t y = top; y < top + kFontHeight; ++y)
                for (int32_t x = 11; x < 11 + 299; ++x)
                    expected[size_t(y * 320 + x)] = kBarLook;
        // The whole width is needed before the first glyph can be placed. "BC" is 5 + 6 = 11 wide,
        // half of it rounded down is 5, so it starts at x 155.
        int32_t width = 0;
        for (const char* p = r.label; *p; ++p)
            width += glyphWidth(*p);
        int32_t x = 160 - (width >> 1);
        // Glyphs are taken as solid blocks of their own width with no gap between them; x runs on
        // from one glyph into the next.
        for (const char* p = r.label; *p; ++p)
            for (int32_t end = x + glyphWidth(*p); x < end; ++x)
                for (int32_t y = top; y < top + kFontHeight; ++y)
                    expected[size_t(y * 320 + x)] = r.look;
    }
    int32_t wrong = 0;
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x) {
            const uint16_t got = pixel(image, x, y);
            bool ok = false;
            switch (expected[size_t(y * 320 + x)]) {
            case kBlack:
                ok = got == 0;
                break;
            case kBarLook:
                ok = got == rgb565(kBar);
                break;
            case kGlyph0:
                ok = near(got, kPalettes[0]);
                break;
            case kGlyph2:
                ok = near(got, kPalettes[2]);
                break;
            case kGlyph5:
                ok = near(got, kPalettes[5]);
                break;
            }
            // All wrong pixels are counted but just the first five are reported, so a shifted row
            // does not flood the log.
            if (!ok && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is 0x" << std::hex << got
                              << ", expected look " << std::dec << expected[size_t(y * 320 + x)];
        }
    EXPECT_EQ(wrong, 0);
}

// The menu screen: the background unless page 9 or 10 is on top; kelvra_vga alone clears the softkeys and
// blinks the prompt on screen 2.
TEST_F(QvgaMenuPaintTest, TheMenuScreenKeepsTheSoftkeysAndDrawsNoPrompt) {
    // Static so that the clock's lambda, which captures nothing, can still read it.
    static int64_t now = 0x200; // the prompt's blink is on
    zrlibServices().clock = [] { return now; };
    struct Case {
        int32_t screen;
        bool vgaBackground, qvgaBackground;
        bool vgaPrompt, qvgaPrompt;
    } cases[] = {
        {1, true, true, false, false},    {2, true, true, true, false},   {9, false, false, false, false},
        {10, false, false, false, false}, {12, true, true, false, false},
    };
    for (bool qvga : {false, true}) {
        const Variant& v = qvga ? qvgaVariant() : turnedVga();
        run(v);
        const int32_t w = v.pictureWidth, h = v.pictureHeight;
        flow().canvas.layoutBackgroundSprite = loadedSprite(boxSprite(1, w, h, kBackground));
        flow().menus.menuPageScreens = newIntArray(kMenuPageCount);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (qvga ? "kelvra_qvga" : "kelvra_vga") << " screen " << c.screen);
            (*flow().menus.menuPageScreens)[0] = c.screen;
            flow().menus.menuPage = 0;
            flow().softkeys.softkeyLeft = 3;
            flow().softkeys.softkeyRight = 4;
            // Green marks what was not painted: 0x00FF00 is 0x07E0 in the picture, and pixel (1,
            // 1) keeps it when no background is drawn.
            image = picture(w, h, 0x00FF00);
            zrlib().currentGraphics = image->getGraphics();
            MenuScreenDraw();
            EXPECT_EQ(pixel(image, 1, 1),
                      (qvga ? c.qvgaBackground : c.vgaBackground) ? rgb565(kBackground) : 0x07E0);
            // The prompt is sought as any pixel unlike the ground, in rows h - 70 to h - 31.
            // Taking the ground from the picture makes this work with and without a background.
            const uint16_t ground = pixel(image, 1, 1);
            bool prompt = false;
            for (int32_t y = h - 70; y < h - 30; ++y)
                for (int32_t x = 0; x < w; ++x)
                    prompt = prompt || pixel(image, x, y) != ground;
            EXPECT_EQ(prompt, qvga ? c.qvgaPrompt : c.vgaPrompt);
            const SoftkeyState& s = flow().softkeys;
            EXPECT_EQ(std::pair(s.softkeyLeft, s.softkeyRight), qvga ? std::pair(3, 4) : std::pair(-1, -1));
        }
    }
    // The clock is a global service, so it is cleared before other tests run.
    zrlibServices().clock = nullptr;
}

} // namespace
} // namespace kelvra::test
