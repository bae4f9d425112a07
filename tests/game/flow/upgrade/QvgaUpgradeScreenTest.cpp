// kelvra_qvga's upgrade screen: its softkeys by what the visit may do, the softkey keys the other way
// round (after a level the left one takes back and the right one leaves; from the pause menu only the
// right one leaves), a ticker exactly its text's width, and the chart, icons, hint and coin placed for
// the 320 x 240 picture.
#include "game/GameValues.h"
#include "game/flow/text/BitmapText.h"
#include "game/flow/text/TextJoin.h"
#include "runtime/StringPool.h"
#include "runtime/platform/Variant.h"
#include "tests/game/flow/menus/QvgaTextsFixture.h"
#include "tests/game/flow/upgrade/EndScreensFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kPlay = 19, kUpgrades = 24, kPauseState = 10;

uint32_t iconColour(int32_t frame) {
    return 0xFF000000u | uint32_t(frame * 8) << 16 | 0x80u;
}

class QvgaUpgradeScreenTest : public QvgaTextsFixture<EndScreensFixture> {
  protected:
    void SetUp() override {
        QvgaTextsFixture::SetUp();
        selectVariant(qvgaVariant());
    }
    static void enterFrom(int32_t previous, int32_t points = 0) {
        levels().upgrades.levelPoints = points;
        levels().upgrades.bankedPoints = 0;
        enter(kUpgrades, previous, State24Upgrade);
    }
    static void step(int32_t key = -1) { update(State24Upgrade, key); }
    static std::pair<int32_t, int32_t> softkeys() {
        return {flow().softkeys.softkeyLeft, flow().softkeys.softkeyRight};
    }
};

TEST_F(QvgaUpgradeScreenTest, TheSoftkeysShowWhatTheVisitMayDo) {
    struct Case {
        const char* what;
        bool changed, fromPlay;
        std::pair<int32_t, int32_t> vga, qvga; // left, right
    };
    const Case cases[] = {
        {"unchanged, after a level", false, true, {4, -1}, {-1, 2}},
        {"unchanged, from the pause", false, false, {-1, 2}, {-1, 4}},
        {"changed, after a level", true, true, {4, 3}, {3, 2}},
        {"changed, from the pause", true, false, {3, 2}, {3, 4}},
    };
    for (const Variant* variant : {&vgaVariant(), &qvgaVariant()})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(variant->program) + ": " + c.what);
            selectVariant(*variant);
            upgrade(0) = 20;
            enterFrom(c.fromPlay ? kPlay : kPauseState);
            if (c.changed) upgrade(0) = 21;
            step();
            EXPECT_EQ(softkeys(), variant == &vgaVariant() ? c.vga : c.qvga);
        }
}

TEST_F(QvgaUpgradeScreenTest, FromThePauseTheLeftSoftkeyDoesNothingAndTheRightOneGoesBack) {
    upgrade(0) = 150;
    enterFrom(kPauseState, 12);
    upgrade(0) = 160; // as if changed: only taking back could move it
    step(kKeyLeftSoftkey);
    EXPECT_EQ(requested(), -1);
    EXPECT_EQ(upgrade(0), 160);
    EXPECT_EQ(levels().upgrades.levelPoints, 12);
    step(kKeyBackSoftkey);
    EXPECT_EQ(requested(), kPauseState);
}

TEST_F(QvgaUpgradeScreenTest, AfterALevelTheLeftSoftkeyTakesBackAndTheRightOneLeaves) {
    upgrade(0) = 20;
    enterFrom(kPlay, 10);
    step(kKeyCentre);
    ASSERT_EQ(upgrade(0), 21);
    ASSERT_EQ(levels().upgrades.levelPoints, 9);
    step(kKeyLeftSoftkey);
    EXPECT_EQ(upgrade(0), 20);
    EXPECT_EQ(levels().upgrades.levelPoints, 10);
    EXPECT_EQ(requested(), -1) << "taking back stays on the screen";
    levels().play.currentLevel = 1; // level 1 goes on with its follow-up event
    step(kKeyBackSoftkey);
    EXPECT_EQ(requested(), kPlay);
}

TEST_F(QvgaUpgradeScreenTest, TheTickerIsItsTextsWidthAlone) {
    textsOf({{251, u"AB"}, {254, u"ABCDE"}, {253, u"AB"}, {256, u"ABCDE"}});
    struct Case {
        const Variant* variant;
        int32_t pad;
    };
    for (const Case& c : {Case{&vgaVariant(), 28}, Case{&qvgaVariant(), 0}}) {
        SCOPED_TRACE(c.variant->program);
        selectVariant(*c.variant);
        const TextIds::UpgradeTexts& t = gameValues().texts.upgrade;
        StringSize(FontInSlot(1),
                   TextJoin(TextJoin(GameText(t.tickerLabelBase), PoolText(pool::kSpace)),
                            GameText(t.slotTickerBase)),
                   nullptr);
        const int32_t width = flow().text.textWidth;
        ASSERT_GT(width, 0);
        enterFrom(kPlay);
        EXPECT_EQ(upgradeScreen().tickerWidth, width + c.pad);
    }
}

// The chart's centre (166, 89) and radii 46 and 46 (of 92 x 93), then each icon 20 out from its axis's
// end and nudged: 0 and 2 left 4 more, 3 and 5 right 4 more, 1 and 4 8 back in, 2 and 3 down 6, 0 and 5
// up 4. The selected slot's name stands centred on x 268 from y 49.
TEST_F(QvgaUpgradeScreenTest, TheChartAndTheIconsFitTheSmallerPicture) {
    std::vector<tools::RectangleFrame> frames(31);
    for (int32_t f = 0; f < 31; ++f)
        frames[size_t(f)] = {.width = 6, .height = 6, .colour = iconColour(f), .markers = {}, .rects = {}};
    installSprite(40, tools::rectangleSprite(frames));
    textsOf({{241 + 2, u"ABC"}});
    enterFrom(kPlay);
    upgradeScreen().selected = 2;
    for (int32_t k = 0; k < kUpgradeSlots; ++k)
        upgrade(k) = 20;
    Graphics* g = screen->getGraphics();
    g->setColor(0);
    g->fillRect(0, 0, 640, 480);
    UpgradeScreenPaint();
    const int32_t* p = upgradeScreen().scratchPoints;
    EXPECT_EQ(std::pair(p[12 + 8], p[13 + 8]), std::pair(166 + 46, 89)) << "slot 4's axis end";
    EXPECT_EQ(std::pair(p[12 + 2], p[13 + 2]), std::pair(166 - 46, 89)) << "slot 1's axis end";
    const int32_t dx[kUpgradeSlots] = {-24, -12, -24, 24, 12, 24}, dy[kUpgradeSlots] = {-4, 0, 6, 6, 0, -4};
    for (int32_t k = 0; k < kUpgradeSlots; ++k) {
        SCOPED_TRACE(k);
        const int32_t x = p[12 + 2 * k] + dx[k], y = p[13 + 2 * k] + dy[k];
        const int32_t frame = k == 2 ? 11 + k : 5 + k;
        EXPECT_EQ(pixel(screen, x, y), rgb565(iconColour(frame)));
        EXPECT_EQ(pixel(screen, x + 5, y + 5), rgb565(iconColour(frame)));
    }
    StringSize(FontInSlot(kMenuFontSlot), String::initFromWide(u"ABC"), nullptr);
    const int32_t half = flow().text.textWidth / 2;
    bool name = false, beside = false;
    for (int32_t y = 49; y < 59; ++y)
        for (int32_t x = 240; x < 300; ++x) {
            const bool inside = x >= 268 - half - 1 && x <= 268 + half + 1;
            (inside ? name : beside) |= pixel(screen, x, y) != 0;
        }
    EXPECT_TRUE(name);
    EXPECT_FALSE(beside);
}

// The layout frame's box for the hint runs from (100, 20) to (200, 40) and the points stand at (250, 60).
// kelvra_vga centres the hint from 25 left of the box to 13 inside its right edge (x 131), kelvra_qvga from
// 45 left to 55 right of it (x 155); the coin stands 50 or 20 left of the points.
TEST_F(QvgaUpgradeScreenTest, TheHintAndTheCoinStandWhereEachProgramPutsThem) {
    std::vector<tools::RectangleFrame> layout(8);
    for (auto& f : layout)
        f.colour = 0x00000000;
    layout[7].markers = {{0, 0}, {160, 5}, {100, 20}, {200, 40}, {250, 60}};
    installSprite(34, tools::rectangleSprite(layout));
    installSprite(10, tools::rectangleSprite(
                          {{.width = 4, .height = 4, .colour = 0xFF00FF00, .markers = {}, .rects = {}}}));
    struct Case {
        const Variant* variant;
        int32_t hintCentre, coinGap;
    };
    for (const Case& c : {Case{&vgaVariant(), 131, 50}, Case{&qvgaVariant(), 155, 20}}) {
        SCOPED_TRACE(c.variant->program);
        selectVariant(*c.variant);
        textsOf({{gameValues().texts.upgrade.help, u"A"}});
        enterFrom(kPlay);
        Graphics* g = screen->getGraphics();
        g->setColor(0);
        g->fillRect(0, 0, 640, 480);
        UpgradeScreenDraw();
        int32_t x0 = 640, x1 = -1;
        for (int32_t y = 20; y < 40; ++y)
            for (int32_t x = 0; x < 640; ++x)
                if (pixel(screen, x, y) != 0) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                }
        ASSERT_GE(x1, 0) << "the hint is painted";
        EXPECT_LE(std::abs((x0 + x1) / 2 - c.hintCentre), 1);
        StringSize(FontInSlot(kMenuFontSlot), TextJoin(PoolText(pool::kEmpty), NumberText(0)), nullptr);
        const int32_t coinX = 250 - flow().text.textWidth / 2 - c.coinGap;
        EXPECT_EQ(pixel(screen, coinX, 60), rgb565(0xFF00FF00));
        EXPECT_EQ(pixel(screen, coinX + 3, 63), rgb565(0xFF00FF00));
        EXPECT_NE(pixel(screen, coinX - 1, 60), rgb565(0xFF00FF00));
    }
}

} // namespace
} // namespace kelvra::test
