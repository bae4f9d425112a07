#pragma once
// java.lang.Boolean: a boxed truth value, 1 or 0. The class's static initialiser makes the two shared
// objects TRUE and FALSE (staticInit), which live in the static block for the whole run.
#include <cstdint>

#include "runtime/vm/Object.h"

namespace kelvra {

class java_lang_Boolean : public Object {
  public:
    // The header constructor: false.
    java_lang_Boolean() : Object(Cls::java_lang_Boolean) {}
    explicit java_lang_Boolean(bool value) : Object(Cls::java_lang_Boolean), value(value ? 1 : 0) {}
    // A new Boolean; null when the object pool is full.
    static java_lang_Boolean* create(bool value);

    // The static initialiser: stores a new Boolean of value 1 in *trueField (TRUE) and one of value 0
    // in *falseField (FALSE). The static block passes the addresses of its two fields.
    static void staticInit(java_lang_Boolean** trueField, java_lang_Boolean** falseField);

    bool booleanValue() const { return value != 0; }

    // True exactly for another Boolean holding the same value.
    int32_t equals(Object* other) override;
    int32_t hashCode() override { return value; }
    // The pooled texts: kTrue for true, kFalse for false.
    String* toString() override;

    uint8_t value = 0;
};

} // namespace kelvra
