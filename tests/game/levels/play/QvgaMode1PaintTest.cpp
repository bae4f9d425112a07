// kelvra_qvga's play-mode-1 paint against kelvra_vga's: no decoration strips, a flash that counts, paints
// the hero and ends as kelvra_vga's but fills nothing, and entity layers that ignore the draw depth.
#include <algorithm>
#include <string>
#include <vector>

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityFrame.h"
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/levels/play/Mode1Play.h"
#include "game/levels/play/PlayState.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Variant.h"
#include "tests/game/world/WorldFixture.h"

namespace kelvra::test {
namespace {

std::vector<std::string> g_painted;

class QvgaMode1PaintTest : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // Taken before a test selects another program, so TearDown can put back the one that was
        // active.
        previous = &currentVariant();
        PlayStaticsReset();
        // Only what this paint decides is recorded; the layers and overlays paint nothing.
        PlayCalls& c = playCalls();
        c.tileLayerDraw = [](Graphics*, int32_t) {};
        c.zoneFeaturesDraw = [](int32_t) {};
        c.decorationsDraw = [](int32_t, int32_t, int32_t) {};
        c.entityDraw = [](cEntity*) { g_painted.push_back("hero"); };
        c.pickupsDraw = c.eventPlayersDraw = c.poolRecordsDraw = c.hudDraw = c.sceneFadeDraw = [] {};
        c.cutsceneDraw = [](Graphics*) {};
        Mode1PlayCalls& m = mode1PlayCalls();
        m.entitiesDrawBackLayer = m.entitiesDrawFrontLayer = [](int32_t) {};
        m.stripFrameDraw = [](Graphics*, int32_t, int32_t) { g_painted.push_back("strip"); };
        m.onScreenMoversDestroy = [] { g_painted.push_back("movers"); };
        g_painted.clear();
        hero = entityWithBox(0, 100, 100, 110, 110);
        entityTable().heroEntity = hero;
        levels().play.currentLevel = 3;
        world().map.playMode = 1;
        canvas = Image::createImage(320, 240);
        zrlib().currentGraphics = zrlib().drawGraphics = canvas->getGraphics();
        flow().canvas.screenWidth = 320;
        flow().canvas.screenHeight = 240;
    }
    // The program, the call tables and the drawing globals outlive a test, so they are put back
    // here; the graphics pointers would otherwise still refer to this test's canvas.
    void TearDown() override {
        selectVariant(*previous);
        PlayCallsReset();
        Mode1PlayCallsReset();
        PlayStaticsReset();
        zrlib().currentGraphics = zrlib().drawGraphics = nullptr;
        zrlib().fillImage = nullptr;
        zrlib().fillBuffer = nullptr;
        zrlib().fillColour = 0;
        WorldFixture::TearDown();
    }
    std::vector<std::string> paint() {
        g_painted.clear();
        Mode1PlayStateDraw();
        return g_painted;
    }

    const Variant* previous = nullptr;
    cEntity* hero = nullptr;
    Image* canvas = nullptr;
};

// A flash of 2 paints over 3 paints: the hero on each, the movers cleared and a heart lost on the last;
// kelvra_vga's picture turns white with it, kelvra_qvga's stays as the scene left it.
TEST_F(QvgaMode1PaintTest, TheStripsAndTheFlashFillByProgram) {
    struct Case {
        const Variant* variant;
        int32_t strips;
        bool whiteFill;
    };
    for (const Case& c : {Case{&vgaVariant(), 4, true}, Case{&qvgaVariant(), 0, false}}) {
        SCOPED_TRACE(c.variant->program);
        selectVariant(*c.variant);
        // Painted before the flash is armed, so the strips are counted on an ordinary frame.
        const std::vector<std::string> plain = paint();
        EXPECT_EQ(std::count(plain.begin(), plain.end(), "strip"), c.strips);

        // A new canvas for each program: white left by the first one's flash would make the first
        // pixel non-zero in the second pass too.
        canvas = Image::createImage(320, 240);
        zrlib().currentGraphics = zrlib().drawGraphics = canvas->getGraphics();
        // With three in stock, a single loss at the flash's end reads as 2, while a loss on each
        // of the three paints would read as 0.
        levels().play.screenClearStock = 3;
        playStatics().flashLength = 2;
        playStatics().flashFrame = 0;
        playStatics().flashActive = 1;
        std::vector<std::string> flashed;
        for (int32_t i = 0; i < 3; ++i) {
            // Strips are dropped because their number differs by program; what remains must be the
            // same list for both.
            for (const std::string& s : paint())
                if (s != "strip") flashed.push_back(s);
            if (i == 1) {
                EXPECT_EQ((*canvas->getPixelArray())[0] != 0, c.whiteFill) << "half-way";
            }
        }
        EXPECT_EQ(flashed,
                  (std::vector<std::string>{"hero", "hero", "hero", "hero", "hero", "hero", "movers"}))
            << "the hero's pass and the flash's own paint of it, each paint";
        EXPECT_EQ(playStatics().flashActive, 0);
        EXPECT_EQ(levels().play.screenClearStock, 2);
    }
}

TEST_F(QvgaMode1PaintTest, TheLayersIgnoreTheDrawDepth) {
    selectVariant(qvgaVariant());
    // Static, so the paint handler below can use it without a capture; its contents also persist,
    // hence the clear before each draw.
    static std::vector<int32_t> drawn;
    for (int32_t type : {20, 48})
        EntityRegisterType(type,
                           EntityTypeHandlers{.paint = [](cEntity* e) { drawn.push_back(e->poolIndex); },
                                              .order = FamilyOrder{}});
    // The loop gives these pool indices 1 to 6, as 0 is the hero: 1 to 3 have type 20, 4 and 5
    // type 48, and 6 has type -1, which neither layer may draw.
    const struct {
        int32_t type, depth;
    } entities[] = {{20, -1}, {20, 100}, {20, 101}, {48, 150}, {48, 50}, {-1, 50}};
    for (int32_t i = 0; i < 6; ++i) {
        cEntity* e = entityWithBox(i + 1, 0, 0, 1, 1);
        e->type = entities[i].type;
        e->drawParam = entities[i].depth;
    }
    // Gives the hero a type with a paint handler, so a missing index 0 shows it was skipped as the
    // hero and not for want of a handler.
    hero->type = 20;
    drawn.clear();
    EntitiesDrawBackLayer(3);
    EXPECT_EQ(drawn, (std::vector<int32_t>{1, 2, 3, 4, 5})) << "every typed entity but the hero, 48 included";
    drawn.clear();
    EntitiesDrawFrontLayer(4);
    EXPECT_EQ(drawn, (std::vector<int32_t>{1, 2, 3})) << "the same without type 48";
}

} // namespace
} // namespace kelvra::test
