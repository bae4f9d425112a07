// Type 37, the level boss: its record, how it notices the hero and picks a move, the slam beside the hero,
// one course per move, the slow motion of the charge, the level end after its defeat and the slam's shadow.
#include <set>

#include "game/entities/core/EntityConstants.h"
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/levels/play/PlayState.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/platform/Variant.h"
#include "tests/game/entities/creatures/BossFixture.h"

namespace kelvra::test {
namespace {

// Drives the boss through its parameter words as well as its states: word 5 is the time left until
// it picks a move, word 6 tells whether it has noticed the hero, and word 8 holds the world
// animation of its mark, or -1 for none. Tests set these words after boss() has settled the
// creature, since the settling frames may change them.
class Type37Test : public BossFixture {
  protected:
    // A boss at (px, kStandY) guarding [left, right], settled in state 0; `noticed` as given.
    cEntity* boss(int32_t px = 300, int32_t left = 0, int32_t right = 1800, bool noticed = true) {
        cEntity* e = fromRecord(Type37RecordInit, 37, {px, kStandY, left, right});
        frame(e); // the requested state 0 is applied
        frame(e); // and entered
        (*e->params)[6] = noticed ? 1 : 0;
        return e;
    }
    static int32_t word(const cEntity* e, int32_t i) { return (*e->params)[i]; }
};

TEST_F(Type37Test, TheRecordSetsTheRangeTheStartAndTheHealth) {
    cEntity* e = fromRecord(Type37RecordInit, 37, {300, 304, -50, 900});
    EXPECT_EQ(e->requestedState, 0);
    EXPECT_EQ(e->x, 300 << 8);
    EXPECT_EQ(e->prevY, 304 << 8);
    ASSERT_EQ(e->params->length(), 9);
    // Range and start are kept in 1/256 pixels, so 900 is stored as 230400 and -50 as -12800. Word
    // 8 starts at -1 because 0 would be a usable index.
    const int32_t expected[] = {-50 << 8, 900 << 8, 0, 300 << 8, 304 << 8, 0, 0, 0, -1};
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(word(e, i), expected[i]) << "word " << i;
    EXPECT_EQ(e->health, 180);
    EXPECT_EQ(e->startHealth, 180);
    EXPECT_EQ(e->flags, (1 << kFlagOnGround) | (1 << kFlagSolid) | (1 << kFlagTargetable));
    EXPECT_EQ(e->sprite, sprite) << "slot 20";
    EXPECT_EQ(EntityLayerOf(e), 3);
}

TEST_F(Type37Test, ItNoticesTheHeroCloseAndAtItsHeightInBothPrograms) {
    for (bool qvga : {false, true}) {
        selectVariant(qvga ? qvgaVariant() : vgaVariant());
        // The half-scale program halves both limits, so each case is derived from them instead of
        // being written twice.
        const int32_t reach = qvga ? 200 : 400, tile = qvga ? 16 : 32;
        // The horizontal limit is included and the vertical one is not: with 400 and 32, a
        // distance of 400 is noticed and 401 is not, while a height difference of 31 is noticed
        // and 32 is not. A hero behind the boss counts too.
        const struct {
            int32_t dx, dy;
            bool notices;
        } kCases[] = {{reach, 0, true},      {reach + 1, 0, false},    {-reach, 0, true},
                      {100, tile - 1, true}, {100, -(tile - 1), true}, {100, tile, false}};
        for (const auto& c : kCases) {
            SCOPED_TRACE(testing::Message() << (qvga ? "qvga" : "vga") << " dx " << c.dx << " dy " << c.dy);
            cEntity* e = boss(1000, 0, 1900, false);
            // The camera target and hero flag 20 are shared between cases, and the settling frames
            // in boss() may already have set them. They are cleared after boss(), just before the
            // frame under test.
            camera().heldTarget = nullptr;
            hero->clearFlag(20);
            // Measured from the boss's actual height rounded to pixels, because the vertical limit
            // is tested to the pixel.
            placeHero(1000 + c.dx, ((e->y + 128) >> 8) + c.dy);
            frame(e);
            EXPECT_EQ(word(e, 6), c.notices ? 1 : 0);
            EXPECT_EQ(camera().heldTarget == e, c.notices);
            EXPECT_EQ(hero->hasFlag(20), c.notices);
            EXPECT_EQ(e->requestedState, -1) << "noticing is all it does in that frame";
        }
    }
    // The selected program outlives this test, so the usual one is put back.
    selectVariant(vgaVariant());
}

// At 40 ms a frame, 600 ms are 15 updates. The state before decides which pause applies, so it is
// written directly before state 0 is requested.
TEST_F(Type37Test, TheDecisionComes600MsAfterEnteringAnd300AfterAHit) {
    const struct { int32_t from, frames; } kCases[] = {{5, 15}, {kStateHit, 9}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.from);
        placeHero(600, kStandY); // 300 pixels: neither the blow nor the slam
        cEntity* e = boss();
        e->state = c.from;
        e->requestState(0);
        // Applies the request without spending a frame, so that the count starts with the first
        // update of state 0.
        EntityApplyStateChange(e);
        EXPECT_EQ(framesIn(e, 0), c.frames);
        // Either move may be picked at this distance, so both are accepted.
        EXPECT_TRUE(e->state == 7 || e->state == 9) << e->state;
        EXPECT_FALSE(e->hasFlag(9)) << "the pause after the hit is over";
    }
}

TEST_F(Type37Test, TheTimedMoveWinsOverABlowOrSlamOfTheSameUpdate) {
    // The boss stands at 300. A hero at 450 is near enough for the blow (5), at 1000 far enough
    // for the slam (8), and at 600 neither. A timer of 40 runs out in this one update, and the
    // timed pick of 7 or 9 then replaces the blow or slam. Hero states 36 and 3 hold the blow
    // back. -1 stands for no move.
    const struct {
        int32_t heroX, timer, heroState;
        std::set<int32_t> requested;
    } kCases[] = {{450, 600, 0, {5}},   {450, 40, 0, {7, 9}}, {1000, 600, 0, {8}}, {1000, 40, 0, {7, 9}},
                  {450, 600, 36, {-1}}, {450, 600, 3, {-1}},  {600, 600, 0, {-1}}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "hero at " << c.heroX << " timer " << c.timer);
        placeHero(c.heroX, kStandY);
        hero->state = c.heroState;
        cEntity* e = boss();
        (*e->params)[5] = c.timer;
        EntityUpdateByType(e);
        // The update has already taken over its own request, so the new state is read directly,
        // with 0 counted as no move.
        EXPECT_EQ(c.requested.count(e->state == 0 ? -1 : e->state), 1u) << e->state;
    }
}

// The timer of 40 ms makes the boss pick in this update, which must lengthen the hero's remaining
// 100 ms to 900.
TEST_F(Type37Test, AStunnedHeroIsHeld900MsWhenTheMoveIsPicked) {
    placeHero(600, kStandY);
    hero->state = 3;
    hero->timer = 100;
    cEntity* e = boss();
    (*e->params)[5] = 40;
    EntityUpdateByType(e);
    EXPECT_EQ(hero->timer, 900);
}

TEST_F(Type37Test, TheSlamLandsBeyondTheHeroAndStaysInTheRange) {
    const struct {
        const char* label;
        int32_t right, from, x;
    } kCases[] = {{"from the idle state", 1800, 0, 1420}, {"from the leap, range end", 1300, 7, 1300}};
    // The slam aims 520 pixels past the hero: 900 + 520 = 1420. With the range ending at 1300 it
    // is held to 1300.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        placeHero(900, kStandY);
        cEntity* e = boss(300, 0, c.right);
        if (c.from != 0) {
            e->requestState(c.from);
            frame(e);
        }
        // Stops as soon as state 8 is taken over, within 3 frames. Its entry, which moves the boss
        // above the hero's side of the range, happens in the frame after.
        course(e, 3, 8);
        ASSERT_EQ(e->state, 8);
        frame(e); // entered
        EXPECT_EQ(e->x, c.x << 8);
        EXPECT_LT(e->y, (kStandY - 400) << 8) << "a canvas height up";
        const std::vector<int32_t> states = course(e, 100, 0);
        EXPECT_EQ(states.back(), 0);
        EXPECT_EQ(e->x >> 8, c.x) << "it fell straight down";
        EXPECT_NEAR(e->y >> 8, kStandY, 1);
        // At 1420 the boss is to the right of the hero at 900, so facing him means facing left,
        // which is 1. This is checked for the idle start.
        if (c.from == 0) {
            EXPECT_EQ(e->facing, 1) << "turned toward the hero while falling";
        }
    }
}

// Each move from a noticing boss 300 pixels left of the hero, as the boss's states and the hero's entered
// states show it.
TEST_F(Type37Test, EachMoveRunsItsCourse) {
    // A request of -1 leaves the choice to the boss, which picks the blow itself because that hero
    // is 100 pixels away. The course is recorded up to the state in until, and each runs alongside
    // it to raise a flag on the boss at a given animation.
    struct Case {
        const char* label;
        int32_t heroX, request, until;
        std::vector<int32_t> states;
        std::vector<std::string> heroEnters;
        std::function<void(cEntity*)> each;
    };
    // Shared with the charge's callback by reference and reset for each case. Flag 2 is raised
    // from the fourth frame of animation 12 on, so the boss runs a little before it touches the
    // hero.
    int32_t runFrames = 0;
    const Case kCases[] = {
        {"blow", 400, -1, 0, {0, 5, 0}, {"enter 36"}, [](cEntity* e) { e->setFlag(2); }},
        {"charge",
         600,
         6,
         9,
         {0, 6, 9},
         {"enter 36"},
         [&runFrames](cEntity* e) {
             if (e->player->m_animation == 12 && ++runFrames > 3) e->setFlag(2);
         }},
        {"leap carrying the hero",
         600,
         7,
         9,
         {0, 7, 9},
         {"enter 38"},
         [](cEntity* e) {
             if (e->player->m_animation == 20 && !e->hasFlag(kFlagOnGround)) e->setFlag(3);
         }},
        {"jump out of sight and slam", 600, 9, 0, {0, 9, 8, 0}, {"enter 38"}, nullptr},
        {"held",
         600,
         10,
         9,
         {0, 10, 9},
         {},
         [](cEntity* e) {
             if (e->player->m_animation == 14) e->setFlag(8);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        runFrames = 0;
        placeHero(c.heroX, kStandY);
        // A move leaves the hero hurt, carried or knocked, so his state, health and flags are set
        // anew for each case.
        hero->state = 0;
        hero->health = 10;
        hero->flags = 1 << kFlagOnGround;
        cEntity* e = boss();
        // Emptied after boss() has settled, so the trace holds just the messages of the move
        // itself.
        messageTrace().clear();
        if (c.request >= 0) e->requestState(c.request);
        EXPECT_EQ(course(e, 400, c.until,
                         [&] {
                             if (c.each) c.each(e);
                         }),
                  c.states);
        EXPECT_EQ(heroEnters(), c.heroEnters);
        // The held move enters no hero state and must cost no health. The others take exactly one,
        // however many frames the contact lasts.
        EXPECT_EQ(hero->health, c.heroEnters.empty() ? 10 : 9) << "one damage a move";
    }
}

TEST_F(Type37Test, TheChargeSlowsTheGameWhileRunningAndEndsItOnEveryExit) {
    const struct {
        const char* label;
        int32_t heroXAtRun, exit;
    } kCases[] = {{"to the blow", 450, 5}, {"to the slam", 1000, 8}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        placeHero(600, kStandY);
        cEntity* e = boss();
        e->requestState(6);
        // Waits for animation 12, the run itself, because the slow motion is checked there and not
        // at the request.
        for (int32_t n = 0; n < 10 && e->player->m_animation != 12; ++n)
            frame(e);
        ASSERT_EQ(e->player->m_animation, 12);
        EXPECT_EQ(playStatics().slowMotionDivisor, 2);
        // The hero is moved once the run has started, so both cases begin the charge from the same
        // distance.
        placeHero(c.heroXAtRun, kStandY);
        if (c.exit == 5) {
            // The hero under the creature while it runs: the mark at the hero is up.
            placeHero(((e->x + 128) >> 8) + 20, kStandY);
            frame(e);
            EXPECT_EQ(word(e, 8), 15);
            EXPECT_EQ(levels().play.heroBaseAnim, 0);
            e->requestState(5);
        }
        // The blow was requested above, while the slam follows from the hero being far away.
        // Either way the slowdown and the mark must be gone once the new state is there, or they
        // would outlast the charge.
        course(e, 5, c.exit);
        EXPECT_EQ(e->state, c.exit);
        EXPECT_EQ(playStatics().slowMotionDivisor, 0);
        EXPECT_EQ(word(e, 8), -1) << "the world animation is stopped";
    }
}

TEST_F(Type37Test, TheDefeatAsksForTheLevelEndOnceAfterItsAnimation) {
    // State 23 is the level end. It is asked for when 23 is neither the current, the pending nor
    // the previous state and no sequence runs. Each later case breaks one of these conditions.
    const struct {
        const char* label;
        int32_t current, pending, previous;
        bool sequence, requests;
    } kCases[] = {{"in play", 19, -1, 18, false, true},
                  {"already ending", 23, -1, 19, false, false},
                  {"end pending", 19, 23, 18, false, false},
                  {"just ended", 19, -1, 23, false, false},
                  {"in a sequence", 19, -1, 18, true, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.label);
        StateMachineState& m = flow().machine;
        // Cleared as a whole, so a switch requested in the case before cannot count for this one.
        m = StateMachineState{};
        m.currentState = c.current;
        m.pendingState = c.pending;
        m.previousState = c.previous;
        levels().play.sequenceActive = c.sequence ? 1 : 0;
        cEntity* e = boss();
        // The boss holds the camera and the hero's flag 20 when it is defeated, so the checks show
        // that the defeat releases both.
        camera().heldTarget = e;
        hero->setFlag(20);
        e->requestState(4);
        frame(e);
        frame(e);
        EXPECT_EQ(camera().heldTarget, nullptr);
        EXPECT_FALSE(hero->hasFlag(20));
        EXPECT_EQ(m.stateSwitchRequested, 0) << "not before the animation is over";
        for (int32_t n = 0; n < 10 && e->type == 37; ++n)
            frame(e);
        EXPECT_EQ(e->type, -1) << "removed after its defeat animation";
        // Both halves are needed: in the "end pending" case the pending state is 23 from the
        // start, and only the missing switch request shows that nothing was asked for.
        EXPECT_EQ(m.stateSwitchRequested == 1 && m.pendingState == 23, c.requests);
        levels().play.sequenceActive = 0;
    }
}

TEST_F(Type37Test, TheSlamShadowShrinksFromFullSizeOnTheGroundToAThirdACanvasUp) {
    // The size falls evenly with height, down to a third at 480. At 240 two thirds remain, so 48
    // becomes 32 and 30 becomes 20; at 120 five sixths remain, giving 40 and 25.
    const struct {
        int32_t height, width, tall;
    } kCases[] = {{0, 48, 30}, {480, 16, 10}, {240, 32, 20}, {120, 40, 25}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.height);
        const ShadowSize s = Type37ShadowSize(48, 90, c.height, 480);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.tall);
    }
}

} // namespace
} // namespace kelvra::test
