#pragma once
// java.lang.Integer: a boxed int, the system's hash key and record-id holder. Its text forms and
// parsing are the runtime's number natives; nothing here throws (there is no number-format
// exception: a text that is no number parses as 0).
#include <cstdint>

#include "runtime/vm/Object.h"

namespace kelvra {

class java_lang_Integer : public Object {
  public:
    // The header constructor: the value 0.
    java_lang_Integer() : Object(Cls::java_lang_Integer) {}
    explicit java_lang_Integer(int32_t value) : Object(Cls::java_lang_Integer), value(value) {}
    // A new Integer; null when the object pool is full.
    static java_lang_Integer* create(int32_t value);

    int32_t intValue() const { return value; }
    int8_t byteValue() const { return static_cast<int8_t>(value); }
    int16_t shortValue() const { return static_cast<int16_t>(value); }
    // The seventh table entry: the value sign-extended.
    virtual int64_t longValue() { return value; }

    // True exactly for a non-null Integer (by the class test) holding the same value.
    int32_t equals(Object* other) override;
    int32_t hashCode() override { return value; }
    // The decimal text of the value.
    String* toString() override;

    // ---- Statics: the number natives ----
    static int32_t parseInt(String* s);
    // Only radix 10 exists: another radix prints "base == 10" and the stack trace and parses in 10.
    static int32_t parseInt(String* s, int32_t radix);
    static String* toString(int32_t i);
    static String* toHexString(int32_t i);
    static String* toBinaryString(int32_t i);
    // A new Integer of the parsed value; null only when the object pool is full.
    static java_lang_Integer* valueOf(String* s);
    static java_lang_Integer* valueOf(String* s, int32_t radix);

    int32_t value = 0;
};

} // namespace kelvra
