// Ranking targets by the rings and the hero's dash at its held target.
#include "game/entities/creatures/CreatureHelpers.h"

#include "game/entities/core/EntityConstants.h"
#include "game/world/camera/CameraState.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

class CreatureHelpersTargetsTest : public EntityFixture {
  protected:
    // A target dx, dy pixels from the entity at (1000, 1000).
    cEntity* target(int32_t dx, int32_t dy, int32_t type = 26) {
        cEntity* t = creature(2, type, 1000 + dx, 1000 + dy);
        t->params = newIntArray(6);
        return t;
    }
};

TEST_F(CreatureHelpersTargetsTest, RingsByDistanceAndSide) {
    struct Case {
        const char* what;
        int32_t facing, dx, dy;
        int32_t ring;
    };
    const Case cases[] = {
        {"exactly at the near ring", 0, 220, 0, 3},
        {"just past it", 0, 221, 0, 2},
        {"exactly at the mid ring", 0, 0, -260, 2},
        {"just past it", 0, 0, -261, 1},
        {"exactly at the far ring", 0, 320, 0, 1},
        {"beyond", 0, 321, 0, 0},
        {"behind, facing right", 0, -220, 0, -3},
        {"behind, facing left", 1, 220, 0, -3},
        {"ahead, facing left", 1, -300, 0, 1},
        {"straight above counts as ahead", 1, 0, -100, 3},
        // 250 ahead and 200 up is 330 px: no ring. The 32-bit square of the 200 px side wraps and would
        // make it look near.
        {"250 ahead, 200 up", 0, 250, -200, 0},
        {"200 ahead, 250 up", 0, 200, -250, 0},
    };
    for (const Case& c : cases) {
        cEntity* e = creature(1, 9, 1000, 1000);
        e->facing = c.facing;
        EXPECT_EQ(EntityTargetDistanceClass(e, target(c.dx, c.dy)), c.ring) << c.what;
    }
    EXPECT_EQ(ApproxDistanceWide(250 << 8, 200 << 8), 64000 + 20480);
    EXPECT_EQ(ApproxDistanceWide(-3, 4), 4 + 9 / 8);
    EXPECT_EQ(ApproxDistanceWide(0, 0), 0);
}

TEST_F(CreatureHelpersTargetsTest, IgnoredTargetsRankNowhere) {
    struct Case {
        const char* what;
        int32_t type, record0, state, health;
        bool ignored;
    };
    const Case cases[] = {
        {"a creature", 26, 0, 0, 10, false},      {"type 22", 22, 0, 0, 10, true},
        {"type 30", 30, 0, 0, 10, true},          {"removed", -1, 0, 0, 10, true},
        {"no health", 26, 0, 0, 0, true},         {"type 8 grabber", 8, 5, 0, 10, false},
        {"type 8 other kind", 8, 4, 0, 10, true}, {"type 8 grabber stunned", 8, 5, 3, 10, true},
    };
    for (const Case& c : cases) {
        cEntity* e = creature(1, 9, 1000, 1000);
        cEntity* t = target(100, 0, c.type);
        (*t->params)[0] = c.record0;
        t->state = c.state;
        t->health = c.health;
        EXPECT_EQ(EntityTargetIgnored(e, t), c.ignored) << c.what;
        EXPECT_EQ(EntityTargetDistanceClass(e, t), c.ignored ? 0 : 3) << c.what;
        IntArray* out = newIntArray(2);
        (*out)[0] = (*out)[1] = 7;
        EXPECT_EQ(EntityTargetInFront(e, t, out), !c.ignored) << c.what;
        EXPECT_EQ((*out)[1], c.ignored ? 0 : 3) << c.what;
    }
    cEntity* e = creature(1, 9, 1000, 1000);
    EXPECT_TRUE(EntityTargetIgnored(e, nullptr));
    EXPECT_EQ(EntityTargetDistanceClass(e, nullptr), 0);
}

TEST_F(CreatureHelpersTargetsTest, InFrontGivesSignedDistanceAndRing) {
    struct Case {
        const char* what;
        int32_t facing, dx, dy, type, drop;
        bool found;
        int32_t d, ring;
    };
    const Case cases[] = {
        {"ahead", 0, 200, 0, 26, 0, true, 200 << 8, 3},
        {"behind", 0, -300, 0, 26, 0, true, -(300 << 8), -1},
        {"beyond the far ring", 0, 321, 0, 26, 0, false, 0, 0},
        // A chain creature hangs 5 x record[5] pixels below its point: 20 px here.
        {"type 8 measured from below", 0, 200, -20, 8, 4, true, 200 << 8, 3},
        {"type 8 below the far ring", 0, 0, -340, 8, 4, true, 320 << 8, 1},
    };
    for (const Case& c : cases) {
        cEntity* e = creature(1, 9, 1000, 1000);
        e->facing = c.facing;
        cEntity* t = target(c.dx, c.dy, c.type);
        if (c.type == 8) (*t->params)[0] = 5;
        (*t->params)[5] = c.drop;
        IntArray* out = newIntArray(2);
        (*out)[0] = (*out)[1] = 7;
        EXPECT_EQ(EntityTargetInFront(e, t, out), c.found) << c.what;
        EXPECT_EQ((*out)[0], c.d) << c.what;
        EXPECT_EQ((*out)[1], c.ring) << c.what;
    }
}

class FollowOwnerTest : public CreatureHelpersTargetsTest {
  protected:
    // The hero in its dash state at (1000, 1000) facing right at dashSpeed along the ground, with a time
    // budget; the target dx, dy away.
    void startDash(int32_t dx, int32_t dy, int32_t budget) {
        hero = makeHero(1000, 1000);
        hero->state = 25;
        hero->params = newIntArray(1);
        (*hero->params)[0] = budget;
        hero->slopeVx = entityConstants().dashSpeed;
        giveSprite(hero, 3);
        held = target(dx, dy);
        camera().heldTarget = held;
    }
    // Frames of 40 ms (the hero's move after each) until the dash ends; 0 when it runs past `limit`.
    int32_t framesUntilStop(int32_t limit = 200) {
        for (int32_t n = 1; n <= limit; ++n) {
            stepFrame(40);
            EntityFollowOwner(hero);
            if (hero->requestedState == 26) return n;
            EXPECT_EQ(hero->vx, entityConstants().dashSpeed);
            hero->moveByVelocity();
        }
        return 0;
    }
    cEntity* hero = nullptr;
    cEntity* held = nullptr;
};

TEST_F(FollowOwnerTest, DashStopsByDistanceTouchPassingAndBudget) {
    // One frame moves 148480 x 40 / 1000 = 5939 (23.2 px); the dash ends within 2/3 of the near ring
    // (37546, 146.7 px).
    struct Case {
        const char* what;
        int32_t dx, dy, budget, targetFlags;
        int32_t frames;
    };
    const Case cases[] = {
        // 102400 - 11 x 5939 = 37071 is the first distance inside.
        {"close enough", 400, 0, 100000, 0, 12},
        {"touching on its left", 400, 0, 100000, 1 << 2, 1},
        {"touching on its right", 400, 0, 100000, 1 << 3, 1},
        // 100 px ahead but 300 px up: five moves take the hero past it.
        {"passed", 100, -300, 100000, 0, 6},
        {"level with the hero is passed", 0, -300, 100000, 0, 1},
        // The budget goes below 0 in the sixth frame (200 - 6 x 40).
        {"budget", 2000, 0, 200, 0, 6},
        // 182 ahead and 182 up is 273 px, so only passing ends it; a 32-bit square made it 93 px.
        {"far up and ahead", 182, -182, 100000, 0, 9},
    };
    for (const Case& c : cases) {
        startDash(c.dx, c.dy, c.budget);
        held->flags = c.targetFlags;
        EXPECT_EQ(framesUntilStop(), c.frames) << c.what;
        EXPECT_EQ(hero->vx, 0) << c.what;
        EXPECT_EQ(hero->vy, 0) << c.what;
        EXPECT_EQ(hero->speed, entityConstants().dashSpeed) << c.what;
    }
}

TEST_F(FollowOwnerTest, TheDashFollowsTheFacingAndEndsWithoutATarget) {
    startDash(-400, 0, 100000);
    hero->facing = 1;
    stepFrame(40);
    EntityFollowOwner(hero);
    EXPECT_EQ(hero->vx, -entityConstants().dashSpeed);
    EXPECT_EQ(hero->player->m_flipFlags, 1);
    EXPECT_EQ((*hero->params)[0], 100000 - 40);
    EXPECT_EQ(hero->requestedState, -1);

    // The target was removed: the dash ends instead of reading it.
    camera().heldTarget = nullptr;
    EntityFollowOwner(hero);
    EXPECT_EQ(hero->requestedState, 26);
    EXPECT_EQ(hero->vx, 0);
    EXPECT_EQ(hero->vy, 0);
}

} // namespace
} // namespace kelvra::test
