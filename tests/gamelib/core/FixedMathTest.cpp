/*
 * Pins the integer and 8-bit fixed-point arithmetic of the game library, where 256 stands for 1.0,
 * together with its random numbers and array fills. Many expected values come from 32-bit
 * wrapping, truncation or coarse approximation, so a more exact formula would fail here. Some
 * calls leave their answer in the zrlib() statics, and arithmetic or index errors show up as a
 * pending exception read after the call. The fixture renews those statics for each test.
 */
#include "gamelib/core/FixedMath.h"

#include <climits>

#include "classlib/util/Random.h"
#include "tests/gamelib/core/LibraryFixture.h"

namespace kelvra::test {
namespace {

class FixedMathTest : public LibraryFixture {
  protected:
    // A quarter-turn cosine table with distinct values: entry i = 1000 - i.
    void loadTrigTable() {
        // A quarter turn is 64 steps and both ends are read, hence 65 entries. Entry 64 is 936
        // where a true cosine is 0, so the sign chosen at angles 64 and 192 becomes visible.
        IntArray* table = newIntArray(65);
        for (int32_t i = 0; i <= 64; ++i)
            (*table)[i] = 1000 - i;
        zrlib().trigTable = table;
    }
};

TEST_F(FixedMathTest, IntHelpersGiveTheGameResultsWithoutTrapping) {
    EXPECT_EQ(jint::div(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(jint::rem(INT_MIN, -1), 0);
    EXPECT_EQ(jint::div(-7, 2), -3);
    EXPECT_EQ(jint::rem(-7, 2), -1);
    EXPECT_EQ(jint::div64(INT64_MIN, -1), INT64_MIN);
    EXPECT_EQ(jint::mul(0x10000, 0x10000), 0);
    EXPECT_EQ(jint::abs(INT_MIN), INT_MIN);
    // Must precede the division by zero, which returns 0 but leaves an exception pending.
    EXPECT_EQ(pendingException(), nullptr);
    EXPECT_EQ(jint::div(5, 0), 0);
    ASSERT_NE(pendingException(), nullptr);
    EXPECT_EQ(instanceOf(pendingException(), Cls::java_lang_ArithmeticException), 1);
}

TEST_F(FixedMathTest, FixedPointValues) {
    EXPECT_EQ(ZRLib::fixedMul(384, 384), 576);
    EXPECT_EQ(ZRLib::fixedDiv(256, 768), 85);
    // 65536 / 768 is 85.33; truncation toward zero gives -85, where rounding down would give -86.
    EXPECT_EQ(ZRLib::fixedDiv(-256, 768), -85);
    // Rounds to nearest: 383 + 128 = 511 is still below 2 * 256, while 384 + 128 = 512 reaches it.
    EXPECT_EQ(ZRLib::fixedToInt(383), 1);
    EXPECT_EQ(ZRLib::fixedToInt(384), 2);
    EXPECT_EQ(ZRLib::fixedToInt(INT_MAX), INT_MIN >> 8); // wraps, as the game's arithmetic does
    EXPECT_EQ(ZRLib::fixedRound(383), 256);
    EXPECT_EQ(ZRLib::log2(1), 0);
    EXPECT_EQ(ZRLib::log2(2), 1);
    EXPECT_EQ(ZRLib::log2(1023), 9);
    EXPECT_EQ(ZRLib::log2(INT_MAX), 30);
    EXPECT_EQ(ZRLib::sameSign(0, 5), 1);
    EXPECT_EQ(ZRLib::sameSign(-1, 5), 0);
    EXPECT_EQ(valueClamp(-3, 0, 10), 0);
    EXPECT_EQ(valueClamp(11, 0, 10), 10);
    EXPECT_EQ(ApproxDistance(3, 4), 5);
    EXPECT_EQ(ApproxDistance(-4, 3), 5);
    EXPECT_EQ(ApproxDistance(0, 0), 0);
    EXPECT_EQ(ColourLerp(0x000000, 0xFFFFFF, 50), 0x7F7F7F);
    EXPECT_EQ(ColourLerp(0xFF102030, 0x00FFFFFF, 0), 0x102030); // alpha dropped
    EXPECT_EQ(crossProduct2D(0, 0, 1, 0, 1, 1), -1);
}

TEST_F(FixedMathTest, SinReturnsTheTableCosine) {
    loadTrigTable();
    struct Case {
        int32_t angle, expected;
    };
    // Angle 96 lies 32 steps from the half turn at 128, so it gives entry 32 negated, -968.
    // Negative angles mirror: -64 gives the 936 of 64, not the -936 of 192.
    const Case cases[] = {{0, 1000},  {64, 936},  {128, -1000}, {192, -936}, {256, 1000},
                          {-64, 936}, {96, -968}, {160, -968},  {224, 968},  {INT_MIN, 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(ZRLib::sin(c.angle), c.expected) << "angle " << c.angle;
}

TEST_F(FixedMathTest, VectorAngleKeepsItsCoarseValues) {
    struct Case {
        int32_t dx, dy, expected;
    };
    // A full turn is 65536, so (0, 256) gives 16384. Along the x axis the results are approximate:
    // 32686 instead of 32768, and 81 instead of 0.
    const Case cases[] = {{0, 256, 16384},  {0, -256, 49152}, {256, 256, 8192},
                          {-256, 0, 32686}, {256, 0, 81},     {1, 0, 8192}};
    for (const Case& c : cases)
        EXPECT_EQ(VectorAngle(c.dx, c.dy), c.expected) << c.dx << "," << c.dy;
}

TEST_F(FixedMathTest, VectorLengthNeverDividesByZero) {
    EXPECT_EQ(VectorLength(3, 4), 5);
    EXPECT_EQ(VectorLength(300, 400), 500);
    EXPECT_EQ(VectorLength(0, 0), 0);
    // x^2 wraps to 0; and a wrapped negative sum whose Newton steps reach 0 in the last step.
    EXPECT_EQ(VectorLength(65536, 0), 0);
    EXPECT_EQ(VectorLength(90304, 1), 0);
    EXPECT_EQ(pendingException(), nullptr);
}

TEST_F(FixedMathTest, ResultsLandInTheStaticFields) {
    VectorScale(512, -512, 128);
    EXPECT_EQ(zrlib().scaledX, 256);
    EXPECT_EQ(zrlib().scaledY, -256);
    // At the halfway parameter 128 the weights are 1/4, 1/2 and 1/4: x = 0 + 64 + 64 and y = 0 +
    // 128 + 0.
    ZRLib::quadPoint(0, 0, 128, 256, 256, 0, 128);
    EXPECT_EQ(zrlib().curveX, 128);
    EXPECT_EQ(zrlib().curveY, 128);
    EXPECT_EQ(ZRLib::quadWeighted(16384, 16384, 16384, 1, 2, 3), 1);
}

TEST_F(FixedMathTest, RandomFollowsTheSharedGeneratorBitForBit) {
    SharedRandomSeed(12345);
    java_util_Random* reference = java_util_Random::create(12345);
    for (int i = 0; i < 50; ++i) {
        const int32_t r = reference->nextInt();
        // Widened before negating, because -INT_MIN does not fit in 32 bits.
        const int64_t magnitude = r < 0 ? -int64_t{r} : r;
        ASSERT_EQ(ZRLib::random(10, 110), 10 + magnitude % 100);
    }
    // random and nextInt step one and the same state.
    const int32_t fromLibrary = zrlib().sharedRandom->nextInt();
    EXPECT_EQ(fromLibrary, reference->nextInt());
}

TEST_F(FixedMathTest, RandomEdges) {
    SharedRandomSeed(7);
    const uint64_t before = zrlib().sharedRandom->seed();
    EXPECT_EQ(ZRLib::random(5, 5), 5);
    EXPECT_EQ(zrlib().sharedRandom->seed(), before); // no step
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ZRLib::random(0, 1), 0);
    // The widest range stays inside [a, b).
    for (int i = 0; i < 200; ++i) {
        const int32_t v = ZRLib::random(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
    // a > b follows the formula without trapping: a + (|r| mod (b - a)), the remainder never negative.
    for (int i = 0; i < 20; ++i) {
        const int32_t v = ZRLib::random(10, 0);
        ASSERT_TRUE(v >= 10 && v < 20) << v;
    }
    EXPECT_EQ(pendingException(), nullptr);
}

TEST_F(FixedMathTest, FillsStopAtTheArrayEnd) {
    ByteArray* bytes = newByteArray(4);
    // The last argument is a count, not an end index: elements 1 and 2 are set.
    byteArrayFillRange(bytes, 1, 7, 2);
    EXPECT_EQ((*bytes)[0], 0);
    EXPECT_EQ((*bytes)[1], 7);
    EXPECT_EQ((*bytes)[2], 7);
    EXPECT_EQ((*bytes)[3], 0);
    IntArray* words = newIntArray(3);
    // Elements 1 and 2 are written before index 3 raises the exception, and the byte -1 is
    // sign-extended to the int -1.
    intArrayFillRange(words, 1, int8_t(-1), 5);
    EXPECT_EQ((*words)[2], -1);
    ASSERT_NE(pendingException(), nullptr);
    EXPECT_EQ(instanceOf(pendingException(), Cls::java_lang_ArrayIndexOutOfBoundsException), 1);
    clearPendingException();
    ShortArray* shorts = newShortArray(2);
    ByteArrayFill(shorts, 0, int8_t(-2), 2);
    EXPECT_EQ((*shorts)[1], -2);
}

} // namespace
} // namespace kelvra::test
