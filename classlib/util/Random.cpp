#include "classlib/util/Random.h"

#include "runtime/StringPool.h"
#include "runtime/lang/System.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Monitors.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

java_util_Random* java_util_Random::create() {
    return create(java_lang_System::currentTimeMillis());
}

java_util_Random* java_util_Random::create(int64_t seed) {
    java_util_Random* random = newObject<java_util_Random>();
    if (!random) return nullptr;
    random->init(seed);
    return random;
}

void java_util_Random::init(int64_t seed) {
    storeSeed(0);
    setSeed(seed);
}

void java_util_Random::setSeed(int64_t seed) {
    Synchronized lock(this);
    storeSeed((static_cast<uint64_t>(seed) ^ kMultiplier) & kMask);
}

int32_t java_util_Random::next(int32_t bits) {
    Synchronized lock(this);
    uint64_t state = step(seed());
    storeSeed(state);
    return static_cast<int32_t>(static_cast<uint32_t>(state >> (48 - bits)));
}

int32_t java_util_Random::nextInt() {
    return next(32);
}

int32_t java_util_Random::nextInt(int32_t bound) {
    if (bound <= 0) {
        throwNew(Cls::java_lang_IllegalArgumentException, StringLiteralPool(pool::kBoundNotPositive));
        return 0;
    }
    // A power of two takes the high bits of the draw, which are the better ones of this generator.
    if ((bound & -bound) == bound) return static_cast<int32_t>((int64_t{bound} * next(31)) >> 31);
    int32_t bits;
    int32_t value;
    // Draws that would make the last, partial range of values too likely are rejected; the test is the
    // 32-bit overflow of bits - value + (bound - 1).
    do {
        bits = next(31);
        value = bits % bound;
    } while (static_cast<int32_t>(static_cast<uint32_t>(bits) - static_cast<uint32_t>(value) +
                                  static_cast<uint32_t>(bound - 1)) < 0);
    return value;
}

int64_t java_util_Random::nextLong() {
    int32_t high = next(32);
    int32_t low = next(32);
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) +
                                static_cast<uint64_t>(int64_t{low}));
}

float java_util_Random::nextFloat() {
    return static_cast<float>(next(24)) / static_cast<float>(1 << 24);
}

} // namespace kelvra
