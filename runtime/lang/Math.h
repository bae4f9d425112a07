#pragma once
// Natives of java.lang.Math, and the runtime's 16.16 fixed-point functions.
//
// The comparisons follow the device's plain C expressions rather than IEEE refinements: max answers
// a when a > b, else b; min answers a when a < b, else b. So a NaN or a tie picks the second argument
// (max(+0.0, -0.0) is -0.0), and abs(-0.0) is -0.0. Floating-point functions run in double precision:
// float arguments are widened and the result narrowed.
#include <cstdint>

namespace kelvra {

class java_lang_Math {
  public:
    // The larger of x and -x: the smallest value is its own negation and stays itself.
    static int32_t abs(int32_t x);
    static int64_t abs(int64_t x);
    // x when x >= 0, else -x.
    static float abs(float x);
    static double abs(double x);

    // Ints and longs: the first on a tie for max, the second for min.
    static int32_t max(int32_t a, int32_t b);
    static int64_t max(int64_t a, int64_t b);
    static int32_t min(int32_t a, int32_t b);
    static int64_t min(int64_t a, int64_t b);
    static float max(float a, float b);
    static double max(double a, double b);
    static float min(float a, float b);
    static double min(double a, double b);

    static float sqrt(float x);
    static double sqrt(double x);
    static float sin(float x);
    static double sin(double x);
    static float cos(float x);
    static double cos(double x);
    static float asin(float x);
    static float acos(float x);
    static float tan(float x);
    static float atan2(float y, float x);

    // x * 0.017453292519943295 in double precision.
    static float toRadians(float x);
    // (x * 180 in float) * 0.3183098861837907 in double precision.
    static float toDegrees(float x);
};

// 16.16 fixed point (65536 = 1.0). Nothing in the class library calls these; they are kept for
// natives that want trigonometry without floating point.
namespace fixed16 {

constexpr int32_t kOne = 65536;
constexpr int32_t kHalfPi = 102943;
constexpr int32_t kPi = 205887;

// The largest r with r * r <= x, found bit by bit over 16 result bits.
uint32_t integerSqrt(uint32_t x);
// Sine of an angle in degrees (16.16): the angle is reduced modulo 360 and interpolated linearly in a
// table of sin(n degrees), n = 0 to 359 (entry 90 is 65536; past 359 it wraps to entry 0).
int32_t sinDegrees(int32_t degrees);
// Arc tangent in radians. Up to 1.0 an odd polynomial; above, pi/2 minus the arc tangent of 1/x; a
// negative argument gives the negated arc tangent of its magnitude.
int32_t atan(int32_t x);
// Arc cosine and arc sine in radians of x in -1.0 to 1.0 (clamped to that range): a cubic polynomial
// times the square root of 1 - x; below 0 through acos(-x) = pi - acos(x).
int32_t acos(int32_t x);
int32_t asin(int32_t x);

} // namespace fixed16

} // namespace kelvra
