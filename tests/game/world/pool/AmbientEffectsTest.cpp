// Play mode 1's ambient effects in kelvra_qvga: none while moverEffectLevel is above 40, at 40 one effect
// every 500 to 1199 ms of game time falling from just above the view at one of six columns; started only
// in updates past the hero's early returns; painted after the layer passes; gone once below the picture.
#include "game/world/pool/AmbientEffects.h"

#include <vector>

#include "game/levels/script/TriggerDetect.h"
#include "game/world/camera/CameraState.h"
#include "game/world/paint/AmbientEffectPaint.h"
#include "game/world/paint/PoolPaint.h"
#include "runtime/platform/Variant.h"
#include "tests/game/levels/play/QuietMode1Frame.h"
#include "tests/game/world/paint/PaintSupport.h"
#include "tests/game/world/pool/PoolFixture.h"

namespace kelvra::test {
namespace {

using namespace poolrec;

constexpr int32_t kCameraX = 1000, kCameraY = 2000;

// kelvra_qvga's 320 x 240 picture over the pool's view at (640, 480).
class AmbientEffectsTest : public PoolFixture {
  protected:
    void SetUp() override {
        PoolFixture::SetUp();
        before = &currentVariant();
        selectVariant(qvgaVariant());
        getStaticClass().screen.viewWidth = zrlib().screenWidth = 320;
        getStaticClass().screen.viewHeight = zrlib().screenHeight = 240;
        camera().cameraX = kCameraX << 8;
        camera().cameraY = kCameraY << 8;
        levels().play.currentLevel = 3;
        TriggerRunReset();
        triggerRun().moverEffectLevel = 40;
        AmbientEffectsReset();
    }
    void TearDown() override {
        PlayCallsReset();
        Mode1PlayCallsReset();
        TriggerRunReset();
        AmbientEffectsReset();
        selectVariant(*before);
        PoolFixture::TearDown();
    }
    static int32_t liveRecords() {
        int32_t n = 0;
        for (int32_t i = 0; i < kPoolRecordCount; ++i)
            n += kindOf(i) != kFree;
        return n;
    }
    // Calls the spawner once a game millisecond for `ms` ms; the times (from 1) at which an effect started.
    static std::vector<int32_t> spawnTimes(int32_t ms) {
        std::vector<int32_t> times;
        zrlib().frameDelta = 1;
        for (int32_t t = 1; t <= ms; ++t) {
            const int32_t live = liveRecords();
            AmbientEffectSpawnQvga();
            if (liveRecords() > live) times.push_back(t);
        }
        return times;
    }

    const Variant* before = nullptr;
};

TEST_F(AmbientEffectsTest, NoneAboveFortyAndOneEveryHalfToWholeSecondAtForty) {
    triggerRun().moverEffectLevel = 41;
    EXPECT_TRUE(spawnTimes(5000).empty());

    triggerRun().moverEffectLevel = 40;
    AmbientEffectsReset();
    const std::vector<int32_t> times = spawnTimes(20000);
    ASSERT_GE(times.size(), 17u);
    EXPECT_EQ(times[0], 1) << "the first comes at once";
    for (size_t k = 1; k < times.size(); ++k) {
        EXPECT_GE(times[k] - times[k - 1], kAmbientEffectWaitMin) << k;
        EXPECT_LT(times[k] - times[k - 1], kAmbientEffectWaitMax) << k;
    }
    // Each falls straight down from one frame height (16) above the view at a column of 320 / 6 pixels.
    std::vector<bool> columnSeen(6);
    for (size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(i);
        const int32_t r = static_cast<int32_t>(i);
        EXPECT_EQ(kindOf(r), kAmbientEffectKind);
        const int32_t dx = field(r, kX) - (kCameraX << 8);
        ASSERT_EQ(dx % (53 << 8), 0);
        ASSERT_TRUE(dx >= 0 && dx / (53 << 8) < 6);
        columnSeen[dx / (53 << 8)] = true;
        EXPECT_EQ(field(r, kY), (kCameraY - kPoolFrameSide) << 8);
        EXPECT_EQ(field(r, kVx), 0);
        EXPECT_EQ(field(r, kVy) % 256, 0);
        EXPECT_GE(field(r, kVy) >> 8, 20);
        EXPECT_LT(field(r, kVy) >> 8, 50);
        EXPECT_LT(player(r)->m_animation, kPoolSpriteAnims);
        EXPECT_EQ(player(r)->m_sprite, sprite);
    }
    EXPECT_EQ(columnSeen, std::vector<bool>(6, true));
}

TEST_F(AmbientEffectsTest, LevelSixsEffectsFallFaster) {
    levels().play.currentLevel = 6;
    const std::vector<int32_t> times = spawnTimes(30000);
    int32_t slowest = 1000, fastest = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        slowest = std::min(slowest, field(static_cast<int32_t>(i), kVy) >> 8);
        fastest = std::max(fastest, field(static_cast<int32_t>(i), kVy) >> 8);
    }
    EXPECT_GE(slowest, 40);
    EXPECT_LT(fastest, 80);
    EXPECT_GE(fastest, 50) << "faster than the other levels allow";
}

// Only kelvra_qvga has them, and only in an update that gets past the hero's early returns; the timer does
// not count down in the others.
TEST_F(AmbientEffectsTest, StartedOnlyByUpdatesPastTheHerosEarlyReturns) {
    quietMode1Calls();
    levelLoad().sectionReady = 1;
    cEntity* hero = entityWithBox(0, 100, 100, 120, 120);
    hero->requestedState = -1;
    entityTable().heroEntity = hero;
    struct Case {
        const char* what;
        bool qvga;
        int32_t invulnerable, state;
        int32_t started;
    };
    const Case cases[] = {
        {"kelvra_qvga", true, 0, 0, 1},
        {"kelvra_qvga, hero immune after a hit", true, 100, 0, 0},
        {"kelvra_qvga, hero respawning", true, 0, kHeroStateRespawn, 0},
        {"kelvra_vga", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectVariant(c.qvga ? qvgaVariant() : vgaVariant());
        ASSERT_TRUE(PoolPlayersCreate());
        AmbientEffectsReset();
        entityTable().invulnerableTime = c.invulnerable;
        hero->state = c.state;
        mode1Frame(40);
        EXPECT_EQ(liveRecords(), c.started);
        EXPECT_EQ(ambientEffects().ambientEffectTimer > 0, c.started == 1) << "counted only when it runs";
    }
}

TEST_F(AmbientEffectsTest, PaintedWhereTheyAreOnlyByTheirOwnPainter) {
    Canvas canvas(320, 240);
    const int32_t r =
        EffectPoolAlloc(sprite, kAmbientEffectKind, 3, (640 + 100) << 8, (480 + 50) << 8, 0, 0, 0);
    ASSERT_NE(r, -1);
    PoolRecordsDraw();
    EXPECT_EQ(canvas.count(0xFFFFFF), 0) << "the pool's own painter skips them";
    PoolKind11RecordsDrawQvga();
    EXPECT_EQ(canvas.count(0xFFFFFF), kPoolFrameSide * kPoolFrameSide);
    EXPECT_EQ(canvas.at(100, 50), 0xFFFFFF);
    EXPECT_EQ(canvas.at(100 + kPoolFrameSide - 1, 50 + kPoolFrameSide - 1), 0xFFFFFF);
}

// The rectangle's top on the last row of the 240-row picture keeps the record; one row lower frees it in
// that same update.
TEST_F(AmbientEffectsTest, FreedOnceItsTopReachesRow241) {
    for (const int32_t top : {240, 241}) {
        ASSERT_TRUE(PoolPlayersCreate());
        const int32_t r =
            EffectPoolAlloc(sprite, kAmbientEffectKind, 3, (640 + 100) << 8, (480 + top) << 8, 0, 0, 0);
        poolFrame();
        EXPECT_EQ(kindOf(r) == kFree, top == 241) << top;
    }
}

} // namespace
} // namespace kelvra::test
