// A 320 x 240 frame of play in kelvra_qvga with a boss held and the time running: the play paint over a
// flat scene, then the softkey bar with the pause command on the right. The picture is compared
// with one rebuilt from the values alone: the bar's red share of the boss's health, grey rest and white
// outline at (150, 40, 160, 8), and the time's glyphs from the HUD font, their left edge at x 98 and
// centred on y 10; and the pause icon, frame 89 of the interface's element sprite, drawn at the picture's
// bottom right corner (320, 240).
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/menus/SoftkeyBar.h"
#include "game/levels/hud/HudText.h"
#include "game/levels/play/PlayState.h"
#include "game/world/camera/CameraState.h"
#include "runtime/platform/Variant.h"
#include "tests/game/flow/layout/QvgaElements.h"
#include "tests/game/levels/hud/HudFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kW = 320, kH = 240;
constexpr uint32_t kScene = 0xFF204060;

class QvgaPlayPictureTest : public HudFixture {
  protected:
    void SetUp() override {
        HudFixture::SetUp();
        selectVariant(qvgaVariant());
        PlayStaticsReset();
        // The scene stands in as the picture's flat colour; the painters of the frame paint nothing here.
        PlayCalls& c = playCalls();
        c.tileLayerDraw = [](Graphics*, int32_t) {};
        c.hudSlotsDraw = c.hudPinsDraw = c.backgroundBandsTopDraw = c.backgroundBandsDraw =
            c.parallaxLayerDraw = c.triggerObjectsDraw = c.launchersDraw = c.attachZonesDraw =
                c.pendulumsDraw = c.pickupsDraw = c.eventPlayersDraw = c.poolRecordsDraw =
                    c.timedTileOverlayDraw = c.bannerSlideDraw = c.activeSlotsDraw = c.hudDraw =
                        c.sceneFadeDraw = [] {};
        c.screenParticlesDraw = [](int32_t, int32_t, int32_t, int32_t) {};
        c.zoneFeaturesDraw = c.entitiesDrawAll = [](int32_t) {};
        c.decorationsDraw = [](int32_t, int32_t, int32_t) {};
        c.levelObjectsDrawVisible = c.anchorPointsDraw = [](int32_t, int32_t) {};
        c.entityDraw = c.heroDraw = [](cEntity*) {};
        c.cutsceneDraw = [](Graphics*) {};
        // kelvra_qvga has no touch buttons.
        flow().canvas.buttonSprite = nullptr;
        frame = picture(kW, kH, int32_t(kScene & 0xFFFFFF));
        zrlib().currentGraphics = frame->getGraphics();
        flow().canvas.screenWidth = zrlib().screenWidth = kW;
        flow().canvas.screenHeight = zrlib().screenHeight = kH;
    }
    void TearDown() override {
        PlayCallsReset();
        PlayStaticsReset();
        HudFixture::TearDown();
    }
    Image* frame = nullptr;
};

TEST_F(QvgaPlayPictureTest, ABossFightWithTheTimeRunning) {
    cEntity* boss = newObject<cEntity>();
    boss->type = 37;
    boss->health = 3;
    boss->startHealth = 8;
    camera().heldTarget = boss;
    entityStandIn().heroTimeLeft = 125000;
    flow().softkeys.softkeyLeft = -1;
    flow().softkeys.softkeyRight = 8;
    ASprite* elements = interfaceElements();
    flow().canvas.layoutElementSprite = elements;
    PlayStateDraw();
    SoftkeyBarDraw(zrlib().currentGraphics);

    // The bar: 160 x 3 / 8 = 60 red columns.
    Image* expected = picture(kW, kH, int32_t(kScene & 0xFFFFFF));
    const uint16_t red = MenuFixture::rgb565(0xFFFF0000), grey = MenuFixture::rgb565(0xFF7F7F7F),
                   white = 0xFFFF;
    auto set = [&](int32_t x, int32_t y, uint16_t c) {
        (*expected->getPixelArray())[y * (expected->m_stride / 2) + x] = static_cast<int16_t>(c);
    };
    for (int32_t y = 40; y <= 48; ++y)
        for (int32_t x = 150; x <= 310; ++x) {
            const bool outline = y == 40 || y == 48 || x == 150 || x == 310;
            set(x, y, outline ? white : x < 150 + 60 ? red : grey);
        }
    // The time (2:05 in the program's pooled separators) with the HUD font from its top left.
    ASprite* font = static_cast<ASprite*>((*flow().canvas.fontSlots)[kHudTextFont]);
    String* time = HudTimeText(125000);
    const int32_t height = font->getFontHeight();
    // At most its first 8 characters, as the time limit shows it.
    flow().text.textCharLimit = 8;
    StringDraw(font, expected->getGraphics(), time, nullptr, 98, 10 - height / 2, 20, true);
    flow().text.textCharLimit = -1;
    SpriteFrameDraw(elements, expected->getGraphics(), kPauseIconFrame, kW, kH, 0, 0, 0);

    int32_t differing = 0, first = -1;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            if (pixel(frame, x, y) != pixel(expected, x, y)) {
                if (first == -1) first = y * kW + x;
                ++differing;
            }
        }
    EXPECT_EQ(differing, 0) << "first at (" << first % kW << ", " << first / kW << ")";
    Box time0 = paintedBox(expected, MenuFixture::rgb565(kScene));
    EXPECT_EQ(time0.x0, 98) << "the time is there to compare";
    EXPECT_NE(pixel(expected, kW - 1, kH - 1), MenuFixture::rgb565(kScene)) << "the icon is there to compare";
}

} // namespace
} // namespace kelvra::test
