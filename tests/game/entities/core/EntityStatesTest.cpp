// The request rule, the common states, the animation tick's death step and the level's table.
#include "game/entities/core/EntityStates.h"

#include <array>

#include "game/levels/LevelsState.h"
#include "game/world/camera/CameraState.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

using EntityStatesTest = EntityFixture;

// One rule at every request site: each row is an entity as it stands and a request.
TEST_F(EntityStatesTest, TheRequestRule) {
    struct Case {
        const char* what;
        int32_t type, state, pending, invulnerableTime, s;
        bool accepted;
    };
    const Case cases[] = {
        {"a plain request", 9, 0, -1, 0, 5, true},
        {"the current state again", 9, 5, -1, 0, 5, true},
        {"a later request replaces an earlier one", 9, 0, 6, 0, 5, true},
        {"pending hit blocks", 9, 0, 2, 0, 5, false},
        {"pending hit blocks another hit", 9, 0, 2, 0, 2, false},
        {"pending hit yields to the hold", 9, 0, 2, 0, 1, true},
        {"pending death blocks everything", 9, 0, 4, 0, 1, false},
        {"pending death blocks the restart", 7, 0, 4, 0, 34, false},
        {"pending hold blocks", 9, 0, 1, 0, 0, false},
        {"pending hold blocks another hold", 9, 0, 1, 0, 1, false},
        {"the dead refuse", 41, 4, -1, 0, 0, false},
        {"the dead refuse the hold", 42, 4, -1, 0, 1, false},
        {"type 40 leaves death", 40, 4, -1, 0, 0, true},
        {"type 26 leaves death", 26, 4, -1, 0, 3, true},
        {"type 26 takes no hit when dead", 26, 4, -1, 0, 2, false},
        {"a dead creature takes 34", 9, 4, -1, 0, 34, true},
        {"the hero's 4 -> 34", 7, 4, -1, 0, 34, true},
        {"the dead hero refuses the rest", 7, 4, -1, 0, 0, false},
        {"no hit in the restart", 7, 34, -1, 0, 2, false},
        {"no hit in the time-out", 7, 52, -1, 0, 2, false},
        {"the time-out takes only 34", 7, 52, -1, 0, 0, false},
        {"the time-out takes 34", 7, 52, -1, 0, 34, true},
        {"the time-out refuses the hold", 7, 52, -1, 0, 1, false},
        {"an invulnerable hero refuses the hit", 7, 0, -1, 100, 2, false},
        {"invulnerability keeps other states", 7, 0, -1, 100, 5, true},
        {"invulnerable time of 0 lets the hit in", 7, 0, -1, 0, 2, true},
        {"invulnerability is the hero's", 9, 0, -1, 100, 2, true},
        {"pending 36 blocks", 7, 0, 36, 0, 5, false},
        {"pending 38 yields to the hold", 7, 0, 38, 0, 1, true},
        {"pending 37 blocks on other types no more than any request", 9, 0, 37, 0, 5, true},
    };
    for (const Case& c : cases) {
        cEntity* e = creature(1, c.type);
        e->state = c.state;
        e->requestedState = c.pending;
        e->stateChangeRequested = c.pending != -1;
        e->flags = 1 << kFlagAnimOnly;
        entityTable().invulnerableTime = c.invulnerableTime;
        EXPECT_EQ(e->requestState(c.s), c.accepted) << c.what;
        EXPECT_EQ(e->requestedState, c.accepted ? c.s : c.pending) << c.what;
        EXPECT_EQ(e->stateChangeRequested, c.accepted || c.pending != -1) << c.what;
        EXPECT_EQ(e->state, c.state) << c.what;
        // Only an accepted request of the hero clears its animation-only flag.
        EXPECT_EQ(e->hasFlag(kFlagAnimOnly), !(c.accepted && c.type == kHeroType)) << c.what;
    }
}

TEST_F(EntityStatesTest, DeathIsEnteredAtOnceWithoutALeave) {
    traceType(9);
    cEntity* e = creature(1, 9);
    e->state = 5;
    e->health = 0;
    e->timer = 300;
    EntityAnimTick(e);
    EXPECT_EQ(e->state, 4);
    EXPECT_EQ(e->prevState, 5);
    EXPECT_EQ(e->stateJustEntered, 1);
    EXPECT_EQ(e->requestedState, -1);
    EXPECT_EQ(e->timer, 0);
    EXPECT_TRUE(messageTrace().log.empty()) << "no leave message to state 5";

    // Dead already: the tick ends.
    e->timer = 7;
    EntityAnimTick(e);
    EXPECT_EQ(e->timer, 7);
}

// A pending hit becomes current instead of death, and death follows on the next tick.
TEST_F(EntityStatesTest, APendingHitGoesFirstThenDeath) {
    cEntity* e = creature(1, 9);
    e->requestState(2);
    e->health = -3;
    EntityAnimTick(e);
    EXPECT_EQ(e->state, 2);
    EXPECT_EQ(e->requestedState, -1);
    EntityAnimTick(e);
    EXPECT_EQ(e->state, 4);
    EXPECT_EQ(e->prevState, 2);
}

// The hero timed out (state 52) with nothing pending keeps its state rather than swapping to "no state",
// and asks again on the next tick.
TEST_F(EntityStatesTest, ARefusedDeathWithNothingPendingKeepsTheState) {
    cEntity* h = makeHero();
    h->state = 52;
    h->health = 0;
    EntityAnimTick(h);
    EXPECT_EQ(h->state, 52);
    EXPECT_EQ(h->requestedState, -1);
    EXPECT_EQ(h->stateChangeRequested, 0);
    // The restart request stands next time: it is what becomes current.
    h->requestState(34);
    EntityAnimTick(h);
    EXPECT_EQ(h->state, 34);
}

TEST_F(EntityStatesTest, TheAnimationStep) {
    struct Case {
        const char* what;
        int32_t type, state, frameDelta, cycle, status, param7;
        int32_t expectTime; // the player's time after one tick from 0
        bool dies;
    };
    // The sprite's aframes last 40 ms; a step that does not finish one shows in m_time.
    const Case cases[] = {
        {"the frame time", 9, 0, 25, 0, 0, 0, 25, true},
        {"a mover steps 40 ms while the cycle clock is 0", 80, 0, 25, 0, 0, 0, 40, true},
        {"a mover does nothing else, not even die", 80, 0, 25, 30, 0, 0, 0, false},
        {"type 46 likewise", 46, 0, 25, 30, 0, 0, 0, false},
        {"a frozen animation does nothing", 9, 0, 25, 0, kStatusAnimFrozen, 0, 0, false},
        {"type 37 in state 10 divides the step", 37, 10, 30, 0, 0, 3, 10, true},
        {"type 37 elsewhere does not", 37, 9, 30, 0, 0, 3, 30, true},
        {"a divisor of 0 leaves the step whole", 37, 10, 30, 0, 0, 0, 30, true},
        {"a negative divisor too", 37, 10, 30, 0, 0, -2, 30, true},
    };
    for (const Case& c : cases) {
        cEntity* e = creature(1, c.type);
        e->state = c.state;
        ZRLibPlayer* p = giveSprite(e);
        p->m_time = 0;
        e->params = newIntArray(8);
        (*e->params)[7] = c.param7;
        e->statusFlags = c.status;
        e->health = 0;
        zrlib().frameDelta = c.frameDelta;
        entityTable().frameCycleTime = c.cycle;
        EntityAnimTick(e);
        EXPECT_EQ(p->m_time, c.expectTime) << c.what;
        EXPECT_EQ(e->state == 4, c.dies) << c.what;
    }
    entityTable().frameCycleTime = 0;
}

TEST_F(EntityStatesTest, DestroyedMoversAreCountedOnce) {
    const int32_t before = camera().moversDestroyed;
    cEntity* m = creature(1, 80);
    m->health = 0;
    EntityAnimTick(m);
    EntityAnimTick(m);
    EXPECT_EQ(camera().moversDestroyed, before + 1);
    EXPECT_EQ(m->counted, 1);
    cEntity* other = creature(2, 75); // type 75 is a mover but not counted
    other->health = 0;
    EntityAnimTick(other);
    EXPECT_EQ(camera().moversDestroyed, before + 1);
    // Between the mover clock's ticks a mover does nothing, with a player or without.
    cEntity* waiting = creature(3, 80);
    waiting->health = 0;
    entityTable().frameCycleTime = 20;
    EntityAnimTick(waiting);
    EXPECT_EQ(waiting->state, 0);
    entityTable().frameCycleTime = 0;
    EntityAnimTick(waiting);
    EXPECT_EQ(waiting->state, 4);
}

TEST_F(EntityStatesTest, TheDepthEasesAndSnaps) {
    cEntity* e = creature(1, 9);
    giveSprite(e);
    zrlib().frameDelta = 40;
    // Toward a lower target: at least one down per tick, snapping on arrival.
    e->drawParam = 100;
    e->drawParamTarget = 90;
    std::vector<int32_t> seen;
    for (int i = 0; i < 10 && e->drawParamTarget != -1; ++i) {
        EntityAnimTick(e);
        seen.push_back(e->drawParam);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{97, 95, 93, 92, 91, 90}));
    EXPECT_EQ(e->drawParamTarget, -1);
    // Upward from none (-1 reads as 100): a quarter of the way, then a snap within 3 below the target.
    e->drawParam = -1;
    e->drawParamTarget = 120;
    seen.clear();
    for (int i = 0; i < 20 && e->drawParamTarget != -1; ++i) {
        EntityAnimTick(e);
        seen.push_back(e->drawParam);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{105, 108, 111, 113, 114, 115, 116, 120}));
    // Reaching 100 is the neutral depth, -1.
    e->drawParam = 101;
    e->drawParamTarget = 100;
    EntityAnimTick(e);
    EXPECT_EQ(e->drawParam, -1);
}

TEST_F(EntityStatesTest, StunHoldAndReturn) {
    cEntity* e = creature(1, 9);
    e->timer = 50;
    zrlib().frameDelta = 40;
    EntityStunTick(e);
    EXPECT_EQ(e->stateChangeRequested, 0);
    EntityStunTick(e);
    EXPECT_EQ(e->requestedState, 0);

    cEntity* held = creature(2, 9);
    held->statusFlags = 0x41;
    EntityStateHeld(held, kMsgEnter);
    EXPECT_EQ(held->statusFlags, 0);
    levels().play.sequenceActive = 1;
    EntityStateHeld(held, kMsgUpdate);
    EXPECT_EQ(held->stateChangeRequested, 0);
    levels().play.sequenceActive = 0;
    EntityStateHeld(held, kMsgUpdate);
    EXPECT_EQ(held->requestedState, 0);
}

TEST_F(EntityStatesTest, FreezeFindAndFacing) {
    cEntity* hero = makeHero(300);
    cEntity* listed = creature(1, 26, 300);
    cEntity* unlisted = creature(2, 8);
    cEntity* dead = creature(3, 41);
    dead->state = 4;
    FreezeAllCreatures();
    EXPECT_EQ(hero->requestedState, 1);
    EXPECT_EQ(listed->requestedState, 1);
    EXPECT_EQ(unlisted->requestedState, -1);
    EXPECT_EQ(dead->requestedState, -1);

    listed->recordId = 12;
    unlisted->recordId = 12;
    EXPECT_EQ(EntityFindByRecordId(12), listed);
    EXPECT_EQ(EntityFindByRecordId(40), hero) << "none listed has it";
    entityTable().entityCount = 0;
    EXPECT_EQ(EntityFindByRecordId(12), hero) << "an empty table";

    // Equal x is right of neither; facing right then faces the hero.
    EXPECT_FALSE(listed->isRightOf(hero));
    EXPECT_FALSE(hero->isRightOf(listed));
    listed->facing = 0;
    EXPECT_TRUE(listed->isFacingHero());
    listed->x += 256;
    EXPECT_FALSE(listed->isFacingHero());
    EXPECT_EQ(listed->pixelDistanceXToHero(), 1);

    giveSprite(listed);
    listed->setFlags2(1 | 0x100);
    EXPECT_EQ(listed->facing, 1);
    EXPECT_EQ(listed->player->m_flipFlags, 1);
    listed->clearFlags2(1);
    EXPECT_EQ(listed->facing, 0);
    EXPECT_EQ(listed->statusFlags, 0x100);
    listed->toggleFacing();
    EXPECT_EQ(listed->player->m_flipFlags, 1);
}

TEST_F(EntityStatesTest, TheTableOfALevel) {
    // The fixture's map is 60 x 45 tiles of 32 pixels: 1920 x 1440, three pictures each way plus one.
    ShortArray* grid = world().grid.entityGrid;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ((std::array{(*grid)[0], (*grid)[1], (*grid)[2], (*grid)[3]}),
              (std::array<int16_t, 4>{640, 480, 4, 4}));
    EntityTable& t = entityTable();
    ASSERT_NE(t.entityIdToIndex, nullptr);
    EXPECT_EQ((*t.entityIdToIndex)[255], -1);
    (*t.entityIdToIndex)[3] = 7;
    ObjectArray* slots = t.entities;
    cEntity* e = creature(4, 9);
    // A second init keeps the arrays and the grid, empties the slots and the count.
    ASSERT_TRUE(EntityTableInit());
    EXPECT_EQ(t.entities, slots);
    EXPECT_EQ((*t.entityIdToIndex)[3], 7);
    EXPECT_EQ(world().grid.entityGrid, grid);
    EXPECT_EQ(t.entityCount, 0);
    EXPECT_EQ(entityAt(4), nullptr);
    (*t.entities)[0] = e;
    t.entityCount = 1;
    EntityTableRelease();
    EXPECT_EQ((*slots)[0], nullptr);
    EXPECT_EQ(t.entities, nullptr);
    EXPECT_EQ(t.entityIdToIndex, nullptr);
    EXPECT_EQ(world().grid.entityGrid, nullptr);

    CheckpointSet(10, 20, 3);
    EXPECT_EQ((std::array{t.checkpointX, t.checkpointY, t.checkpointFacing}), (std::array{2560, 5120, 1}));
    CheckpointSet(-1, -1, 0);
    EXPECT_EQ((std::array{t.checkpointX, t.checkpointY, t.checkpointFacing}), (std::array{-256, -256, 0}));
}

} // namespace
} // namespace kelvra::test
