// kelvra_qvga's places of the boss bar and the time limit, against kelvra_vga's, and its bar's fill for
// every health a boss may show, a start health of 0 or less included.
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/hud/Overlays.h"
#include "game/world/camera/CameraState.h"
#include "runtime/platform/Variant.h"
#include "tests/game/levels/hud/HudFixture.h"

namespace kelvra::test {
namespace {

class QvgaHudTest : public HudFixture {
  protected:
    static cEntity* boss(int32_t type, int32_t health, int32_t start) {
        cEntity* held = newObject<cEntity>();
        held->type = type;
        held->health = health;
        held->startHealth = start;
        camera().heldTarget = held;
        return held;
    }
};

// The bar spans 150..309 at rows 40..47 with its white outline: red for the health left, grey for the
// rest; a boss at 0, below 0 or with no start health shows the grey alone.
TEST_F(QvgaHudTest, TheBossBarSitsTopRightAndFillsByTheHealthLeft) {
    selectVariant(qvgaVariant());
    const uint16_t red = MenuFixture::rgb565(0xFFFF0000), grey = MenuFixture::rgb565(0xFF7F7F7F),
                   white = 0xFFFF;
    struct Case {
        const char* what;
        int32_t health, start;
        int32_t fill;
    };
    const Case cases[] = {
        {"full", 10, 10, 160},
        {"half", 5, 10, 80},
        {"a third, rounded down", 1, 3, 53},
        {"at 0: all grey", 0, 10, 0},
        {"below 0 counts as 0", -4, 10, 0},
        {"start health 0: all grey", 5, 0, 0},
        {"start health below 0: all grey", 5, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boss(37, c.health, c.start);
        clearScreen();
        BossHealthBarDraw();
        EXPECT_EQ(paintedBox(screen), (Box{150, 40, 311, 49})) << "the outline reaches one past the bar";
        EXPECT_EQ(pixel(screen, 150, 40), white);
        EXPECT_EQ(pixel(screen, 310, 48), white);
        EXPECT_EQ(count(screen, red), c.fill > 0 ? (c.fill - 1) * 7 : 0);
        if (c.fill > 0) {
            EXPECT_EQ(pixel(screen, 150 + c.fill - 1, 44), red);
        }
        if (c.fill < 160) {
            EXPECT_EQ(pixel(screen, 150 + c.fill + (c.fill == 0), 44), grey);
        }
    }
    boss(92, 1, 2);
    flow().overlays.key17ActionBlocked = 0;
    clearScreen();
    BossHealthBarDraw();
    EXPECT_EQ(flow().overlays.key17ActionBlocked, 1) << "type 92 still blocks key 17";
    boss(36, 1, 2);
    clearScreen();
    BossHealthBarDraw();
    EXPECT_EQ(paintedBox(screen), Box{}) << "another type shows no bar";
}

TEST_F(QvgaHudTest, EachProgramPutsTheTimeLimitAtItsOwnLine) {
    struct Case {
        const Variant* variant;
        int32_t centreY;
    };
    for (const Case& c : {Case{&vgaVariant(), 20}, Case{&qvgaVariant(), 10}}) {
        SCOPED_TRACE(c.variant->program);
        selectVariant(*c.variant);
        entityStandIn().heroTimeLeft = 65000;
        clearScreen();
        HudTimeLimitDraw();
        const Box box = paintedBox(screen);
        EXPECT_EQ(box.x0, 98);
        EXPECT_EQ((box.y0 + box.y1) / 2, c.centreY);
        EXPECT_EQ(flow().text.textCharLimit, -1);
    }
}

} // namespace
} // namespace kelvra::test
