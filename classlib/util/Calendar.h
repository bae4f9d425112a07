#pragma once
// java.util.Calendar: one shared calendar that getInstance hands to every caller, its fields packed
// into two words, over a hybrid Julian/Gregorian day count with the cut-over fixed at 1582-10-15.
//
// The fields and `time` are two views kept in step: set leaves the time unset until computeTime runs
// (through getTimeInMillis, getTime, get of DAY_OF_WEEK, setTimeZone, equals, before and after), and
// only computeFields rewrites the fields from the time. The shared calendar has no guard: one thread
// should use it.
//
// Errors leave an exception pending and the call answers 0 or null.
#include <cstdint>

#include "runtime/vm/Object.h"

namespace kelvra {

class String;
class java_util_Date;
class java_util_TimeZone;

class java_util_Calendar : public Object {
  public:
    // Field numbers.
    static constexpr int32_t YEAR = 1;
    static constexpr int32_t MONTH = 2;
    static constexpr int32_t DATE = 5;
    static constexpr int32_t DAY_OF_WEEK = 7;
    static constexpr int32_t AM_PM = 9;
    static constexpr int32_t HOUR = 10;
    static constexpr int32_t HOUR_OF_DAY = 11;
    static constexpr int32_t MINUTE = 12;
    static constexpr int32_t SECOND = 13;
    static constexpr int32_t MILLISECOND = 14;

    static constexpr int64_t kMillisPerDay = 86400000;
    // Julian day of 1970-01-01.
    static constexpr int64_t kEpochJulianDay = 2440588;
    // The day count below starts here.
    static constexpr int64_t kJulianDayBase = 1721423;
    // 1582-10-15T00:00 UTC, the first Gregorian day (Julian day 2299161).
    static constexpr int64_t kGregorianCutover = -12219292800000LL;

    // The header constructor: registers the reference fields. Calendars come from getInstance.
    java_util_Calendar();

    // The shared calendar, constructed by the first call (reading the wall clock, in the default zone).
    static java_util_Calendar* getInstance();
    // The shared calendar with its zone replaced; every holder of it sees the new zone.
    static java_util_Calendar* getInstance(java_util_TimeZone* zone);

    // The same shared calendar without the diagnostics of the static synchronization (the library's
    // own callers).
    static java_util_Calendar* shared();

    // A calendar of its own at an instant in a zone, for work that must not move the shared one.
    static java_util_Calendar* createAt(java_util_TimeZone* zone, int64_t millis);

    // A field number outside those above throws ArrayIndexOutOfBoundsException (set has already unset
    // the time). Values are cut to their field's bits: DATE 5, MONTH 4, MINUTE and SECOND 6,
    // MILLISECOND 10, YEAR 23. HOUR and AM_PM wait for each other to make HOUR_OF_DAY.
    int32_t get(int32_t field);
    void set(int32_t field, int32_t value);

    // The calendar's Date, made by the first call and updated to the time by every later one.
    java_util_Date* getTime();
    void setTime(java_util_Date* date);
    int64_t getTimeInMillis();
    void setTimeInMillis(int64_t millis);
    java_util_TimeZone* getTimeZone() { return zone; }
    // Keeps the instant and recomputes the fields in the new zone.
    void setTimeZone(java_util_TimeZone* newZone);

    // The same object, or a Calendar at the same time whose zone equals this one's.
    int32_t equals(Object* other) override;
    // when is a Calendar and this time is strictly earlier / later.
    int32_t before(Object* when);
    int32_t after(Object* when);

    // Fields to time (the fields stay as they are), time to fields.
    void computeTime();
    void computeFields();

    // ---- The table entries after the six of Object ----
    // Sets the date fields and dayOfWeek from local milliseconds.
    virtual void computeDateFields(int64_t local);
    // The Julian day of the date fields (MONTH 12 and above counts into later years) in year.
    virtual int64_t computeJulianDay(bool gregorian, int32_t year);

    // "Thu Jan 01 00:00:00 UTC 1970": day and month names, DATE, the time, the zone's ID when it has
    // one, and YEAR (four digits at least when it lies in 0..999). "(no date)" for a null calendar.
    static String* textOf(java_util_Calendar* calendar);
    // "1970 01 01 00 00 00 +0000"; "(no time)" for a null calendar.
    static String* numericTextOf(java_util_Calendar* calendar);

    // Day arithmetic. Floor divisions keep the remainder in 0..divisor-1.
    static int64_t floorDivide(int64_t numerator, int64_t denominator);
    static int64_t floorRemainder(int64_t numerator, int64_t denominator);
    static int64_t julianDayOfMillis(int64_t millis);
    static int64_t millisOfJulianDay(int64_t julianDay);
    // 1 (Sunday) .. 7.
    static int32_t dayOfWeekOfJulianDay(int64_t julianDay);

    // Forgets the shared calendar. For tests and shut-down, when the pools that held it are gone.
    static void clearStatics();

    // Packed fields: MILLISECOND bits 0-9, SECOND 10-15, MINUTE 16-21, HOUR_OF_DAY 22 and up.
    uint32_t timeFields = 0;
    // DATE bits 0-4, MONTH 5-8 (0 = January), YEAR 9-31 (signed).
    uint32_t dateFields = 0;
    int32_t dayOfWeek = 0; // 1 (Sunday) .. 7; 0 while unknown
    int64_t time = 0;      // milliseconds since 1970-01-01T00:00 UTC
    uint8_t isTimeSet = 0;
    java_util_TimeZone* zone = nullptr;
    java_util_Date* date = nullptr; // handed out by getTime
    int32_t pendingHour = -1;       // an HOUR waiting for its AM_PM
    int32_t pendingAmPm = -1;       // an AM_PM waiting for its HOUR

  private:
    // The constructor body of the shared calendar.
    void init();
    // computeTime when the time is unset; false when it threw.
    bool ensureTime();
    int32_t hourOfDay() const { return static_cast<int32_t>(timeFields) >> 22; }
    void setHourOfDay(int32_t hour) {
        timeFields = (timeFields & 0x3FFFFFu) | (static_cast<uint32_t>(hour) << 22);
    }
};

} // namespace kelvra
