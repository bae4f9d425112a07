#pragma once
// java.util.Random: the published 48-bit linear congruential generator, bit for bit, because level
// layouts and effects depend on the exact sequence.
//
// The 48-bit state is kept as two 32-bit words, the low word first; only the low 16 bits of the high
// word are ever set. Every read-modify-write of the state holds the object's monitor; code that steps
// the generator inline takes the same monitor around its use of the two words (see step).
#include <cstdint>

#include "runtime/vm/Object.h"

namespace kelvra {

class java_util_Random : public Object {
  public:
    static constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
    static constexpr uint64_t kAddend = 0xBULL;
    static constexpr uint64_t kMask = (uint64_t{1} << 48) - 1;

    // The header constructor: state 0.
    java_util_Random() : Object(Cls::java_util_Random) {}

    // A generator seeded from the millisecond tick; null when the object pool is full.
    static java_util_Random* create();
    static java_util_Random* create(int64_t seed);
    // The constructor body: clears the state, then setSeed.
    void init(int64_t seed);

    // state = (seed XOR multiplier) AND (2^48 - 1).
    void setSeed(int64_t seed);
    // One step; answers the top bits (1 to 32) of the new 48-bit state as a signed int.
    int32_t next(int32_t bits);
    int32_t nextInt();
    // Uniform in 0..bound-1; a bound of 0 or less throws IllegalArgumentException and takes no step.
    int32_t nextInt(int32_t bound);
    // Two 32-bit draws, each under the monitor on its own: first * 2^32 + second (signed).
    int64_t nextLong();
    // In [0, 1): next(24) / 2^24.
    float nextFloat();

    // The state after one step from state.
    static constexpr uint64_t step(uint64_t state) { return (state * kMultiplier + kAddend) & kMask; }
    uint64_t seed() const { return (uint64_t{seedHigh} << 32) | seedLow; }
    void storeSeed(uint64_t state) {
        seedLow = static_cast<uint32_t>(state);
        seedHigh = static_cast<uint32_t>(state >> 32);
    }

    uint32_t seedLow = 0;
    uint32_t seedHigh = 0;
};

} // namespace kelvra
