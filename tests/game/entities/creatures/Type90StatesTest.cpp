// Type 90's behaviour: one attacker at a time, the distance bands, a spawner's level after quick and slow
// kills, the recall to the spawners and the preferred distance of every generator draw.
#include <climits>

#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/FlowState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/script/TriggerDetect.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/entities/creatures/BossFixture.h"

namespace kelvra::test {
namespace {

// One spawner entry (kind 21) at trigger word 0: its zone from (200, 200), 400 x 104 pixels.
constexpr int32_t kZoneX = 200, kZoneY = 200, kZoneW = 400, kZoneH = 104;

class Type90StatesTest : public BossFixture {
  protected:
    void SetUp() override {
        BossFixture::SetUp();
        flow().canvas.screenWidth = 640;
        flow().canvas.screenHeight = 480;
        // The attacker slot outlives a single creature and is -1 when nobody holds it. Without
        // this reset, a holder left by an earlier test could keep both attackers waiting.
        type90AttackerSlot() = -1;
        ShortArray* t = newShortArray(trigger::kWords);
        (*t)[trigger::kX] = kZoneX;
        (*t)[trigger::kY] = kZoneY;
        (*t)[trigger::kWidth] = kZoneW;
        (*t)[trigger::kHeight] = kZoneH;
        (*t)[trigger::kKind] = 21;
        levelLoad().triggers.triggerTable = t;
    }
    static int16_t& spawner(int32_t w) { return (*levelLoad().triggers.triggerTable)[w]; }

    // A creature of the spawner in `slot`, settled in state 5 at pixel x.
    cEntity* attacker(int32_t slot, int32_t px, int32_t preferred = 100) {
        // The record is read first and the preferred distance written over its result, so the
        // distance bands are known. One frame settles the start, then two more take the creature
        // into state 5 and run it.
        cEntity* e = fromRecord(Type90RecordInit, 90, {px, kStandY, 0}, slot);
        (*e->params)[3] = preferred;
        frame(e);
        e->requestState(5);
        frame(e);
        frame(e);
        return e;
    }
};

TEST_F(Type90StatesTest, TwoAttackersNeverChargeTogether) {
    placeHero(600, kStandY - 8); // inside the band the charge looks along
    // Both creatures stand 130 pixels from the hero, one on either side. That is between the
    // preferred 100 and the walk limit of 150, so neither has to move and both wait for the slot
    // alike.
    cEntity* a = attacker(1, 470);
    cEntity* b = attacker(2, 730);
    std::vector<int32_t> slots{type90AttackerSlot()};
    bool together = false;
    for (int32_t n = 0; n < 200; ++n) {
        frame(a);
        frame(b);
        const bool aCharges = a->state == 11 || a->state == 6, bCharges = b->state == 11 || b->state == 6;
        together = together || (aCharges && bCharges);
        if (slots.back() != type90AttackerSlot()) slots.push_back(type90AttackerSlot());
        // The first attacker is hit as it leaps: the slot is free for the other.
        if (a->state == 6 && slots.size() == 2) a->requestState(kStateHit);
    }
    EXPECT_FALSE(together);
    // The release and the next claim can fall between two looks at the slot, so the -1 in the
    // middle may or may not be listed: {-1, 1, 2} passes as well as {-1, 1, -1, 2}.
    ASSERT_GE(slots.size(), 3u) << "the slot was taken, then taken by the other";
    EXPECT_EQ(slots[0], -1);
    EXPECT_EQ(slots[1], 1) << "the first to wait 2 s";
    EXPECT_EQ(slots.back(), 2) << "the other takes it once the hit released it";
    EXPECT_TRUE(b->state == 11 || b->state == 6) << b->state;
}

TEST_F(Type90StatesTest, ItWalksFromTheWalkLimitStandsBetweenAndBacksAwayAtItsPreferredDistance) {
    // The hero stands to the right, so a speed above 0 approaches and one below 0 retreats. The
    // edges belong to the nearer band: 151 walks but 150 stands, 101 stands but 100 backs away.
    const struct {
        int32_t distance, speedSign, anim;
    } kCases[] = {{300, 1, 1}, {151, 1, 1}, {150, 0, 0}, {101, 0, 0}, {100, -1, 1}, {40, -1, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.distance);
        cEntity* e = attacker(1, 300);
        placeHero(300 + c.distance, kStandY);
        EntityUpdateByType(e);
        EXPECT_EQ(e->speed > 0 ? 1 : e->speed < 0 ? -1 : 0, c.speedSign);
        EXPECT_EQ(e->player->m_animation, c.anim);
    }
}

// A three-creature spawner releases two; a quick death (or one while the hero is unhurt) raises its level
// so that it releases the third, a slow death with the hero hurt does not.
TEST_F(Type90StatesTest, AQuickKillLetsTheSpawnerReleaseAnother) {
    // 6000 ms is the last quick time. At 6001 the kill still raises the level when the hero has
    // its full starting health of 10, but not when it is down to 5.
    const struct {
        const char* label;
        int32_t outOfIdle;
        bool heroHurt, thirdReleased;
    } kCases[] = {{"quick", 6000, true, true},
                  {"slow, hero unhurt", 6001, false, true},
                  {"slow, hero hurt", 6001, true, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(EntityTableInit());
        makeHero(600, kStandY);
        hero = entityTable().heroEntity;
        hero->health = c.heroHurt ? 5 : 10;
        hero->startHealth = 10;
        spawner(trigger::kParam) = 3;
        SpawnerEntitiesCreate();
        ASSERT_EQ(entityTable().entityCount, 4);
        for (int32_t i = 1; i <= 3; ++i) {
            frame(entityAt(i)); // the dormant state is applied
            frame(entityAt(i)); // and entered
        }
        // Three contacts give only two releases: the third creature is held back, and kParam falls
        // from 3 to 1, the number still waiting.
        TriggerHeroContact(0);
        TriggerHeroContact(0);
        TriggerHeroContact(0);
        EXPECT_EQ(entityStandIn().spawnerReleased, 2);
        EXPECT_EQ(spawner(trigger::kParam), 1);
        EXPECT_EQ(spawner(trigger::kAux), 0);
        // Which two were released is read from their requests for state 10, not assumed. The
        // asserts below stop the case if the picks do not fit.
        cEntity* dying = entityAt(1)->requestedState == 10 ? entityAt(1) : entityAt(2);
        cEntity* waiting = entityAt(3)->requestedState == 10 ? entityAt(1) : entityAt(3);
        ASSERT_EQ(dying->requestedState, 10);
        ASSERT_NE(waiting->requestedState, 10);
        // State 10 is taken in before the time word is overwritten, so the entry into state 4, run
        // by hand below, judges the time from the table.
        EntityApplyStateChange(dying);
        (*dying->params)[2] = c.outOfIdle;
        dying->requestState(4);
        EntityApplyStateChange(dying);
        EntityStateEnterByType(dying);
        EXPECT_EQ(entityStandIn().spawnerReleased, 1);
        EXPECT_EQ(spawner(trigger::kAux), c.thirdReleased ? 1 : 0);
        TriggerHeroContact(0);
        EXPECT_EQ(waiting->requestedState == 10, c.thirdReleased);
    }
}

TEST_F(Type90StatesTest, TheRecallActsOnlyAtTheRestartAfterADefeat) {
    for (int32_t heroState : {0, 4, 34}) {
        SCOPED_TRACE(heroState);
        ASSERT_TRUE(EntityTableInit());
        makeHero(600, kStandY);
        hero = entityTable().heroEntity;
        spawner(trigger::kParam) = 0;
        spawner(trigger::kAux) = 0;
        cEntity* e = attacker(5, 300);
        hero->state = heroState;
        // The count is lowered to 2 although the creature sits in slot 5, so the recall has to
        // find it beyond the count and then raise the count to 5 + 1 = 6.
        entityTable().entityCount = 2;
        type90AttackerSlot() = 5;
        entityStandIn().spawnerReleased = 1;
        Type90RecallToSpawners();
        const bool recalled = heroState == 34;
        EXPECT_EQ(e->requestedState == 0, recalled);
        EXPECT_EQ(e->x == kZoneX << 8 && e->y == kZoneY << 8, recalled) << "at the zone's corner";
        EXPECT_EQ(spawner(trigger::kParam), recalled ? 1 : 0);
        EXPECT_EQ(spawner(trigger::kAux), recalled ? 1 : 0);
        EXPECT_EQ(entityTable().entityCount, recalled ? 6 : 2) << "one past the last type-90 slot";
        EXPECT_EQ(type90AttackerSlot(), recalled ? -1 : 5);
        EXPECT_EQ(entityStandIn().spawnerReleased, recalled ? 0 : 1);
    }
}

TEST_F(Type90StatesTest, ThePreferredDistanceIs90To119ForEveryDraw) {
    // The expected values are 90 + |n % 30|. INT_MAX % 30 is 7 and gives 97, INT_MIN % 30 is -8
    // and gives 98. The sign has to be dropped after the remainder, because INT_MIN has no
    // positive counterpart in 32 bits.
    const struct {
        int32_t n, distance;
    } kCases[] = {{0, 90}, {29, 119}, {30, 90}, {-1, 91}, {INT_MAX, 97}, {INT_MIN, 98}, {INT_MIN + 1, 97}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(Type90PreferredDistance(c.n), c.distance);
    }
}

} // namespace
} // namespace kelvra::test
