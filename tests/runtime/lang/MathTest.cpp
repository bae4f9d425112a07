/*
 * Pins down the arithmetic of the math class where it departs from the standard library, and the
 * accuracy of its fixed-point functions. Results that must match to the bit, such as signs of
 * zero, NaN choices and rounding, are compared exactly. The interpolated or approximated ones are
 * compared with the real function within a few units of the fixed-point scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "runtime/lang/Math.h"

namespace kelvra {
namespace {

using M = java_lang_Math;

constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(MathTest, IntegerAbsKeepsTheSmallestValue) {
    EXPECT_EQ(M::abs(-5), 5);
    EXPECT_EQ(M::abs(5), 5);
    // The smallest value has no positive counterpart in 32 bits: 2147483648 does not fit, so
    // negating it gives the same value again.
    EXPECT_EQ(M::abs(INT32_MIN), INT32_MIN);
    EXPECT_EQ(M::abs(int64_t{-5}), 5);
    EXPECT_EQ(M::abs(INT64_MIN), INT64_MIN);
}

TEST(MathTest, FloatAbsNegatesOnlyBelowZero) {
    EXPECT_EQ(M::abs(-2.5f), 2.5f);
    EXPECT_EQ(M::abs(-2.5), 2.5);
    // -0.0 >= 0 holds, so -0.0 comes back unchanged; a NaN fails the test and is negated.
    EXPECT_TRUE(std::signbit(M::abs(-0.0f)));
    EXPECT_TRUE(std::signbit(M::abs(-0.0)));
    EXPECT_TRUE(std::isnan(M::abs(kNaNf)));
    // Negating a NaN flips its sign bit, which makes visible the branch that was taken.
    EXPECT_TRUE(std::signbit(M::abs(kNaNf)));
}

TEST(MathTest, FloatMaxAndMinPickTheSecondOnTiesAndNaN) {
    struct Case {
        double a, b, max, min;
    };
    // A comparison with NaN is false, and so is one between equal values, so both functions fall
    // through to b: NaN with 1 gives 1, but 1 with NaN gives NaN. For the same reason the two
    // zeros answer whichever comes second.
    const Case cases[] = {
        {1.0, 2.0, 2.0, 1.0},    {2.0, 1.0, 2.0, 1.0},    {kNaN, 1.0, 1.0, 1.0},
        {1.0, kNaN, kNaN, kNaN}, {0.0, -0.0, -0.0, -0.0}, {-0.0, 0.0, 0.0, 0.0},
    };
    // Plain == would accept 0.0 for -0.0 and reject NaN against NaN, so both are handled
    // separately.
    auto same = [](double x, double y) {
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_TRUE(same(M::max(c.a, c.b), c.max));
        EXPECT_TRUE(same(M::min(c.a, c.b), c.min));
        // The values in the table are exact in float as well, so the double expectations serve
        // both overloads.
        auto af = static_cast<float>(c.a), bf = static_cast<float>(c.b);
        EXPECT_TRUE(same(M::max(af, bf), c.max));
        EXPECT_TRUE(same(M::min(af, bf), c.min));
    }
}

TEST(MathTest, IntegerMaxAndMinAreSigned) {
    EXPECT_EQ(M::max(-1, 1), 1);
    EXPECT_EQ(M::min(-1, 1), -1);
    EXPECT_EQ(M::max(3, 3), 3);
    // The low 32 bits of 2^40 are all zero, so a detour through int would answer 0 here.
    EXPECT_EQ(M::max(int64_t{1} << 40, int64_t{-1}), int64_t{1} << 40);
    EXPECT_EQ(M::min(INT64_MIN, int64_t{0}), INT64_MIN);
}

TEST(MathTest, FloatFunctionsRunInDoublePrecision) {
    EXPECT_EQ(M::sqrt(2.0f), static_cast<float>(std::sqrt(2.0)));
    EXPECT_TRUE(std::isnan(M::sqrt(-1.0)));
    EXPECT_EQ(M::atan2(1.0f, -1.0f), static_cast<float>(3 * std::numbers::pi / 4));
    EXPECT_EQ(M::toRadians(180.0f), static_cast<float>(180.0 * 0.017453292519943295));
    // The product with 180 is taken in float and the rest in double. Another order could round
    // differently in the last bit, and this comparison is exact.
    EXPECT_EQ(M::toDegrees(0.1f),
              static_cast<float>(static_cast<double>(0.1f * 180.0f) * 0.3183098861837907));
    EXPECT_FLOAT_EQ(M::toDegrees(static_cast<float>(std::numbers::pi)), 180.0f);
}

TEST(MathTest, FixedPointFunctionsFollowTheirRealCounterparts) {
    using namespace fixed16;
    // The root is rounded down: 15 gives 3. For the largest input 65535 is right, as 65536 squared
    // is 2^32, one more than the input.
    EXPECT_EQ(integerSqrt(0), 0u);
    EXPECT_EQ(integerSqrt(15), 3u);
    EXPECT_EQ(integerSqrt(16), 4u);
    EXPECT_EQ(integerSqrt(UINT32_MAX), 65535u);

    // Angles and results are both scaled by kOne, so 90 degrees is passed as 90 * kOne.
    EXPECT_EQ(sinDegrees(90 * kOne), kOne);
    EXPECT_EQ(sinDegrees(0), 0);
    EXPECT_EQ(sinDegrees(450 * kOne), kOne);  // reduced modulo 360
    EXPECT_EQ(sinDegrees(-90 * kOne), -kOne); // a negative angle too
    // Between 359 and 360 the interpolation runs towards entry 0.
    EXPECT_NEAR(sinDegrees(359 * kOne + kOne / 2), std::sin(-0.5 * std::numbers::pi / 180) * kOne, 4);

    // The arguments lie on both sides of 1 and -1 and on them; a deviation of 16 fixed-point units
    // is accepted.
    for (double x : {-3.0, -1.0, -0.5, 0.0, 0.25, 0.5, 1.0, 2.0, 10.0}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(atan(static_cast<int32_t>(x * kOne)), std::atan(x) * kOne, 16);
    }
    // Both ends of the domain are included. The cast cuts 0.3 and 0.9 to the unit below, and the
    // tolerance absorbs that as well.
    for (double x : {-1.0, -0.5, 0.0, 0.3, 0.5, 0.9, 1.0}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(acos(static_cast<int32_t>(x * kOne)), std::acos(x) * kOne, 16);
        EXPECT_NEAR(asin(static_cast<int32_t>(x * kOne)), std::asin(x) * kOne, 16);
    }
}

} // namespace
} // namespace kelvra
