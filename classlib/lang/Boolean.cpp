/*
 * Boxes a truth value as a pool-allocated object; equality and text both go by the stored 0 or 1.
 */
#include "classlib/lang/Boolean.h"

#include "runtime/StringPool.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

java_lang_Boolean* java_lang_Boolean::create(bool value) {
    return newObject<java_lang_Boolean>(value);
}

// Each result is stored unchecked, so a full object pool leaves null in the field concerned.
void java_lang_Boolean::staticInit(java_lang_Boolean** trueField, java_lang_Boolean** falseField) {
    *trueField = create(true);
    *falseField = create(false);
}

int32_t java_lang_Boolean::equals(Object* other) {
    // The class test must precede the cast, which checks nothing itself.
    if (!instanceOf(other, Cls::java_lang_Boolean)) return 0;
    return static_cast<java_lang_Boolean*>(other)->value == value ? 1 : 0;
}

String* java_lang_Boolean::toString() {
    return StringLiteralPool(value ? pool::kTrue : pool::kFalse);
}

} // namespace kelvra
