#pragma once
// java.lang.Float: a boxed float. Nothing in the system creates one.
#include <cstdint>

#include "runtime/vm/Object.h"

namespace kelvra {

class java_lang_Float : public Object {
  public:
    // The header constructor: the value 0.0.
    java_lang_Float() : Object(Cls::java_lang_Float) {}
    explicit java_lang_Float(float value) : Object(Cls::java_lang_Float), value(value) {}
    // A new Float; null when the object pool is full.
    static java_lang_Float* create(float value);

    float floatValue() const { return value; }
    double doubleValue() const { return value; }
    int32_t intValue() const;
    int64_t longValue() const;

    // Equality and hashing go by the bit pattern, every NaN counted as one: a NaN equals a NaN, and
    // 0.0 and -0.0 differ. That keeps equals and hashCode consistent for hash tables.
    int32_t equals(Object* other) override;
    int32_t hashCode() override { return floatToIntBits(value); }
    // "%f" of the value widened to double, as string concatenation prints it: 1.5 gives "1.500000".
    String* toString() override;

    static String* toString(float f);
    static int32_t floatToIntBits(float f);

    float value = 0.0f;
};

} // namespace kelvra
