// Type 26: its record, its start, the knock-back stun it shares with type 90, and a defeat that ends in the
// comeback wait and a return with full health.
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/LevelsState.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/entities/creatures/CreatureFixture.h"

namespace kelvra::test {
namespace {

// Builds the creature from raw record bytes, as a level would deliver them, and then steps it with
// the fixture's frame(). A state asked for with requestState is taken over by one frame and does
// its entry work in the next, which is why the tests run two frames before they look at what a
// state did.
class Type26Test : public CreatureFixture {
  protected:
    // A creature made from its 10-byte level record in slot 1.
    cEntity* spawn(int32_t x, int32_t y, int32_t reach, int32_t layer = 3) {
        // Slot 1 is used on every call, so a test that spawns again in a loop works with the
        // creature made last.
        cEntity* e = entityWithBox(1, 0, 0, 0, 0);
        e->type = 26;
        ByteArray* r = newByteArray(12);
        // The record starts at index 1, after a leading zero. Positions are stored low byte first:
        // x = 300 becomes 44, 1. A negative reach keeps its sign through the two masked bytes: -64
        // becomes 192, 255.
        const int32_t bytes[] = {
            0, 26, 7, 0, x & 255, x >> 8, y & 255, y >> 8, reach & 255, (reach >> 8) & 255, layer, 0};
        for (int32_t i = 0; i < 12; ++i)
            (*r)[i] = int8_t(bytes[i]);
        // The parser starts at offset 1 here and still returns 10, so the result is the number of
        // bytes read and not the position after them.
        EXPECT_EQ(Type26RecordInit(e, r, 1), 10);
        return e;
    }
    static int32_t word(const cEntity* e, int32_t n) { return EntityRecordWord(e, n); }
};

// Words 0 and 2 must come out as left and right whatever the sign of the reach: 100 with -64 gives
// 36 and 100, not 100 and 36.
TEST_F(Type26Test, TheRecordGivesAnOrderedStretchAndTheStartFrameHeight) {
    const struct { int32_t reach, left, right; } kCases[] = {{0, 100, 100}, {64, 100, 164}, {-64, 36, 100}};
    for (const auto& c : kCases) {
        cEntity* e = spawn(100, 200, c.reach, 2);
        SCOPED_TRACE(c.reach);
        EXPECT_EQ(word(e, 0), c.left);
        EXPECT_EQ(word(e, 2), c.right);
        EXPECT_EQ(word(e, 1), 200) << "top of animation 0's first frame";
        EXPECT_EQ(word(e, 3), 200 + kPoolFrameSide) << "its bottom";
        EXPECT_EQ(word(e, 4), 0);
        EXPECT_EQ(e->x, 100 << 8);
        EXPECT_EQ(e->prevY, 200 << 8);
        EXPECT_EQ(e->requestedState, 0) << "the first update enters state 0";
        EXPECT_EQ(e->state, -1);
        EXPECT_EQ(e->recordParam, 5);
        // Compared as a whole, so a further flag set by the parser fails the test as much as a
        // missing one.
        EXPECT_EQ(e->flags, (1 << kFlagOnGround) | (1 << kFlagSolid) | (1 << kFlagTargetable));
        EXPECT_EQ(e->moveMode, 2);
        EXPECT_EQ(EntityLayerOf(e), 2);
        EXPECT_EQ(e->health, 19 * (*world().tables.difficultyHealthFactor)[0]);
        EXPECT_EQ(e->startHealth, e->health);
        ASSERT_NE(e->player, nullptr);
    }
}

// The first frame takes over the requested state 0. The second picks an idle animation and, with
// no waiting time set, already moves on to state 5, so both are visible at once.
TEST_F(Type26Test, ItStartsIdleAndPatrolsAfterItsFirstUpdate) {
    cEntity* e = spawn(100, kStandY, 64);
    frame(e);
    frame(e);
    EXPECT_GE(e->player->m_animation, 0);
    EXPECT_LT(e->player->m_animation, 3) << "one of the three idles";
    EXPECT_LT(e->player->m_loops, 0) << "looping";
    EXPECT_EQ(e->state, 5) << "no time to wait after the start";
}

// Both walking types share the knock-back stun.
class KnockBackStunTest : public CreatureFixture, public ::testing::WithParamInterface<int32_t> {};

// Twelve updates use up 480 of the 500 ms, so one more is needed. Position and flag 8 are compared
// to show that the stun itself moves nothing on the ground.
TEST_P(KnockBackStunTest, OnTheGroundItLastsHalfASecondWithoutKnockBack) {
    cEntity* e = walker(GetParam());
    frame(e);
    ASSERT_TRUE(e->hasFlag(kFlagOnGround));
    const int32_t x0 = e->x, y0 = e->y;
    e->requestState(3);
    frame(e);
    ASSERT_EQ(e->state, 3);
    // 500 ms at 40 ms a frame: the 13th update finds less than 1 ms left.
    EXPECT_EQ(framesIn(e, 3), 13);
    EXPECT_EQ(e->state, 0);
    EXPECT_EQ(e->x, x0);
    EXPECT_EQ(e->y, y0);
    EXPECT_FALSE(e->hasFlag(8));
}

// In the air the timer alone must not end the stun. Both facings are run because the push goes
// against the facing: 0 pushes left, 1 does not.
TEST_P(KnockBackStunTest, InTheAirItIsKnockedBackAndLeavesOnlyOnLanding) {
    const struct {
        int32_t facing;
        bool movesLeft;
    } kCases[] = {{0, true}, {1, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.facing);
        cEntity* e = walker(GetParam(), 100);
        e->facing = c.facing;
        e->setFlag(kFlagFalls);
        // A type-26 idle facing the hero and with time left asks for nothing before the stun.
        hero->x = (c.facing == 0 ? 600 : 0) << 8;
        (*e->params)[4] = 100000;
        // Taken before the request, so the comparison below covers the movement of both frames.
        const int32_t x0 = e->x;
        e->requestState(3);
        frame(e);
        frame(e);
        ASSERT_EQ(e->state, 3);
        EXPECT_TRUE(e->hasFlag(8)) << "knocked back";
        EXPECT_LT(e->vy, 0) << "thrown upward";
        EXPECT_EQ(e->x < x0, c.movesLeft) << "away from where it faces";
        // Two frames of the fall are already over when this count starts, and it still has to
        // exceed the 13 updates that the timer alone would give.
        const int32_t stunned = framesIn(e, 3);
        EXPECT_GT(stunned, 13) << "longer than the ground stun";
        EXPECT_EQ(e->state, 0);
        EXPECT_TRUE(e->hasFlag(kFlagOnGround));
        EXPECT_FALSE(e->hasFlag(8));
        // Positions carry 8 fractional bits. Adding 128 before the shift rounds to the nearest
        // pixel, and one pixel of tolerance is left for the landing.
        EXPECT_NEAR((e->y + 128) >> 8, kStandY, 1) << "it left on landing";
    }
}

// kelvra_qvga's half-scale world knocks back at half the speed.
TEST_F(Type26Test, TheKnockBackSpeedIsTheProgramsOwn) {
    // The program is selected before EntityConstantsInit runs, so that the constants of each round
    // belong to that program. The walker is made after both.
    const Variant* programs[] = {&vgaVariant(), &qvgaVariant()};
    int32_t vx[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        selectVariant(*programs[i]);
        ASSERT_TRUE(EntityConstantsInit());
        cEntity* e = walker(26, 100);
        e->requestState(3);
        frame(e);
        frame(e);
        vx[i] = e->vx;
    }
    // Checked first because two speeds of 0 would satisfy the comparison of halves. The tolerance
    // of 2 there absorbs rounding: -101 halved to -50 doubles to -100.
    EXPECT_LT(vx[0], 0);
    EXPECT_NEAR(vx[1] * 2, vx[0], 2);
}

// Each TEST_P above runs once for type 26 and once for type 90.
INSTANTIATE_TEST_SUITE_P(Walkers, KnockBackStunTest, ::testing::Values(26, 90));

TEST_F(Type26Test, ADefeatWaitsAwayAndComesBackWithFullHealthCountingOnce) {
    Image* image = canvas();
    cEntity* e = spawn(300, kStandY, 64);
    frame(e);
    frame(e);
    const int32_t full = e->startHealth;
    // A pixel inside the creature's picture (the view is at the map's corner).
    auto shown = [&] { return pixel(image, ((e->x + 128) >> 8) + 4, ((e->y + 128) >> 8) + 4) != 0; };
    ASSERT_TRUE(shown()) << "painted while idle";

    // The second round starts from a creature that has already returned once, so it shows that a
    // return restores enough to be defeated again, while the defeat and pickup counts stay at 1.
    for (int32_t defeat = 1; defeat <= 2; ++defeat) {
        SCOPED_TRACE(defeat);
        e->health = 0;
        std::vector<int32_t> anims;
        int32_t n = 0;
        // A nonzero firstUpdate marks the wait. The limit of 50 frames turns a creature that never
        // gets there into a failure instead of an endless loop.
        while (!e->firstUpdate && n++ < 50) {
            frame(e);
            if (anims.empty() || anims.back() != e->player->m_animation)
                anims.push_back(e->player->m_animation);
        }
        ASSERT_EQ(e->firstUpdate, 1) << "waiting";
        // Has to be an ASSERT: the next check steps back two entries from the end, which needs at
        // least two.
        ASSERT_GE(anims.size(), 2u);
        // The list may begin with the animation shown before the fall, so just its last two
        // entries are compared.
        EXPECT_EQ(std::vector<int32_t>(anims.end() - 2, anims.end()), (std::vector<int32_t>{9, 10}))
            << "falls back, then lies";
        EXPECT_EQ(e->state, 0) << "state 0 is entered on the return";
        EXPECT_EQ(entityTable().defeatCount, 1);
        EXPECT_EQ(droppedPickups(), 1);

        // Waiting: neither updated nor painted, and its box is empty.
        const int64_t start = e->startTime;
        EXPECT_EQ(start, now());
        // 25600 is 100 pixels in 1/256 units, large enough that a single update during the wait
        // would show in x.
        e->vx = 25600;
        const int32_t x0 = e->x;
        Graphics* g = zrlib().currentGraphics;
        // The canvas is blanked once before the wait, so a picture painted in a waiting frame
        // would leave a nonzero pixel for shown().
        g->setColor(0);
        g->fillRect(0, 0, 640, 480);
        int32_t waited = 0;
        while (e->firstUpdate && waited < 1000) {
            frame(e);
            ++waited;
            // The frame that ends the wait clears firstUpdate and brings the creature back, so
            // these checks must leave it out.
            if (e->firstUpdate) {
                ASSERT_EQ(e->x, x0);
                ASSERT_FALSE(shown());
                EntityRectUpdate(e);
                ASSERT_EQ(e->boxLeft | e->boxTop | e->boxRight | e->boxBottom, 0) << "an empty box";
            }
        }
        // The last box computed was the empty one of the wait. It has to be computed again before
        // its edges are compared below.
        EntityRectUpdate(e);
        EXPECT_EQ(now() - start, entityConstants().respawnDelay) << "back on the frame the delay is over";
        EXPECT_EQ(e->player->m_animation, 25) << "getting up";
        EXPECT_EQ(e->health, full);
        EXPECT_NE(e->boxRight, e->boxLeft);
        // Takes back the test's own speed, so the creature stays put while its pixel is read.
        e->vx = 0;
        frame(e);
        EXPECT_TRUE(shown()) << "painted again";
        while (e->player->m_animation == 25)
            frame(e);
        EXPECT_LT(e->player->m_animation, 3) << "idle once it is up";
    }
}

} // namespace
} // namespace kelvra::test
