// Type 26's states: the three attacks from the patrol to the hop back, the hold that two presses break,
// the missed leap that slides, the idle times, a hit taken in the air and a hold on a hero who cannot be
// hurt.
#include <algorithm>
#include <string>
#include <vector>

#include "game/entities/core/EntityConstants.h"
#include "game/entities/creatures/CreatureTypes.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/entities/creatures/CreatureFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kHeroTop = 290;

class Type26StatesTest : public CreatureFixture {
  protected:
    void SetUp() override {
        CreatureFixture::SetUp();
        // Every frame has a marker at its top edge, where the leap starts; the hold lasts 200 ms.
        std::vector<tools::RectangleFrame> f = frames();
        for (tools::RectangleFrame& frame : f)
            frame.markers = {{8, 0}};
        tools::SpriteSource source = tools::rectangleSprite(f);
        source.aframes[16].time = 5;
        installSprites(source);
        zrlib().frameKeys = newByteArray(kGameKeyCount);
        zrlib().liveKeys = newByteArray(kGameKeyCount);
        giveSprite(hero, 0);
        hero->health = 6;
    }
    void TearDown() override {
        zrlib().frameKeys = zrlib().liveKeys = nullptr;
        CreatureFixture::TearDown();
    }
    // The hero standing with its left edge at x, taller than the creature.
    void heroAt(int32_t x, int32_t top = kHeroTop) {
        hero->x = hero->prevX = x << 8;
        hero->y = hero->prevY = kStandY << 8;
        hero->boxLeft = x;
        hero->boxRight = x + 16;
        hero->boxTop = top;
        hero->boxBottom = top == kHeroTop ? kGroundTop : top + 16;
    }
    cEntity* spawn(int32_t x, int32_t reach) {
        cEntity* e = entityWithBox(1, 0, 0, 0, 0);
        e->type = 26;
        ByteArray* r = newByteArray(10);
        const int32_t bytes[] = {26,           7,           0,          x & 255, x >> 8, kStandY & 255,
                                 kStandY >> 8, reach & 255, reach >> 8, 3};
        for (int32_t i = 0; i < 10; ++i)
            (*r)[i] = int8_t(bytes[i]);
        EXPECT_EQ(Type26RecordInit(e, r, 0), 10);
        frame(e);
        return e;
    }
    // Frames until the creature is put into state `last` (at most limit), pressing the action key in the
    // frames of the hold that `presses` names; the states in order, without repeats.
    std::vector<int32_t> course(cEntity* e, int32_t last, std::vector<int32_t> presses = {},
                                int32_t limit = 400) {
        std::vector<int32_t> seen{e->state};
        int32_t held = 0;
        for (int32_t n = 0; n < limit && (n == 0 || e->state != last); ++n) {
            const bool press =
                e->state == 8 && std::find(presses.begin(), presses.end(), held++) != presses.end();
            (*zrlib().frameKeys)[11] = press ? 1 : 0;
            if (e->state != 8) held = 0;
            frame(e);
            if (seen.back() != e->state) seen.push_back(e->state);
        }
        (*zrlib().frameKeys)[11] = 0;
        return seen;
    }
    // The creature patrolling unseen, then put into an attack state of the kind with the hero at x.
    cEntity* attacker(int32_t kind, int32_t state, int32_t heroX) {
        heroAt(heroX, 100);
        cEntity* e = spawn(300, 400);
        frame(e);
        frame(e);
        entityConstants().type26AttackKind = kind;
        e->requestState(state);
        frame(e);
        heroAt(heroX);
        return e;
    }
};

TEST_F(Type26StatesTest, TheGrabbingLeapHoldsTheHeroUntilTwoPressesFreeIt) {
    const struct {
        std::vector<int32_t> presses;
        int32_t health, heroRequest, hopAnim;
    } kCases[] = {{{0, 2}, 6, 0, 8}, {{1}, 5, 2, 0}, {{}, 5, 2, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.presses.size());
        heroAt(324);
        hero->health = 6;
        hero->requestedState = -1;
        hero->player->m_animation = 0;
        cEntity* e = spawn(300, 160);
        EXPECT_EQ(course(e, 8), (std::vector<int32_t>{0, 5, 7, 8}));
        EXPECT_EQ(entityConstants().type26AttackKind, 1) << "the hero is within 300 pixels";
        EXPECT_EQ(e->x, (hero->boxLeft - 8) << 8) << "against the side it came from";
        frame(e);
        EXPECT_EQ(hero->player->m_animation, 192);
        EXPECT_TRUE(hero->hasFlag(kFlagAnimOnly));
        EXPECT_EQ(course(e, 9, c.presses), (std::vector<int32_t>{8, 9}));
        EXPECT_EQ(hero->health, c.health);
        EXPECT_EQ(hero->requestedState, c.heroRequest);
        EXPECT_FALSE(hero->hasFlag(kFlagAnimOnly));
        frame(e);
        EXPECT_EQ(e->player->m_animation, c.hopAnim);
        EXPECT_EQ(course(e, 5), (std::vector<int32_t>{9, 5})) << "back to patrolling once landed";
    }
}

TEST_F(Type26StatesTest, TheRunStopsNearTheHeroAndItsLeapHurts) {
    cEntity* e = attacker(2, 6, 600);
    // It stops within 200 pixels and stands until 800 ms more have run below 0: the stopping update
    // and 21 more. The hero steps up to it meanwhile.
    int32_t stood = 0;
    while (e->state == 6 && stood < 100) {
        frame(e);
        if (e->player->m_animation == 11) ++stood;
    }
    EXPECT_EQ(stood, 22);
    EXPECT_LE(hero->boxLeft - ((e->x + 128) >> 8), 200);
    heroAt(((e->x + 128) >> 8) + 24);
    EXPECT_EQ(course(e, 5), (std::vector<int32_t>{7, 9, 5}));
    EXPECT_EQ(hero->health, 5);
    EXPECT_EQ(hero->requestedState, 2);
}

TEST_F(Type26StatesTest, TheChargeEndsInABlowOnTheHero) {
    cEntity* e = attacker(3, 11, 340);
    EXPECT_EQ(course(e, 5), (std::vector<int32_t>{11, 12, 9, 5}));
    EXPECT_EQ(hero->health, 5);
    EXPECT_EQ(hero->requestedState, 2);
}

TEST_F(Type26StatesTest, AMissedLeapSlidesToAHalt) {
    cEntity* e = attacker(1, 7, 400);
    EXPECT_EQ(course(e, 10), (std::vector<int32_t>{7, 10}));
    int32_t sliding = 0;
    do {
        frame(e);
        ++sliding;
    } while (e->state == 10 && e->player->m_animation == 20 && sliding < 100);
    EXPECT_EQ(sliding, 16)
        << "180 pixels per second braked by 300 a second: 0 left after 600 ms, below on the next";
    EXPECT_EQ(course(e, 0), (std::vector<int32_t>{10, 0}));
    EXPECT_EQ(hero->health, 6);
}

TEST_F(Type26StatesTest, TheIdleTimeDependsOnTheStateBefore) {
    const struct {
        const char* name;
        int32_t from, facing, minFrames, maxFrames;
        bool turns;
    } kCases[] = {
        {"after a patrol", 5, 0, 101, 151, false},
        {"after a run that lost the hero", 6, 0, 51, 51, true},
        {"after a slide", 10, 0, 1, 1, false},
        {"facing away on the screen", 10, 1, 1, 1, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        heroAt(500, 100); // out of the creature's area
        cEntity* e = spawn(300, 160);
        e->state = c.from;
        e->stateJustEntered = 0;
        e->player->m_animation = 21;
        e->facing = c.facing;
        e->requestState(0);
        frame(e);
        ASSERT_EQ(e->state, 0);
        const int32_t facing = e->facing;
        const int32_t n = framesIn(e, 0);
        EXPECT_GE(n, c.minFrames);
        EXPECT_LE(n, c.maxFrames);
        EXPECT_EQ(e->state, 5);
        EXPECT_EQ(e->facing != facing, c.turns);
    }
}

TEST_F(Type26StatesTest, AHitInTheAirEndsOnlyAfterTheLanding) {
    heroAt(600, 100);
    cEntity* e = spawn(300, 160);
    e->y -= 64 << 8;
    e->clearFlag(kFlagOnGround);
    e->setFlag(kFlagFalls);
    e->requestState(2);
    frame(e);
    frame(e);
    ASSERT_EQ(e->state, 2);
    EXPECT_TRUE(e->hasFlag(8)) << "knocked back";
    EXPECT_LT(e->vx, 0) << "away from the hero";
    int32_t n = 0;
    while (!e->hasFlag(kFlagOnGround) && n++ < 100) {
        frame(e);
        ASSERT_EQ(e->state, 2);
    }
    EXPECT_EQ(course(e, 0), (std::vector<int32_t>{2, 0})) << "the hit ends once it stands";
}

TEST_F(Type26StatesTest, AHoldOnAHeroWhoCannotBeHurtEndsAtOnceWithoutDamage) {
    heroAt(324);
    entityTable().invulnerableTime = 1000;
    cEntity* e = spawn(300, 160);
    EXPECT_EQ(course(e, 8), (std::vector<int32_t>{0, 5, 7, 8}));
    frame(e);
    EXPECT_NE(hero->player->m_animation, 192);
    EXPECT_EQ(e->state, 9) << "the hold ends at its first update";
    EXPECT_EQ(hero->health, 6);
    EXPECT_EQ(hero->requestedState, -1);
}

} // namespace
} // namespace kelvra::test
