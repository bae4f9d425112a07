/*
 * Compares the drawn particle sets with a second, plain computation of the same layout, and the
 * background bands with the pixels of their source images. The fixture puts a sprite in slot 31
 * and calls ScreenParticlesPrepare before a test draws. Each set has its own seed, from which
 * expected() replays the random draws, while the animation tick is shared by the sets in
 * paintState(). The tick moves inside ScreenParticlesDraw, so the order and number of calls matter
 * to a test as much as their arguments.
 */
#include "game/world/paint/ScreenParticles.h"

#include "classlib/util/Random.h"
#include "game/world/camera/CameraState.h"
#include "game/world/paint/BackgroundBands.h"
#include "game/world/paint/GeneratedImages.h"
#include "game/world/paint/PaintState.h"
#include "tests/game/world/WorldFixture.h"
#include "tests/game/world/paint/PaintSupport.h"

namespace kelvra::test {

namespace {

// None of these is black, because the tests take 0 to mean an unpainted pixel.
const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

// Sprite slot 31: animation 0 cycles three 4 x 4 squares, animation 3 has one aframe.
class ScreenParticlesTest : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // 20 by 15 cells of 32 pixels make a map of exactly one 640 x 480 view.
        installMap(std::vector<std::string>(15, std::string(20, '.')));
        canvas = std::make_unique<Canvas>(640, 480);
        setLevelSprite(31, squareSprite(kColours, 4, {3, 1, 1, 1}));
        zrlib().frameDelta = 40;
        ScreenParticlesPrepare();
    }
    void TearDown() override {
        canvas.reset();
        WorldFixture::TearDown();
    }
    std::vector<int32_t> picture() const {
        std::vector<int32_t> out;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                out.push_back(canvas->at(x, y));
        return out;
    }
    // The set drawn as the game's generator lays it out: seeded with the set's seed, three draws a
    // particle, four places each.
    std::vector<int32_t> expected(int32_t set, int32_t kind, int32_t ox, int32_t oy) const {
        // A new generator from the stored seed on every call makes the layout repeatable; one kept
        // between calls would go on to other numbers.
        java_util_Random* r = java_util_Random::create((*paintState().particleSeeds)[set]);
        auto draw = [&](int32_t n) { return DrawMod(r->nextInt(), n); };
        ASprite* sprite = static_cast<ASprite*>((*world().level.featureSprites)[31]);
        const int32_t a = sprite->getAFrameCount(kind);
        canvas->clear();
        for (int32_t n = 0; n < 16; ++n) {
            // The order of draws is part of the layout: x, then y, then the aframe. With offset
            // 100 a draw of 30 puts the particle at -70, out of sight, and its copy 640 further
            // right shows it at 570.
            const int32_t px = draw(640) - ox % 640, py = draw(480) - oy % 480;
            // The drawn number is a starting phase, so particles differ at the same tick: with
            // three aframes, tick 1 and phase 2 give aframe 0.
            const int32_t aframe = (paintState().particleTick + draw(a)) % a;
            for (auto [dx, dy] : {std::pair{0, 0}, {640, 480}, {640, 0}, {0, 480}})
                SpriteAnimFrameDraw(sprite, zrlib().currentGraphics, kind, aframe, px + dx, py + dy, 0, 0, 0);
        }
        return picture();
    }
    std::unique_ptr<Canvas> canvas;
};

TEST_F(ScreenParticlesTest, EachSetKeepsItsLayoutAndLeavesTheSharedGeneratorAlone) {
    // Drawing must not consume shared random numbers, or whatever else draws from that generator
    // would change with the number of particles painted.
    const uint64_t shared = zrlib().sharedRandom->seed();
    ScreenParticlesDraw(1, 0, 100, 50);
    // The picture is copied out now because expected() clears and repaints the same canvas.
    const std::vector<int32_t> drawn = picture();
    EXPECT_EQ(zrlib().sharedRandom->seed(), shared);
    EXPECT_EQ(drawn, expected(1, 0, 100, 50));
    // Guards against two blank pictures comparing equal.
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), 0), 640 * 480);

    // Offsets of whole pictures, either sign, give the picture of offset 0.
    canvas->clear();
    ScreenParticlesDraw(0, 0, 0, 0);
    const std::vector<int32_t> still = picture();
    for (auto [x, y] : {std::pair{640, 480}, {-1280, 960}, {1920, -480}}) {
        // With no time passing the tick stands still, so a difference from the first picture could
        // come from the offset alone.
        zrlib().frameDelta = 0;
        canvas->clear();
        ScreenParticlesDraw(0, 0, x, y);
        EXPECT_EQ(picture(), still) << x << ", " << y;
    }
}

TEST_F(ScreenParticlesTest, TheClockTicksOncePer320MsOnEveryCallButNotForKindMinusOne) {
    zrlib().frameDelta = 170;
    // Kind -1 returns without painting and without counting its 170 ms.
    ScreenParticlesDraw(0, -1, 0, 0);
    EXPECT_EQ(paintState().particleTimeAccumulator, 0);
    EXPECT_EQ(canvas->count(0), 640 * 480);
    // Two sets in one frame: 340 ms, one tick.
    ScreenParticlesDraw(0, 0, 0, 0);
    // 170 + 170 = 340 passes 320 once, which leaves 20 in the accumulator.
    ScreenParticlesDraw(1, 0, 0, 0);
    EXPECT_EQ(paintState().particleTick, 1);
    EXPECT_EQ(paintState().particleTimeAccumulator, 20);
    // At most one tick a call.
    zrlib().frameDelta = 1000;
    // 20 + 1000 would be enough for three ticks, yet the tick goes from 1 to 2.
    ScreenParticlesDraw(0, 0, 0, 0);
    EXPECT_EQ(paintState().particleTick, 2);
    // One aframe: every particle shows it.
    canvas->clear();
    ScreenParticlesDraw(2, 3, 0, 0);
    EXPECT_EQ(picture(), expected(2, 3, 0, 0));
}

TEST_F(ScreenParticlesTest, BandsAreDrawnAtTheirCopiesPlacesLiftedByTheirOffsets) {
    ProceduralRgbImages();
    CameraState& c = camera();
    // Copies k = 3 * i + j belong to image i. Steps of 60 pixels exceed the widest image, 50, so
    // neighbouring copies don't overlap, and image 3's first copy, k = 9, lands at 540.
    for (int32_t k = 0; k < 18; ++k)
        (*c.bandX)[k] = (k * 60) << 8;
    c.upperBandsOffset = 10;
    c.lowerBandsOffset = 40;
    world().tables.backgroundGapVisible = 0;
    BackgroundBandsTopDraw();
    EXPECT_EQ(canvas->count(0), 640 * 480) << "no gap: no upper bands";
    // The lower bands: image 3 (50 wide, alpha 64) copy 0 at x 540, 40 above the top: its row 40 at 0.
    BackgroundBandsDraw();
    auto* image = static_cast<Image*>((*c.bandImages)[3]);
    IntArray* px = newIntArray(1);
    int32_t lit = 0;
    for (int32_t x = 0; x < 50; ++x) {
        image->getRGB(px, 0, 1, x, 40, 1, 1);
        const bool shows = uint32_t((*px)[0]) >> 24 != 0;
        lit += shows;
        // White bands over black leave a lit pixel exactly where the source has some alpha, so the
        // test needs no blended colour values.
        EXPECT_EQ(canvas->at(540 + x, 0) != 0, shows) << x;
    }
    // Without this, a source row that was wholly clear would let the loop pass on an empty screen.
    EXPECT_GT(lit, 0);
    canvas->clear();
    world().tables.backgroundGapVisible = 1;
    BackgroundBandsTopDraw();
    auto* top = static_cast<Image*>((*c.bandImages)[0]);
    for (int32_t x = 0; x < 50; ++x) {
        // The upper offset of 10 puts image row 10 on screen row 0.
        top->getRGB(px, 0, 1, x, 10, 1, 1);
        EXPECT_EQ(canvas->at(x, 0) != 0, uint32_t((*px)[0]) >> 24 != 0) << "upper copy 0 at x 0, " << x;
    }
}

} // namespace

} // namespace kelvra::test
