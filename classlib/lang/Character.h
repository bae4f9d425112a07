#pragma once
// java.lang.Character: a boxed UTF-16 unit. The case and digit statics are those of the case
// converter (ASCII and Latin-1 only).
#include <cstdint>

#include "runtime/vm/Object.h"

namespace kelvra {

class java_lang_Character : public Object {
  public:
    // The header constructor: the unit 0.
    java_lang_Character() : Object(Cls::java_lang_Character) {}
    explicit java_lang_Character(char16_t value) : Object(Cls::java_lang_Character), value(value) {}
    // A new Character; null when the object pool is full.
    static java_lang_Character* create(char16_t value);

    char16_t charValue() const { return value; }

    // True exactly for another Character holding the same unit.
    int32_t equals(Object* other) override;
    int32_t hashCode() override { return value; }
    // The one-unit text.
    String* toString() override;

    static bool isLowerCase(char16_t c);
    static bool isUpperCase(char16_t c);
    static bool isDigit(char16_t c);
    static char16_t toLowerCase(char16_t c);
    static char16_t toUpperCase(char16_t c);
    static int32_t digit(char16_t c, int32_t radix);

    char16_t value = 0;
};

} // namespace kelvra
