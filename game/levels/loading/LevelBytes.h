#pragma once
// Reads of level data entries. A read past the entry throws ArrayIndexOutOfBoundsException and gives 0,
// as the game library's number reads do, so a damaged entry leaves an exception pending for its load
// step to report instead of reading outside the array.
#include <cstdint>

#include "gamelib/data/Pack.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/ClassId.h"

namespace kelvra {

inline bool levelByteInside(ByteArray* b, int32_t i) {
    if (b && i >= 0 && i < b->length()) return true;
    throwNew(b ? Cls::java_lang_ArrayIndexOutOfBoundsException : Cls::java_lang_NullPointerException);
    return false;
}
inline int32_t s8At(ByteArray* b, int32_t i) {
    return levelByteInside(b, i) ? (*b)[i] : 0;
}
inline int32_t u8At(ByteArray* b, int32_t i) {
    return levelByteInside(b, i) ? (*b)[i] & 0xFF : 0;
}
inline int32_t le16At(ByteArray* b, int32_t i) {
    return zrpack::getShortLE(b, i);
}

} // namespace kelvra
