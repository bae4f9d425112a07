#pragma once
// Argument checks shared by the stream classes. The streams' callers keep offsets and lengths inside
// their arrays; these checks make sure a caller that does not can never make a stream read or write
// outside an array.
#include <cstdint>

#include "runtime/lang/Throwable.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra::io {

// The null check of translated code: a null array prints "NullPointer" and the stack trace, and the
// caller goes on with a neutral result.
inline bool checkNotNull(const void* reference) {
    if (reference) return true;
    reportNullPointer();
    return false;
}

// Whether elements off to off + len - 1 lie inside the array (the sums cannot overflow in 64 bits).
inline bool rangeInside(const Array* array, int32_t off, int32_t len) {
    return off >= 0 && len >= 0 && int64_t{off} + len <= array->length();
}

// A range that leaves the array throws IndexOutOfBoundsException; the caller then returns at once.
inline bool checkRange(const Array* array, int32_t off, int32_t len) {
    if (rangeInside(array, off, len)) return true;
    throwNew(Cls::java_lang_IndexOutOfBoundsException);
    return false;
}

} // namespace kelvra::io
