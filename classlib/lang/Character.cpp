/*
 * Boxes one UTF-16 unit and forwards case and digit questions unchanged to the case converter,
 * which alone decides which units count as letters or digits.
 */
#include "classlib/lang/Character.h"

#include "classlib/lang/DefaultCaseConverter.h"
#include "runtime/lang/String.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"

namespace kelvra {

using Converter = com_sun_cldc_i18n_uclc_DefaultCaseConverter;

java_lang_Character* java_lang_Character::create(char16_t value) {
    return newObject<java_lang_Character>(value);
}

int32_t java_lang_Character::equals(Object* other) {
    if (!instanceOf(other, Cls::java_lang_Character)) return 0;
    return static_cast<java_lang_Character*>(other)->value == value ? 1 : 0;
}

String* java_lang_Character::toString() {
    return String::valueOf(value);
}

bool java_lang_Character::isLowerCase(char16_t c) {
    return Converter::isLowerCase(c);
}
bool java_lang_Character::isUpperCase(char16_t c) {
    return Converter::isUpperCase(c);
}
bool java_lang_Character::isDigit(char16_t c) {
    return Converter::isDigit(c);
}
// Works on single units: each half of a surrogate pair lies outside the converter's ranges and
// comes back unchanged.
char16_t java_lang_Character::toLowerCase(char16_t c) {
    return Converter::toLowerCase(c);
}
char16_t java_lang_Character::toUpperCase(char16_t c) {
    return Converter::toUpperCase(c);
}
// The digit must also fit the radix: '7' in radix 8 gives 7, while '9' in radix 8 gives -1.
int32_t java_lang_Character::digit(char16_t c, int32_t radix) {
    return Converter::digit(c, radix);
}

} // namespace kelvra
