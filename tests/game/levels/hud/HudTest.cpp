// The fixed HUD on the sample HUD sprite: hearts and their palettes, the empty hearts' shift, the
// lost-heart indicator, the hidden HUD, the section banner's paints and slide, a banner sprite without
// its animation, the counter panel and the time-limit text.
#include <string>

#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "tests/game/levels/hud/HudFixture.h"
#include "tests/runtime/support/StringHelpers.h"

namespace kelvra::test {
namespace {

using namespace hudframe;

constexpr int32_t kFullHeartFrame = 4; // the first frame of animation 0

class HudTest : public HudFixture {
  protected:
    void hearts(int32_t health, int32_t start) {
        hero->health = health;
        hero->startHealth = start;
    }
    // The body colour of a full heart painted in palette p, and of an empty heart.
    // The burst's white core where the indicator stands.
    uint16_t burstCore() const {
        return pixelOf([&](Graphics* g) { SpriteAnimFrameDraw(hudSprite, g, 1, 0, 20, 20, 0, 0, 0); }, 20,
                       20);
    }
    uint16_t fullHeart(int32_t p) const {
        return pixelOf(
            [&](Graphics* g) {
                hudSprite->setPalette(p);
                SpriteFrameDraw(hudSprite, g, kFullHeartFrame, 20, 20, 0, 0, 0);
                hudSprite->setPalette(0);
            },
            20, 20);
    }
    uint16_t emptyHeart() const {
        return pixelOf([&](Graphics* g) { SpriteFrameDraw(hudSprite, g, kEmptyHeart, 20, 20, 0, 0, 0); }, 20,
                       20);
    }
    int32_t pixelsOfOneEmptyHeart() const {
        return countOf([&](Graphics* g) { SpriteFrameDraw(hudSprite, g, kEmptyHeart, 20, 20, 0, 0, 0); },
                       emptyHeart());
    }
    int32_t pixelsOfOneFullHeart(int32_t p) const {
        return countOf(
            [&](Graphics* g) {
                hudSprite->setPalette(p);
                SpriteFrameDraw(hudSprite, g, kFullHeartFrame, 20, 20, 0, 0, 0);
                hudSprite->setPalette(0);
            },
            fullHeart(p));
    }
    // The leftmost pixel of HUD text in a row, -1 for none.
    int32_t firstWhite(int32_t y) const {
        const uint16_t text = textColour(2, 0);
        for (int32_t x = 0; x < 640; ++x)
            if (pixel(screen, x, y) == text) return x;
        return -1;
    }
};

TEST_F(HudTest, SampleSpriteHoldsTheLayout) {
    EXPECT_EQ(hudSprite->m_paletteCount, 8);
    for (int32_t frame : {kFullHearts, kEmptyHearts, kEmptyShift})
        EXPECT_EQ(hudSprite->countFrameMarkers(frame, -1), 8) << "frame " << frame;
    EXPECT_EQ(hudSprite->countFrameMarkers(kBanner, -1), 2);
    EXPECT_EQ(hudSprite->countFrameMarkers(kCounterPanel, -1), 1);
    EXPECT_EQ(hudSprite->getAFrameFrame(0, 0), kFullHeartFrame);
    EXPECT_GT(hudSprite->getAFrameCount(1), 1) << "the burst";
    // Red in palette 0, grey in the last: the first empty heart stands where the next full one would.
    const uint16_t red = fullHeart(0), grey = fullHeart(7);
    EXPECT_GT(red >> 11, (red >> 6) & 0x1F);
    EXPECT_EQ(grey >> 11, (grey >> 6) & 0x1F);
    for (int32_t h = 0; h < 8; ++h)
        EXPECT_EQ(marker(kEmptyHearts, h).first + marker(kEmptyShift, 7 - h).first,
                  marker(kFullHearts, h).first);
    ASprite* coin = sampleSprite(sampleLevelsFolder() / "coin.json");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->getAFrameCount(0), 4);
}

// Hearts by health: full hearts at the frame-0 markers in palette 8 - h (0 at full health, the last palette
// beyond the count), empty hearts at the frame-1 markers shifted by marker 7 - h of frame 2.
TEST_F(HudTest, HeartsByHealth) {
    struct Case {
        int32_t health, start, palette;
    };
    for (const Case& c :
         {Case{8, 8, 0}, Case{5, 8, 3}, Case{0, 8, 7}, Case{3, 3, 0}, Case{2, 3, 6}, Case{7, 8, 1}}) {
        const std::string what = std::to_string(c.health) + " of " + std::to_string(c.start);
        clearScreen();
        hearts(c.health, c.start);
        HudDraw();
        for (int32_t n = 0; n < c.health; ++n) {
            const auto [x, y] = marker(kFullHearts, n);
            EXPECT_EQ(pixel(screen, x, y), fullHeart(c.palette)) << what << ", full heart " << n;
        }
        const int32_t shift = marker(kEmptyShift, 7 - c.health).first;
        for (int32_t n = c.health; n < c.start; ++n) {
            const auto [x, y] = marker(kEmptyHearts, n);
            EXPECT_EQ(pixel(screen, x + shift, y), emptyHeart()) << what << ", empty heart " << n;
        }
        EXPECT_EQ(count(screen, fullHeart(c.palette)), c.health * pixelsOfOneFullHeart(c.palette)) << what;
        EXPECT_EQ(count(screen, emptyHeart()), (c.start - c.health) * pixelsOfOneEmptyHeart()) << what;
        EXPECT_EQ(hudSprite->getCurrentPalette(), 0) << what << ": palette 0 again after the hearts";
    }
}

// Play mode 1: three hearts of its own health, the sprites counted from the end of its 18-slot table,
// and the palette left as it is.
TEST_F(HudTest, PlayModeOneHearts) {
    world().map.playMode = 1;
    world().level.featureSprites = newObjectArray(nullptr, 18);
    setSlot(15, hudSprite);
    setSlot(16, sampleSprite(sampleLevelsFolder() / "coin.json"));
    levels().play.screenClearStock = 2;
    levels().play.hudBannerTimer = 2500;
    HudDraw();
    for (int32_t n = 0; n < 2; ++n) {
        const auto [x, y] = marker(kFullHearts, n);
        EXPECT_EQ(pixel(screen, x, y), fullHeart(0)) << "full heart " << n;
    }
    const auto [x, y] = marker(kEmptyHearts, 2);
    EXPECT_EQ(pixel(screen, x + marker(kEmptyShift, 5).first, y), emptyHeart());
    EXPECT_EQ(count(screen, emptyHeart()), pixelsOfOneEmptyHeart()) << "3 - 2 empty hearts";
    const auto [coinX, coinY] = marker(kBanner, 0);
    EXPECT_NE(pixel(screen, coinX, coinY), 0) << "the banner's coin from slot 16";
}

TEST_F(HudTest, IndicatorPlaysAtTheFirstLostHeartInThePaint) {
    ZRLibPlayer* indicator = newObject<ZRLibPlayer>();
    indicator->init(hudSprite, 0, 0);
    world().level.hudIndicatorPlayer = indicator;
    int32_t& recorded = levelLoad().hud.hudIndicatorAnim;

    hearts(8, 8);
    HudDraw();
    EXPECT_EQ(indicator->m_animation, -1) << "full health: no indicator";

    // A hit that took nothing waits until the health differs.
    recorded = 8;
    HudDraw();
    EXPECT_EQ(recorded, 8);
    EXPECT_EQ(indicator->m_animation, -1);

    hearts(6, 8);
    clearScreen();
    HudDraw();
    EXPECT_EQ(recorded, -1);
    EXPECT_EQ(indicator->m_animation, 1);
    EXPECT_EQ(indicator->m_loops, 0) << "once";
    const auto [x, y] = marker(kFullHearts, 6);
    EXPECT_EQ(std::pair(indicator->m_x, indicator->m_y), std::pair(x, y));
    EXPECT_EQ(pixel(screen, x, y), burstCore());

    // It advances only in the paint: its three 40 ms frames are over after four paints.
    HudDraw();
    EXPECT_EQ(indicator->m_aframe, 1);
    HudDraw();
    HudDraw();
    EXPECT_TRUE(indicator->m_finished);
}

TEST_F(HudTest, HiddenPaintsNothingAndHoldsTheBanner) {
    hearts(5, 8);
    levels().play.hudHidden = 1;
    levels().play.hudBannerTimer = 2500;
    HudDraw();
    EXPECT_EQ(paintedBox(screen), Box{});
    EXPECT_EQ(levels().play.hudBannerTimer, 2500);
}

// 2500 ms of 40 ms paints: 63 paints, still while the timer before the paint is 500 or more, then sliding
// left by (x of marker 1 + text width) x (t - 500) / 500.
TEST_F(HudTest, BannerPaintsAndSlide) {
    hero = nullptr;
    entityTable().heroEntity = nullptr;
    levels().upgrades.levelPickupCount = 12;
    int32_t& timer = levels().play.hudBannerTimer;
    timer = 2500;
    const auto [textX, textY] = marker(kBanner, 1);
    const int32_t textWidth = 9; // "x12" in the known font: three unknown glyphs
    int32_t paints = 0;
    while (timer > 0) {
        const int32_t t = timer;
        clearScreen();
        HudDraw();
        ++paints;
        const int32_t offset = t < 500 ? (textX + textWidth) * (t - 500) / 500 : 0;
        if (t >= 500) {
            EXPECT_EQ(offset, 0);
        }
        const int32_t left = textX + offset;
        EXPECT_EQ(firstWhite(textY), left + textWidth <= 0 ? -1 : std::max(0, left)) << "t " << t;
        ++zrlib().frameCount;
    }
    EXPECT_EQ(paints, 63);
    EXPECT_EQ(timer, -20);
    clearScreen();
    HudDraw();
    EXPECT_EQ(paintedBox(screen), Box{}) << "over";
}

TEST_F(HudTest, BannerCoinTurnsEveryTwoPaints) {
    const auto [x, y] = marker(kBanner, 0);
    std::vector<int32_t> widths;
    for (int32_t counter : {0, 1, 2, 4, 6, 8}) {
        clearScreen();
        levels().play.hudBannerTimer = 2500;
        zrlib().frameCount = counter;
        HudDraw();
        int32_t w = 0;
        for (int32_t px = x - 8; px < x + 8; ++px)
            w += pixel(screen, px, y) != 0;
        widths.push_back(w);
    }
    // Face on, face on, half turned, edge on, half turned, face on again.
    EXPECT_EQ(widths[0], widths[1]);
    EXPECT_GT(widths[0], widths[2]);
    EXPECT_GT(widths[2], widths[3]);
    EXPECT_EQ(widths[2], widths[4]);
    EXPECT_EQ(widths[0], widths[5]);
}

TEST_F(HudTest, BannerSpriteWithoutAnimationShowsItsTextWithOneDiagnostic) {
    tools::SpriteSource coin = tools::loadSpriteDescription(sampleLevelsFolder() / "coin.json");
    coin.anims.clear();
    coin.aframes.clear();
    setSlot(kHudBannerSpriteSlot, spriteOf(coin));
    levels().play.hudBannerTimer = 2500;
    const auto [coinX, coinY] = marker(kBanner, 0);
    const auto [textX, textY] = marker(kBanner, 1);
    testing::internal::CaptureStdout();
    HudDraw();
    HudDraw();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(pixel(screen, coinX, coinY), 0);
    EXPECT_EQ(firstWhite(textY), textX);
    EXPECT_EQ(levels().play.hudBannerTimer, 2420);
    size_t lines = 0;
    for (size_t at = out.find("no animation 0"); at != std::string::npos;
         at = out.find("no animation 0", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << out;
}

TEST_F(HudTest, CounterPanelOnlyInLevelTwoWithTheAbility) {
    levels().play.currentLevel = 2;
    const auto [x, y] = marker(kCounterPanel, 0);
    HudDraw();
    EXPECT_EQ(firstWhite(y), -1) << "without the ability";
    levels().play.abilityFlag = 1;
    levelLoad().hud.hudCounter = 7;
    HudDraw();
    EXPECT_EQ(firstWhite(y), x) << "the count, left-aligned at its marker";
    EXPECT_NE(pixel(screen, 12, 74), 0) << "the panel";
}

TEST_F(HudTest, TimeTexts) {
    struct Case {
        int32_t ms;
        std::u16string text;
    };
    for (const Case& c :
         {Case{65000, u"1:05"}, Case{9999, u"0:09"}, Case{600000, u"10:00"}, Case{59999, u"0:59"}})
        EXPECT_EQ(units(HudTimeText(c.ms)), c.text) << c.ms;

    entityStandIn().heroTimeLeft = 65000;
    HudTimeLimitDraw();
    const Box box = paintedBox(screen);
    EXPECT_EQ(box.x0, 98);
    EXPECT_EQ((box.y0 + box.y1) / 2, 20) << "centred on its line";
    EXPECT_EQ(flow().text.textCharLimit, -1);
}

} // namespace
} // namespace kelvra::test
