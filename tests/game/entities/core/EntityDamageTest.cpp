// Damage, the hero's hit points and attack values, and the defeat steps of the dead state.
#include "game/entities/core/EntityDamage.h"

#include "game/levels/LevelsState.h"
#include "game/levels/progress/HiddenSequences.h"
#include "game/world/camera/CameraState.h"
#include "game/world/pickups/Pickups.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

// Drives damage, hero hit points, defeat and attack values through entities built by the fixture,
// then compares entity fields and game-wide counters with expected numbers. Damage lowers health,
// a tick moves an entity with no health left into state 4, EntityDefeat zeroes its motion, and
// EntityHitReaction then removes or revives it once the death animation is over. Much of the input
// is global state, such as the cheat flag, the upgrades, the difficulty, the combo and the clock,
// so the tests set what they depend on first. The teardown puts the cheat flag and the clock back
// so that later tests do not inherit them.
class EntityDamageTest : public EntityFixture {
  protected:
    void SetUp() override {
        EntityFixture::SetUp();
        ASSERT_TRUE(PickupTableCreate());
    }
    void TearDown() override {
        hiddenSequences().heroInvulnerable = 0;
        zrlibServices().clock = nullptr;
        EntityFixture::TearDown();
    }
};

TEST_F(EntityDamageTest, DamageByType) {
    struct Case {
        const char* what;
        int32_t type, state, health, amount;
        bool cheat;
        int32_t after, before; // health after; heroHealthBefore after (-5 untouched)
    };
    // With health 3 and damage 5 the plain result is -2. Type 9 keeps that value, while the hero,
    // type 7, stops at 0. The hero's rows record 3, the health before the hit, even when the cheat
    // blocks the loss; state 4 blocks both the loss and the record.
    const Case cases[] = {
        {"the hero stops at 0", 7, 0, 3, 5, false, 0, 3},
        {"the cheat keeps the hero's health", 7, 0, 3, 5, true, 3, 3},
        {"a creature goes below 0", 9, 0, 3, 5, false, -2, -5},
        {"type 8 takes none", 8, 0, 3, 5, false, 3, -5},
        {"type 47 under the cheat takes none", 47, 0, 3, 5, true, 3, -5},
        {"type 47 otherwise does", 47, 0, 3, 5, false, -2, -5},
        {"the dead take none", 9, 4, 3, 5, false, 3, -5},
        {"the dead hero neither", 7, 4, 3, 5, false, 3, -5},
    };
    for (const Case& c : cases) {
        cEntity* e = creature(1, c.type);
        e->state = c.state;
        e->health = c.health;
        hiddenSequences().heroInvulnerable = c.cheat;
        // No case starts with health -5, so finding it afterwards proves the field was not
        // written.
        levels().play.heroHealthBefore = -5;
        e->applyDamage(c.amount);
        EXPECT_EQ(e->health, c.after) << c.what;
        EXPECT_EQ(levels().play.heroHealthBefore, c.before) << c.what;
    }
    // A creature below 0 dies on its next tick.
    cEntity* e = creature(1, 9);
    e->health = 3;
    e->applyDamage(5);
    EntityAnimTick(e);
    EXPECT_EQ(e->state, 4);
}

TEST_F(EntityDamageTest, TheHerosHitPoints) {
    struct Case {
        int32_t upgrade, difficulty, hp;
    };
    const UpgradeState& u = levels().upgrades;
    // The rows sit on a threshold or one below it, so an off-by-one in the comparison shows. At
    // difficulty 0 the steps give 6, 7 and 8 points; difficulty 2 gives 3 fewer, so 6 becomes 3
    // and 8 becomes 5.
    const Case cases[] = {{u.upgradeLevel1Value - 1, 0, 6}, {u.upgradeLevel1Value, 1, 7},
                          {u.upgradeLevel2Value - 1, 0, 7}, {u.upgradeLevel2Value, 0, 8},
                          {u.upgradeLevel1Value - 1, 2, 3}, {u.upgradeLevel2Value, 2, 5}};
    // Six entries are needed because the hit points are chosen by the value at index 5.
    levels().upgrades.upgradeValues = newIntArray(6);
    for (const Case& c : cases) {
        (*levels().upgrades.upgradeValues)[5] = c.upgrade;
        levels().progress.difficulty = c.difficulty;
        cEntity* h = makeHero();
        h->initHitPoints();
        EXPECT_EQ((std::array{h->health, h->startHealth}), (std::array{c.hp, c.hp})) << c.upgrade;
        EXPECT_EQ(levels().play.heroHealthBefore, -1);
    }
}

// A type-26 creature killed twice comes back twice, and only its first defeat counts and drops.
TEST_F(EntityDamageTest, Type26ComesBackAndCountsOnce) {
    // Static, so that the clock lambda can read it without a capture.
    static int64_t now = 1000;
    zrlibServices().clock = [] { return now; };
    levels().progress.difficulty = 1;
    // One entity serves both rounds, so what the first defeat leaves on it is still there when the
    // second is handled.
    cEntity* e = creature(1, 26);
    giveSprite(e, 2);
    camera().heldTarget = e;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        e->health = 0;
        EntityAnimTick(e);
        ASSERT_EQ(e->state, 4);
        EntityDefeat(e);
        EXPECT_EQ((std::array{e->timer, e->vx, e->vy, e->health}), (std::array{0, 0, 0, 0}));
        // Marks the death animation as still playing: the 40 ms frame then only raises the timer
        // from 0 to 40, and the creature stays down.
        e->player->m_finished = 0;
        e->player->m_loops = 0;
        stepFrame(40);
        EntityHitReaction(e, e);
        EXPECT_EQ(e->timer, 40);
        EXPECT_EQ(e->firstUpdate, 0) << "waits for the death animation";
        e->player->m_finished = 1;
        // Moving the clock on makes the start time checked below prove that it was read at the
        // revival.
        now += 100;
        EntityHitReaction(e, e);
        EXPECT_EQ(e->firstUpdate, 1);
        EXPECT_EQ(e->respawned, 1);
        EXPECT_EQ(e->startTime, now);
        EXPECT_EQ(e->requestedState, 0) << "type 26 may leave state 4";
        EXPECT_EQ(e->health, (*world().tables.difficultyHealthFactor)[1] * 19);
        EXPECT_EQ(camera().heldTarget, nullptr);
        EXPECT_EQ(e->type, 26);
        // Its first update after the delay clears the byte; here the table does.
        e->firstUpdate = 0;
        // Applies the requested state 0, taking the creature out of state 4 so that the next round
        // can kill it again.
        e->applyStateNow();
    }
    EXPECT_EQ(entityTable().defeatCount, 1);
}

TEST_F(EntityDamageTest, OtherDefeatsRemoveTheEntity) {
    struct Case {
        int32_t type, prevState;
        bool removed, counted;
    };
    // Removal and counting are separate outcomes: types 37 and 92 are removed without being
    // counted, and the hero is neither removed nor counted.
    const Case cases[] = {{9, 2, true, true},   {41, 13, true, true}, {41, 2, true, true},
                          {7, 2, false, false}, {37, 2, true, false}, {92, 2, true, false}};
    for (const Case& c : cases) {
        entityTable().defeatCount = 0;
        cEntity* e = creature(1, c.type);
        e->prevState = c.prevState;
        // Set directly, without a tick, so that prevState keeps the value from the row.
        e->state = 4;
        EntityDefeat(e);
        EntityHitReaction(e, e); // no player: the animation is over
        EXPECT_EQ(e->type == -1, c.removed) << c.type;
        EXPECT_EQ(entityTable().defeatCount, c.counted ? 1 : 0) << c.type;
    }
}

TEST_F(EntityDamageTest, AttackValues) {
    IntArray* table = newIntArray(20);
    // Entry i holds 100 + i, so a result names the entry it came from: 116 is entry 16. Results
    // below 100, such as 12 and 32, do not come from this table.
    for (int32_t i = 0; i < 20; ++i)
        (*table)[i] = 100 + i;
    entityConstants().attackDamageTable = table;
    entityConstants().attackHitStateTable = newIntArray(10);
    // The same scheme from 50: a result of 55 is entry 5, while 111 and 4 lie outside the table.
    for (int32_t i = 0; i < 10; ++i)
        (*entityConstants().attackHitStateTable)[i] = 50 + i;
    levels().upgrades.upgradeValues = newIntArray(6);
    // Upgrades set through this reference stay set for the rest of the test, so the order of the
    // checks matters: form 4 gives 116 only until index 3 is raised.
    IntArray& up = *levels().upgrades.upgradeValues;
    const int32_t most = levels().upgrades.upgradeMaxValue;
    EXPECT_EQ(HeroAttackDamageEntry(0, 0), 100);
    EXPECT_EQ(HeroAttackDamageEntry(2, 0), 12);
    EXPECT_EQ(HeroAttackDamageEntry(1, 0), 104) << "form 1 at upgrade level 0";
    up[4] = most;
    EXPECT_EQ(HeroAttackDamageEntry(1, 0), 32);
    EXPECT_EQ(HeroAttackDamageEntry(4, 0), 116);
    up[3] = most;
    EXPECT_EQ(HeroAttackDamageEntry(4, 0), 12);
    entityTable().attackCombo = 3;
    EXPECT_EQ(HeroAttackDamageEntry(0, 1), 101);
    up[0] = most;
    // The raised upgrade at index 0 moves the result from entry 1 to entry 11 at combo 3; at combo
    // 2 the same call gives entry 1 again.
    EXPECT_EQ(HeroAttackDamageEntry(0, 1), 111);
    entityTable().attackCombo = 2;
    EXPECT_EQ(HeroAttackDamageEntry(0, 1), 101);
    EXPECT_EQ(HeroAttackDamageEntry(0, 2), 102);

    EXPECT_EQ(HeroAttackHitState(2, -1), 111);
    EXPECT_EQ(HeroAttackHitState(1, 0), 4);
    EXPECT_EQ(HeroAttackHitState(4, 2), 4);
    EXPECT_EQ(HeroAttackHitState(2, 3), 55);
}

// Entering sets the hero's kFlagAnimOnly and leaving clears it. In between, the update waits for
// the attacker's animation to end, then takes 20 health, from 30 to 10, and requests new states
// for both entities.
TEST_F(EntityDamageTest, TheContactAttackOfType90) {
    cEntity* hero = makeHero();
    hero->health = 30;
    cEntity* e = creature(1, 90);
    EntityContactDamage(e, kMsgEnter);
    EXPECT_TRUE(hero->hasFlag(kFlagAnimOnly));
    giveSprite(e);
    EntityContactDamage(e, kMsgUpdate);
    EXPECT_EQ(hero->health, 30) << "not before the animation is over";
    e->player->m_loops = 0;
    e->player->m_finished = 1;
    EntityContactDamage(e, kMsgUpdate);
    EXPECT_EQ(hero->health, 10);
    EXPECT_EQ(hero->requestedState, 2);
    EXPECT_EQ(e->requestedState, 8);
    EntityContactDamage(e, kMsgLeave);
    EXPECT_FALSE(hero->hasFlag(kFlagAnimOnly));
}

} // namespace
} // namespace kelvra::test
