// kelvra_qvga's list pages: seven rows and the softkeys 0 and 2 over kelvra_vga's lists, and their paint at
// 320 x 240 (the black or blue page, the two framed panels inside the opening band, the title centred in
// the upper panel).
#include "game/ConstantTables.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/menus/MenuScreensQvga.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sound/GameSound.h"
#include "runtime/lcdui/Pixels.h"
#include "tests/game/flow/menus/MenuFixture.h"
#include "tests/runtime/support/SampleStringPool.h"

namespace kelvra::test {
namespace {

using Handler = void (*)(cGame*, int32_t);

class QvgaListPagesTest : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        selectVariant(qvgaVariant());
        installSampleStringPool();
        ConstantTablesReset();
        ASSERT_TRUE(cGameConstantTablesInit());
        flow().canvas.screenWidth = zrlib().screenWidth = 320;
        flow().canvas.screenHeight = zrlib().screenHeight = 240;
        screen = picture(320, 240, 0x00FF00);
        zrlib().currentGraphics = zrlib().drawGraphics = screen->getGraphics();
        flow().canvas.buttonSprite = nullptr; // kelvra_vga's row plates are not this program's
    }
    static void enter(Handler handler, int32_t state) {
        flow().machine.currentState = state;
        handler(nullptr, kMsgEnter);
    }
};

TEST_F(QvgaListPagesTest, TheListPagesShowSevenRowsWithTheLeftSoftkey0) {
    struct Case {
        int32_t state;
        Handler vga, qvga;
    };
    for (const Case& c :
         {Case{7, State7LevelSelect, State7LevelSelectQvga}, Case{8, State8Options, State8OptionsQvga},
          Case{9, State9Sound, State9SoundQvga}, Case{12, State12PauseSound, State12PauseSoundQvga}}) {
        SCOPED_TRACE(c.state);
        for (bool qvga : {false, true}) {
            flow().softkeys.softkeyLeft = flow().softkeys.softkeyRight = 5;
            enter(qvga ? c.qvga : c.vga, c.state);
            EXPECT_EQ(flow().menus.menuVisibleRows, qvga ? 7 : 4);
            EXPECT_EQ(flow().softkeys.softkeyLeft, qvga ? 0 : -1);
            EXPECT_EQ(flow().softkeys.softkeyRight, 2);
        }
    }
}

// The panels (10, 40, 300, 180) and (10, 10, 300, 20): translucent fill, white outline; outside them the
// page: black for the options, opaque blue behind the in-game sound page.
TEST_F(QvgaListPagesTest, TheListPagesPaintTheirPanelsAndTitleAt320By240) {
    struct Case {
        Handler handler;
        int32_t state, title;
        uint32_t page;
    };
    for (const Case& c :
         {Case{State8OptionsQvga, 8, 43, 0x000000}, Case{State12PauseSoundQvga, 12, 14, 0x0000FF}}) {
        SCOPED_TRACE(c.state);
        setTexts({{c.title, u"ABCDE"}});
        enter(c.handler, c.state);
        flow().menus.menuTransitionTime = kTransitionOpen;
        flow().machine.repaintFlag = 1;
        c.handler(nullptr, kMsgPaint);
        EXPECT_EQ(flow().machine.repaintFlag, 0);
        const uint16_t page = pixels::rgb888To565(c.page);
        const uint16_t panel = pixels::blendArgbTo565(page, uint32_t(kMenuBoxFill)), white = 0xFFFF;
        EXPECT_EQ(pixel(screen, 5, 5), page);
        EXPECT_EQ(pixel(screen, 315, 235), page);
        for (auto [x, y] : {std::pair{10, 40}, {310, 220}, {10, 10}, {310, 30}, {160, 10}})
            EXPECT_EQ(pixel(screen, x, y), white) << x << ", " << y;
        EXPECT_EQ(pixel(screen, 12, 42), panel);
        EXPECT_EQ(pixel(screen, 12, 12), panel);
        // The title: the pixels of the upper panel that are not the panel, centred on (160, 20).
        Box box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int32_t y = 11; y < 30; ++y)
            for (int32_t x = 11; x < 310; ++x)
                if (pixel(screen, x, y) != panel) {
                    box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
                    box.x1 = std::max(box.x1, x + 1), box.y1 = std::max(box.y1, y + 1);
                }
        ASSERT_LT(box.x0, box.x1) << "a title is drawn";
        EXPECT_NEAR((box.x0 + box.x1) / 2.0, 160, 1);
        EXPECT_NEAR((box.y0 + box.y1) / 2.0, 20, 1.5);
    }
}

// The sound pages take their words by the loaded text pack's numbers: the front end's over the menu texts
// (17 and 18 in kelvra_qvga), the in-game one over play's (18 and 19). Whichever pack, the first row turns
// the sound on and the second off.
TEST_F(QvgaListPagesTest, TheSoundPagesTakeTheirWordsFromTheLoadedPack) {
    std::vector<std::u16string> menu(300), play(300);
    menu[17] = u"A", menu[18] = u"B";
    play[18] = u"C", play[19] = u"D";
    servePack("/en",
              {{0, tools::encodeTextPack(menu, u"UTF-8")}, {1, tools::encodeTextPack(play, u"UTF-8")}});
    const struct {
        const char* name;
        Handler handler;
        int32_t state, pack;
        std::u16string rows;
    } pages[] = {{"front end", State9SoundQvga, 9, 0, u"AB"},
                 {"in game", State12PauseSoundQvga, 12, 1, u"CD"}};
    for (const auto& page : pages) {
        PackLoadTextPack(String::initFromCString("/en"), page.pack);
        for (int32_t row : {0, 1}) {
            SCOPED_TRACE(std::string(page.name) + ", row " + std::to_string(row));
            enter(page.handler, page.state);
            std::u16string rows;
            for (int32_t i = 0; i < flow().menus.menuItemCount; ++i)
                if (String* text = zrtext::getString((*constantTables().menuItems)[i] & kEntryTextMask))
                    rows += std::u16string(text->chars(), size_t(text->length()));
            EXPECT_EQ(rows, page.rows);
            flow().menus.menuSelection = row;
            gameSound().gameSoundEnabled = row == 1;
            ZRLib::resetKeys();
            (*zrlib().liveKeys)[kKeyFire] = 1;
            ZRLib::updateKeys();
            page.handler(nullptr, kMsgUpdate);
            EXPECT_EQ(gameSound().gameSoundEnabled, row == 0);
        }
    }
    gameSound().gameSoundEnabled = false;
}

TEST_F(QvgaListPagesTest, ThePanelsOpenFromTheMiddleWithTheMenuBox) {
    flow().menus.menuTransitionTime = kTransitionOpen / 2;
    menuGaugeDrawQvga(zrlib().currentGraphics, kMenuBoxFill, kMenuBoxBorder);
    const uint16_t green = pixels::rgb888To565(0x00FF00);
    EXPECT_EQ(pixel(screen, 10, 40), green) << "outside the band";
    EXPECT_EQ(pixel(screen, 79, 100), green);
    EXPECT_EQ(pixel(screen, 80, 100), pixels::blendArgbTo565(green, uint32_t(kMenuBoxFill)));
    EXPECT_EQ(pixel(screen, 160, 40), 0xFFFF);
    EXPECT_EQ(pixel(screen, 240, 100), green);
}

} // namespace
} // namespace kelvra::test
