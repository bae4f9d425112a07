// The softkey bar and the line painter: which buttons and labels are painted where, the pressed look
// while the stylus drags over a softkey, the id clean-up, and lines anchored one by one.
#include "game/flow/menus/SoftkeyBar.h"
#include "game/flow/text/BitmapText.h"
#include "gamelib/data/TextPack.h"
#include "runtime/lang/String.h"
#include "tests/game/flow/FlowFixture.h"
#include "tools/lib/PackWriter.h"

namespace kelvra::test {
namespace {

constexpr int32_t kButtonW = 150, kButtonH = 44;
// The four button frames' colours (RGB565 of filled rectangles): right, right pressed, left, left pressed.
constexpr uint32_t kButtonColours[4] = {0xFF0000FFu, 0xFF000080u, 0xFF00FF00u, 0xFF008000u};
// What the colours above become in the picture, in the same order: blue 0x80 keeps its top 5 bits
// as 0x10, and green 0x80 its top 6 bits, 0x20 shifted up by 5, as 0x0400.
constexpr uint16_t kButtonPixels[4] = {0x001F, 0x0010, 0x07E0, 0x0400};
constexpr uint16_t kLabel = 0xFFDF;

// Draws the bar into a 640 x 480 picture with plain coloured buttons, so one pixel tells which
// button frame was painted.
class SoftkeyBarTest : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        ASprite* font = knownFont();
        ASSERT_NE(font, nullptr);
        flow().canvas.fontSlots = newObjectArray(nullptr, 3);
        (*flow().canvas.fontSlots)[kMenuFontSlot] = font;
        tools::SpriteSource button;
        // Frame i shows module i through a single frame module, so the frames come in the order of
        // kButtonColours, and a pixel's colour names its frame.
        for (int i = 0; i < 4; ++i) {
            tools::SpriteModule m;
            m.kind = 2;
            m.width = kButtonW;
            m.height = kButtonH;
            m.colour = kButtonColours[i];
            button.modules.push_back(m);
            button.fmodules.push_back({i, 0, 0, 0});
            button.frames.push_back({1, i, 0, {0, 0, kButtonW, kButtonH}});
        }
        const std::vector<uint8_t> bytes = tools::encodeSprite(button);
        ByteArray* data = toByteArray(bytes);
        flow().canvas.buttonSprite = newObject<ASprite>();
        ASSERT_TRUE(flow().canvas.buttonSprite->load(data, 0, 0xFFFFFF, true));
        flow().softkeys.softkeyButtonWidth = kButtonW;
        flow().softkeys.softkeyButtonHeight = kButtonH;
        flow().touch.touchRectsSoftkeys = newIntArray(8);
        // Left then right, each as x, y, width and height; 436 is 480 - 44, so the touch areas
        // cover the buttons as painted.
        const int32_t rects[8] = {0, 436, kButtonW, kButtonH, 640 - kButtonW, 436, kButtonW, kButtonH};
        for (int32_t i = 0; i < 8; ++i)
            (*flow().touch.touchRectsSoftkeys)[i] = rects[i];
        // Text ids 0..5 are "A", "B", "C", "D", "", "E".
        clearTextStatics();
        servePack("/en", {{0, tools::encodeTextPack({u"A", u"B", u"C", u"D", u"", u"E"}, u"UTF-8")}});
        PackLoadTextPack(String::initFromCString("/en"), 0);
        zrlib().screenWidth = 640;
        zrlib().screenHeight = 480;
        screen = picture(640, 480);
    }
    void TearDown() override {
        clearTextStatics();
        FlowFixture::TearDown();
    }

    Image* screen = nullptr;
};

TEST_F(SoftkeyBarTest, OnlyTheRightSoftkeyPaintsInTheBottomRightCorner) {
    // The right softkey is the first argument and the left one the second; -1 leaves a side empty.
    SoftkeysSet(2, -1, 0);
    SoftkeyBarDraw(screen->getGraphics());
    EXPECT_EQ(paintedBox(screen), (Box{640 - kButtonW, 480 - kButtonH, 640, 480}));
    EXPECT_EQ(pixel(screen, 500, 470), kButtonPixels[0]);
    // Label "C" (6 wide) ends 5 pixels from the right edge, its bottom 20 above the screen's.
    FlowFixture::Box label{INT32_MAX, INT32_MAX, 0, 0};
    for (int32_t y = 480 - kButtonH; y < 480; ++y)
        for (int32_t x = 640 - kButtonW; x < 640; ++x)
            if (pixel(screen, x, y) == kLabel) {
                // Grows the box over the label's pixels; with none found x0 stays at INT32_MAX and
                // the comparison fails.
                label.x0 = std::min(label.x0, x);
                label.y0 = std::min(label.y0, y);
                label.x1 = std::max(label.x1, x + 1);
                label.y1 = std::max(label.y1, y + 1);
            }
    EXPECT_EQ(label, (FlowFixture::Box{629, 450, 635, 460}));
}

TEST_F(SoftkeyBarTest, ADragOverASoftkeyShowsItPressed) {
    SoftkeysSet(2, 1, 0);
    struct Case {
        const char* name;
        int32_t dragX, dragY;
        uint16_t left, right;
    };
    // The left area starts at x 0, and a drag exactly on 0 does not press it while one on 20 does;
    // y 300 lies above the areas' top at 436.
    const Case cases[] = {
        {"no drag", kPointerNone, kPointerNone, kButtonPixels[2], kButtonPixels[0]},
        {"over the left one", 20, 470, kButtonPixels[3], kButtonPixels[0]},
        {"over the right one", 600, 470, kButtonPixels[2], kButtonPixels[1]},
        {"on the left one's edge", 0, 470, kButtonPixels[2], kButtonPixels[0]},
        {"above them", 20, 300, kButtonPixels[2], kButtonPixels[0]},
    };
    for (const Case& c : cases) {
        flow().pointer.pointerDragX = c.dragX;
        flow().pointer.pointerDragY = c.dragY;
        SoftkeyBarDraw(screen->getGraphics());
        // Both probes lie near the bottom corners, below the labels, so they show the button's own
        // colour. The picture is not cleared between cases, as the buttons are painted over again.
        EXPECT_EQ(pixel(screen, 2, 478), c.left) << c.name;
        EXPECT_EQ(pixel(screen, 637, 478), c.right) << c.name;
    }
}

TEST_F(SoftkeyBarTest, WithoutFontTwoNothingIsPainted) {
    SoftkeysSet(2, 1, 0);
    (*flow().canvas.fontSlots)[kMenuFontSlot] = nullptr;
    SoftkeyBarDraw(screen->getGraphics());
    EXPECT_EQ(paintedBox(screen), FlowFixture::Box{});
}

// The checked bar paints before it cleans up: id 0 still shows its label "A" once and then becomes
// -1, while ids 5, 1 and 3 are kept.
TEST_F(SoftkeyBarTest, TheCheckedBarPaintsIdZeroOnceThenDropsIt) {
    flow().softkeys.softkeyLeft = 0;
    flow().softkeys.softkeyRight = 5;
    SoftkeyBarDrawChecked(screen->getGraphics());
    EXPECT_EQ(pixel(screen, 6, 455), kLabel) << "the label of text id 0 on the left";
    EXPECT_EQ(flow().softkeys.softkeyLeft, -1);
    EXPECT_EQ(flow().softkeys.softkeyRight, 5);
    flow().softkeys.softkeyLeft = 1;
    flow().softkeys.softkeyRight = 3;
    SoftkeyBarDrawChecked(screen->getGraphics());
    EXPECT_EQ(flow().softkeys.softkeyLeft, 1);
    EXPECT_EQ(flow().softkeys.softkeyRight, 3);
    // SoftkeysSet filters what it stores: 8 on the right and 0 on the left both become -1, and a
    // flag of 7 becomes 1.
    SoftkeysSet(8, 0, 7);
    EXPECT_EQ(flow().softkeys.softkeyLeft, -1);
    EXPECT_EQ(flow().softkeys.softkeyRight, -1);
    EXPECT_EQ(flow().softkeys.softkeyFlag, 1);
}

// Each line is centred by its own width: "A", "B" and "C" are 4, 5 and 6 wide, and half of that,
// rounded down, gives left edges of 98, 98 and 97.
TEST_F(SoftkeyBarTest, LinesAreAnchoredEachByItself) {
    ASprite* font = static_cast<ASprite*>((*flow().canvas.fontSlots)[kMenuFontSlot]);
    String* text = String::initFromCString("A\nB\nC");
    // Anchor 3: the middle line centred on (100, 100), the others one line step above and below.
    const int32_t step = kFontHeight + kLineSpacing;
    const struct {
        int32_t line;
        FlowFixture::Box box;
    } lines[] = {{0, {98, 95 - step, 102, 105 - step}},
                 {1, {98, 95, 103, 105}},
                 {2, {97, 95 + step, 103, 105 + step}}};
    StringDrawLines(font, screen->getGraphics(), text, 100, 100, 3, 0, 5);
    for (const auto& l : lines) {
        Image* band = picture(640, 480);
        // Copies just this line's rows to the same place in a blank picture, so its box is
        // measured alone but in screen coordinates; 20 is the top-left anchor.
        band->getGraphics()->drawRegion(screen, 0, l.box.y0, 640, l.box.y1 - l.box.y0, 0, 0, l.box.y0, 20);
        EXPECT_EQ(paintedBox(band), l.box) << "line " << l.line;
    }
    // A band cannot show paint above or below its own rows, so the whole picture's box checks the
    // outer edges.
    EXPECT_EQ(paintedBox(screen), (FlowFixture::Box{97, 95 - step, 103, 105 + step}));

    screen = picture(640, 480);
    // A leftover value makes the reset visible: the call paints nothing, yet sets both ends of the
    // range to -1.
    flow().text.textRangeStart = 7;
    StringDrawLines(font, screen->getGraphics(), text, 100, 100, 0, 1, 1);
    EXPECT_EQ(paintedBox(screen), FlowFixture::Box{});
    EXPECT_EQ(flow().text.textRangeStart, -1);
    EXPECT_EQ(flow().text.textRangeEnd, -1);
}

} // namespace
} // namespace kelvra::test
