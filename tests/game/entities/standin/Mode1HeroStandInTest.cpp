// The stand-in play-mode-1 hero: it moves on the arrows and the digits inside the screen, a hit that takes
// its health costs a heart and a short immunity in which hits cost nothing, and losing the last heart
// restarts the section with three.
#include "game/entities/standin/Mode1HeroStandIn.h"
#include "game/entities/core/Entity.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/hud/Hud.h"
#include "game/levels/loading/LevelLoadState.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

// Drives Mode1HeroUpdate directly, with no tile map: each test holds keys or applies damage, runs
// 40 ms frames, then reads the hero's box, the heart count and the section flag.
class Mode1HeroStandInTest : public EntityFixture {
  protected:
    void SetUp() override {
        EntityFixture::SetUp();
        LevelLoadStaticsReset();
        EntityStandInReset();
        // Set after the reset, so that the drop to 0 on the last heart can be seen.
        levelLoad().sectionReady = 1;
        zrlib().frameKeys = newByteArray(kGameKeyCount);
        flow().canvas.screenWidth = 320;
        flow().canvas.screenHeight = 240;
        hero = newObject<cEntity>();
        Type47RecordInit(hero, nullptr, 0);
        entityTable().heroEntity = hero;
    }
    void TearDown() override {
        zrlib().frameKeys = nullptr;
        LevelLoadStaticsReset();
        EntityStandInReset();
        EntityFixture::TearDown();
    }
    // Frames of 40 ms with keys held.
    void frames(int n, std::initializer_list<int32_t> held = {}) {
        for (int i = 0; i < n; ++i) {
            ByteArray& keys = *zrlib().frameKeys;
            // The array outlives the frame, so keys held in an earlier call must be cleared first.
            for (int32_t j = 0; j < kGameKeyCount; ++j)
                keys[j] = 0;
            for (int32_t k : held)
                keys[k] = 2;
            zrlib().frameDelta = 40;
            Mode1HeroUpdate(hero);
        }
    }
    // Rounds 24.8 fixed point to the nearest pixel: 2176 (8.5 px) gives 9.
    static int32_t px(int32_t v) { return (v + 128) >> 8; }
    cEntity* hero = nullptr;
};

TEST_F(Mode1HeroStandInTest, ItMovesOnTheArrowsAndDigitsInsideTheScreen) {
    ASSERT_EQ(px(hero->x), 160);
    ASSERT_EQ(px(hero->y), 120);
    // Each move starts where the last one ended, so only the differences are compared; one 40 ms
    // frame covers 8 px on each axis, and opposite keys cancel out.
    const struct {
        const char* what;
        std::initializer_list<int32_t> keys;
        int dx, dy;
    } moves[] = {{"right", {4}, 8, 0},
                 {"digit 4", {10}, -8, 0},
                 {"up and right", {1, 12}, 8, -8},
                 {"down", {14}, 0, 8},
                 {"left and right", {3, 4}, 0, 0}};
    for (const auto& m : moves) {
        const int32_t x = px(hero->x), y = px(hero->y);
        frames(1, m.keys);
        EXPECT_EQ(px(hero->x) - x, m.dx) << m.what;
        EXPECT_EQ(px(hero->y) - y, m.dy) << m.what;
        EXPECT_EQ(hero->boxBottom, px(hero->y)) << m.what;
    }
    // 100 frames at 8 px would cover 800 px, more than either screen side, so the box must end
    // flush with the edges.
    frames(100, {4, 2});
    EXPECT_EQ(hero->boxRight, 320);
    EXPECT_EQ(hero->boxBottom, 240);
    frames(100, {3, 1});
    EXPECT_EQ(hero->boxLeft, 0);
    EXPECT_EQ(hero->boxTop, 0);
}

TEST_F(Mode1HeroStandInTest, AHitCostsAHeartAndTheLastOneRestartsTheSection) {
    int32_t& hearts = hudStatics().mode1HeroHealth;
    hero->applyDamage(9999);
    frames(1);
    EXPECT_EQ(hearts, 2);
    EXPECT_EQ(hero->health, 1);
    EXPECT_EQ(entityTable().invulnerableTime, kMode1HeroImmunity);
    hero->applyDamage(9999);
    frames(1);
    EXPECT_EQ(hearts, 2) << "immune";
    // The immune hit's frame already used up 40 ms of the immunity, so this wait is one frame
    // shorter than the later one, which follows directly on a costly hit.
    frames(kMode1HeroImmunity / 40);
    hero->applyDamage(9999);
    frames(1);
    EXPECT_EQ(hearts, 1);
    EXPECT_EQ(levelLoad().sectionReady, 1);
    frames(kMode1HeroImmunity / 40 + 1);
    hero->applyDamage(9999);
    frames(1);
    // The heart count goes from 1 straight to 3 within one update, so 0 is not seen here.
    EXPECT_EQ(hearts, 3) << "a new section starts with three";
    EXPECT_EQ(levelLoad().sectionReady, 0);
}

} // namespace
} // namespace kelvra::test
