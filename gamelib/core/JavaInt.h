#pragma once
// The game's integer arithmetic: 32-bit and 64-bit two's complement that wraps around, division that
// truncates toward zero, and ">>" as an arithmetic shift. Every step goes through unsigned arithmetic so
// nothing here is undefined; division and remainder go through one pair of helpers that give the
// results the game was written against (MIN / -1 = MIN, MIN % -1 = 0) and raise ArithmeticException,
// instead of trapping, for a zero divisor.
#include <cstdint>

namespace kelvra::jint {

constexpr int32_t add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t neg(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}
// abs(MIN) stays MIN, as in the game's own arithmetic.
constexpr int32_t abs(int32_t a) {
    return a < 0 ? neg(a) : a;
}
constexpr int32_t shl(int32_t a, int32_t n) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) << (n & 31));
}
constexpr int32_t sar(int32_t a, int32_t n) {
    return a >> (n & 31);
}

constexpr int64_t add64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
constexpr int64_t sub64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
constexpr int64_t mul64(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
constexpr int64_t neg64(int64_t a) {
    return static_cast<int64_t>(0u - static_cast<uint64_t>(a));
}

// a / b and a % b. A zero divisor makes ArithmeticException pending and answers 0.
int32_t div(int32_t a, int32_t b);
int32_t rem(int32_t a, int32_t b);
int64_t div64(int64_t a, int64_t b);
int64_t rem64(int64_t a, int64_t b);

} // namespace kelvra::jint
