/*
 * Does the game's arithmetic on whole and 8.8 fixed-point numbers, widening to 64 bits where a
 * product or quotient needs the room. A zero divisor, a null array or a bad index is reported
 * through the runtime while the function still returns, so callers carry on with a plain value.
 * The trig table, angle constants, shared generator and the scaled and curve results live behind
 * zrlib(), and a later VectorScale or quadPoint call overwrites the earlier result.
 */
#include "gamelib/core/FixedMath.h"

#include "classlib/util/Random.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/Monitors.h"

namespace kelvra {

using namespace jint;

namespace {

// trigTable[i] with the game's checks: null reports and gives 0, an index past the table throws.
int32_t trigAt(int32_t i) {
    IntArray* table = zrlib().trigTable;
    if (!table) {
        reportNullPointer();
        return 0;
    }
    if (i < 0 || i >= table->length()) {
        athrow(newArrayIndexOutOfBoundsException(i));
        return 0;
    }
    return (*table)[i];
}

// Null is reported even when count is 0; a count of 0 or less writes nothing. A range running past
// the largest int wraps to a negative index and fails the bounds check.
template <class A, class V> void fillRange(A* array, int32_t from, V value, int32_t count) {
    if (!array) {
        reportNullPointer();
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t at = add(from, i);
        if (at < 0 || at >= array->length()) {
            athrow(newArrayIndexOutOfBoundsException(at));
            return;
        }
        (*array)[at] = static_cast<typename A::Element>(value);
    }
}

} // namespace

int32_t ZRLib::fixedToInt(int32_t v) {
    return sar(add(v, 128), 8);
}

int32_t ZRLib::fixedRound(int32_t v) {
    return add(v, 128) & ~255;
}

int32_t ZRLib::fixedMul(int32_t a, int32_t b) {
    return static_cast<int32_t>((int64_t{a} * b + 128) >> 8);
}

int32_t ZRLib::fixedDiv(int32_t a, int32_t b) {
    // The quotient carries one extra bit and is then halved with rounding: 256 / 768 gives 131072
    // / 768 = 170, and (170 + 1) >> 1 = 85. A zero divisor returns 0 with the exception pending.
    return static_cast<int32_t>(add64(div64(int64_t{a} * 512, b), 1) >> 1);
}

int32_t ZRLib::log2(int32_t v) {
    if (v < 2) return 0;
    int32_t n = 0;
    while ((v >> (n + 1)) >= 1)
        ++n;
    return n;
}

int32_t ZRLib::sameSign(int64_t a, int64_t b) {
    return (a ^ b) >= 0 ? 1 : 0;
}

int32_t valueClamp(int32_t v, int32_t low, int32_t high) {
    if (v < low) return low;
    return v <= high ? v : high;
}

// Folds the angle so that the table needs only indices 0 to angleQuarter: with 256 steps, 100
// reads entry 28 negated and 200 reads entry 56. The mask works as a remainder only while
// angleFull is a power of two.
int32_t ZRLib::sin(int32_t angle) {
    const ZRLibStatics& s = zrlib();
    // The function is even; abs of the smallest int stays negative and masks to 0.
    const int32_t a = abs(angle) & (s.angleFull - 1);
    if (a <= s.angleQuarter) return trigAt(a);
    if (a < s.angleHalf) return neg(trigAt(s.angleHalf - a));
    if (a <= s.angleThreeQuarter) return neg(trigAt(a - s.angleHalf));
    return trigAt(s.angleFull - a);
}

int32_t VectorLength(int32_t x, int32_t y) {
    // x^2 + y^2 has to stay below 2^31, or the sum wraps. For (3, 4) r runs 13, 7, 5 and stays at
    // 5.
    const int32_t s = add(mul(x, x), mul(y, y));
    int32_t r = sar(add(s, 1), 1);
    for (int32_t i = 0; i < 15; ++i) {
        if (r == 0) return 0;
        r = sar(add(div(s, r), r), 1);
    }
    return r;
}

int32_t ApproxDistance(int32_t dx, int32_t dy) {
    const int32_t a = abs(dx);
    const int32_t b = abs(dy);
    if (a == 0 && b == 0) return 0;
    if (a > b) return add(a, div(mul(b, b), mul(2, a)));
    return add(b, div(mul(a, a), mul(2, b)));
}

int32_t VectorAngle(int32_t dx, int32_t dy) {
    const int32_t pi = zrlib().pi;
    const int32_t q = pi >> 2;
    // The added 1 keeps the divisor from being 0 for (0, 0). With pi = 804, (0, 100) gives theta
    // 402 and then 16384, a quarter turn; (0, -100) ends as 49152 through the mask.
    const int32_t b = add(abs(dy), 1);
    int32_t theta;
    if (dx >= 0)
        theta = sub(q, div(mul(q, sub(dx, b)), add(dx, b)));
    else
        theta = sub(mul(3, q), div(mul(q, add(dx, b)), sub(b, dx)));
    if (dy < 0) theta = neg(theta);
    return div(mul(theta, 32768), pi) & 0xFFFF;
}

void VectorScale(int32_t x, int32_t y, int32_t f) {
    ZRLibStatics& s = zrlib();
    s.scaledX = div(mul(x, f), 256);
    s.scaledY = div(mul(y, f), 256);
}

int32_t crossProduct2D(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return sub(mul(sub(y1, y0), sub(x2, x1)), mul(sub(x1, x0), sub(y2, y1)));
}

int32_t ZRLib::quadWeighted(int32_t w0, int32_t w1, int32_t w2, int32_t p1, int32_t p0, int32_t p2) {
    return div(add(add(mul(mul(2, w1), p1), mul(w0, p0)), mul(w2, p2)), 65536);
}

void ZRLib::quadPoint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t t) {
    // t runs from 0 to 256, and the three weights then sum to 65536: t = 64 gives 36864, 24576 and
    // 4096.
    const int32_t u = sub(256, t);
    const int32_t uu = mul(u, u);
    const int32_t tu2 = mul(mul(2, t), u);
    const int32_t tt = mul(t, t);
    ZRLibStatics& s = zrlib();
    s.curveX = div(add(add(mul(uu, x0), mul(tu2, x1)), mul(tt, x2)), 65536);
    s.curveY = div(add(add(mul(uu, y0), mul(tu2, y1)), mul(tt, y2)), 65536);
}

void SharedRandomSeed(int64_t seed) {
    ZRLibStatics& s = zrlib();
    if (!s.sharedRandom) s.sharedRandom = java_util_Random::create(0);
    if (!s.sharedRandom) return;
    Synchronized lock(s.sharedRandom);
    s.sharedRandom->storeSeed((static_cast<uint64_t>(seed) ^ java_util_Random::kMultiplier) &
                              java_util_Random::kMask);
}

int32_t ZRLib::random(int32_t a, int32_t b) {
    // Equal bounds return without a draw, so the shared sequence does not advance.
    if (a == b) return b;
    java_util_Random* generator = zrlib().sharedRandom;
    if (!generator) {
        reportNullPointer();
        return a;
    }
    // The generator's own step, under its monitor, so nextInt and random share one sequence.
    return RandomInRange(generator->next(32), a, b);
}

int32_t RandomInRange(int32_t r, int32_t a, int32_t b) {
    if (a == b) return b;
    // |MIN| is taken as 2^31, so the remainder is never negative.
    const int64_t magnitude = r < 0 ? -int64_t{r} : int64_t{r};
    // a < b: the range is computed wide, so the result stays in [a, b) even past 2^31 values. a > b keeps
    // the 32-bit range the game's formula uses.
    const int64_t range = a < b ? int64_t{b} - a : int64_t{sub(b, a)};
    // Equal bounds were handled above, so range is never 0. r = -10 in [5, 8) gives 5 + 10 % 3 =
    // 6.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(magnitude % range));
}

void byteArrayFillRange(ByteArray* array, int32_t from, int32_t value, int32_t count) {
    fillRange(array, from, value, count);
}

void ByteArrayFill(ShortArray* array, int32_t from, int8_t value, int32_t count) {
    fillRange(array, from, value, count);
}

void intArrayFillRange(IntArray* array, int32_t from, int8_t value, int32_t count) {
    fillRange(array, from, value, count);
}

int32_t ColourLerp(int32_t c0, int32_t c1, int32_t percent) {
    int32_t result = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const int32_t from = (c0 >> shift) & 0xFF;
        const int32_t to = (c1 >> shift) & 0xFF;
        // The mask keeps a percent outside 0 to 100 from spilling into the next channel; the
        // channel wraps instead, so 200 to 250 at 200 percent gives 300 & 0xFF = 44.
        const int32_t channel = add(from, div(mul(sub(to, from), percent), 100)) & 0xFF;
        result |= channel << shift;
    }
    return result;
}

} // namespace kelvra
