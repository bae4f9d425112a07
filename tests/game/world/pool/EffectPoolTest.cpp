// The pool's records: allocation and the particle takeover with its recycle list, the fill, and the frame
// update's cull and motion.
#include <vector>

#include "game/levels/LevelsState.h"
#include "game/world/pool/Emitters.h"
#include "tests/game/world/pool/PoolFixture.h"

namespace kelvra::test {
namespace {

using EffectPoolTest = PoolFixture;
using namespace poolrec;

// Copies the words out, so a later comparison catches a change to any field of any record, list
// links included. recycleHead and recycleTail lie outside the array and are not compared.
std::vector<int32_t> poolWords() {
    const IntArray& a = *effectState().effectPool;
    return std::vector<int32_t>(a.data(), a.data() + a.length());
}

// The recycle list from head to tail, by record index; stops at a repeat.
std::vector<int32_t> recycleList() {
    // Links hold word offsets, with -1 as the end, so dividing by kPoolRecordInts gives the index.
    // A looped list stops the walk at kPoolRecordCount + 1 entries, and the comparison then fails
    // instead of hanging.
    std::vector<int32_t> list;
    for (int32_t r = effectState().recycleHead; r != -1 && list.size() <= kPoolRecordCount;
         r = poolField(r, kRecycleNext))
        list.push_back(r / kPoolRecordInts);
    return list;
}

TEST_F(EffectPoolTest, AFullPoolRefusesEveryKindButAParticleAndChangesNothing) {
    fillPool();
    const std::vector<int32_t> before = poolWords();
    EXPECT_EQ(EffectPoolAlloc(sprite, 3, 2, 0, 0, 100, 0, 1), -1);
    EXPECT_EQ(poolWords(), before);
    // No particle was ever listed, so none can be taken over either.
    stepFrame(40);
    // The frame has just advanced, so the refusal cannot come from the rule that spares particles
    // of the current frame; the empty recycle list causes it.
    EXPECT_EQ(EffectPoolAlloc(sprite, 6, 2, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(poolWords(), before);
}

TEST_F(EffectPoolTest, AParticleTakesOverTheOldestListedParticleOfAnEarlierFrame) {
    const int32_t e = EmitterStart(0, 0);
    const int32_t link = ParticleLink(e, 0);
    ASSERT_EQ(EffectPoolAlloc(sprite, 6, 1, 0, 0, 0, 0, link), 0);
    ASSERT_EQ(EffectPoolAlloc(sprite, 6, 1, 0, 0, 0, 0, link), 1);
    // Kind 0 takes the remaining records: with none free, the next particle has to come from the
    // recycle list, which holds just records 0 and 1.
    for (int32_t i = 2; i < kPoolRecordCount; ++i)
        ASSERT_EQ(EffectPoolAlloc(sprite, 0, 1, 0, 0, 0, 0, 1), i);
    EXPECT_EQ(recycleList(), (std::vector<int32_t>{1, 0}));

    // Both particles must be older than the current frame, or the takeover below would be refused
    // like the last one in this test.
    stepFrame(40);
    // The tail is unlinked, refilled and pushed as the newest.
    EXPECT_EQ(EffectPoolAlloc(sprite, 6, 1, 0, 0, 0, 0, link), 0);
    EXPECT_EQ(recycleList(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(field(0, kRecyclePrev), -1);
    // The tail is a word offset too: record 1 starts at 1 * kPoolRecordInts.
    EXPECT_EQ(effectState().recycleTail, kPoolRecordInts);
    EXPECT_EQ(field(0, kCreatedFrame), zrlib().frameCount);
    EXPECT_EQ(EffectPoolAlloc(sprite, 6, 1, 0, 0, 0, 0, link), 1);
    // Now the tail was made in this frame.
    const std::vector<int32_t> before = poolWords();
    EXPECT_EQ(EffectPoolAlloc(sprite, 6, 1, 0, 0, 0, 0, link), -1);
    EXPECT_EQ(poolWords(), before);
}

TEST_F(EffectPoolTest, ARefilledRecordIsListedOnceAndOnlyWhileItIsAParticle) {
    const int32_t link = ParticleLink(EmitterStart(0, 0), 0);
    ASSERT_EQ(EffectPoolAlloc(sprite, 6, 1, 0, 0, 0, 0, link), 0);
    ASSERT_EQ(EffectPoolAlloc(sprite, 6, 1, 0, 0, 0, 0, link), 1);
    ASSERT_EQ(EffectPoolAlloc(sprite, 6, 1, 0, 0, 0, 0, link), 2);

    // A freed particle stays listed; refilled as a particle it is listed once, at the head.
    poolRecordFree(1 * kPoolRecordInts);
    EXPECT_EQ(recycleList(), (std::vector<int32_t>{2, 1, 0}));
    ASSERT_EQ(EffectPoolAlloc(sprite, 6, 1, 0, 0, 0, 0, link), 1);
    // Record 1 sat in the middle, so 2 must be joined to 0 before 1 is pushed at the head; a push
    // without the unlink would break the list.
    EXPECT_EQ(recycleList(), (std::vector<int32_t>{1, 2, 0}));

    // Refilled as another kind it leaves the list, so it is never taken over.
    poolRecordFree(0);
    // Record 0 is the tail here, so this also covers unlinking at the end: 2 must become the new
    // tail, and the takeover below picks it.
    ASSERT_EQ(EffectPoolAlloc(sprite, 0, 1, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(recycleList(), (std::vector<int32_t>{1, 2}));
    for (int32_t i = 3; i < kPoolRecordCount; ++i)
        ASSERT_EQ(EffectPoolAlloc(sprite, 0, 1, 0, 0, 0, 0, 1), i);
    stepFrame(40);
    EXPECT_EQ(EffectPoolAlloc(sprite, 6, 1, 0, 0, 0, 0, link), 2);
    EXPECT_EQ(kindOf(0), 0);
    EXPECT_EQ(recycleList(), (std::vector<int32_t>{2, 1}));
}

TEST_F(EffectPoolTest, TheFillMirrorsLeftwardRecordsOfTheLowKinds) {
    // The flip needs both a low kind and a speed below zero: kinds 0 and 6 mirror, 7 and 8 do not,
    // and a speed of 0 stays unflipped.
    struct Case {
        const char* what;
        int32_t kind, vx, flip;
    } cases[] = {
        {"kind 0 leftward", 0, -1, 1}, {"kind 0 still", 0, 0, 0},     {"kind 0 rightward", 0, 5, 0},
        {"kind 6 leftward", 6, -9, 1}, {"kind 8 leftward", 8, -1, 0}, {"kind 7 leftward", 7, -1, 0},
    };
    const int32_t link = ParticleLink(EmitterStart(0, 0), 0);
    for (const Case& c : cases) {
        // The last argument is an emitter link for kind 6; the other kinds just get 1.
        const int32_t r = EffectPoolAlloc(sprite, c.kind, 1, 0, 0, c.vx, 0, c.kind == 6 ? link : 1);
        ASSERT_NE(r, -1) << c.what;
        EXPECT_EQ(player(r)->m_flipFlags, c.flip) << c.what;
    }
}

TEST_F(EffectPoolTest, TheFillGivesEachKindItsAnimationRun) {
    const int32_t link = ParticleLink(EmitterStart(0, 0), 0);
    const int32_t looping = EffectPoolAlloc(sprite, 3, 5, 0, 0, 0, 0, 1);
    const int32_t once = EffectPoolAlloc(sprite, 12, 5, 0, 0, 0, 0, 1);
    const int32_t particle = EffectPoolAlloc(sprite, 6, 5, 0, 0, 0, 0, link);
    const int32_t shot = EffectPoolAlloc(sprite, 9, 5, 0, 0, 0, 0, 1);
    EXPECT_EQ(player(looping)->m_animation, 5);
    EXPECT_LT(player(looping)->m_loops, 0);
    EXPECT_EQ(player(once)->m_loops, 0);
    EXPECT_EQ(player(particle)->m_loops, 0);
    // Kind 9 was passed animation 5 like the others, yet its player stays at -1 and its created
    // frame is 0 instead of the current frame.
    EXPECT_EQ(player(shot)->m_animation, -1);
    EXPECT_EQ(field(shot, kCreatedFrame), 0);
    EXPECT_EQ(field(looping, kCreatedFrame), zrlib().frameCount);
}

TEST_F(EffectPoolTest, RecordsLiveWithinOneScreenAroundTheView) {
    // View at (640, 480): the margin runs from x 0 to 1920 and y 0 to 1440.
    const int32_t edge = EffectPoolAlloc(sprite, 3, 5, 0, 600 << 8, 0, 0, 1);
    // Speeds are zero, so position alone decides. Both limits are inclusive: x 0 and 1920 survive,
    // while one pixel past, at x -1 or y 1441, frees the record.
    const int32_t beyond = EffectPoolAlloc(sprite, 3, 5, -(1 << 8), 600 << 8, 0, 0, 1);
    const int32_t below = EffectPoolAlloc(sprite, 3, 5, 800 << 8, 1441 << 8, 0, 0, 1);
    const int32_t farRight = EffectPoolAlloc(sprite, 3, 5, 1920 << 8, 600 << 8, 0, 0, 1);
    poolFrame();
    EXPECT_EQ(kindOf(edge), 3);
    EXPECT_EQ(kindOf(farRight), 3);
    EXPECT_EQ(kindOf(beyond), kFree);
    EXPECT_EQ(kindOf(below), kFree);
    // The culled record's player was not advanced.
    EXPECT_EQ(player(beyond)->m_time, 0);
    EXPECT_EQ(player(edge)->m_time, 40);
}

TEST_F(EffectPoolTest, GravityActsBeforeTheMove) {
    const int32_t gravity = entityConstants().gravity;
    ASSERT_NE(gravity, 0);
    const int32_t falling = EffectPoolAlloc(sprite, 3, 5, 800 << 8, 600 << 8, 1000, 0, 1, kFlagGravity);
    const int32_t straight = EffectPoolAlloc(sprite, 3, 5, 900 << 8, 600 << 8, 1000, 0, 1);
    poolFrame(40);
    // Gravity changes the speed first and the move uses the new value. Moving first would leave y
    // at 600 << 8 in this frame, since vy starts at 0.
    const int32_t vy = gravity * 40 / 1000;
    EXPECT_EQ(field(falling, kVy), vy);
    EXPECT_EQ(field(falling, kY), (600 << 8) + vy * 40 / 1000);
    EXPECT_EQ(field(falling, kPrevY), 600 << 8);
    // Speeds are in 1/256 pixel a second: 1000 * 40 / 1000 adds 40 units, less than a pixel.
    EXPECT_EQ(field(falling, kX), (800 << 8) + 40);
    EXPECT_EQ(field(straight, kY), 600 << 8);
}

TEST_F(EffectPoolTest, LevelsFourAndFiveRunNoEmitters) {
    // Level 1 is the control: it proves that the same emitter does produce particles, so the zeros
    // for 4 and 5 mean something.
    for (int32_t level : {4, 5, 1}) {
        // The count below covers the whole pool, so each level needs a fresh one.
        ASSERT_TRUE(PoolPlayersCreate());
        levels().play.currentLevel = level;
        const int32_t e = EmitterStart(800, 600);
        EmitterRestart(e);
        poolFrame();
        int32_t particles = 0;
        for (int32_t i = 0; i < kPoolRecordCount; ++i)
            particles += kindOf(i) == 6;
        if (level == 1)
            EXPECT_GT(particles, 0);
        else
            EXPECT_EQ(particles, 0) << "level " << level;
    }
}

} // namespace
} // namespace kelvra::test
