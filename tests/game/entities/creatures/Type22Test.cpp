// Type 22, the launcher: its record, when a hero on it triggers the throw, the throw itself (also for a
// hero that refuses the jump), the return to idle and the emitter its leave releases.
#include "game/entities/core/EntityConstants.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/entities/creatures/BossFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kLauncherX = 300, kLauncherY = 304;

class Type22Test : public BossFixture {
  protected:
    // The launcher's frames carry the rectangle its contact test meets the hero with.
    void SetUp() override {
        BossFixture::SetUp();
        std::vector<tools::RectangleFrame> f = frames();
        for (tools::RectangleFrame& frame : f)
            frame.rects = {{0, 0, kPoolFrameSide, kPoolFrameSide}};
        installSprites(tools::rectangleSprite(f));
    }
    cEntity* launcher(int32_t vx, int32_t vy, int32_t variant = -1) {
        placeHero(900, kStandY);
        cEntity* e = fromRecord(Type22RecordInit, 22, {kLauncherX, kLauncherY, vx, vy, variant});
        frame(e);
        frame(e);
        return e;
    }
    // The hero standing over the launcher's middle, in `state`, moving by vy.
    void heroOn(int32_t state, int32_t vy, int32_t prevY = kLauncherY - 8) {
        placeHero(kLauncherX + 4, kLauncherY - 8);
        hero->prevY = prevY << 8;
        hero->state = state;
        hero->requestedState = -1;
        hero->stateChangeRequested = 0;
        hero->vy = vy;
    }
};

TEST_F(Type22Test, TheRecordThrowsUpwardWhateverTheSignOfItsHeight) {
    for (int32_t vy : {300, -300}) {
        SCOPED_TRACE(vy);
        cEntity* e = fromRecord(Type22RecordInit, 22, {kLauncherX, kLauncherY, 120, vy, 7});
        EXPECT_EQ(e->vx, 120 << 8);
        EXPECT_EQ(e->vy, -300 << 8);
        EXPECT_EQ(e->health, 8);
        EXPECT_EQ(e->recordParam, -1);
        EXPECT_EQ((*e->params)[0], 7);
        EXPECT_EQ(e->requestedState, 0);
    }
}

TEST_F(Type22Test, AHeroComingDownOrWalkingOnTriggersIt) {
    const struct {
        const char* label;
        int32_t state, vy, prevY;
        bool triggers;
    } kCases[] = {{"landing", 7, 100, kLauncherY - 8, true},
                  {"landing at rest", 10, 0, kLauncherY, true},
                  {"rising through it", 7, -100, kLauncherY - 8, false},
                  {"from below", 7, 100, kLauncherY + 1, false},
                  {"standing, rising", 0, -100, kLauncherY + 1, true},
                  {"walking, rising", 5, -100, kLauncherY + 1, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        cEntity* e = launcher(0, 300);
        heroOn(c.state, c.vy, c.prevY);
        frame(e);
        EXPECT_EQ(e->state == 5, c.triggers);
        if (c.triggers) {
            EXPECT_EQ(e->player->m_animation, 1) << "the reaction";
        }
    }
}

// Thrown at twice the record's height, facing the throw, with animation 10 and the jump camera; a hero
// whose state refuses the jump is thrown all the same, into the state already pending.
TEST_F(Type22Test, TheThrowAlsoCarriesAHeroThatRefusesTheJump) {
    const struct {
        const char* label;
        int32_t state, pending, vx, facing;
        std::vector<std::string> enters;
    } kCases[] = {{"free", 0, -1, -120, 1, {"enter 7"}},
                  {"knocked back as it is thrown", 0, 36, 120, 0, {"enter 36"}},
                  {"defeated", kStateDead, -1, 120, 0, {}}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        cEntity* e = launcher(c.vx, -300);
        heroOn(c.state, 0);
        giveSprite(hero, 0);
        hero->facing = 1 - c.facing;
        messageTrace().clear();
        std::vector<int32_t> states = course(e, 10, 0, [&] {
            if (c.pending >= 0 && e->state == 5) hero->requestState(c.pending);
        });
        EXPECT_EQ(states, (std::vector<int32_t>{0, 5, 0}));
        EXPECT_EQ(heroEnters(), c.enters);
        EXPECT_EQ(hero->vy, -600 << 8);
        EXPECT_EQ(hero->vx, c.vx << 8);
        EXPECT_EQ(hero->facing, c.facing);
        EXPECT_EQ(hero->player->m_animation, 10);
        EXPECT_EQ(hero->player->m_flipFlags, c.facing);
        EXPECT_FALSE(hero->hasFlag(kFlagAnimOnly));
        frame(e);
        EXPECT_EQ(e->player->m_animation, 2) << "after the throw";
        frame(e);
        EXPECT_EQ(e->player->m_animation, 0) << "then the idle";
    }
}

TEST_F(Type22Test, TheRestingVariantRestsAfterTheThrow) {
    cEntity* e = launcher(0, 300, 500);
    heroOn(0, 0);
    EXPECT_EQ(course(e, 10, 6), (std::vector<int32_t>{0, 5, 6}));
}

TEST_F(Type22Test, LeavingTheThrowReleasesTheHerosEmitterOnlyWhenThereIsOne) {
    for (bool recorded : {false, true}) {
        SCOPED_TRACE(recorded);
        const int32_t em = EmitterStart(100, 100);
        ASSERT_GE(em, 0);
        effectState().heroEmitter = recorded ? em : -1;
        cEntity* e = launcher(0, 300);
        heroOn(0, 0);
        course(e, 10, 0);
        EXPECT_EQ((EmitterField(em, emitter::kState) & emitter::kReleased) != 0, recorded);
        effectState().heroEmitter = -1;
    }
}

} // namespace
} // namespace kelvra::test
