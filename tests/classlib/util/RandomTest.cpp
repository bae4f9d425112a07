/*
 * Checks the random generator against the known sequences of java.util.Random, whose 48-bit state
 * advances one step for each internal draw. Some tests compare results with fixed numbers; others
 * run two generators from one seed and compare their states, which shows how many steps a method
 * takes. The state is read with seed and set with setSeed, which scrambles its argument, or with
 * storeSeed, which stores the state as given.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "classlib/util/Random.h"
#include "runtime/lang/System.h"
#include "tests/classlib/util/CollectionsFixture.h"

namespace kelvra {
namespace {

using test::takePending;

class RandomTest : public test::CollectionsFixture {};
KELVRA_BOTH_VARIANTS(RandomTest);

TEST_P(RandomTest, SeedZeroGivesThePublishedSequence) {
    // The first seed differs from the one tested, so the sequence below also shows that setSeed
    // replaces the earlier state.
    java_util_Random* r = java_util_Random::create(12345);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->classId(), classTable().idOf(Cls::java_util_Random));
    r->setSeed(0);
    // The state is 0x5DEECE66D, in two words with the low one first.
    EXPECT_EQ(r->seedLow, 0xDEECE66Du);
    EXPECT_EQ(r->seedHigh, 0x5u);
    EXPECT_EQ(r->nextInt(), -1155484576);
    EXPECT_EQ(r->nextInt(), -723955400);
    EXPECT_EQ(r->nextInt(), 1033096058);
    EXPECT_LT(r->seedHigh, 0x10000u); // only 48 bits are ever used

    // setSeed keeps the low 48 bits of the scrambled seed.
    r->setSeed(-1);
    // XOR with -1 flips every bit, so the scrambled seed is the inverted multiplier cut to 48
    // bits.
    EXPECT_EQ(r->seed(), (~java_util_Random::kMultiplier) & java_util_Random::kMask);
}

TEST_P(RandomTest, DrawsMatchThePublishedGenerator) {
    struct Case {
        const char* name;
        int64_t seed;
        std::function<int64_t(java_util_Random*)> draw;
        std::vector<int64_t> expected;
    };
    // The first 31-bit draw of seed 0 is 1569741360. Modulo 100 it gives 60, while bound 16 takes
    // its top four bits and gives 11. For 2^30+1 a draw at or above the bound lies in an
    // incomplete last range and is rejected; the third draw, 516548029, is below it and is
    // returned unchanged.
    const Case cases[] = {
        {"nextInt() of 42", 42, [](java_util_Random* r) { return r->nextInt(); }, {-1170105035}},
        {"nextInt(10) of 0", 0, [](java_util_Random* r) { return r->nextInt(10); }, {0, 8, 9, 7, 5}},
        {"nextInt(10) of 42", 42, [](java_util_Random* r) { return r->nextInt(10); }, {0}},
        {"nextInt(100) of 0", 0, [](java_util_Random* r) { return r->nextInt(100); }, {60, 48, 29}},
        {"nextInt(16) of 0", 0, [](java_util_Random* r) { return r->nextInt(16); }, {11, 13, 3, 9, 10}},
        // The second draw (-723955400) is negative, so the high half is one below the first draw.
        {"nextLong of 0", 0, [](java_util_Random* r) { return r->nextLong(); }, {-4962768465676381896}},
        // Three draws: the first two are rejected.
        {"nextInt(2^30+1) of 0",
         0,
         [](java_util_Random* r) { return r->nextInt((1 << 30) + 1); },
         {516548029}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        java_util_Random* r = java_util_Random::create(c.seed);
        std::vector<int64_t> seen;
        for (size_t i = 0; i < c.expected.size(); ++i)
            seen.push_back(c.draw(r));
        EXPECT_EQ(seen, c.expected);
    }
    // The first 32 bits of seed 0 are 3139482720; their top 24 bits are 12263604, which is divided
    // by 2^24.
    EXPECT_EQ(java_util_Random::create(0)->nextFloat(), 12263604.0f / 16777216.0f);
    EXPECT_EQ(takePending(), "none");
}

// How many steps each draw takes, measured against a twin that steps with next.
TEST_P(RandomTest, DrawsTakeTheirStepsAndBadBoundsTakeNone) {
    struct Case {
        const char* name;
        std::function<int64_t(java_util_Random*)> draw;
        int steps;
        std::function<int64_t(java_util_Random*)> fromTwin; // the result computed from the twin's draws
    };
    // A bound of 2^k keeps the top k of 31 bits: 16 shifts right by 27 and 2^30 by 1. For bound 1
    // the result is always 0, but the twin must still draw to take its step.
    const Case cases[] = {
        {"nextInt(1)", [](java_util_Random* r) { return r->nextInt(1); }, 1,
         [](java_util_Random* t) { return t->next(31) * 0; }},
        {"nextInt(16)", [](java_util_Random* r) { return r->nextInt(16); }, 1,
         [](java_util_Random* t) { return t->next(31) >> 27; }},
        {"nextInt(1 << 30)", [](java_util_Random* r) { return r->nextInt(1 << 30); }, 1,
         [](java_util_Random* t) { return t->next(31) >> 1; }},
        {"nextInt(2^30+1)", [](java_util_Random* r) { return r->nextInt((1 << 30) + 1); }, 3, nullptr},
        {"nextLong", [](java_util_Random* r) { return r->nextLong(); }, 2,
         [](java_util_Random* t) {
             // The high half is drawn in its own statement because C++ does not fix the order of
             // two calls within one sum. Multiplying avoids shifting a negative number left.
             int64_t high = t->next(32);
             return high * (int64_t{1} << 32) + t->next(32);
         }},
        {"nextFloat", [](java_util_Random* r) { return int64_t(r->nextFloat() * 16777216.0f); }, 1,
         [](java_util_Random* t) { return int64_t{t->next(24)}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        java_util_Random* r = java_util_Random::create(0);
        java_util_Random* twin = java_util_Random::create(0);
        int64_t result = c.draw(r);
        if (c.fromTwin) {
            EXPECT_EQ(result, c.fromTwin(twin));
        } else {
            // Without a formula the twin only takes the listed number of steps. How many bits it
            // asks for does not affect its state.
            for (int i = 0; i < c.steps; ++i)
                twin->next(31);
        }
        EXPECT_EQ(r->seed(), twin->seed());
    }

    // INT32_MIN has a single bit set, so a power-of-two test alone would let it through; the sign
    // has to be checked first.
    for (int32_t bound : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(bound);
        java_util_Random* r = java_util_Random::create(7);
        uint64_t before = r->seed();
        EXPECT_EQ(r->nextInt(bound), 0);
        EXPECT_EQ(takePending(), "java_lang_IllegalArgumentException: n must be positive");
        EXPECT_EQ(r->seed(), before);
    }
}

TEST_P(RandomTest, FloatsStayBelowOne) {
    java_util_Random* r = java_util_Random::create(0);
    // The state whose next step has all top 24 bits set gives the largest float.
    r->storeSeed(0xD2941C893297ULL);
    float largest = r->nextFloat();
    EXPECT_EQ(largest, 16777215.0f / 16777216.0f);
    EXPECT_LT(largest, 1.0f);
    // From state 0 the next state is 11, whose top 24 bits are zero, so the first float is exactly
    // 0 and tests the lower limit.
    r->storeSeed(0);
    for (int i = 0; i < 1000; ++i) {
        float f = r->nextFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

TEST_P(RandomTest, EqualSeedsGiveEqualSequences) {
    java_util_Random* a = java_util_Random::create(-77);
    java_util_Random* b = java_util_Random::create(-77);
    // Mixing the kinds of draw also shows that both generators use the same number of steps in
    // each, or later values would drift apart.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(a->nextInt(), b->nextInt());
        EXPECT_EQ(a->nextInt(1000), b->nextInt(1000));
        EXPECT_EQ(a->nextInt(64), b->nextInt(64));
        EXPECT_EQ(a->nextLong(), b->nextLong());
        EXPECT_EQ(a->nextFloat(), b->nextFloat());
    }

    // Without a seed the tick count seeds the generator.
    int64_t before = java_lang_System::currentTimeMillis();
    java_util_Random* ticked = java_util_Random::create();
    int64_t after = java_lang_System::currentTimeMillis();
    bool fromATick = false;
    // The clock may advance during creation, so every millisecond between the two readings is
    // scrambled like a seed and compared with the state.
    for (int64_t t = before; t <= after; ++t)
        fromATick |=
            ticked->seed() == ((uint64_t(t) ^ java_util_Random::kMultiplier) & java_util_Random::kMask);
    EXPECT_TRUE(fromATick);
}

} // namespace
} // namespace kelvra
