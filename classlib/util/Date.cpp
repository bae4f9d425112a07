/*
 * Builds Date objects and answers for them from their own millis field. Both creators end in init,
 * which stores the time and fetches the shared calendar; toString later reads only that calendar's
 * zone.
 */
#include "classlib/util/Date.h"

#include "classlib/util/Calendar.h"
#include "runtime/StringPool.h"
#include "runtime/lang/System.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

java_util_Date::java_util_Date() : Object(Cls::java_util_Date) {
    void* const fields[] = {&calendar};
    registerReferenceFields(this, fields, 1);
}

java_util_Date* java_util_Date::create() {
    return create(java_lang_System::currentTimeMillis());
}

java_util_Date* java_util_Date::create(int64_t millis) {
    java_util_Date* date = newObject<java_util_Date>();
    if (!date) return nullptr;
    date->init(millis);
    return date;
}

void java_util_Date::init(int64_t time) {
    millis = time;
    // This may construct the shared calendar; if it yields null, toString answers the no-date
    // text.
    calendar = java_util_Calendar::shared();
}

int32_t java_util_Date::equals(Object* other) {
    if (!instanceOf(other, Cls::java_util_Date)) return 0;
    return static_cast<java_util_Date*>(other)->getTime() == getTime() ? 1 : 0;
}

int32_t java_util_Date::hashCode() {
    const auto bits = static_cast<uint64_t>(getTime());
    // Folding both halves lets the high word count: 4294967297 is 1 in each half, giving 0, as
    // does -1.
    return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
}

// The text comes from a calendar of its own, so printing a Date leaves the shared calendar alone.
String* java_util_Date::toString() {
    if (!calendar) return StringLiteralPool(pool::kNoDate);
    java_util_Calendar* view = java_util_Calendar::createAt(calendar->getTimeZone(), millis);
    if (!view) return nullptr;
    return java_util_Calendar::textOf(view);
}

} // namespace kelvra
