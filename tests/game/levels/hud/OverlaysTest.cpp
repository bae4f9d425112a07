// The in-game overlays: the ability banner's slide in paints and the panels it highlights, world
// animation labels kept on the screen with their shadow, animations that follow the hero, and the held
// entity's health bar.
#include "game/levels/hud/Overlays.h"
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/script/WorldAnims.h"
#include "game/world/camera/CameraState.h"
#include "tests/game/levels/hud/HudFixture.h"

namespace kelvra::test {
namespace {

class BannerSlideTest : public HudFixture {
  protected:
    void SetUp() override {
        HudFixture::SetUp();
        OverlayState& o = flow().overlays;
        o.bannerSprite =
            sampleSprite(std::filesystem::path(KELVRA_SOURCE_DIR) / "data" / "controls" / "banner.json");
        ASSERT_NE(o.bannerSprite, nullptr);
        o.bannerHalfWidth = o.bannerSprite->getModuleWidth(0);
        o.bannerHeight = o.bannerSprite->getModuleHeight(0);
        o.bannerY = -o.bannerHeight;
        levels().play.currentLevel = 3;
        levels().play.heroBaseAnim = 1;
    }
    // Whether the picture shows module i of the banner in palette p where the banner puts it.
    bool shows(int32_t i, int32_t p) const {
        const OverlayState& o = flow().overlays;
        ASprite* s = o.bannerSprite;
        const int32_t x = 320 - o.bannerHalfWidth;
        Graphics* g = clearScratch();
        s->setPalette(p);
        s->paintFModule(g, 0, i, x, o.bannerY, 0, 0, 0);
        s->setPalette(0);
        const int32_t left = x + s->getFModuleOffsetX(0, i), top = o.bannerY + s->getFModuleOffsetY(0, i);
        for (int32_t y = std::max(0, top); y < top + s->getFModuleHeight(0, i); ++y)
            for (int32_t px = left; px < left + s->getFModuleWidth(0, i); ++px)
                if (pixel(scratch, px, y) != 0 && pixel(scratch, px, y) != pixel(screen, px, y)) return false;
        return true;
    }
    int32_t paint() {
        clearScreen();
        BannerSlideDraw();
        return flow().overlays.bannerY;
    }
};

// With 6000 ms and 40 ms paints: down 5 pixels a paint (a last partial step counts as one), down until
// the timer has run out, then up 3 a paint until hidden.
TEST_F(BannerSlideTest, SlidesInPaints) {
    OverlayState& o = flow().overlays;
    for (int32_t height : {40, 42}) {
        o.bannerHeight = height;
        o.bannerY = -height;
        o.bannerTimer = 6000;
        int32_t down = 0;
        while (paint() < 0)
            ++down;
        EXPECT_EQ(down + 1, (height + 4) / 5) << "height " << height;
        int32_t paints = down + 1;
        while (o.bannerTimer > 0) {
            EXPECT_EQ(paint(), 0);
            ++paints;
        }
        EXPECT_EQ(paints, 150) << "6000 ms of paints";
        int32_t up = 0;
        for (int32_t y = 0; y > -height; ++up) {
            const int32_t next = paint();
            EXPECT_EQ(next, y - 3);
            y = next;
        }
        EXPECT_EQ(up, (height + 2) / 3);
        const int32_t hidden = o.bannerY;
        EXPECT_EQ(paint(), hidden) << "hidden stays";
    }
}

TEST_F(BannerSlideTest, PanelsAndTabByModeAndSlide) {
    OverlayState& o = flow().overlays;
    struct Case {
        const char* what;
        int32_t baseAnim, y, timer;
        int32_t lit, plain, tab;
    };
    const Case cases[] = {
        {"mode 1, sliding down", 1, -20, 3000, 0, 1, 2},
        {"mode 1, fully down", 1, -2, 3000, 0, 1, 3},
        {"mode 2, rising", 2, -10, 0, 1, 0, 3},
        {"ability without a mode, down", 0, 0, 100, 1, 0, 3},
    };
    for (const Case& c : cases) {
        levels().play.heroBaseAnim = c.baseAnim;
        levels().play.abilityFlag = c.baseAnim == 0;
        o.bannerY = c.y;
        o.bannerTimer = c.timer;
        paint();
        EXPECT_TRUE(shows(c.lit, 1)) << c.what;
        EXPECT_TRUE(shows(c.plain, 0)) << c.what;
        EXPECT_TRUE(shows(c.tab, 0)) << c.what;
    }
}

TEST_F(BannerSlideTest, NothingInTheEarlyLevelsWithoutTheAbility) {
    OverlayState& o = flow().overlays;
    levels().play.currentLevel = 2;
    o.bannerTimer = 6000;
    EXPECT_EQ(paint(), -o.bannerHeight);
    EXPECT_EQ(o.bannerTimer, 6000);

    // From level 3 on without a mode: the slide goes on, nothing is painted.
    levels().play.currentLevel = 3;
    levels().play.heroBaseAnim = 0;
    EXPECT_EQ(paint(), 5 - o.bannerHeight);
    EXPECT_EQ(paintedBox(screen), Box{});
}

constexpr uint32_t kIconColour = 0xFF30A050;
constexpr int32_t kWorldAnimSlot = 22;

class ActiveSlotsTest : public HudFixture {
  protected:
    void SetUp() override {
        HudFixture::SetUp();
        // One 10 x 10 icon centred on its point, animation 0.
        tools::SpriteSource s;
        tools::SpriteModule m;
        m.kind = 2;
        m.width = m.height = 10;
        m.colour = kIconColour;
        s.modules.push_back(m);
        s.fmodules.push_back({0, -5, -5, 0});
        s.frames.push_back({1, 0, 0, {-5, -5, 10, 10}});
        s.aframes.push_back({0, 1, 0, 0, 0});
        s.anims.push_back({1, 0});
        s.flags = tools::fitSpriteFlags(s);
        setSlot(kWorldAnimSlot, spriteOf(s));
        ActiveSlotsInit();
        // The label font in white (palette 0) with a grey shadow (palette 4).
        tools::SpriteFont built = knownFontBuilt();
        tools::setFontPalettes(built.sprite, {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080});
        ASprite* font = spriteOf(built.sprite);
        ShortArray* map = newShortArray(static_cast<int32_t>(built.charMap.size()));
        for (size_t i = 0; i < built.charMap.size(); ++i)
            (*map)[static_cast<int32_t>(i)] = built.charMap[i];
        font->setCharMap(map);
        (*flow().canvas.fontSlots)[1] = font;
        setTexts({{274, u"AB"}});
    }
    static int32_t leftmost(Image* image, uint16_t colour) {
        for (int32_t x = 0; x < image->getWidth(); ++x)
            for (int32_t y = 0; y < image->getHeight(); ++y)
                if (pixel(image, x, y) == colour) return x;
        return -1;
    }
    static ZRLibPlayer* player(int32_t k) {
        return static_cast<ZRLibPlayer*>((*levelLoad().hud.worldAnimPlayers)[k]);
    }
};

// "  AB  " is 21 pixels wide (its painted part starts 6 in): centred on the icon, or moved so that it and
// 2 pixels on each side stay on the screen; its grey shadow one pixel left and one down.
TEST_F(ActiveSlotsTest, LabelsStayOnTheScreenWithTheirShadow) {
    setView(100, 50);
    struct Case {
        int32_t screenX, labelX; // labelX -1: no label
    };
    for (const Case& c :
         {Case{300, 300}, Case{3, 12}, Case{630, 628}, Case{-8, 12}, Case{-16, -1}, Case{651, -1}}) {
        WorldAnimsClear();
        WorldAnimShow(0, 0, 100 + c.screenX, 50 + 200, false);
        clearScreen();
        ActiveSlotsDraw();
        const int32_t white = leftmost(screen, textColour(1, 0)), grey = leftmost(screen, textColour(1, 4));
        if (c.labelX == -1) {
            EXPECT_EQ(white, -1) << c.screenX << ": the icon is off the screen";
            continue;
        }
        const int32_t left = c.labelX - 21 / 2;
        EXPECT_EQ(white, left + 6) << c.screenX;
        EXPECT_EQ(grey, left + 5) << c.screenX;
        if (c.screenX == 3) {
            EXPECT_EQ(left, 2) << "two pixels from the left edge";
        }
        if (c.screenX >= 0 && c.screenX < 640) {
            EXPECT_EQ(pixel(screen, c.screenX, 200), MenuFixture::rgb565(kIconColour)) << "the icon";
        }
    }
}

TEST_F(ActiveSlotsTest, FollowingAnimationsStandBesideTheHero) {
    setView(100, 50);
    hero->x = 400 << 8;
    hero->boxTop = 100;
    hero->boxBottom = 140;
    levelLoad().hud.followAnimId = 0;
    WorldAnimShow(0, -1, 0, 0, true);
    for (auto [facing, x] : {std::pair{0, 340}, {1, 260}}) {
        hero->facing = facing;
        ActiveSlotsDraw();
        EXPECT_EQ(std::pair(player(0)->m_x, player(0)->m_y), std::pair(x, 70)) << "facing " << facing;
    }
    // Another animation under a follow bit keeps where it was put.
    levelLoad().hud.followAnimId = 5;
    WorldAnimMove(0, 11, 22);
    ActiveSlotsDraw();
    EXPECT_EQ(std::pair(player(0)->m_x, player(0)->m_y), std::pair(11, 22));
}

class BossBarTest : public HudFixture {};

// The bar spans 160..479 at rows 467..474 with its white outline: red for the health left, grey for the
// rest.
TEST_F(BossBarTest, HealthBar) {
    const uint16_t red = MenuFixture::rgb565(0xFFFF0000), grey = MenuFixture::rgb565(0xFF7F7F7F),
                   white = 0xFFFF;
    struct Case {
        const char* what;
        int32_t type, health, start;
        int32_t fill; // -1: no bar
        int8_t blocked;
    };
    const Case cases[] = {
        {"type 37 at full health", 37, 10, 10, 320, 0},
        {"type 37 at half", 37, 5, 10, 160, 0},
        {"type 37 at 0", 37, 0, 10, 0, 0},
        {"below 0 counts as 0", 37, -3, 10, 0, 0},
        {"type 92 blocks key 17", 92, 1, 4, 80, 1},
        {"a start health of 0: the empty bar", 37, 5, 0, 0, 0},
        {"a negative start health: the empty bar", 92, 5, -2, 0, 1},
        {"another type: nothing", 36, 5, 10, -1, 0},
    };
    for (const Case& c : cases) {
        cEntity* held = newObject<cEntity>();
        held->type = c.type;
        held->health = c.health;
        held->startHealth = c.start;
        camera().heldTarget = held;
        flow().overlays.key17ActionBlocked = 0;
        clearScreen();
        BossHealthBarDraw();
        EXPECT_EQ(flow().overlays.key17ActionBlocked, c.blocked) << c.what;
        if (c.fill < 0) {
            EXPECT_EQ(paintedBox(screen), Box{}) << c.what;
            continue;
        }
        EXPECT_EQ(pixel(screen, 160, 467), white) << c.what;
        EXPECT_EQ(pixel(screen, 480, 475), white) << c.what;
        const int32_t row = 470;
        // The outline covers the bar's top row and first column.
        EXPECT_EQ(count(screen, red), c.fill > 0 ? (c.fill - 1) * 7 : 0) << c.what;
        if (c.fill > 0) {
            EXPECT_EQ(pixel(screen, 160 + c.fill - 1, row), red) << c.what;
        }
        if (c.fill < 320) {
            EXPECT_EQ(pixel(screen, 160 + c.fill + (c.fill == 0), row), grey) << c.what;
        }
    }
    camera().heldTarget = nullptr;
    clearScreen();
    BossHealthBarDraw();
    EXPECT_EQ(paintedBox(screen), Box{}) << "nothing held";
}

// The bar's place comes from the picture size: half its width, centred, 13 pixels above its bottom.
TEST_F(BossBarTest, FollowsThePictureSize) {
    cEntity* held = newObject<cEntity>();
    held->type = 37;
    held->health = held->startHealth = 4;
    camera().heldTarget = held;
    flow().canvas.screenWidth = 320;
    flow().canvas.screenHeight = 240;
    BossHealthBarDraw();
    EXPECT_EQ(paintedBox(screen), (Box{80, 227, 241, 236}));
}

} // namespace
} // namespace kelvra::test
