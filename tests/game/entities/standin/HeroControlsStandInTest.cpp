// The stored-key jump: which keys jump and the sideways speed the held keys give.
#include "game/entities/standin/HeroControlsStandIn.h"

#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

// The stored key lives in shared state, so teardown resets it and no later test inherits a pending
// jump.
class HeroControlsTest : public EntityFixture {
  protected:
    void TearDown() override {
        HeroControlsReset();
        zrlib().frameKeys = nullptr;
        EntityFixture::TearDown();
    }
};

TEST_F(HeroControlsTest, TheStoredKeyJumpsWithTheHeldDirection) {
    // Key 1 takes its direction from held 3 and 4, with 4 winning when both are down. Key 8 goes
    // by 10 and 12, so a held 3 leaves it at 0. Keys 7 and 9 carry their own direction: 7 with 4
    // held still gives -1.
    struct Case {
        int32_t key;
        std::vector<int32_t> held;
        bool jumps;
        int32_t vx;
    } cases[] = {
        {1, {}, true, 0},    {1, {3}, true, -1},  {1, {3, 4}, true, 1}, {8, {10}, true, -1},
        {8, {12}, true, 1},  {8, {3}, true, 0},   {7, {4}, true, -1},   {9, {}, true, 1},
        {5, {3}, false, 77}, {-1, {}, false, 77}, {3, {}, false, 77},
    };
    cEntity* hero = standInHero(0, 0, 16, 40);
    for (const Case& c : cases) {
        zrlib().frameKeys = newByteArray(20);
        for (int32_t k : c.held)
            (*zrlib().frameKeys)[k] = 2;
        heroControls().heroKeyPressed = c.key;
        // No jump gives 77, so reading it back shows that a refused key left vx alone.
        hero->vx = 77;
        heroLog() = HeroLog{};
        EXPECT_EQ(HeroJumpByStoredKey(hero), c.jumps) << c.key;
        EXPECT_EQ(hero->vx, c.vx) << c.key;
        EXPECT_EQ(heroLog().calls, c.jumps ? std::vector<std::string>{"state 7"} : std::vector<std::string>{})
            << c.key;
    }
}

} // namespace
} // namespace kelvra::test
