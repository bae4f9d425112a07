#pragma once
// java.util.Date: an instant in milliseconds since 1970-01-01T00:00 UTC.
//
// Each Date keeps its own time: making or changing one Date never moves another, nor the shared
// calendar. The Date still refers to the shared calendar, whose zone its text form uses.
#include <cstdint>

#include "runtime/vm/Object.h"

namespace kelvra {

class String;
class java_util_Calendar;

class java_util_Date : public Object {
  public:
    // The header constructor: registers the reference field. Use the creators below.
    java_util_Date();

    // Date(): now, on the tick base of System.currentTimeMillis (the base the Timer schedules on).
    static java_util_Date* create();
    static java_util_Date* create(int64_t millis);
    // The constructor body: the time, and the shared calendar (made when absent).
    void init(int64_t millis);

    int64_t getTime() { return millis; }
    void setTime(int64_t time) { millis = time; }

    // A non-null Date with the same time.
    int32_t equals(Object* other) override;
    // The high and low words of the time, exclusive or.
    int32_t hashCode() override;
    // The calendar text of the time in the shared calendar's zone; "(no date)" without a calendar.
    String* toString() override;

    java_util_Calendar* calendar = nullptr;
    int64_t millis = 0;
};

} // namespace kelvra
