/*
 * Checks what the pool's painter leaves on screen by spawning records, drawing them with one
 * PoolRecordsDraw call and reading pixels back. Screen places are world places less the view's
 * corner (640, 480), so a spawn at (1000, 700) is looked for at (360, 220). The canvas has to
 * exist before a draw, because creating it is what sets the library's current graphics. Records
 * outlive a draw, so a test that moves on to another record frees the old one first.
 */
#include "game/world/paint/PoolPaint.h"

#include "game/world/paint/GeneratedImages.h"
#include "game/world/pool/Emitters.h"
#include "tests/game/world/paint/PaintSupport.h"
#include "tests/game/world/pool/PoolFixture.h"

namespace kelvra::test {

namespace {

using namespace emitter;

// The pool's white 16 x 16 frames over a view at (640, 480).
class PoolPaintTest : public PoolFixture {
  protected:
    void SetUp() override {
        PoolFixture::SetUp();
        canvas = std::make_unique<Canvas>(640, 480);
    }
    // The canvas goes first: its destructor clears the library's graphics pointers while the base
    // fixture is still up.
    void TearDown() override {
        canvas.reset();
        PoolFixture::TearDown();
    }
    int32_t spawn(int32_t kind, int32_t anim, int32_t x, int32_t y, int32_t damage = 0,
                  int32_t launcher = -1) {
        // Positions carry 8 fraction bits, so 1000 is passed as 256000. Particles of kind 6
        // receive their ParticleLink value through the damage argument. The result is the record's
        // index, or -1 when there is none.
        return EffectPoolAlloc(sprite, kind, anim, x << 8, y << 8, 0, 0, damage, 0, launcher);
    }
    std::unique_ptr<Canvas> canvas;
};

TEST_F(PoolPaintTest, ATimedParticleIsASquareShrinkingAndChangingColourOverItsLife) {
    const int32_t e = EmitterStart(800, 600);
    EmitterFieldSet(e, kState, kTimed);
    EmitterFieldSet(e, kLife, 400);
    EmitterFieldSet(e, kSizeStart, 16);
    EmitterFieldSet(e, kSizeEnd, 2);
    EmitterFieldSet(e, kColourStart, 140 << 16);
    EmitterFieldSet(e, kColourEnd, 255 << 16);
    // Halfway: side 16 + (2 - 16) * 200 / 400 = 9 from sx - 4, red 140 + 115 * 200 / 400 = 197.
    spawn(6, 0, 1000, 700, ParticleLink(e, 200));
    PoolRecordsDraw();
    const int32_t sx = 360, sy = 220, red = Canvas::shown(197 << 16);
    for (int32_t y = sy - 6; y <= sy + 6; ++y)
        for (int32_t x = sx - 6; x <= sx + 6; ++x) {
            // Side 9 from 356 covers 356 to 364, and the loops scan 354 to 366, so a square one
            // pixel too large or out of place fails.
            const bool inside = x >= sx - 4 && x < sx + 5 && y >= sy - 4 && y < sy + 5;
            EXPECT_EQ(canvas->at(x, y), inside ? red : 0) << x << ", " << y;
        }
    // An emitter without the timed bit: its particles are their animation frames.
    EmitterFieldSet(e, kState, 0);
    canvas->clear();
    field(0, poolrec::kKind) = poolrec::kFree;
    spawn(6, 0, 1000, 700, ParticleLink(e, 200));
    PoolRecordsDraw();
    EXPECT_EQ(canvas->count(0xFFFFFF), 16 * 16);
    // Unlike the centred timed square, an animation frame has its top-left corner on the particle,
    // so it ends at (375, 235).
    EXPECT_EQ(canvas->at(sx + 15, sy + 15), 0xFFFFFF);
    // A particle naming no emitter of the table is not drawn.
    for (int32_t i = 0; i < kPoolRecordCount; ++i)
        field(i, poolrec::kKind) = poolrec::kFree;
    // An emitter offset equal to the table's length is the first one past its end.
    spawn(6, 0, 1000, 700, ParticleLink(kEmitterTableInts, 200));
    canvas->clear();
    PoolRecordsDraw();
    EXPECT_EQ(canvas->count(0), 640 * 480);
}

TEST_F(PoolPaintTest, KindsElevenAndTwelveAndTheHiddenWeaponAreNotPainted) {
    struct Case {
        int32_t kind, anim;
        bool drawn;
    };
    // The last two cases are controls: they show that animation 3 does paint, so the blanks come
    // from the kind or from animation 209.
    for (const Case& c :
         {Case{12, 3, false}, Case{11, 3, false}, Case{1, 209, false}, Case{1, 3, true}, Case{5, 3, true}}) {
        canvas->clear();
        const int32_t i = spawn(c.kind, c.anim, 1000, 700);
        ASSERT_NE(i, -1);
        if (c.anim == 209) player(i)->m_animation = 209; // the game sets it on a sprite that has it
        PoolRecordsDraw();
        EXPECT_EQ(canvas->at(360 + 8, 220 + 8) == 0xFFFFFF, c.drawn) << c.kind << " / " << c.anim;
        field(i, poolrec::kKind) = poolrec::kFree;
    }
}

TEST_F(PoolPaintTest, ALaunchedObjectOnItsWayOutHasATetherToItsLauncher) {
    ShadowImagesCreate();
    effectState().launchers = newShortArray(kLauncherWords);
    (*effectState().launchers)[launcher::kX] = 1100;
    (*effectState().launchers)[launcher::kY] = 500;
    const int32_t i = spawn(2, 0, 1000, 700, 0, 0);
    // White frames vanish on a white picture, so every darker pixel belongs to the tether.
    canvas->clear(0xFFFFFF);
    PoolRecordsDraw();
    // Image 0 level on the launcher's y, both halves about its x: 72 pixels across.
    const int32_t lx = 1100 - 640, ly = 500 - 480;
    for (int32_t x : {lx - 36, lx - 1, lx, lx + 35})
        EXPECT_NE(canvas->at(x, ly), 0xFFFFFF) << x;
    EXPECT_EQ(canvas->at(lx - 37, ly), 0xFFFFFF);
    EXPECT_EQ(canvas->at(lx + 36, ly), 0xFFFFFF);
    // Arrived (another animation), or with a launcher outside the table: no tether.
    for (int32_t offset : {0, 5, 120}) {
        // At offset 0 the launcher is still valid, so animation 3 alone must stop the tether; at 5
        // and 120 animation 0 is back and the offset must stop it.
        player(i)->m_animation = offset == 0 ? 3 : 0;
        poolField(i * kPoolRecordInts, poolrec::kLauncher) = offset;
        canvas->clear(0xFFFFFF);
        PoolRecordsDraw();
        EXPECT_EQ(canvas->at(lx, ly), 0xFFFFFF) << offset;
    }
}

} // namespace

} // namespace kelvra::test
