// The hero's pose trail and the paints drawn from it: the after-images in the trail palettes, the
// level-timer image, and the rope.
#include <gtest/gtest.h>

#include <array>

#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/map/PlayMap.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;

// Each channel is 64, at least 64 away from the 0 or 255 a palette colour has there, so an
// unpainted pixel cannot pass for a painted one.
constexpr int32_t kBackground = 0x404040;
// Palette p paints the 4 x 4 square of frame 0 in kColours[p].
constexpr uint32_t kColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF};
constexpr int32_t kSide = 4;
// The view starts away from the map origin, so world and picture coordinates differ: world (72,
// 42) is picture (8, 10).
constexpr int32_t kViewX = 64, kViewY = 32;

// One 4 x 4 image frame (with a marker at (2, 1)) in animations 0 and 1, in `palettes` palettes.
tools::SpriteSource squareSprite(int32_t palettes) {
    tools::SpriteSource s;
    s.flags = tools::kSpriteImageData;
    s.pixelFormat = 0x1600;
    tools::SpriteModule square;
    square.width = square.height = kSide;
    // Each byte holds two pixels, both of palette index 1, so the 16 pixels take 8 bytes.
    square.pixels = std::vector<uint8_t>(kSide * kSide / 2, 0x11);
    tools::SpriteModule marker;
    marker.kind = 5;
    s.modules = {square, marker};
    // The square lies at (0, 0) of the frame and the marker at (2, 1); with the hero at picture
    // (100, 40) that puts the marker at (102, 41), where the rope starts.
    s.fmodules = {{0, 0, 0, 0}, {1, 2, 1, 0}};
    s.frames = {{2, 0, 0, {0, 0, kSide, kSide}}};
    s.aframes = {{0, 1, 0, 0, 0}};
    // Both animations show the same single aframe, so a test can change the animation number
    // without changing the picture.
    s.anims = {{1, 0}, {1, 0}};
    // Only entry 1 differs from palette to palette, so a painted pixel's colour tells which
    // palette drew it. `palettes` must not exceed the five entries of kColours.
    for (int32_t p = 0; p < palettes; ++p) {
        std::vector<uint16_t> palette(16, tools::colour5515(0xFF000000));
        palette[0] = tools::colour5515(0);
        palette[1] = tools::colour5515(kColours[p]);
        s.palettes.push_back(palette);
    }
    s.flags |= tools::fitSpriteFlags(s);
    return s;
}

class HeroPaintTest : public EntityFixture {
  protected:
    void SetUp() override {
        EntityFixture::SetUp();
        openMap(kViewX, kViewY);
        // The picture positions below hold only for this view origin, so a view placed elsewhere
        // ends the test here and not in confusing colour mismatches.
        ASSERT_EQ(PlayMapViewX(), kViewX);
        ASSERT_EQ(TileLayerOrigin(3), kViewY);
        hero = makeHero(kViewX + 100, kViewY + 40);
        useSprite(5);
        image = Image::createImage(128, 64);
        g = image->getGraphics();
        // The library's target and the current graphics are both set to the test picture, so
        // drawing through either one lands where paletteAt looks.
        ZRLib::setGraphics(g);
        zrlib().currentGraphics = g;
        g->setColor(kBackground);
        g->fillRect(0, 0, 128, 64);
        px = newIntArray(1);
    }
    void TearDown() override {
        // These globals outlive the test. They are cleared before the base fixture is torn down so
        // that the next test does not start with this one's picture, trail or level effect.
        zrlib().currentGraphics = zrlib().drawGraphics = nullptr;
        ZRLib::setGraphics(nullptr);
        HeroStaticsReset();
        FeatureTablesReset();
        // The paints' scratch buffers and sprite statics lived in this test's pools.
        zrlib().workBuffer1 = zrlib().workBuffer2 = nullptr;
        clearSpriteStatics();
        EntityFixture::TearDown();
    }
    // Gives the hero a fresh sprite and puts its player at picture (100, 40), the hero's world
    // position less the view origin. A test may call it again to change the number of palettes.
    void useSprite(int32_t palettes) {
        sprite = loadSprite(squareSprite(palettes));
        giveSprite(hero, 0);
        hero->player->m_x = 100;
        hero->player->m_y = 40;
    }
    // The trail with record i at view (8 + 16 i, 10) showing animation 0 where shown[i], else empty.
    static void setTrail(std::array<bool, 5> shown) {
        // A record is five shorts: x, y, animation, aframe and flip flags, with x and y in whole
        // world pixels. An empty record is -1 throughout. Record 2, for example, has world x 64 +
        // 8 + 32 = 104, which is picture x 40.
        ShortArray* t = newShortArray(25);
        for (int32_t i = 0; i < 5; ++i) {
            const int16_t pose[5] = {int16_t(kViewX + 8 + 16 * i), int16_t(kViewY + 10), 0, 0, 0};
            for (int32_t w = 0; w < 5; ++w)
                (*t)[i * 5 + w] = shown[size_t(i)] ? pose[w] : int16_t(-1);
        }
        heroStatics().heroTrail = t;
    }
    // The palette whose colour is at (x, y) of the picture, -1 for the background.
    int32_t paletteAt(int32_t x, int32_t y) {
        image->getRGB(px, 0, 1, x, y, 1, 1);
        const int32_t rgb = (*px)[0] & 0xFFFFFF;
        // The picture keeps 16-bit colours: a channel may be a few steps off.
        const auto near = [rgb](int32_t want) {
            // The colours in use are at least 64 apart in some channel, so a tolerance of 8 per
            // channel cannot mix them up.
            for (int32_t shift = 0; shift <= 16; shift += 8)
                if (std::abs(((rgb >> shift) & 0xFF) - ((want >> shift) & 0xFF)) > 8) return false;
            return true;
        };
        if (near(kBackground)) return -1;
        for (int32_t p = 0; p < 5; ++p)
            if (near(int32_t(kColours[p] & 0xFFFFFF))) return p;
        // A colour that is neither the background nor a palette's gets its own value, so it fails
        // a check for an unpainted spot as well as one for a palette.
        return -2;
    }
    // The palettes of the five trail positions, then the hero's own.
    std::array<int32_t, 6> painted() {
        // Each sample lies one pixel inside a square's top left corner: record 4 starts at (72,
        // 10) and is read at (73, 11). The squares are 4 wide and 16 apart, so no two of them
        // share a sample.
        std::array<int32_t, 6> out{};
        for (int32_t i = 0; i < 5; ++i)
            out[size_t(i)] = paletteAt(8 + 16 * i + 1, 11);
        out[5] = paletteAt(101, 41);
        return out;
    }
    cEntity* hero = nullptr;
    Image* image = nullptr;
    Graphics* g = nullptr;
    IntArray* px = nullptr;
};

// The oldest shown record takes palette 3 and each later one the next palette, up to the sprite's
// last. With records 1, 3 and 4 shown they get 3, 4 and 4, and the hero gets 4; with no record
// shown the hero keeps palette 0.
TEST_F(HeroPaintTest, AfterImagesTakeThePalettesFromThreeOldestFirst) {
    struct Case {
        const char* what;
        int32_t palettes;
        std::array<bool, 5> shown;
        std::array<int32_t, 6> painted; // the trail positions and the hero
    } cases[] = {
        {"an empty trail paints only the hero", 5, {}, {-1, -1, -1, -1, -1, 0}},
        {"a full trail", 5, {true, true, true, true, true}, {3, 4, 4, 4, 4, 4}},
        {"without record 0 the next one takes palette 3",
         5,
         {false, true, true, true, true},
         {-1, 3, 4, 4, 4, 4}},
        {"a gap takes no palette", 5, {false, true, false, true, true}, {-1, 3, -1, 4, 4, 4}},
        {"four palettes: palette 3 for all", 4, {true, true, true, true, true}, {3, 3, 3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        useSprite(c.palettes);
        // The cases share one picture, so squares left by the case before must be wiped.
        g->setColor(kBackground);
        g->fillRect(0, 0, 128, 64);
        setTrail(c.shown);
        HeroAfterImagesDraw(hero);
        EXPECT_EQ(painted(), c.painted) << c.what;
    }
}

TEST_F(HeroPaintTest, TheLevelTimerEffectLeavesTheAfterImagesAndTheHeroUnpainted) {
    setTrail({true, true, true, true, true});
    // The trail is full, so the blank picture comes from this flag and not from a lack of records.
    features().levelEffectFlags = 4;
    HeroAfterImagesDraw(hero);
    EXPECT_EQ(painted(), (std::array<int32_t, 6>{-1, -1, -1, -1, -1, -1}));
}

TEST_F(HeroPaintTest, TheLevelTimerImageIsRecordThreeInPaletteOneUnlessTheHeroStandsInIt) {
    // The first case is the painted one. The cases expecting -1 show that an empty record, a
    // running sequence, or a match of both animation and place is each enough to stop it; a match
    // of only one is not.
    struct Case {
        const char* what;
        bool shown, sameAnim, samePlace, sequence;
        int32_t record3; // palette at record 3's position
    } cases[] = {
        {"the hero moved on", true, true, false, false, 1},
        {"another animation at the same place", true, false, true, false, 1},
        {"standing still in the same pose", true, true, true, false, -1},
        {"record 3 empty", false, true, false, false, -1},
        {"during a scripted sequence", true, true, false, true, -1},
    };
    for (const Case& c : cases) {
        g->setColor(kBackground);
        g->fillRect(0, 0, 128, 64);
        setTrail({true, true, true, c.shown, true});
        hero->player->m_animation = c.sameAnim ? 0 : 1;
        // Record 3 has view x 8 + 16 * 3 = 56, hence the 48. The hero's position has 8 fraction
        // bits, the trail's has none.
        hero->x = (c.samePlace ? kViewX + 8 + 48 : kViewX + 100) << 8;
        hero->y = (kViewY + 10) << 8;
        levels().play.sequenceActive = c.sequence;
        HeroLevelTimerImageDraw(hero);
        const std::array<int32_t, 6> p = painted();
        EXPECT_EQ(p[3], c.record3) << c.what;
        EXPECT_EQ(p[0], -1) << c.what << ": only record 3 is painted";
    }
}

TEST_F(HeroPaintTest, TheTrailKeepsTheLastFivePosesOfTheFrameStartNewestLast) {
    // Made (as -1s) on first use.
    heroStatics().heroTrail = nullptr;
    // Half a pixel is added before the shift: 2687 + 128 = 2815 gives 10, while 5248 + 128 = 5376
    // gives 21.
    hero->prevX = (10 << 8) + 127; // rounds down
    hero->prevY = (20 << 8) + 128; // rounds up
    hero->player->m_flipFlags = 1;
    HeroTrailRecord(hero);
    // The reference stays in use over the later calls, which works because they shift the records
    // within this one array.
    const ShortArray& t = *heroStatics().heroTrail;
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(t[i], -1) << i;
    EXPECT_EQ((std::vector<int16_t>(&t[20], &t[25])), (std::vector<int16_t>{10, 21, 0, 0, 1}));

    // Six more poses push out the first one and pose 1, which leaves poses 2 to 6 in records 0 to
    // 4.
    for (int16_t n = 1; n <= 6; ++n) {
        hero->prevX = n << 8;
        hero->prevY = (n + 100) << 8;
        hero->player->m_animation = n % 2;
        hero->player->m_flipFlags = 0;
        HeroTrailRecord(hero);
    }
    for (int16_t i = 0; i < 5; ++i) {
        const int16_t n = int16_t(i + 2);
        EXPECT_EQ((std::vector<int16_t>(&t[i * 5], &t[i * 5 + 5])),
                  (std::vector<int16_t>{n, int16_t(n + 100), int16_t(n % 2), 0, 0}))
            << "record " << i;
    }

    // Without an animation the pose has none and no frame.
    hero->player->m_animation = -1;
    HeroTrailRecord(hero);
    EXPECT_EQ(t[22], -1);
    EXPECT_EQ(t[23], -1);
}

TEST_F(HeroPaintTest, TheRopeRunsFromTheFramesFirstMarkerToTheTipWhereTheHookIsShown) {
    HeroStatics& h = heroStatics();
    ZRLibPlayer* hook = newObject<ZRLibPlayer>();
    hook->setSprite(sprite);
    hook->m_animation = 0;
    hook->m_aframe = 0;
    // -99 is a place the rope never puts the hook here, so an unchanged value shows that the first
    // call returned without touching it.
    hook->m_x = hook->m_y = -99;
    h.heroExtraAnim = hook;
    hero->hangX = kViewX + 60;
    hero->hangY = kViewY + 10;
    HeroRopeDraw(hero);
    EXPECT_EQ(hook->m_x, -99) << "no rope shown";
    hero->hangActive = 1;
    HeroRopeDraw(hero);
    EXPECT_EQ(hook->m_x, 60);
    EXPECT_EQ(hook->m_y, 10);
    // The hook is painted at the tip, and the rope between the marker (102, 41) and the tip.
    EXPECT_NE(paletteAt(61, 11), -1);
    // This is about half-way between the marker (102, 41) and the tip (60, 10). The rope's colour
    // need not be a palette's, so the check only asks for something other than background.
    EXPECT_NE(paletteAt(81, 26), -1);
}

} // namespace
} // namespace kelvra::test
