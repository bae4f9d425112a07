// Particle emitters with the seeded generator: spawning by the allowance, one-batch bursts, the takeover
// of the least recently started emitter and the life of timed particles.
#include <cstdlib>

#include "game/world/pool/Emitters.h"
#include "tests/game/world/pool/PoolFixture.h"

namespace kelvra::test {
namespace {

using EmittersTest = PoolFixture;
using namespace emitter;

// Emitters are named by their offset in the emitter table, not by an index. For records of kind 6
// the kDamage field holds the value from which EmitterOfParticle finds that offset.
int32_t particlesOf(int32_t e) {
    int32_t n = 0;
    for (int32_t i = 0; i < kPoolRecordCount; ++i)
        n += poolField(i * kPoolRecordInts, poolrec::kKind) == 6 &&
             EmitterOfParticle(poolField(i * kPoolRecordInts, poolrec::kDamage)) == e;
    return n;
}

TEST_F(EmittersTest, SpawningFollowsTheRestartAndTheAllowance) {
    const int32_t e = EmitterStart(800, 600);
    EmitterFieldSet(e, kState, kTimed);
    EmitterFieldSet(e, kLife, 30000);
    for (int32_t n = 0; n < 3; ++n)
        poolFrame();
    EXPECT_EQ(particlesOf(e), 0) << "never restarted";

    EmitterRestart(e);
    // Spawning does not use the allowance up: left at 1, it gives a new particle in each of the
    // four frames. The life of 30000 ms keeps expiring particles out of the count.
    EmitterFieldSet(e, kAvailable, 1);
    for (int32_t n = 1; n <= 4; ++n) {
        poolFrame();
        EXPECT_EQ(particlesOf(e), n) << "one a frame with an allowance of 1";
    }
}

TEST_F(EmittersTest, ABurstSpawnsOneBatchAndIsReleased) {
    const int32_t e = EmitterStart(800, 600);
    EmitterFieldSet(e, kState, kTimed | kOneBatch);
    EmitterFieldSet(e, kLife, 30000);
    EmitterRestart(e);
    poolFrame();
    const int32_t batch = particlesOf(e);
    EXPECT_GE(batch, 1);
    EXPECT_LE(batch, 3);
    // The batch clears kOneBatch and sets kReleased in its place, which is why the two later
    // frames add nothing.
    EXPECT_EQ(EmitterField(e, kState), kTimed | kReleased);
    // Angle 192 with a spread of 16 is up the screen: 64 is down.
    for (int32_t i = 0; i < batch; ++i) {
        // The pool was empty, so the batch sits in the first records. A full turn is 256 units, so
        // a spread of 16 is 22.5 degrees; below 45 degrees the vertical speed stays larger than
        // the horizontal one.
        EXPECT_LT(poolField(i * kPoolRecordInts, poolrec::kVy), 0);
        EXPECT_LT(std::abs(poolField(i * kPoolRecordInts, poolrec::kVx)),
                  -poolField(i * kPoolRecordInts, poolrec::kVy));
    }
    poolFrame();
    poolFrame();
    EXPECT_EQ(particlesOf(e), batch);
}

TEST_F(EmittersTest, ANinthStartTakesOverTheOldestAndItsParticlesDieWithoutGivingBack) {
    const int32_t first = EmitterStart(800, 600);
    EmitterFieldSet(first, kState, kTimed);
    EmitterFieldSet(first, kLife, 30000);
    EmitterRestart(first);
    poolFrame();
    const int32_t old = particlesOf(first);
    ASSERT_GT(old, 0);
    // Released, it spawns no more; its particles live on.
    EmitterRelease(first);
    // Free emitters are handed out in table order, and each start goes to the head of the list.
    // After the other seven starts the first emitter is therefore at the tail, next to be taken
    // over.
    for (int32_t n = 1; n < kEmitterCount; ++n)
        EXPECT_EQ(EmitterStart(0, 0), n * kEmitterInts);
    poolFrame();
    EXPECT_EQ(particlesOf(first), old);
    EXPECT_EQ(effectState().emitterListTail, first);
    // The two halves of poolFrame are run apart so that the takeover falls between the clock and
    // the pool's update, in a later frame than the one that created the old particles.
    stepFrame(40);
    EXPECT_EQ(EmitterStart(900, 600), first);
    EXPECT_EQ(effectState().emitterListHead, first);
    EmitterFieldSet(first, kState, kTimed);
    EffectPoolFrameUpdate();
    // The new use has not been restarted and spawns nothing, so a count of 0 means the old
    // particles are gone. Their deaths must not raise the new use's allowance.
    EXPECT_EQ(particlesOf(first), 0);
    EXPECT_EQ(EmitterField(first, kAvailable), 0);
}

TEST_F(EmittersTest, ATimedParticleOf400MsIsFreedAtItsTenthUpdate) {
    const int32_t e = EmitterStart(800, 600);
    EmitterFieldSet(e, kState, kTimed | kOneBatch);
    EmitterRestart(e);
    // An allowance of 1 limits the batch to a single particle. The life is left as EmitterStart
    // set it, and 400 ms is ten frames of 40 ms, counting the one that spawns the particle.
    EmitterFieldSet(e, kAvailable, 1);
    for (int32_t n = 1; n <= 9; ++n) {
        poolFrame();
        ASSERT_EQ(particlesOf(e), 1) << "update " << n;
    }
    poolFrame();
    EXPECT_EQ(particlesOf(e), 0);
    // It belonged to the current use, so the allowance grows again.
    EXPECT_EQ(EmitterField(e, kAvailable), 2);
}

TEST_F(EmittersTest, OffsetsOutsideTheTableDoNothing) {
    // The whole table is compared, so a stray write into a neighbouring emitter shows up too.
    const std::vector<int32_t> before((*effectState().emitters).data(),
                                      (*effectState().emitters).data() + kEmitterTableInts);
    EmitterRestart(-1);
    EmitterRelease(kEmitterTableInts);
    // The field index is one past the last field, which would land in the next emitter.
    EmitterFieldSet(0, kEmitterInts, 5);
    EmitterFieldSet(7, kState, 0);
    EXPECT_FALSE(EffectEmitterSpawn(-1));
    const std::vector<int32_t> after((*effectState().emitters).data(),
                                     (*effectState().emitters).data() + kEmitterTableInts);
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace kelvra::test
