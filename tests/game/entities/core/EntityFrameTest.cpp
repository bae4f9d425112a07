// One frame of an entity: the state protocol's timing as the trace shows it, the two orders of a family
// update, who is left out, and the re-filing in the grid.
#include "game/entities/core/EntityFrame.h"

#include "game/levels/LevelsState.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

using Log = std::vector<std::string>;

// Drives one creature in slot 1 through EntityUpdateByType and EntityDrawByType and compares the
// messages its traced handlers logged. SetUp registers the trace for type 9, and tests hook extra
// behaviour onto single messages with messageTrace().on, so requests are made from inside the
// protocol. frame() and update() clear the log before they step, so each returned log covers that
// one call. Both act on the member e, which tests point at another creature to run a different
// type through the same helpers.
class EntityFrameTest : public EntityFixture {
  protected:
    void SetUp() override {
        EntityFixture::SetUp();
        traceType(kType);
        e = creature(1, kType);
    }
    void TearDown() override {
        // The delay test installs its own clock in the shared services; it is taken out here so
        // that no later test reads that time.
        zrlibServices().clock = nullptr;
        EntityFixture::TearDown();
    }
    // One frame: update, then paint; the log of the frame.
    Log frame() {
        messageTrace().clear();
        stepFrame(40);
        EntityUpdateByType(e);
        EntityDrawByType(e);
        return messageTrace().log;
    }
    // The update alone.
    Log update() {
        messageTrace().clear();
        stepFrame(40);
        EntityUpdateByType(e);
        return messageTrace().log;
    }
    static constexpr int32_t kType = 9;
    cEntity* e = nullptr;
};

// The request made in update 0 is applied at the end of the same update, after leave 0. The enter
// message is held over to the start of the next frame and is sent once, as the third frame shows.
TEST_F(EntityFrameTest, ARequestLeavesThisFrameAndEntersTheNext) {
    messageTrace().on(0, kMsgUpdate, [](cEntity* self) { self->requestState(5); });
    EXPECT_EQ(frame(), (Log{"update 0", "leave 0", "paint 0"}))
        << "the old state paints the frame of the apply";
    // Between the two frames the state number is already 5 although enter 5 has not been sent and
    // the paint still went to state 0.
    EXPECT_EQ(e->state, 5);
    EXPECT_EQ(e->prevState, 0);
    EXPECT_EQ(frame(), (Log{"enter 5", "update 5", "paint 5"}));
    EXPECT_EQ(frame(), (Log{"update 5", "paint 5"}));
}

TEST_F(EntityFrameTest, ASelfRequestLeavesAndEntersAgain) {
    e->state = 5;
    messageTrace().on(5, kMsgUpdate, [](cEntity* self) {
        // The timer limits the request to the first update; without that the state would leave and
        // enter again on every frame.
        if (self->timer++ == 0) self->requestState(5);
    });
    EXPECT_EQ(frame(), (Log{"update 5", "leave 5", "paint 5"}));
    EXPECT_EQ(frame(), (Log{"enter 5", "update 5", "paint 5"}));
}

// State 6 is pending when the frame starts, so leave 5 is sent on its behalf, and the handler then
// asks for 7. The change ends in 7 with both pending markers cleared: 6 is never entered and 7 is
// not applied a second time.
TEST_F(EntityFrameTest, ARequestMadeWhileLeavingReplacesThePendingOne) {
    e->state = 5;
    e->requestState(6);
    messageTrace().on(5, kMsgLeave, [](cEntity* self) { self->requestState(7); });
    frame();
    EXPECT_EQ(e->state, 7);
    EXPECT_EQ(e->requestedState, -1);
    EXPECT_EQ(e->stateChangeRequested, 0);
    EXPECT_EQ(frame(), (Log{"enter 7", "update 7", "paint 7"}));
}

// The last hit is dropped by the enter step, not by the change of state: after the first frame the
// state has changed but the id is still 3, and the second frame's enter sets it to -1.
TEST_F(EntityFrameTest, EnteringStateZeroForgetsTheLastHit) {
    e->lastHitId = 3;
    e->state = 5;
    e->requestState(0);
    frame();
    EXPECT_EQ(e->lastHitId, 3);
    frame();
    EXPECT_EQ(e->lastHitId, -1);
}

// The two orders differ in where the death tick falls against the enter step, and the sequence order
// does not move.
TEST_F(EntityFrameTest, TheSequenceOrder) {
    for (const bool sequence : {false, true}) {
        SCOPED_TRACE(sequence ? "sequence" : "normal");
        e = creature(1, kType);
        e->state = 5;
        // An enter step still owed and health at 0 give both the enter step and the death tick
        // work in one frame, so the first logged message tells which ran first.
        e->stateJustEntered = 1;
        e->health = 0;
        // 25600 is 100 pixels a second in 24.8, so a 40 ms frame moves 25600 * 40 / 1000 = 1024,
        // which is 4 pixels.
        e->vx = 25600;
        levels().play.sequenceActive = sequence;
        const Log log = frame();
        EXPECT_EQ(log.front(), sequence ? "enter 4" : "enter 5");
        EXPECT_EQ(e->x, sequence ? 100 << 8 : (100 << 8) + 1024);
    }
    levels().play.sequenceActive = 0;
}

TEST_F(EntityFrameTest, TheHoldIsCommonExceptWhereATypeHasNone) {
    e->state = 1;
    // The status bits tell the two paths apart: the common handling of state 1 clears them, while
    // a type registered with commonHeldState off keeps them.
    e->statusFlags = 0x30;
    e->requestState(0);
    EXPECT_EQ(frame(), Log{}) << "state 1's messages are the common ones";
    EXPECT_EQ(e->statusFlags, 0);

    // Type 22 has no state 1 of its own: its messages reach the type's handlers.
    traceType(22, {.isFamily = true,
                   .hasSequenceOrder = false,
                   .moves = false,
                   .boxStep = false,
                   .commonHeldState = false});
    e = creature(2, 22);
    e->state = 1;
    e->statusFlags = 0x30;
    e->requestState(0);
    EXPECT_EQ(frame(), (Log{"update 1", "leave 1", "paint 1"}));
    EXPECT_EQ(e->statusFlags, 0x30);
    EXPECT_EQ(e->state, 0);
}

TEST_F(EntityFrameTest, TheHeroInItsRestartStopsEveryoneElse) {
    cEntity* hero = makeHero();
    hero->state = kHeroStateRestart;
    // The velocity makes a skipped frame visible in x as well as in the log: type 9 neither gets a
    // message nor moves, type 47 does both.
    e->vx = 25600;
    EXPECT_TRUE(update().empty());
    EXPECT_EQ(e->x, 100 << 8);
    cEntity* craft = creature(2, 47);
    craft->vx = 25600;
    traceType(47, {.isFamily = true});
    e = craft;
    EXPECT_FALSE(update().empty()) << "type 47 goes on";
    EXPECT_EQ(craft->x, (100 << 8) + 1024);
}

// With no handlers registered, the velocity and the pending request are both ignored, and only the
// player's time advances, by the 40 ms of the frame.
TEST_F(EntityFrameTest, AnUnregisteredTypeOnlyAnimates) {
    cEntity* other = creature(2, 60);
    giveSprite(other);
    other->vx = 25600;
    other->requestState(3);
    stepFrame(40);
    EntityUpdateByType(other);
    EXPECT_EQ(other->x, 100 << 8);
    EXPECT_EQ(other->state, 0) << "no states to apply";
    EXPECT_EQ(other->player->m_time, 40);
}

TEST_F(EntityFrameTest, EntitiesAreFiledAgainOnlyWhenTheyMove) {
    ShortArray* grid = world().grid.entityGrid;
    GridInsertEntity(grid, e, GridCellAt(grid, 100, 100));
    const int32_t cell = e->gridCell;
    frame();
    EXPECT_EQ(e->gridCell, cell);
    e->x = 700 << 8; // the next picture to the right
    // With no velocity the update itself moves nothing, so the jump to x 700 made from outside
    // leaves the entity in its old cell.
    e->vx = 0;
    EntityUpdateByType(e);
    EXPECT_EQ(e->gridCell, cell) << "the frame's own move is what counts";
    // The frame time of 40 ms is still set from frame(), so this update moves 4 pixels, from 700
    // to 704, and files the entity by its new position.
    e->vx = 25600;
    EntityUpdateByType(e);
    EXPECT_EQ(e->gridCell, GridCellAt(grid, 704, 100));

    // Type 48 is filed on its first move, at its cell offset.
    cEntity* m = creature(2, 48, 50, 50);
    m->params = newIntArray(5);
    (*m->params)[3] = 700;
    (*m->params)[4] = 500;
    EntityUpdateByType(m);
    EXPECT_EQ(m->gridCell, -1);
    m->x += 256;
    const int32_t x0 = m->x;
    EntityTypeHandlers mover;
    // The move has to happen inside the update to count, so this handler shifts x by one pixel;
    // the earlier update without it left the cell at -1.
    mover.update = [](cEntity* self) { self->x += 256; };
    EntityRegisterType(48, mover);
    m->x = x0;
    EntityUpdateByType(m);
    // x0 is 51 pixels and the handler makes it 52. The offsets in params[3] and params[4] then
    // give the filing position (752, 550).
    EXPECT_EQ(m->gridCell, GridCellAt(grid, ((x0 + 256 + 128) >> 8) + 700, 50 + 500));
    EXPECT_EQ(e->gridCell, GridCellAt(grid, 704, 100)) << "no other entity's links change";
}

TEST_F(EntityFrameTest, ADefeatedType26WaitsOutItsDelayOn64BitTicks) {
    static int64_t now = 0;
    zrlibServices().clock = [] { return now; };
    traceType(26, {.isFamily = true, .skipWhenFrozen = true, .skipWhenRespawning = true});
    e = creature(2, 26);
    giveSprite(e, 3);
    // The start lies beyond the 32-bit range, so cutting just one of the two ticks to 32 bits
    // would make the elapsed time far off.
    e->startTime = int64_t(5) << 32;
    e->firstUpdate = 1;
    entityConstants().respawnDelay = 5000;
    now = e->startTime + 4999;
    e->vx = 25600;
    EXPECT_TRUE(update().empty()) << "nothing while waiting";
    EXPECT_EQ(e->x, 100 << 8);
    EXPECT_EQ(e->firstUpdate, 1);
    // The limit is inclusive: 4999 ms still waits, 5000 ms ends the wait. That same update clears
    // firstUpdate, starts animation 25, sends the update message and moves the creature.
    now = e->startTime + 5000;
    EXPECT_EQ(update(), (Log{"update 0"}));
    EXPECT_EQ(e->firstUpdate, 0);
    EXPECT_EQ(e->player->m_animation, 25);
    EXPECT_EQ(e->player->m_loops, 0);
    EXPECT_EQ(e->x, (100 << 8) + 1024);
}

TEST_F(EntityFrameTest, NotDrawnIsStillUpdated) {
    e->statusFlags = kStatusNotDrawn;
    EXPECT_EQ(frame(), (Log{"update 0"}));
}

} // namespace
} // namespace kelvra::test
