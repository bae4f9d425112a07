/*
 * Implements the Math natives with plain comparisons and double-precision library calls, and a
 * separate set of 16.16 functions that work on integers. The fixed-point sine interpolates in a
 * table built once, on first use, which is the only state kept here. The inverse functions use
 * polynomials: atan folds large arguments to their reciprocal, acos multiplies by a square root,
 * and asin is derived from acos.
 */
#include "runtime/lang/Math.h"

#include <array>
#include <cmath>
#include <numbers>

namespace kelvra {

// Negation wraps for the smallest value, as on the device; unsigned arithmetic keeps it defined.
int32_t java_lang_Math::abs(int32_t x) {
    auto negated = static_cast<int32_t>(0u - static_cast<uint32_t>(x));
    return x >= negated ? x : negated;
}

int64_t java_lang_Math::abs(int64_t x) {
    auto negated = static_cast<int64_t>(uint64_t{0} - static_cast<uint64_t>(x));
    return x >= negated ? x : negated;
}

// A NaN fails the test and is negated, which still leaves a NaN.
float java_lang_Math::abs(float x) {
    return x >= 0 ? x : -x;
}
double java_lang_Math::abs(double x) {
    return x >= 0 ? x : -x;
}

int32_t java_lang_Math::max(int32_t a, int32_t b) {
    return a >= b ? a : b;
}
int64_t java_lang_Math::max(int64_t a, int64_t b) {
    return a >= b ? a : b;
}
int32_t java_lang_Math::min(int32_t a, int32_t b) {
    return a < b ? a : b;
}
int64_t java_lang_Math::min(int64_t a, int64_t b) {
    return a < b ? a : b;
}
// std::max is no drop-in replacement: on a tie or a NaN it answers the first argument, this the
// second.
float java_lang_Math::max(float a, float b) {
    return a > b ? a : b;
}
double java_lang_Math::max(double a, double b) {
    return a > b ? a : b;
}
float java_lang_Math::min(float a, float b) {
    return a < b ? a : b;
}
double java_lang_Math::min(double a, double b) {
    return a < b ? a : b;
}

float java_lang_Math::sqrt(float x) {
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}
double java_lang_Math::sqrt(double x) {
    return std::sqrt(x);
}
float java_lang_Math::sin(float x) {
    return static_cast<float>(std::sin(static_cast<double>(x)));
}
double java_lang_Math::sin(double x) {
    return std::sin(x);
}
float java_lang_Math::cos(float x) {
    return static_cast<float>(std::cos(static_cast<double>(x)));
}
double java_lang_Math::cos(double x) {
    return std::cos(x);
}
float java_lang_Math::asin(float x) {
    return static_cast<float>(std::asin(static_cast<double>(x)));
}
float java_lang_Math::acos(float x) {
    return static_cast<float>(std::acos(static_cast<double>(x)));
}
float java_lang_Math::tan(float x) {
    return static_cast<float>(std::tan(static_cast<double>(x)));
}

float java_lang_Math::atan2(float y, float x) {
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

float java_lang_Math::toRadians(float x) {
    return static_cast<float>(static_cast<double>(x) * 0.017453292519943295);
}

float java_lang_Math::toDegrees(float x) {
    // This product is rounded to float, and can overflow to infinity, before the double step;
    // merging the two factors would change results.
    float scaled = x * 180.0f;
    return static_cast<float>(static_cast<double>(scaled) * 0.3183098861837907);
}

namespace fixed16 {

namespace {

// sin(n degrees) in 16.16, rounded to nearest.
const std::array<int32_t, 360>& sineTable() {
    static const std::array<int32_t, 360> table = [] {
        std::array<int32_t, 360> t{};
        for (int n = 0; n < 360; ++n)
            t[static_cast<size_t>(n)] =
                static_cast<int32_t>(std::lround(std::sin(n * std::numbers::pi / 180.0) * kOne));
        return t;
    }();
    return table;
}

// The square root of a 16.16 value in 16.16 needs more than 16 result bits (sqrt(1.0) is 65536).
uint32_t sqrtWide(uint64_t x) {
    uint64_t r = 0;
    for (int bit = 31; bit >= 0; --bit) {
        // The largest trial value is 2^32 - 1, whose square still fits in 64 bits.
        uint64_t t = r | (uint64_t{1} << bit);
        if (t * t <= x) r = t;
    }
    return static_cast<uint32_t>(r);
}

// The polynomial of the arc tangent for 0 <= x <= 1.0, each product shifted right by 16.
int64_t atanPolynomial(int64_t x) {
    // The terms are nested in x squared and x is multiplied in last, which makes the polynomial
    // odd. For x = 65536 the coefficients simply add up to 51472, about pi/4.
    int64_t x2 = (x * x) >> 16;
    int64_t t = 1365;
    t = -5579 + ((x2 * t) >> 16);
    t = 11805 + ((x2 * t) >> 16);
    t = -21646 + ((x2 * t) >> 16);
    t = 65527 + ((x2 * t) >> 16);
    return (x * t) >> 16;
}

} // namespace

uint32_t integerSqrt(uint32_t x) {
    uint32_t r = 0;
    for (int bit = 15; bit >= 0; --bit) {
        // The trial value stays at or below 65535, so its square fits in 32 bits. For x = 10, bit
        // 1 gives 2 and bit 0 gives 3, since 9 <= 10.
        uint32_t t = r | (1u << bit);
        if (t * t <= x) r = t;
    }
    return r;
}

int32_t sinDegrees(int32_t degrees) {
    constexpr int32_t kFullTurn = 360 * kOne;
    int32_t a = degrees % kFullTurn;
    // The remainder keeps the sign of the angle, so -90 degrees becomes 270 here and the index
    // stays within 0 to 359.
    if (a < 0) a += kFullTurn;
    const auto& table = sineTable();
    auto index = static_cast<size_t>(a >> 16);
    int64_t from = table[index];
    int64_t to = table[(index + 1) % table.size()];
    // The low 16 bits are the fraction of a degree: 0.5 degrees lies halfway between entries 0 and
    // 1144 and gives 572.
    return static_cast<int32_t>(from + (((to - from) * (a & 0xFFFF)) >> 16));
}

int32_t atan(int32_t x) {
    int64_t v = x;
    bool negative = v < 0;
    if (negative) v = -v;
    // 2^32 / v is the reciprocal in 16.16: for 2.0 (131072) it is 32768, or 0.5. Zero takes the
    // first branch, so it is never a divisor.
    int64_t result = v <= kOne ? atanPolynomial(v) : kHalfPi - atanPolynomial((int64_t{1} << 32) / v);
    return static_cast<int32_t>(negative ? -result : result);
}

int32_t acos(int32_t x) {
    if (x < -kOne) x = -kOne;
    if (x > kOne) x = kOne;
    // Clamping came first, so -x cannot overflow and the call recurses at most once.
    if (x < 0) return kPi - acos(-x);
    int64_t v = x;
    int64_t polynomial = 102939 + ((v * (-13901 + ((v * (4866 + ((v * -1228) >> 16))) >> 16))) >> 16);
    // The extra shift by 16 makes the root come out in 16.16: for x = 0 it is 65536, and the
    // result is the constant term 102939.
    int64_t root = sqrtWide(static_cast<uint64_t>(kOne - x) << 16);
    return static_cast<int32_t>((polynomial * root) >> 16);
}

int32_t asin(int32_t x) {
    return kHalfPi - acos(x);
}

} // namespace fixed16

} // namespace kelvra
