// The dialogue box: how many lines a page holds, paging to the close, a level without dialogue texts,
// and what the narrator and the speaker boxes paint, with the continue arrow only once the box takes input.
#include "game/levels/script/DialogueBox.h"
#include "game/world/WorldState.h"
#include "tests/game/flow/menus/MenuFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kBoxSpriteSlot = 36;
// A flat colour per frame of the test box sprite, each frame a 10 x 10 square centred on its point.
constexpr uint32_t boxColour(int32_t frame) {
    // Red rises by 15 a frame, from 8 to 233. That is more than the step of 8 which RGB565 keeps,
    // so the 16 frames stay distinct on the screen.
    return 0xFF000000u | uint32_t(8 + 15 * frame) << 16 | 0x4000u | uint32_t(0xF0 - 8 * frame);
}

class DialogueBoxTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        DialogueBoxReset();
        WorldStaticsReset();
        // Level 1 has its dialogue texts from id 320 on, which the text ids in these tests rely
        // on.
        levels().play.currentLevel = 1;
        // Stands in for a loaded level: the array is just long enough for slot 36, the one slot
        // filled.
        world().level.featureSprites = newObjectArray(nullptr, kBoxSpriteSlot + 1);
        (*world().level.featureSprites)[kBoxSpriteSlot] = boxSprite();
        // The line spacing of the examples: 10 pixels high, 2 apart.
        textFont()->m_lineSpacing = 2;
    }
    void TearDown() override {
        DialogueBoxReset();
        WorldStaticsReset();
        MenuFixture::TearDown();
    }
    static ASprite* textFont() { return static_cast<ASprite*>((*flow().canvas.fontSlots)[1]); }
    static ASprite* boxSprite() {
        tools::SpriteSource box;
        for (int32_t frame = 0; frame < 16; ++frame) {
            tools::SpriteModule m;
            m.kind = 2;
            m.width = m.height = 10;
            m.colour = boxColour(frame);
            box.modules.push_back(m);
            // The offset of -5 puts the middle of the square on the point it is painted at: at
            // (320, 240) it covers 315 to 324 across and 235 to 244 down.
            box.fmodules.push_back({frame, -5, -5, 0});
            box.frames.push_back({1, frame, 0, {0, 0, 10, 10}});
        }
        // Computed from the finished sprite, so it must follow the loop that fills in the modules
        // and frames.
        box.flags = tools::fitSpriteFlags(box);
        auto* sprite = newObject<ASprite>();
        return sprite->load(toByteArray(tools::encodeSprite(box)), 0, 0xFFFFFF, true) ? sprite : nullptr;
    }
    // Joins n lines with n - 1 line breaks; n must be at least 1, as 0 would still give one line.
    static std::u16string lines(int n) {
        std::u16string out = u"A";
        for (int i = 1; i < n; ++i)
            out += u"\nA";
        return out;
    }
    // The expected colour goes through RGB565 as well, since the picture has already dropped the
    // low bits.
    bool shows(int32_t frame, int32_t x, int32_t y) {
        return pixel(screen, x, y) == rgb565(boxColour(frame));
    }
    // Starts on a new picture each time, so a shape from an earlier paint cannot satisfy a check.
    // Drawing also changes state: it moves the arrow's timer and clears the ready flag.
    void paint() {
        screen = picture(640, 480);
        const DialogueBoxStatics& d = dialogueBox();
        CutsceneTextDraw(screen->getGraphics(), d.textBoxTextId, d.textBoxSpeaker, d.textBoxSide);
    }
};

TEST_F(DialogueBoxTest, LinesPerPage) {
    ASprite* font = textFont();
    auto table = [](int16_t n) {
        ShortArray* t = newShortArray(1 + 2 * n);
        (*t)[0] = n;
        return t;
    };
    struct Case {
        const char* what;
        int16_t lines;
        int32_t height, spacing;
        int32_t perPage;
    };
    // The page holds lines * 60 / text height, rounded down, where n lines are n * 10 + (n - 1) *
    // 2 high: 300 / 58 and 720 / 142 both give 5. The last case gives 60 / 70 = 0, raised to 1 so
    // that paging can advance, and a height of 0 must not be divided by.
    const Case cases[] = {
        {"5 lines: 5 * 60 / 58, the whole text", 5, 10, 2, 5},
        {"12 lines: 12 * 60 / 142", 12, 10, 2, 5},
        {"no lines: one empty page", 0, 10, 2, 0},
        {"a font without height: one page", 3, 0, 0, 3},
        {"a line taller than the page still makes a page", 1, 70, 2, 1},
    };
    for (const Case& c : cases) {
        font->m_fontHeight = c.height;
        font->m_lineSpacing = c.spacing;
        EXPECT_EQ(TextBoxLinesPerPage(font, table(c.lines), 60), c.perPage) << c.what;
    }
}

TEST_F(DialogueBoxTest, ConfirmsPageThroughAndCloseAfterTheLastPage) {
    struct Case {
        int lines;
        std::vector<int32_t> firstLines; // after each confirm while open
    };
    // Twelve lines make pages from 0, 5 and 10, so two confirms turn the page and the third
    // closes. Five lines fill one page, and the first confirm closes it.
    const Case cases[] = {{5, {}}, {12, {5, 10}}};
    for (const Case& c : cases) {
        setTexts({{322, lines(c.lines)}});
        // The first argument counts from the level's text base: 320 + 2 = 322.
        TimedLevelEventStart(2, 0, 0);
        const DialogueBoxStatics& d = dialogueBox();
        EXPECT_EQ(d.textBoxTextId, 322) << "level 1's texts start at 320";
        ASSERT_EQ((*d.textBoxLines)[0], c.lines);
        EXPECT_EQ(d.textBoxLinesPerPage, 5);
        EXPECT_EQ(levels().play.cutsceneTextActive, 1);
        EXPECT_EQ(flow().softkeys.softkeyLeft, 5);
        EXPECT_EQ(flow().softkeys.softkeyRight, -1);
        for (int32_t first : c.firstLines) {
            TextBoxConfirm();
            EXPECT_EQ(d.textBoxFirstLine, first) << c.lines;
            EXPECT_EQ(levels().play.cutsceneTextActive, 1) << c.lines;
        }
        TextBoxConfirm();
        EXPECT_EQ(levels().play.cutsceneTextActive, 0) << c.lines;
        EXPECT_EQ(d.textBoxShown, 0) << c.lines;
    }
}

TEST_F(DialogueBoxTest, ALevelWithoutDialogueTextsOpensAnEmptyBoxThatOneConfirmCloses) {
    // A base of -1 marks a level without dialogue texts. The box must still get a line table, with
    // count 0, because paging and painting read it.
    dialogueBox().levelTextBases[1] = -1;
    TimedLevelEventStart(0, kSpeakerNarrator, 0);
    const DialogueBoxStatics& d = dialogueBox();
    EXPECT_EQ(d.textBoxTextId, -1);
    ASSERT_NE(d.textBoxLines, nullptr);
    EXPECT_EQ((*d.textBoxLines)[0], 0);
    paint();
    // The right and bottom edges are exclusive: this is exactly one 10 x 10 square around the
    // centre of the picture.
    EXPECT_EQ(paintedBox(screen), (Box{315, 235, 325, 245})) << "the narrator box alone, no text";
    TextBoxConfirm();
    EXPECT_EQ(levels().play.cutsceneTextActive, 0);
}

TEST_F(DialogueBoxTest, NarratorAndSpeakerBoxesWithTheArrowOnlyWhenReady) {
    // Text 30 is the name shown for speaker 0, and 320 is the first line of level 1.
    setTexts({{30, u"ABC"}, {320, u"A B"}});
    zrlib().frameDelta = 40;

    // The narrator: its box, no portrait, no name, and no arrow before the box takes input.
    TimedLevelEventStart(0, kSpeakerNarrator, 0);
    paint();
    EXPECT_TRUE(shows(10, 320, 240));
    EXPECT_FALSE(shows(15, 320, 420) || shows(15, 320, 422)) << "no arrow before 3000 ms";
    EXPECT_FALSE(shows(0, 2, 464)) << "no portrait";
    // Set by hand in place of the 3000 ms wait. The paint uses it up, so it has to be set again
    // before each paint that should show the arrow.
    levels().play.cutsceneTextReady = 1;
    paint();
    EXPECT_TRUE(shows(15, 320, 420) || shows(15, 320, 422)) << "the arrow once ready";

    // The speaker box, first arrangement: portrait at the left edge, name and its underline.
    TimedLevelEventStart(0, 0, 0);
    paint();
    EXPECT_TRUE(shows(13, 320, 320));
    EXPECT_TRUE(shows(0, 2, 464)) << "the portrait";
    EXPECT_EQ(pixel(screen, 320 - 173, 425), rgb565(0xFF000000u | kTextBoxNameColour)) << "the underline";
    EXPECT_FALSE(shows(14, 539, 409) || shows(14, 539, 411)) << "no arrow before 3000 ms";
    levels().play.cutsceneTextReady = 1;
    paint();
    EXPECT_TRUE(shows(14, 539, 409) || shows(14, 539, 411)) << "the arrow once ready";
    EXPECT_EQ(levels().play.cutsceneTextReady, 0) << "the touch layer sets it again each frame";

    // The second arrangement: the portrait at the right edge.
    TimedLevelEventStart(0, 0, 1);
    paint();
    // 637 mirrors the 2 of the first arrangement on a picture 640 wide.
    EXPECT_TRUE(shows(0, 637, 464));
    EXPECT_EQ(pixel(screen, 320 + 162, 343), rgb565(0xFF000000u | kTextBoxNameColour)) << "the underline";
}

TEST_F(DialogueBoxTest, TheArrowBounces) {
    zrlib().frameDelta = 40;
    dialogueBox().textBoxArrowTimer = 0;
    TimedLevelEventStart(0, 0, 0);
    std::vector<int> ups;
    // Eight paints cover the wrap and then the whole run from 100 down to -100, which is not below
    // the limit and so does not wrap yet.
    for (int frame = 0; frame < 8; ++frame) {
        levels().play.cutsceneTextReady = 1;
        paint();
        // Row 414 tells the two arrow positions apart: a square centred on 409 ends at row 413,
        // one centred on 411 reaches row 415. The pixel is covered while the timer is above 0.
        ups.push_back(shows(14, 539, 414) ? 1 : 0);
    }
    // The timer -40, -80, -120 (below -100: back to 100), 60, 20, -20, -60, -100.
    EXPECT_EQ(ups, (std::vector<int>{0, 0, 1, 1, 1, 0, 0, 0}));
}

} // namespace
} // namespace kelvra::test
