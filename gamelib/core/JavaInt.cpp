#include "gamelib/core/JavaInt.h"

#include <limits>

#include "runtime/lang/Throwable.h"

namespace kelvra::jint {

namespace {
template <class Int> Int divide(Int a, Int b, bool remainder) {
    if (b == 0) {
        throwNew(Cls::java_lang_ArithmeticException);
        return 0;
    }
    // The one quotient that does not fit: MIN / -1 wraps to MIN, and its remainder is 0.
    if (b == -1 && a == std::numeric_limits<Int>::min()) return remainder ? 0 : a;
    return remainder ? a % b : a / b;
}
} // namespace

int32_t div(int32_t a, int32_t b) {
    return divide<int32_t>(a, b, false);
}
int32_t rem(int32_t a, int32_t b) {
    return divide<int32_t>(a, b, true);
}
int64_t div64(int64_t a, int64_t b) {
    return divide<int64_t>(a, b, false);
}
int64_t rem64(int64_t a, int64_t b) {
    return divide<int64_t>(a, b, true);
}

} // namespace kelvra::jint
