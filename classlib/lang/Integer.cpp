/*
 * Boxes an int and leaves parsing and formatting to the runtime's number natives, adding only the
 * boxing of parsed results.
 */
#include "classlib/lang/Integer.h"

#include "runtime/lang/Numbers.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"

namespace kelvra {

// No small values are cached, so two boxes of 5 are different objects and must be compared with
// equals, not by pointer.
java_lang_Integer* java_lang_Integer::create(int32_t value) {
    return newObject<java_lang_Integer>(value);
}

int32_t java_lang_Integer::equals(Object* other) {
    // A Long holding the same number fails this test, so the two never count as equal keys.
    if (!instanceOf(other, Cls::java_lang_Integer)) return 0;
    return static_cast<java_lang_Integer*>(other)->value == value ? 1 : 0;
}

String* java_lang_Integer::toString() {
    return IntegerNatives::toString(value);
}

int32_t java_lang_Integer::parseInt(String* s) {
    return IntegerNatives::parseInt(s);
}
int32_t java_lang_Integer::parseInt(String* s, int32_t radix) {
    return IntegerNatives::parseInt(s, radix);
}
String* java_lang_Integer::toString(int32_t i) {
    return IntegerNatives::toString(i);
}
String* java_lang_Integer::toHexString(int32_t i) {
    return IntegerNatives::toHexString(i);
}
String* java_lang_Integer::toBinaryString(int32_t i) {
    return IntegerNatives::toBinaryString(i);
}

// Text that is no number is boxed as 0, so the result cannot tell it from "0".
java_lang_Integer* java_lang_Integer::valueOf(String* s) {
    return create(parseInt(s));
}
java_lang_Integer* java_lang_Integer::valueOf(String* s, int32_t radix) {
    return create(parseInt(s, radix));
}

} // namespace kelvra
