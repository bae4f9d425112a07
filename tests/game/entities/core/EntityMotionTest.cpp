// Motion: the per-frame step's truncation, gravity, velocities from angles and toward points, the
// arrival test, the aiming table and the hero's landing on a contact row.
#include "game/entities/core/EntityMotion.h"

#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

using EntityMotionTest = EntityFixture;

// The step is v * frameDelta / 1000 with the fraction dropped toward zero, so both directions are
// equally fast: 25600 at 33 ms is 844.8 and gives 844, and -25600 gives -844, where rounding down
// would give -845. Speeds too small for a whole unit do not move at all: -24 at 40 ms is -0.96 and
// gives 0.
TEST_F(EntityMotionTest, StepsTruncateTowardZeroOnEachAxis) {
    struct Case {
        int32_t frameDelta, v, step;
    };
    const Case cases[] = {{40, -12, 0},  {40, 12, 0},      {40, 25, 1},        {40, -25, -1}, {40, -24, 0},
                          {80, -13, -1}, {33, 25600, 844}, {33, -25600, -844}, {0, 25600, 0}};
    for (const Case& c : cases) {
        cEntity* e = creature(1, 9);
        e->vx = c.v;
        e->vy = -c.v;
        zrlib().frameDelta = c.frameDelta;
        e->moveByVelocity();
        EXPECT_EQ(e->x - (100 << 8), c.step) << c.v << " at " << c.frameDelta;
        EXPECT_EQ(e->y - (100 << 8), -c.step) << c.v << " at " << c.frameDelta;
        e->vy = 0;
        // Acceleration changes vy by the same truncated formula, so the expected step serves again
        // once vy is back at 0.
        e->accelerateY(c.v);
        EXPECT_EQ(e->vy, c.step);
    }
}

// Falling needs its flag, and the ground, no-gravity and frozen flags each override it. The exempt
// states are 12, 13, 15 and 16; state 14 lies between them and does fall, so they must not be
// merged into a range.
TEST_F(EntityMotionTest, HeroGravity) {
    zrlib().frameDelta = 40;
    const int32_t g = entityConstants().gravity * 40 / 1000, low = entityConstants().gravityLow * 40 / 1000;
    struct Case {
        const char* what;
        int32_t state, flags, dvy;
    };
    const int32_t falls = 1 << kFlagFalls;
    const Case cases[] = {
        {"falling", 0, falls, g},
        {"weaker", 0, falls | 1 << kFlagLowGravity, low},
        {"not falling", 0, 0, 0},
        {"on the ground", 0, falls | 1 << kFlagOnGround, 0},
        {"no gravity", 0, falls | 1 << kFlagNoGravity, 0},
        {"frozen", 0, falls | 1 << kFlagFrozen, 0},
        {"state 12", 12, falls, 0},
        {"state 13", 13, falls, 0},
        {"state 15", 15, falls, 0},
        {"state 16", 16, falls, 0},
        {"state 14", 14, falls, g},
    };
    for (const Case& c : cases) {
        cEntity* h = makeHero();
        h->state = c.state;
        h->flags = c.flags;
        h->applyGravity();
        // vy is compared with the gain of a single frame, so each pass needs a hero that starts
        // with vy 0.
        EXPECT_EQ(h->vy, c.dvy) << c.what;
    }
}

TEST_F(EntityMotionTest, VelocitiesFromAnglesAndTowardPoints) {
    cEntity* e = creature(1, 9);
    e->flags = 1 << kFlagOnGround;
    // Angle 0 at speed 0: no velocity, but the entity leaves the ground all the same.
    e->setVelocityFromAngle(0, 0);
    EXPECT_EQ(e->vx, 0);
    EXPECT_EQ(e->vy, 0);
    EXPECT_FALSE(e->hasFlag(kFlagOnGround));
    EXPECT_TRUE(e->hasFlag(kFlagFalls));
    // 64 points up for entities: the vertical part is rounded, then negated.
    e->setVelocityFromAngle(64, 1000);
    EXPECT_EQ(e->vx, (ZRLib::sin(64) * 1000 + 128) >> 8);
    // The product is rounded by adding 128 before the shift: (256 * 1000 + 128) >> 8 is 1000, so
    // at angle 64 the whole speed goes up, as -1000.
    EXPECT_EQ(e->vy, -((256 * 1000 + 128) >> 8));
    // At 32, halfway to straight up, both parts come from the same sine and differ only in sign.
    e->setVelocityFromAngle(32, 3);
    const int32_t s = ZRLib::sin(32);
    EXPECT_EQ(e->vx, (s * 3 + 128) >> 8);
    EXPECT_EQ(e->vy, -((s * 3 + 128) >> 8));

    // Toward a point: the speed in pixels per second times the 8.8 sine, no shift.
    const int32_t angle = e->setVelocityTowards(200, 100, 50);
    // The 8.8 sine turns pixels per second straight into a 24.8 velocity: 256 * 50 = 12800 is 50
    // pixels a second. The returned angle is used for the expectation, so the test doesn't depend
    // on which angle the lookup picks.
    EXPECT_EQ(e->vx, ZRLib::sin(angle) * 50);
    EXPECT_EQ(e->vy, -(ZRLib::sin(64 - angle) * 50));
    EXPECT_NEAR(e->vx, 256 * 50, 8 * 50) << "nearly along x";
}

// The entity arrives as soon as the coming step would cross the target on one axis, even if the
// other is still short. At 40 ms a velocity of 5000 steps 200, which crosses a gap of 100 but not
// one of 300. A distance of 0 counts as positive, so starting on x only a negative step changes
// the sign and arrives.
TEST_F(EntityMotionTest, ArrivalAtATarget) {
    zrlib().frameDelta = 40;
    struct Case {
        const char* what;
        int32_t x, vx, y, vy; // position in 24.8, target (100, 100)
        bool arrives;
    };
    const Case cases[] = {
        {"crossing x", (100 << 8) - 100, 5000, 100 << 8, 0, true},
        {"short of x", (100 << 8) - 300, 5000, (100 << 8) - 300, 0, false},
        {"on x with a positive step: 0 counts as positive", 100 << 8, 5000, (100 << 8) - 300, 0, false},
        {"on x with a negative step", 100 << 8, -5000, (100 << 8) - 300, 0, true},
        {"on x with no step, crossing y", 100 << 8, 0, (100 << 8) - 10, 1000, true},
    };
    for (const Case& c : cases) {
        cEntity* e = creature(1, 9);
        e->x = c.x;
        e->vx = c.vx;
        e->y = c.y;
        e->vy = c.vy;
        EXPECT_EQ(e->stepTowards(100, 100), c.arrives) << c.what;
        if (c.arrives) {
            // Arrival puts both axes on the target and clears the velocity, whichever axis was
            // crossed.
            EXPECT_EQ((std::array{e->x, e->y, e->vx, e->vy}), (std::array{100 << 8, 100 << 8, 0, 0}))
                << c.what;
        } else {
            // Without arrival the position is untouched: the call only tests the step, and the
            // caller still has to make the move.
            EXPECT_EQ((std::array{e->x, e->y, e->vx}), (std::array{c.x, c.y, c.vx})) << c.what;
        }
    }
}

TEST_F(EntityMotionTest, TheAimingTableAndItsEdges) {
    struct Band {
        int32_t from, to, anim;
    };
    // The bands cover 0 to 255 without a gap and include both their ends, which are the angles
    // tested. Angles with no aiming animation return the caller's fallback, here -7.
    const Band bands[] = {{0, 9, -7},     {10, 20, 213},  {21, 108, 215}, {109, 118, 213},
                          {119, 137, -7}, {138, 147, 94}, {148, 180, 96}, {181, 189, -7},
                          {190, 234, 96}, {235, 248, 94}, {249, 255, -7}};
    for (const Band& b : bands)
        for (int32_t a : {b.from, b.to})
            EXPECT_EQ(angleToAnimId(a, -7), b.anim) << a;
}

TEST_F(EntityMotionTest, SlopeVelocityAlongTheFacing) {
    cEntity* e = creature(1, 9);
    e->slopeVx = 300;
    e->slopeVy = -40;
    e->applySlopeVelocity();
    EXPECT_EQ((std::array{e->vx, e->vy}), (std::array{300, -40}));
    // Facing 1 negates both parts, not just x, so the entity keeps to the same slope line in the
    // other direction. The velocity is replaced, not added to.
    e->facing = 1;
    e->applySlopeVelocity();
    EXPECT_EQ((std::array{e->vx, e->vy}), (std::array{-300, 40}));
    e->stop();
    EXPECT_EQ((std::array{e->vx, e->vy, e->speed}), (std::array{0, 0, 0}));
}

// A landing is refused while a request is pending, in state 0, and while animation 127 shows.
// Otherwise the state is set at once without going through a request: prevState keeps the old
// state and stateJustEntered leaves the enter step owed.
TEST_F(EntityMotionTest, TheHeroLandsOnAContactRow) {
    struct Case {
        const char* what;
        int32_t state, anim;
        bool pending, lands;
    };
    const Case cases[] = {
        {"jumping", 7, 0, false, true},           {"state 46", 46, 0, false, true},
        {"a request pending", 7, 0, true, false}, {"state 0", 0, 0, false, false},
        {"animation 127", 9, 127, false, false},
    };
    for (const Case& c : cases) {
        cEntity* h = makeHero(300, 300);
        giveSprite(h, c.anim);
        h->state = c.state;
        h->vx = h->vy = 500;
        if (c.pending) h->requestState(5);
        HeroContactRowLand(h, 4);
        EXPECT_EQ(h->state == kHeroStateLanded, c.lands) << c.what;
        if (!c.lands) continue;
        // Row 4 starts at pixel 32 * 4 = 128, so the hero is placed at 127, just above it. prevY
        // is set to the same value, so the jump from y 300 does not look like movement.
        EXPECT_EQ(h->y, (32 * 4 - 1) << 8) << c.what;
        EXPECT_EQ(h->prevY, h->y);
        EXPECT_EQ((std::array{h->vx, h->vy}), (std::array{0, 0}));
        EXPECT_EQ(h->player->m_animation, 125);
        EXPECT_EQ(h->prevState, c.state) << "entered without a leave";
        EXPECT_EQ(h->stateJustEntered, 1);
    }
}

} // namespace
} // namespace kelvra::test
