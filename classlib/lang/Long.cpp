/*
 * Boxes a 64-bit value; equality compares all 64 bits, while the hash folds them into 32 and text
 * conversion goes to the number natives.
 */
#include "classlib/lang/Long.h"

#include "runtime/lang/Numbers.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"

namespace kelvra {

java_lang_Long* java_lang_Long::create(int64_t value) {
    return newObject<java_lang_Long>(value);
}

int32_t java_lang_Long::equals(Object* other) {
    if (!instanceOf(other, Cls::java_lang_Long)) return 0;
    return static_cast<java_lang_Long*>(other)->value == value ? 1 : 0;
}

// Different values can share a hash: 0x100000002 folds to 1 ^ 2 = 3, as does plain 3, and -1 folds
// to 0, so equals must still decide.
int32_t java_lang_Long::hashCode() {
    auto bits = static_cast<uint64_t>(value);
    return static_cast<int32_t>(static_cast<uint32_t>(bits ^ (bits >> 32)));
}

String* java_lang_Long::toString() {
    return LongNatives::toString(value);
}

int64_t java_lang_Long::parseLong(String* s) {
    return LongNatives::parseLong(s);
}
int64_t java_lang_Long::parseLong(String* s, int32_t radix) {
    return LongNatives::parseLong(s, radix);
}
String* java_lang_Long::toString(int64_t l) {
    return LongNatives::toString(l);
}

} // namespace kelvra
