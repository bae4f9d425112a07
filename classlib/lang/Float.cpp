/*
 * Boxes a float and supplies its integer conversions, text and bit-pattern equality; both integer
 * conversions go through one saturating helper.
 */
#include "classlib/lang/Float.h"

#include <bit>
#include <cmath>
#include <limits>

#include "runtime/lang/Numbers.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"

namespace kelvra {

namespace {

// The conversion saturates and takes NaN as 0, so no value is undefined behaviour on the host.
template <class I> I truncate(float f) {
    // NaN must be caught first: it fails both comparisons below and would reach the cast.
    if (std::isnan(f)) return 0;
    // For int32_t the limit rounds up to 2147483648.0, so >= is needed: that value would overflow
    // the cast, while the next lower float, 2147483520, fits.
    if (f >= static_cast<float>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    if (f <= static_cast<float>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    return static_cast<I>(f);
}

} // namespace

java_lang_Float* java_lang_Float::create(float value) {
    return newObject<java_lang_Float>(value);
}

int32_t java_lang_Float::intValue() const {
    return truncate<int32_t>(value);
}
int64_t java_lang_Float::longValue() const {
    return truncate<int64_t>(value);
}

int32_t java_lang_Float::equals(Object* other) {
    if (!instanceOf(other, Cls::java_lang_Float)) return 0;
    return floatToIntBits(static_cast<java_lang_Float*>(other)->value) == floatToIntBits(value) ? 1 : 0;
}

String* java_lang_Float::toString() {
    return floatToString(value);
}

String* java_lang_Float::toString(float f) {
    return floatToString(f);
}

int32_t java_lang_Float::floatToIntBits(float f) {
    // NaNs have many bit patterns; one fixed result makes them compare equal. Other values keep
    // their own bits: 1.5 gives 0x3FC00000.
    if (std::isnan(f)) return 0x7FC00000;
    return std::bit_cast<int32_t>(f);
}

} // namespace kelvra
