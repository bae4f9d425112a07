#pragma once
// Fixed-point helpers of the game library: 8.8 values (256 = 1.0), angles in 256ths of a turn, vector
// lengths and angles, the shared random generator, array fills and a colour blend. All arithmetic is
// the game's 32-bit wrap-around arithmetic (JavaInt.h) unless 64 bits are named. The operations named
// ZRLib::... are static members of ZRLib (ZRLib.h).
#include <cstdint>

#include "gamelib/core/JavaInt.h"
#include "runtime/vm/Array.h"

namespace kelvra {

// low when v < low, v when v <= high, else high.
int32_t valueClamp(int32_t v, int32_t low, int32_t high);
// Integer square root of x^2 + y^2 by 15 Newton steps; 0 for (0, 0) and whenever a step would divide by 0.
int32_t VectorLength(int32_t x, int32_t y);
// a + b^2 / (2a) for the larger a of |dx|, |dy| and the smaller b; 0 for (0, 0).
int32_t ApproxDistance(int32_t dx, int32_t dy);
// The vector's angle in 65536ths of a turn, coarse near the axes.
int32_t VectorAngle(int32_t dx, int32_t dy);
// (x * f) / 256 and (y * f) / 256 into the scaled-vector fields.
void VectorScale(int32_t x, int32_t y, int32_t f);
int32_t crossProduct2D(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Seeds the shared generator (made on first use) like Random.setSeed.
void SharedRandomSeed(int64_t seed);
// ZRLib::random's mapping of a generator draw r into [a, b) (a < b) or the 32-bit range for a > b; a
// generator of a caller's own gives the same values as the shared one through it.
int32_t RandomInRange(int32_t r, int32_t a, int32_t b);
// Fills count elements from `from` on; an index outside the array throws ArrayIndexOutOfBoundsException
// after the elements before it are written.
void byteArrayFillRange(ByteArray* array, int32_t from, int32_t value, int32_t count);
void ByteArrayFill(ShortArray* array, int32_t from, int8_t value, int32_t count);
void intArrayFillRange(IntArray* array, int32_t from, int8_t value, int32_t count);
// Per 8-bit channel c0 + (c1 - c0) * percent / 100; alpha dropped.
int32_t ColourLerp(int32_t c0, int32_t c1, int32_t percent);

} // namespace kelvra
