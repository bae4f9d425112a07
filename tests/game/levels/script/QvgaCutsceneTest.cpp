// kelvra_qvga's cutscene: the timed-event box (its page and softkeys), the step's paging and skip keys
// against kelvra_vga's, the bars, and the text box at its fixed places: the narrator's box alone, a
// speaker from either side with the portrait, name, line and blinking arrow, and the whole side-0 box
// against a picture rebuilt from the sprites and the font.
#include "game/flow/text/BitmapText.h"
#include "game/levels/script/DialogueBox.h"
#include "game/levels/script/Sequences.h"
#include "game/world/WorldState.h"
#include "runtime/platform/Variant.h"
#include "tests/game/flow/menus/MenuFixture.h"
#include "tests/game/flow/menus/QvgaTextsFixture.h"
#include "tools/lib/WorldFixtures.h"

namespace kelvra::test {
namespace {

constexpr int32_t kBoxSlot = 36, kArrowSlot = 22;
constexpr int32_t kW = 320, kH = 240;

// Frame f of the box sprite: a 10 x 10 square from its point, its colour naming the frame; the arrow
// sprite's frames are another colour.
constexpr uint32_t boxColour(int32_t frame) {
    return 0xFF000000u | uint32_t(8 + 15 * frame) << 16 | 0x4000u | uint32_t(0xF0 - 8 * frame);
}
constexpr uint32_t kArrowColour = 0xFF00FF00;

class QvgaCutsceneTest : public QvgaTextsFixture<MenuFixture> {
  protected:
    void SetUp() override {
        QvgaTextsFixture::SetUp();
        selectVariant(qvgaVariant());
        DialogueBoxReset();
        SequencesReset();
        WorldStaticsReset();
        levels().play.currentLevel = 1;
        world().level.featureSprites = newObjectArray(nullptr, kBoxSlot + 1);
        setSlot(kBoxSlot, squares([](int32_t f) { return boxColour(f); }));
        setSlot(kArrowSlot, squares([](int32_t) { return kArrowColour; }));
        textFont()->m_lineSpacing = 2;
        screen = picture(kW, kH);
        zrlib().currentGraphics = screen->getGraphics();
        flow().canvas.screenWidth = zrlib().screenWidth = kW;
        flow().canvas.screenHeight = zrlib().screenHeight = kH;
        zrlib().frameDelta = 40;
        zrlib().frameCount = 0;
    }
    void TearDown() override {
        DialogueBoxReset();
        SequencesReset();
        WorldStaticsReset();
        zrlib().frameDelta = zrlib().frameCount = 0;
        QvgaTextsFixture::TearDown();
    }
    template <typename Colour> static ASprite* squares(Colour colour) {
        std::vector<tools::RectangleFrame> frames(16);
        for (int32_t f = 0; f < 16; ++f)
            frames[size_t(f)] = {.width = 10, .height = 10, .colour = colour(f), .markers = {}, .rects = {}};
        auto* sprite = newObject<ASprite>();
        return sprite->load(toByteArray(tools::encodeSprite(tools::rectangleSprite(frames))), 0, 0xFFFFFF,
                            true)
                   ? sprite
                   : nullptr;
    }
    static void setSlot(int32_t slot, ASprite* s) { (*world().level.featureSprites)[slot] = s; }
    static ASprite* textFont() { return static_cast<ASprite*>((*flow().canvas.fontSlots)[1]); }
    static ASprite* nameFont() { return static_cast<ASprite*>((*flow().canvas.fontSlots)[2]); }
    static std::u16string lines(int n) {
        std::u16string out = u"A";
        for (int i = 1; i < n; ++i)
            out += u"\nA";
        return out;
    }
    void paint() {
        Graphics* g = screen->getGraphics();
        g->setClip(0, 0, kW, kH);
        g->setColor(0);
        g->fillRect(0, 0, kW, kH);
        const DialogueBoxStatics& d = dialogueBox();
        CutsceneTextDraw(g, d.textBoxTextId, d.textBoxSpeaker, d.textBoxSide);
    }
    bool shows(uint32_t colour, int32_t x, int32_t y) const { return pixel(screen, x, y) == rgb565(colour); }
    // Whether anything is painted in [x0, x1) x [y0, y1).
    bool anyIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                if (pixel(screen, x, y) != 0) return true;
        return false;
    }
    static int32_t nameWidth(const char16_t* name) {
        StringSize(nameFont(), String::initFromWide(name), nullptr);
        return flow().text.textWidth;
    }
    // The game keys of a fresh frame with `key` down since an earlier frame.
    static void holdKey(int32_t key) {
        ZRLib::resetKeys();
        (*zrlib().frameKeys)[key] = 5;
        (*zrlib().liveKeys)[key] = 5;
    }
    static bool anyKeyDown() {
        for (int32_t k = 0; k < kGameKeyCount; ++k)
            if (ZRLib::isKeyHeld(k) || ZRLib::isKeyPressed(k)) return true;
        return false;
    }
};

// 12 lines of 10 pixels, 2 apart: 12 x 60 / 142 = 5 lines a page in kelvra_vga, 12 x 44 / 142 = 3 here.
TEST_F(QvgaCutsceneTest, TheTimedEventBoxPagesByItsHeightAndKeepsThePauseSoftkey) {
    textsOf({{322, lines(12)}});
    struct Case {
        const Variant* variant;
        int32_t perPage, right;
    };
    for (const Case& c : {Case{&vgaVariant(), 5, -1}, Case{&qvgaVariant(), 3, 8}}) {
        SCOPED_TRACE(c.variant->program);
        selectVariant(*c.variant);
        flow().softkeys.softkeyRight = 77;
        TimedLevelEventStart(2, 0, 0);
        const DialogueBoxStatics& d = dialogueBox();
        EXPECT_EQ(d.textBoxTextId, 322);
        EXPECT_EQ(d.textBoxLinesPerPage, c.perPage);
        EXPECT_EQ(flow().softkeys.softkeyLeft, 5);
        EXPECT_EQ(flow().softkeys.softkeyRight, c.right);
    }
}

// One frame of a running sequence with an open 12-line box: which keys turn the page and which skip.
TEST_F(QvgaCutsceneTest, TheStepPagesOnFireAndSkipsOnTheLeftSoftkeyAlone) {
    textsOf({{320, lines(12)}});
    struct Case {
        const char* what;
        int32_t key;
        int8_t skippable;
        int32_t vgaFirstLine, qvgaFirstLine;
        int8_t vgaSkip, qvgaSkip;
    };
    const Case cases[] = {
        {"5 goes down", 5, 1, 5, 3, 0, 0},
        {"11 goes down", 11, 0, 5, 3, 0, 0},
        {"18 where a skip is allowed", 18, 1, 5, 0, 1, 1},
        {"18 where it is not: kelvra_qvga skips anyway", 18, 0, 5, 0, 0, 1},
        {"another key", 4, 1, 0, 0, 0, 0},
    };
    for (const Variant* variant : {&vgaVariant(), &qvgaVariant()})
        for (const Case& c : cases) {
            const bool qvga = variant == &qvgaVariant();
            SCOPED_TRACE(std::string(variant->program) + ": " + c.what);
            selectVariant(*variant);
            SequencesReset();
            TimedLevelEventStart(0, 0, 0);
            levels().play.sequenceActive = 1;
            sequences().sequenceSkippable = c.skippable;
            keyDown(c.key);
            CutsceneStep();
            EXPECT_EQ(dialogueBox().textBoxFirstLine, qvga ? c.qvgaFirstLine : c.vgaFirstLine);
            EXPECT_EQ(sequences().sequenceSkip, qvga ? c.qvgaSkip : c.vgaSkip);
            if (qvga && c.key == 18) {
                EXPECT_FALSE(anyKeyDown()) << "a skip resets the keys";
            }
        }
}

// Held fire pages once it has been down more than 800 ms (40 ms frames: the 21st), and on every frame
// after; a sequence that may not be skipped only pages on presses.
TEST_F(QvgaCutsceneTest, AHeldFirePagesAfter800Milliseconds) {
    textsOf({{320, lines(30)}});
    for (int8_t skippable : {1, 0}) {
        SCOPED_TRACE(skippable ? "skippable" : "not skippable");
        SequencesReset();
        TimedLevelEventStart(0, 0, 0);
        levels().play.sequenceActive = 1;
        sequences().sequenceSkippable = skippable;
        std::vector<int32_t> firstLines;
        for (int32_t frame = 1; frame <= 22; ++frame) {
            holdKey(5);
            CutsceneStep();
            if (frame >= 20) firstLines.push_back(dialogueBox().textBoxFirstLine);
        }
        EXPECT_EQ(firstLines, skippable ? (std::vector<int32_t>{0, 3, 6}) : (std::vector<int32_t>{0, 0, 0}));
        ZRLib::resetKeys();
        CutsceneStep();
        EXPECT_EQ(sequences().confirmHeldMs, 0) << "letting go starts the hold again";
    }
}

TEST_F(QvgaCutsceneTest, TheLastPageLeavesEachProgramsSoftkeys) {
    textsOf({{320, u"A"}});
    struct Case {
        const Variant* variant;
        int32_t right;
    };
    for (const Case& c : {Case{&vgaVariant(), -1}, Case{&qvgaVariant(), 8}}) {
        SCOPED_TRACE(c.variant->program);
        selectVariant(*c.variant);
        TimedLevelEventStart(0, 0, 0);
        levels().play.sequenceActive = 1;
        flow().softkeys.softkeyLeft = flow().softkeys.softkeyRight = 77;
        keyDown(5);
        CutsceneStep();
        EXPECT_EQ(levels().play.cutsceneTextActive, 0);
        EXPECT_EQ(dialogueBox().textBoxShown, 0);
        EXPECT_EQ(flow().softkeys.softkeyLeft, 5);
        EXPECT_EQ(flow().softkeys.softkeyRight, c.right);
    }
}

TEST_F(QvgaCutsceneTest, TheBarsAreEachProgramsHeight) {
    struct Case {
        const Variant* variant;
        int32_t w, h, bar;
    };
    for (const Case& c : {Case{&vgaVariant(), 640, 480, 16}, Case{&qvgaVariant(), kW, kH, 23}}) {
        SCOPED_TRACE(c.variant->program);
        selectVariant(*c.variant);
        flow().canvas.screenWidth = c.w;
        flow().canvas.screenHeight = c.h;
        screen = picture(c.w, c.h, 0xFFFFFF);
        levels().play.sequenceActive = 1;
        CutsceneDraw(screen->getGraphics());
        for (int32_t y : {0, c.bar - 1, c.h - c.bar, c.h - 1})
            EXPECT_EQ(pixel(screen, c.w - 1, y), 0) << "bar row " << y;
        for (int32_t y : {c.bar, c.h - c.bar - 1})
            EXPECT_EQ(pixel(screen, c.w - 1, y), 0xFFFF) << "scene row " << y;
    }
}

// The narrator's box is the box and its text alone: no portrait, name, line or arrow, even on a frame
// where the arrow would blink on.
TEST_F(QvgaCutsceneTest, TheNarratorsBoxShowsNothingElse) {
    dialogueBox().levelTextBases[1] = -1;
    TimedLevelEventStart(0, kSpeakerNarrator, 0);
    paint();
    EXPECT_EQ(paintedBox(screen), (Box{160, 120, 170, 130}));
    EXPECT_TRUE(shows(boxColour(10), 160, 120));
}

// Side 0: portrait bottom left, name right-aligned to 243 over the line from 95; side 1: portrait
// mirrored bottom right, name from 78 with the line after it to 221; the text from (95, 155) or
// (50, 168); the arrow at (160, 228) on the first 5 frames of every 10.
TEST_F(QvgaCutsceneTest, ASpeakerFromEitherSide) {
    textsOf({{29, u"ABC"}, {320, u"A"}});
    const int32_t w = nameWidth(u"ABC");
    ASSERT_GT(w, 0);
    const uint16_t line = rgb565(0xFF000000u | kTextBoxNameColour);

    TimedLevelEventStart(0, 0, 0);
    paint();
    EXPECT_TRUE(shows(boxColour(13), 160, 159));
    EXPECT_TRUE(shows(boxColour(0), 40, 217) && shows(boxColour(0), 49, 226)) << "the portrait";
    EXPECT_TRUE(anyIn(243 - w, 198, 243, 208)) << "the name";
    EXPECT_FALSE(anyIn(243, 198, 260, 208));
    EXPECT_EQ(pixel(screen, 95, 208), line);
    EXPECT_EQ(pixel(screen, 240 - w, 208), line);
    EXPECT_NE(pixel(screen, 241 - w, 208), line);
    EXPECT_TRUE(anyIn(95, 155, 105, 161)) << "the text";
    EXPECT_FALSE(anyIn(50, 168, 60, 178));
    EXPECT_TRUE(shows(kArrowColour, 160, 228));

    TimedLevelEventStart(0, 0, 1);
    zrlib().frameCount = 5;
    paint();
    EXPECT_TRUE(shows(boxColour(0), 270, 217) && shows(boxColour(0), 279, 226)) << "mirrored at 280";
    EXPECT_FALSE(shows(boxColour(0), 280, 217));
    EXPECT_FALSE(shows(boxColour(0), 40, 217));
    EXPECT_TRUE(anyIn(78, 148, 78 + w, 158)) << "the name";
    EXPECT_FALSE(anyIn(60, 148, 78, 158));
    EXPECT_EQ(pixel(screen, 81 + w, 161), line);
    EXPECT_EQ(pixel(screen, 221, 161), line);
    EXPECT_NE(pixel(screen, 222, 161), line);
    EXPECT_TRUE(anyIn(50, 168, 60, 178)) << "the text";
    EXPECT_FALSE(anyIn(95, 155, 105, 161));
    EXPECT_FALSE(shows(kArrowColour, 160, 228)) << "blinked off on frame 5";
    zrlib().frameCount = 10;
    paint();
    EXPECT_TRUE(shows(kArrowColour, 160, 228)) << "on again on frame 10";
}

// The side-0 box as a whole, against a picture rebuilt from its parts: the box and portrait frames, the
// name and the text in their fonts, the line and the arrow, at the places this program fixes.
TEST_F(QvgaCutsceneTest, TheSide0BoxMatchesAPictureRebuiltFromItsParts) {
    textsOf({{29, u"ABC"}, {320, u"AB A\nBA"}});
    TimedLevelEventStart(0, 0, 0);
    paint();

    Image* expected = picture(kW, kH);
    Graphics* g = expected->getGraphics();
    ASprite* box = static_cast<ASprite*>((*world().level.featureSprites)[kBoxSlot]);
    ASprite* arrow = static_cast<ASprite*>((*world().level.featureSprites)[kArrowSlot]);
    SpriteFrameDraw(box, g, 13, 160, 159, 0, 0, 0);
    SpriteFrameDraw(box, g, 0, 40, 217, 0, 0, 0);
    String* name = String::initFromWide(u"ABC");
    nameFont()->setPalette(nameFont()->m_paletteCount > 1 ? 1 : 0);
    StringDraw(nameFont(), g, name, nullptr, 243, 198, 24, false);
    nameFont()->setPalette(0);
    g->setColor(kTextBoxNameColour);
    g->drawLine(95, 208, 240 - nameWidth(u"ABC"), 208);
    SpriteFrameDraw(arrow, g, 15, 160, 228, 0, 0, 0);
    String* text = String::initFromWide(u"AB A\nBA");
    ShortArray* table = TextWrap(textFont(), text, 172);
    TextBoxDraw(textFont(), g, text, table, 95, 155, 0, (*table)[0], 20, -1);

    int32_t differing = 0;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            differing += pixel(screen, x, y) != pixel(expected, x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_NE(paintedBox(screen), Box{});
}

} // namespace
} // namespace kelvra::test
