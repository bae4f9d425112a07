// kelvra_qvga's upgrade screen entry beside kelvra_vga's: the pointer is left as it was, and the ticker
// turns its page once its text alone has passed (kelvra_vga runs 28 pixels more).
#include "game/GameValues.h"
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/touch/Pointer.h"
#include "game/flow/upgrade/UpgradeScreen.h"
#include "tests/game/flow/upgrade/EndScreensFixture.h"

namespace kelvra::test {
namespace {

using UpgradeScreenQvgaTest = EndScreensFixture;

TEST_F(UpgradeScreenQvgaTest, TheEntryKeepsThePointerAndTheTickerRunsItsTextsWidth) {
    const Variant* before = &currentVariant();
    struct Case {
        const char* program;
        const Variant* variant;
        void (*handler)(cGame*, int32_t);
        int32_t pad;
        bool pointerKept;
    };
    int32_t width[2] = {};
    int32_t n = 0;
    for (const Case& c : {Case{"kelvra_vga", &vgaVariant(), State24Upgrade, 28, false},
                          Case{"kelvra_qvga", &qvgaVariant(), State24UpgradeQvga, 0, true}}) {
        SCOPED_TRACE(c.program);
        selectVariant(*c.variant);
        installSampleStringPool();
        const TextIds::UpgradeTexts& t = gameValues().texts.upgrade;
        setTexts({{t.tickerLabelBase, u"AB"}, {t.slotTickerBase, u"ABCDE"}});
        flow().pointer.pointerReleaseX = 100;
        enter(kStateUpgrades, kStatePlay, c.handler);
        EXPECT_EQ(flow().pointer.pointerReleaseX == 100, c.pointerKept);
        width[n++] = upgradeScreen().tickerWidth - c.pad;
    }
    // The same measured text in both.
    EXPECT_GT(width[0], 0);
    EXPECT_EQ(width[0], width[1]);
    selectVariant(*before);
    installSampleStringPool();
}

} // namespace
} // namespace kelvra::test
