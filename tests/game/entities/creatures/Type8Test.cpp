// Type 8, the chain creatures: the record, the watch window, the sub-kind-4 phases, the thrown line that
// catches the hero and reels it in, the hanging chains that a hit knocks away, the turret, and the line
// and chain that cannot be made or have nowhere to fly.
#include <algorithm>
#include <string>
#include <vector>

#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityFrame.h"
#include "game/world/pool/EffectPool.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/platform/Variant.h"
#include "tests/game/entities/creatures/Type8Fixture.h"

namespace kelvra::test {
namespace {

using namespace type8;

class Type8Test : public Type8Fixture {
  protected:
    // Frames until the creature's state changes away from the ones given (at most `limit`); the states it
    // went through, without repeats.
    std::vector<int32_t> statesUntil(cEntity* e, int32_t last, int32_t limit = 300) {
        // The list opens with the state at the time of the call. Only the state at the end of a
        // frame is seen, and running into the limit returns the list so far, which fails the
        // caller's comparison.
        std::vector<int32_t> seen{e->state};
        for (int32_t n = 0; n < limit && e->state != last; ++n) {
            frame(e);
            if (seen.back() != e->state) seen.push_back(e->state);
        }
        return seen;
    }
};

TEST_F(Type8Test, TheRecordFillsTheParametersAndTheFirstFrameIsSpentInStateMinusOne) {
    // With tiles of 32 pixels, C = 10 gives 10 * 32 / 5 = 64, C = -7 gives -44.8 and so -44, and C
    // = 1 gives 6. Timers count in units of 80 ms: sub-kind 3 starts with A + B = 5 + 2 = 7 units,
    // sub-kind 4 with D + B = 10 + 2 = 12.
    const struct {
        int32_t sub, c, spacing, slot24, firstState, base, timer, phase;
    } kCases[] = {
        {0, 10, 64, 0, 0, 0, 0, 0},    {1, -7, -44, 1, 0, 0, 0, 0},      {2, 5, 32, 1, 10, 0, 0, 0},
        {3, 0, 0, 0, 6, 0, 7 * 80, 0}, {4, 10, 64, 1, 0, 8, 12 * 80, 6}, {5, 1, 6, 0, 10, 0, 0, 0},
    };
    ASprite* slot1 = sprite;
    auto* other = loadSprite(tools::rectangleSprite(frames()));
    (*world().level.featureSprites)[24] = other;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sub);
        cEntity* e =
            chainCreature(c.sub, 300, 100, {.a = 5, .b = 2, .c = c.c, .d = 10, .e = 7, .f = 9, .g = -3});
        EXPECT_EQ(word(e, kSpacing), c.spacing) << "C x tile size / 5, truncated toward zero";
        EXPECT_EQ(e->sprite, c.slot24 ? other : slot1);
        EXPECT_EQ(word(e, kAnimBase), c.base);
        EXPECT_EQ(word(e, kTimer), c.timer);
        EXPECT_EQ(word(e, kPhase), c.phase);
        EXPECT_EQ(word(e, kShotValue), -3);
        EXPECT_EQ(e->recordParam, -1);
        EXPECT_EQ(e->health, 20);
        EXPECT_EQ(e->state, -1);
        frame(e);
        EXPECT_EQ(e->state, c.firstState);
        EXPECT_EQ(e->stateJustEntered, 1) << "its enter comes with the next update";
    }
}

TEST_F(Type8Test, ItWatchesBelowInAWindowLeaningTowardPlusX) {
    // The side limits are not mirrored: 100 pixels below, a hero 60 to the right is attacked but
    // one 40 to the left is not. Straight down, 344 is the last distance that attacks.
    const struct {
        int32_t dx, dy;
        bool attacks;
    } kCases[] = {{0, 100, true}, {100, 40, false}, {60, 100, true}, {-40, 100, false},
                  {0, 344, true}, {0, 345, false},  {0, -100, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
        cEntity* e = chainCreature(0, 300, 100);
        placeHero(300 + c.dx, 100 + c.dy);
        frame(e);
        frame(e);
        EXPECT_EQ(e->state == 6, c.attacks);
    }
    // kelvra_qvga watches half as far.
    selectVariant(qvgaVariant());
    for (const int32_t dy : {172, 173}) {
        SCOPED_TRACE(dy);
        cEntity* e = chainCreature(0, 300, 100);
        placeHero(300, 100 + dy);
        frame(e);
        frame(e);
        EXPECT_EQ(e->state == 6, dy == 172);
    }
    selectVariant(vgaVariant());
}

TEST_F(Type8Test, TheLoweredLinePhasesCarryAFramesOvershoot) {
    cEntity* e = chainCreature(4, 300, 100, {.a = 5, .b = 0, .d = 10});
    std::vector<int32_t> switches;
    int32_t phase = word(e, kPhase), t = 0;
    zrlib().frameDelta = 40;
    for (t = 40; t <= 2400; t += 40) {
        // The timer is called directly, without a frame, so the phase moves by frameDelta alone.
        // The 800 ms are D = 10 units of 80 and the 400 ms are A = 5 units; B = 0 adds no delay to
        // the first phase.
        Type8PhaseTimer(e);
        if (word(e, kPhase) != phase) switches.push_back(t);
        phase = word(e, kPhase);
    }
    EXPECT_EQ(switches, (std::vector<int32_t>{800, 1200, 2000, 2400})) << "up 800 ms, down 400 ms";

    e = chainCreature(4, 300, 100, {.a = 5, .b = 0, .d = 10});
    zrlib().frameDelta = 300;
    // Three steps of 300 take the 800 ms timer to -100. The down phase adds its 400 to that
    // remainder instead of starting over, which leaves 300.
    for (int32_t n = 0; n < 3; ++n)
        Type8PhaseTimer(e);
    EXPECT_EQ(word(e, kPhase), 3) << "down after 900 ms";
    EXPECT_EQ(word(e, kTimer), 300) << "the 100 ms beyond the switch come off the down phase";
}

// The sub-kind-1 thrower 300 pixels above the hero's feet: the hand is at (308, 108).
class LineTest : public Type8Test {
  protected:
    void SetUp() override {
        Type8Test::SetUp();
        traceType(kHeroType);
        placeHero(308, 408);
        hero->heldSegment = -1; // as the hero's record leaves it
        e = chainCreature(1, 300, 100);
    }
    // To the frame on which the line arrives; the progress of each frame before.
    std::vector<int32_t> flight() {
        std::vector<int32_t> progress;
        while (e->state != 7)
            frame(e);
        // The arriving frame is left out of the list, since attachedObject is set by then. The cap
        // of 20 ends the loop if no line gets made.
        while (e->state == 7 && e->attachedObject == -1 && progress.size() < 20) {
            frame(e);
            if (e->attachedObject == -1) progress.push_back(e->hangLength);
        }
        return progress;
    }
    cEntity* e = nullptr;
};

TEST_F(LineTest, TheLineFliesThreeFramesAndLaysItsPointsOnTheSegment) {
    // 40 * 655360 / 1000 is 26214, shifted by 8 it is 6710784, and over 300 pixels that gives
    // 22369 a frame. Two steps make 44738; the third would make 67107 and is the one that arrives.
    EXPECT_EQ(flight(), (std::vector<int32_t>{22369, 44738})) << "40 x 655360 / 1000 << 8 / 300 a frame";
    ASSERT_NE(e->attachedObject, -1) << "arrived on the third frame";
    EXPECT_EQ(e->hangActive, 0);
    EXPECT_EQ(objectWord(e->attachedObject, lobj::kKind), 11);
    EXPECT_EQ(objectWord(e->attachedObject, lobj::kParamC), ~e->poolIndex) << "tied to the creature";
    const IntArray& c = *levelObjectState().chainPoints;
    // The fifth point lies at 42 * 4 / 256 of the 300 pixels, 196 below the hand at 108, which is
    // 304. The same step would put the sixth at 354, but that one is laid on the line's end at
    // 408.
    std::vector<int32_t> ys;
    for (int32_t p = objectWord(e->attachedObject, lobj::kFirstPoint); p != -1; p = c[p + cpt::kNext]) {
        EXPECT_EQ(pointAt(p).first, 308);
        ys.push_back(pointAt(p).second);
    }
    // 42 x i / 256 of the way, the sixth on the hero's feet, the hero's grip appended after it.
    EXPECT_EQ(ys, (std::vector<int32_t>{108, 157, 206, 255, 304, 408, 408}));
    EXPECT_EQ(hero->state, 47) << "caught at once";
    EXPECT_EQ(messageTrace().log, (std::vector<std::string>{"enter 47"}));
    EXPECT_EQ(c[hero->heldSegment + cpt::kOwner], e->attachedObject);
    EXPECT_EQ(e->state, 8);
}

TEST_F(LineTest, AHeroStillOnTheReeledInLineIsCaughtAndDefeated) {
    flight();
    EXPECT_EQ(statesUntil(e, 9), (std::vector<int32_t>{8, 9}));
    EXPECT_EQ(e->attachedObject, -1) << "the line is gone";
    EXPECT_EQ(hero->heldSegment, -1);
    frame(e);
    EXPECT_TRUE(hero->hasFlag(kFlagAnimOnly)) << "hidden while caught";
    for (int32_t n = 0; n < 5; ++n)
        frame(e);
    EXPECT_EQ(hero->requestedState, 4) << "defeated once the catch has played twice";
    EXPECT_FALSE(hero->hasFlag(kFlagAnimOnly));
    // The frames above left the defeat as a request on the hero. The hero's own updates take the
    // state in and enter it, which puts "enter 4" into the trace.
    EntityUpdateByType(hero);
    EntityUpdateByType(hero);
    const std::vector<std::string>& log = messageTrace().log;
    EXPECT_NE(std::find(log.begin(), log.end(), "enter 4"), log.end());
    EXPECT_EQ(e->state, 9) << "a thrower stays in its catch";
}

TEST_F(LineTest, AHeroThatLetGoLeavesTheCreatureIdleWithTheLineGone) {
    flight();
    frame(e);
    ASSERT_EQ(e->state, 8);
    // The grip point is freed through heldSegment, so the index may be cleared only afterwards.
    // With -1 there and a state other than 47, the hero no longer counts as hanging on the line.
    ChainPointFree(hero->heldSegment);
    hero->heldSegment = -1;
    hero->state = 0;
    EXPECT_EQ(statesUntil(e, 0), (std::vector<int32_t>{8, 0}));
    EXPECT_EQ(e->attachedObject, -1);
    EXPECT_EQ(e->player->m_animation, kAnimReeledIn);
}

TEST_F(LineTest, AHeroClimbingOrSlidingSlipsTheLine) {
    for (int32_t s : {17, 22}) {
        SCOPED_TRACE(s);
        e = chainCreature(1, 300, 100);
        hero->state = s;
        while (e->state != 7)
            frame(e);
        // Set a second time so that the hero is in this state when the line lands, whatever the
        // waiting frames did. flight() then skips its own wait for state 7.
        hero->state = s;
        flight();
        EXPECT_EQ(hero->state, s);
        EXPECT_EQ(e->state, 8) << "the reel-in comes all the same";
    }
}

TEST_F(Type8Test, AHitKnocksTheHangingChainAwayForGoodOrForTheStun) {
    for (int32_t sub : {2, 5}) {
        SCOPED_TRACE(sub);
        LevelObjectStaticsReset();
        ASSERT_TRUE(LevelObjectsCreate());
        cEntity* e = chainCreature(sub, 300, 100, {.c = 5});
        for (int32_t n = 0; n < 6; ++n)
            frame(e);
        ASSERT_EQ(e->state, 10);
        ASSERT_NE(e->attachedObject, -1);
        e->requestState(2);
        EXPECT_EQ(statesUntil(e, 3), (std::vector<int32_t>{10, 2, 3}));
        EXPECT_TRUE(hero->hasFlag(kFlagNotHit));
        EXPECT_EQ(framesIn(e, 3), 25) << "1000 ms";
        EXPECT_FALSE(hero->hasFlag(kFlagNotHit));
        EXPECT_EQ(e->state, sub == 2 ? 0 : 10);
        for (int32_t n = 0; n < 20; ++n)
            frame(e);
        EXPECT_EQ(e->attachedObject != -1, sub == 5) << "only sub-kind 5 grows a new chain";
    }
}

TEST_F(Type8Test, TheTurretFiresOnItsPeriodAtItsAngleAndSpeed) {
    placeHero(1000, 100);
    cEntity* e = chainCreature(3, 300, 100, {.a = 5, .b = 2, .e = 16, .f = 100, .g = 3});
    std::vector<int32_t> shots;
    // Frame 1 only applies state 6. Frames 2 to 15 spend 14 * 40 = 560 ms, which is A + B = 7
    // units of 80, and the period of A = 5 units is 10 frames, so 35 is the last shot within 40.
    for (int32_t n = 1; n <= 40; ++n) {
        frame(e);
        // A shot counts only in the frame that created it, so a record still in flight is not
        // listed twice.
        for (int32_t i = 0; i < kPoolRecordCount; ++i)
            if (kindOf(i) == 0 && field(i, poolrec::kCreatedFrame) == zrlib().frameCount) shots.push_back(n);
    }
    // State 6 from the second frame: 560 ms to the first shot, then every 400 ms.
    EXPECT_EQ(shots, (std::vector<int32_t>{15, 25, 35}));
    EXPECT_EQ(word(e, kShotDone), 1);
    EXPECT_EQ(field(0, poolrec::kVx), 100 * ZRLib::sin(16)) << "the library's sin is a cosine";
    EXPECT_EQ(field(0, poolrec::kVy), 100 * ZRLib::sin(48));
    EXPECT_EQ(field(0, poolrec::kX), 300 << 8) << "from the frame's top-left corner";
    EXPECT_EQ(field(0, poolrec::kDamage), 8);
    EXPECT_EQ(field(0, poolrec::kFlags), 3);
    EXPECT_EQ(player(0)->m_animation, 7);
}

TEST_F(Type8Test, ALineThrownAtTheHandArrivesAtOnce) {
    // The hero's feet are on the hand itself, so the length that a frame's progress is divided by
    // is 0. The line has to count as arrived without going through that division.
    placeHero(308, 108);
    cEntity* e = chainCreature(1, 300, 100);
    frame(e);
    e->requestState(7);
    frame(e);
    frame(e);
    EXPECT_EQ(e->hangLength, kArrived);
    EXPECT_NE(e->attachedObject, -1);
    EXPECT_EQ(hero->state, 47);
}

TEST_F(Type8Test, AChainThatCannotBeMadeIsTriedAgainOnTheNextUpdate) {
    LevelObjectStatics& s = levelObjectState();
    // The head of the free list is kept because setting it to -1 makes the object table look full,
    // and putting it back is what lets both creatures succeed later.
    const int32_t freeHead = s.levelObjectFreeHead;
    cEntity* line = chainCreature(1, 300, 100);
    cEntity* swing = chainCreature(0, 600, 100, {.c = 5}, 2);
    placeHero(308, 408);
    frame(line);
    frame(line);
    ASSERT_EQ(line->state, 7);
    swing->requestState(6);
    frame(swing);
    s.levelObjectFreeHead = -1;
    for (int32_t n = 0; n < 4; ++n) {
        frame(line);
        frame(swing);
    }
    EXPECT_EQ(line->attachedObject, -1);
    EXPECT_EQ(swing->attachedObject, -1);
    EXPECT_EQ(line->state, 7);
    EXPECT_NE(hero->state, 47) << "nobody is caught on a line that is not there";
    s.levelObjectFreeHead = freeHead;
    // One frame is enough for both: the line does not fly its three frames again, and the hero is
    // caught on the same update that makes the object.
    frame(line);
    frame(swing);
    EXPECT_NE(line->attachedObject, -1);
    EXPECT_NE(swing->attachedObject, -1);
    EXPECT_EQ(hero->state, 47);
}

} // namespace
} // namespace kelvra::test
