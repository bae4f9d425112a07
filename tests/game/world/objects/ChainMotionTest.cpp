/*
 * Moves chains through time and checks where their points, timers and display states end up.
 * LevelObjectsTick turns frameDelta into a number of updates through an accumulator, and
 * LevelObjectsUpdateAll makes one run over the grid; other tests update a single chain, point or
 * segment directly. Timers run on frameDelta, not on the 32 passed in, so tests set both. A
 * point's speed is the gap between its old and current position, which is how tests start or stop
 * it.
 */
#include "game/world/pool/PoolState.h"
#include "tests/game/world/objects/ObjectsFixture.h"

namespace kelvra::test {
namespace {

using ChainMotionTest = ObjectsFixture;

TEST_F(ChainMotionTest, UpdatesPerFrameFollowTheAccumulator) {
    // A hook over a trigger counts the updates: each one checks the trigger once.
    makeTriggers({{{95, 130, 10, 10, 4, 0}}});
    // The end lies inside the trigger's box, 95 to 105 by 130 to 140, so the size of fired() is
    // the number of updates run.
    LevelObjectCreate(7, 100, 100, 3, 8, 0, 0, 5, 0, 0); // end at (100, 132)
    struct Case {
        std::vector<int32_t> frames;
        std::vector<size_t> updates; // after each frame, in all
    };
    // Leftover time carries over: two frames of 10 run nothing and the third runs one update. A
    // frame of 40 mostly runs two, but the first and the ninth run one. A frame of 0 still runs
    // two.
    const std::vector<Case> cases{
        {{0}, {2}},
        {{10, 10, 10}, {0, 0, 1}},
        {{40, 40, 40, 40, 40, 40, 40, 40, 40}, {1, 3, 5, 7, 9, 11, 13, 15, 16}},
    };
    for (const Case& c : cases) {
        // Without this reset, one case's leftover time would count towards the next.
        levelObjectState().levelObjectTickTime = 0;
        fired().clear();
        for (size_t i = 0; i < c.frames.size(); ++i) {
            zrlib().frameDelta = c.frames[i];
            LevelObjectsTick();
            EXPECT_EQ(fired().size(), c.updates[i]) << "frame " << i;
        }
    }
}

TEST_F(ChainMotionTest, FallPullBackAndPush) {
    const int32_t o = LevelObjectCreate(4, 100, 100, 2, 8, 0, 0, 5, -1, 0);
    const int32_t end = word(o, lobj::kLastPoint);
    const int32_t restY = pt(end, cpt::kY);
    LevelObjectUpdate(o, 32);
    // Fallen 256, pulled back 255 (the rest length's rounding leaves 1/256).
    EXPECT_EQ(pt(end, cpt::kOldY), restY);
    // The stretched length is 4096 + 256 = 4352, so the factor is 256 x 256 / 4352 = 15, and 15 x
    // 4352 / 256 gives the 255.
    EXPECT_EQ(pt(end, cpt::kY), restY + 1);
    EXPECT_EQ(pt(word(o, lobj::kFirstPoint), cpt::kY), (100 - 0) * 256); // pinned

    // Halting makes the old position equal the current one, so the sideways move below comes from
    // the push alone: 2048 becomes 256 and is used up in one move.
    LevelObjectHalt(o);
    const int32_t x = pt(end, cpt::kX);
    pt(end, cpt::kPushX) = 2048;
    ChainPointMove(end, 32);
    EXPECT_EQ(pt(end, cpt::kX) - pt(end, cpt::kOldX), 256);
    EXPECT_EQ(pt(end, cpt::kX), x + 256);
    EXPECT_EQ(pt(end, cpt::kPushX), 0);
    EXPECT_EQ(pt(end, cpt::kPushY), 0);

    // Two free points share a correction; a pinned point takes none.
    const int32_t p = LevelObjectCreate(2, 100, 300, 3, 8, 0, 0, 5, -1, 0);
    const std::vector<int32_t> c = chain(p);
    pt(c[2], cpt::kX) += 20 * 256; // the last segment 20 px too long
    ChainSegmentConstrain(p, c[1], c[2]);
    // The correction's factor is (20 x 256 x 256) / (36 x 256) = 142: 142 x 36 px, halved, for each.
    EXPECT_EQ(pt(c[1], cpt::kX), (100 + 16) * 256 + 2556);
    // The two moves close 5112 of the 5120 that were too many, so 8/256 px of stretch is left to
    // rounding.
    EXPECT_EQ(pt(c[2], cpt::kX), (100 + 32 + 20) * 256 - 2556);
}

TEST_F(ChainMotionTest, TimedChainCycle) {
    for (const int32_t a : {10, 0}) {
        SCOPED_TRACE(a);
        ASSERT_TRUE(LevelObjectsCreate());
        // The first stay in state 8 lasts (paramA + paramB) x 80: 10 + 0 gives 800, or 20 updates
        // of 40, and 0 + 2 gives 160, or 4 updates.
        const int32_t o = LevelObjectCreate(0, 100, 100, 5, 8, a, 2 * (a == 0), 8, -1, 5);
        zrlib().frameDelta = 40;
        int32_t elapsed = 0, maxDown = -2, firstShade = -1;
        std::vector<int32_t> states{8};
        // The loop ends at the fifth state; 200 bounds it if the state stops changing.
        for (int32_t i = 0; i < 200 && states.size() < 5; ++i) {
            LevelObjectUpdate(o, 32);
            elapsed += 40;
            const int32_t c = word(o, lobj::kParamC), shade = word(o, lobj::kDisplayState);
            if (c != states.back()) {
                states.push_back(c);
                // States 3 and 4 set the shade on entry. For 8 the shade is compared with itself,
                // so it may have any value there.
                EXPECT_EQ(shade, c == 3 ? 100 : c == 4 ? -2 : shade);
                if (states.size() == 2) {
                    EXPECT_EQ(elapsed, a * 80 + 160 * (a == 0));
                }
            } else if (c == 8 && states.size() == 1) {
                maxDown = std::max(maxDown, shade);
                if (shade >= 0 && firstShade == -1) {
                    firstShade = elapsed;
                    EXPECT_EQ(shade, 0);
                }
            }
        }
        EXPECT_EQ(states, (std::vector<int32_t>{8, 3, 4, 8, 3}));
        if (a == 10) {
            // No shade of 0 or more shows until 520 of the 800 have passed. It then starts at 0
            // and stays below the 100 that comes with state 3.
            EXPECT_EQ(firstShade, 520);
            EXPECT_LE(maxDown, 99);
        } else {
            EXPECT_EQ(firstShade, -1); // no progress without a down time
            EXPECT_EQ(maxDown, -2);
        }
        expectIntact();
    }
}

TEST_F(ChainMotionTest, CutPieceBlinksFasterAndEnds) {
    const int32_t o = LevelObjectCreate(9, 100, 100, 3, 8, 0, 0, 5, -1, 1400);
    objects()[o + lobj::kTimer] = 1400;
    // With a frame of 1, the number of updates equals the time passed.
    zrlib().frameDelta = 1;
    std::vector<int32_t> halfPeriods;
    int32_t since = 0, lastValue = 0;
    // A destroyed record goes to the head of the free list, which is how the end of the piece is
    // noticed.
    for (int32_t i = 0; i < 20000 && levelObjectState().levelObjectFreeHead != o; ++i) {
        // Both words are read before the update because it may free the object; after that they no
        // longer describe the piece.
        const int32_t shown = word(o, lobj::kParamA);
        lastValue = word(o, lobj::kValue);
        LevelObjectUpdate(o, 32);
        ++since;
        if (levelObjectState().levelObjectFreeHead != o && word(o, lobj::kParamA) != shown) {
            halfPeriods.push_back(since);
            since = 0;
        }
    }
    ASSERT_EQ(levelObjectState().levelObjectFreeHead, o);
    ASSERT_GE(halfPeriods.size(), 5u);
    // Two equal half periods make one blink, then the value loses a whole-number quarter: 1400 -
    // 350 = 1050, and 1050 - 262 = 788.
    EXPECT_EQ(std::vector<int32_t>(halfPeriods.begin(), halfPeriods.begin() + 5),
              (std::vector<int32_t>{1400, 1400, 1050, 1050, 788}));
    // A whole-number quarter of 3 is 0, so the period could shrink no further.
    EXPECT_EQ(lastValue, 3);
    expectIntact();
}

TEST_F(ChainMotionTest, SlackChainPulsesUnlessHeld) {
    cEntity* hero = makeHero();
    const int32_t o = LevelObjectCreate(6, 100, 100, 5, 8, 0, 0, 5, -1, 0);
    struct Case {
        int32_t tick;
        bool held;
        int32_t shade;
    };
    // The shade peaks at 100 on tick 16 and is 6.25 lower for each tick away from it: 8 and 24
    // give 50, 20 gives 75. Holding the chain gives -1 at both ticks tried, even right after 100.
    for (const Case& c : {Case{8, true, -1}, Case{8, false, 50}, Case{20, false, 75}, Case{24, false, 50},
                          Case{16, false, 100}, Case{16, true, -1}}) {
        effectState().launcherTick = c.tick;
        hero->heldSegment = c.held ? chain(o)[2] : -1;
        LevelObjectUpdate(o, 32);
        EXPECT_EQ(word(o, lobj::kDisplayState), c.shade) << c.tick << " " << c.held;
    }
}

TEST_F(ChainMotionTest, HookFiresItsTriggerOnceAndTheListIsStillWalked) {
    makeTriggers({{{95, 125, 10, 20, 4, 0}}, {{300, 125, 10, 20, 4, 0}}, {{95, 160, 10, 10, 3, 0}}});
    // Firing rewrites the kind code, as the trigger runner does.
    levelObjectState().triggerObjectiveCheck = [](int32_t entry) {
        fired().push_back(entry);
        (*levelObjectState().levelTriggers)[entry + trig::kKindCode] = 0;
    };
    // New objects are filed at the head of their cell, so this chain, made first, is walked last.
    // It would stop falling if a firing hook broke off the walk.
    const int32_t before = LevelObjectCreate(2, 400, 200, 3, 8, 0, 0, 5, -1, 0);
    LevelObjectCreate(7, 100, 100, 3, 8, 0, 0, 5, 0, 1); // look 1, end at (100, 132)
    LevelObjectCreate(7, 305, 100, 3, 8, 0, 0, 5, 0, 7); // a look the table lacks: no end frame
    const int32_t end = word(before, lobj::kLastPoint);
    int32_t y = pt(end, cpt::kY);
    for (int32_t frame = 0; frame < 4; ++frame) {
        zrlib().frameDelta = 40;
        LevelObjectsTick();
        EXPECT_GT(pt(end, cpt::kY), y) << "the chain listed after the hooks fell in frame " << frame;
        y = pt(end, cpt::kY);
    }
    // The second hook is nearer the list's head, hence 10 before 0. The zeroed kind code keeps
    // later updates from firing either entry again.
    EXPECT_EQ(fired(), (std::vector<int32_t>{10, 0}));
    EXPECT_EQ(levelObjectState().levelObjectListCount, 3);
}

TEST_F(ChainMotionTest, PieceMovingIntoALaterCellIsUpdatedOncePerRun) {
    const int32_t o = LevelObjectCreate(9, 1000, 100, 2, 8, 0, 0, 5, -1, 1400);
    objects()[o + lobj::kTimer] = 1400;
    const int32_t first = word(o, lobj::kFirstPoint);
    pt(first, cpt::kFlags) = 0;
    // The old x lies 30 px behind, so one update carries the point from 1000 to about 1030, over
    // the cell border at 1024.
    pt(first, cpt::kOldX) = pt(first, cpt::kX) - 30 * 256; // 30 px an update to the right
    const int32_t startCell = word(o, lobj::kGridCell);
    zrlib().frameDelta = 40;
    LevelObjectsUpdateAll(32);
    EXPECT_NE(word(o, lobj::kGridCell), startCell);
    // The walk reaches the new cell after the old one and could meet the piece again there; a
    // single drop of 40 shows that it was updated once.
    EXPECT_EQ(word(o, lobj::kTimer), 1360);
    EXPECT_EQ(word(o, lobj::kGridCell), LevelObjectGridCell(mapX(o, first), 100));
    EXPECT_GE(mapX(o, first), 1024);
    LevelObjectsUpdateAll(32);
    EXPECT_EQ(word(o, lobj::kTimer), 1320);
    expectIntact();
}

} // namespace
} // namespace kelvra::test
