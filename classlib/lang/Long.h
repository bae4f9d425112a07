#pragma once
// java.lang.Long: a boxed 64-bit value. Nothing in the system creates one; it exists for the class
// table and for code that parses or prints longs through it.
#include <cstdint>

#include "runtime/vm/Object.h"

namespace kelvra {

class java_lang_Long : public Object {
  public:
    // The header constructor: the value 0.
    java_lang_Long() : Object(Cls::java_lang_Long) {}
    explicit java_lang_Long(int64_t value) : Object(Cls::java_lang_Long), value(value) {}
    // A new Long; null when the object pool is full.
    static java_lang_Long* create(int64_t value);

    int64_t longValue() const { return value; }

    // True exactly for another Long holding the same value.
    int32_t equals(Object* other) override;
    // The two halves folded with exclusive or.
    int32_t hashCode() override;
    // The full signed decimal text.
    String* toString() override;

    // Longs parse in the int range only: the 32-bit result sign-extended.
    static int64_t parseLong(String* s);
    static int64_t parseLong(String* s, int32_t radix);
    static String* toString(int64_t l);

    int64_t value = 0;
};

} // namespace kelvra
