/*
 * Keeps a moment both as UTC milliseconds and as calendar fields packed into two words, and
 * converts between them with the Julian calendar before the cut-over and the Gregorian one from it
 * on. Changing a field with set only marks the milliseconds stale; ensureTime recomputes them when
 * a time is next needed. Setting the milliseconds works the other way and fills the fields at
 * once. Both directions ask the zone for its offset, so a calendar needs a zone before either
 * runs. getInstance hands out one shared calendar, held by a collector root, while createAt makes
 * separate ones.
 */
#include "classlib/util/Calendar.h"

#include <limits>
#include <mutex>

#include "classlib/util/Date.h"
#include "classlib/util/TimeZone.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringBuffer.h"
#include "runtime/lang/Throwable.h"
#include "runtime/platform/Application.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/Monitors.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// Zero-based day of the year on which each month starts, indexed by month 0 to 11.
constexpr int32_t kMonthStartCommon[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int32_t kMonthStartLeap[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
// Day offsets that turn a day count into the proleptic Julian and Gregorian cycles.
constexpr int64_t kJulianCycleOffset = 719164;
// Day 0 of this count is 1 January of year 1 in the Gregorian calendar. The Julian offset is two
// larger because the Julian 1 January of year 1 falls two days earlier.
constexpr int64_t kGregorianCycleOffset = 719162;
constexpr int64_t kDaysPer400Years = 146097;
// A century has 25 four-year cycles less one leap day, 25 x 1461 - 1; four centuries get one day
// back, 4 x 36524 + 1 = 146097.
constexpr int64_t kDaysPer100Years = 36524;
constexpr int64_t kDaysPer4Years = 1461;
// A day count the other calendar rule is never tried for (the bottom of the 64-bit millisecond range).
constexpr int64_t kNeverRetriedDay = -106749550580LL;

// Answers a reference to the static itself, so callers can both read and replace it. The root
// provider is registered once, on first use, and visits whatever the static holds at each
// collection.
java_util_Calendar*& sharedCalendar() {
    static java_util_Calendar* calendar = nullptr;
    static std::once_flag rooted;
    std::call_once(rooted,
                   [] { ObjectManager::addRootProvider([](RootVisitor& roots) { roots.visit(calendar); }); });
    return calendar;
}

// a + b held at the ends of the 64-bit range.
int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b alone tells
    // which end was passed.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

bool isGregorianLeap(int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// A null zone leaves an exception pending and answers 0. The callers carry on with that 0 and
// check for the exception once, after offsetOf, before they store a result.
int32_t rawOffsetOf(java_util_TimeZone* zone) {
    if (!zone) {
        reportNullPointer();
        return 0;
    }
    return zone->getRawOffset();
}

int32_t offsetOf(java_util_TimeZone* zone, int32_t year, int32_t month, int32_t day, int32_t dayOfWeek,
                 int64_t millisInDay) {
    if (!zone) {
        reportNullPointer();
        return 0;
    }
    // The first argument is the era, 1 for AD. The cast loses nothing because callers pass a
    // remainder below one day.
    return zone->getOffset(1, year, month, day, dayOfWeek, static_cast<int32_t>(millisInDay));
}

// Two digits, a leading '0' below 10.
void appendTwoDigits(StringBuffer* text, int32_t value) {
    if (value >= 0 && value < 10) text->append(u'0');
    text->append(value);
}

// Years 0..999 take four digits.
void appendYear(StringBuffer* text, int32_t year) {
    if (year >= 0 && year < 1000) {
        // Adds one zero for each missing digit: 42 is below 1000 and 100, so it gets two zeros and
        // reads 0042; 0 gets three.
        for (int32_t limit = 1000; limit > 1 && year < limit; limit /= 10)
            text->append(u'0');
    }
    text->append(year);
}

// The pooled name of index 0..count-1, or the number when the field holds something else.
void appendName(StringBuffer* text, int32_t firstLiteral, int32_t index, int32_t count) {
    // The names must lie next to each other in the literal pool, in index order. A month field can
    // hold 12 to 15, which is then written as a number.
    if (index >= 0 && index < count)
        text->append(StringLiteralPool(firstLiteral + index));
    else
        text->append(index);
}

} // namespace

java_util_Calendar::java_util_Calendar() : Object(Cls::java_util_Calendar) {
    // The collector follows just the fields registered here; the count must match the array.
    void* const fields[] = {&zone, &date};
    registerReferenceFields(this, fields, 2);
}

// The zone has to be in place before computeFields, which asks it for offsets. A value of -1 in
// either pending field means that no half of a 12-hour time is waiting.
void java_util_Calendar::init() {
    timeFields = dateFields = 0;
    dayOfWeek = 0;
    isTimeSet = 0;
    date = nullptr;
    pendingHour = pendingAmPm = -1;
    zone = java_util_TimeZone::getDefault();
    // The device's calendar time counts whole seconds.
    time = wallClockMillis();
    isTimeSet = 1;
    computeFields();
}

java_util_Calendar* java_util_Calendar::shared() {
    java_util_Calendar*& calendar = sharedCalendar();
    if (!calendar) {
        java_util_Calendar* made = newObject<java_util_Calendar>();
        if (!made) return nullptr;
        // Stored before init runs, so the new object is already reachable from the root if init
        // causes a collection. The clock is read at this first creation; later calls answer the
        // same object with the time it then holds.
        calendar = made;
        made->init();
    }
    return calendar;
}

java_util_Calendar* java_util_Calendar::getInstance() {
    SynchronizedStatic unlocked;
    return shared();
}

java_util_Calendar* java_util_Calendar::getInstance(java_util_TimeZone* newZone) {
    SynchronizedStatic unlocked;
    java_util_Calendar* calendar = getInstance();
    if (!calendar) return nullptr;
    // This changes the shared calendar, so every holder of it sees the new zone. Fields still
    // waiting to be turned into a time are read in the new zone, unlike in setTimeZone.
    calendar->zone = newZone;
    if (!calendar->ensureTime()) return calendar;
    calendar->computeFields();
    return calendar;
}

java_util_Calendar* java_util_Calendar::createAt(java_util_TimeZone* zone, int64_t millis) {
    java_util_Calendar* calendar = newObject<java_util_Calendar>();
    if (!calendar) return nullptr;
    calendar->zone = zone;
    calendar->setTimeInMillis(millis);
    return calendar;
}

void java_util_Calendar::clearStatics() {
    // The next getInstance makes and initialises a new calendar.
    sharedCalendar() = nullptr;
}

// ---- Fields ----

int32_t java_util_Calendar::get(int32_t field) {
    switch (field) {
    case YEAR:
        // The year fills the top 23 bits, and the signed shift brings negative years back intact.
        // Month takes bits 5 to 8 and day bits 0 to 4.
        return static_cast<int32_t>(dateFields) >> 9;
    case MONTH:
        return static_cast<int32_t>((dateFields >> 5) & 0xF);
    case DATE:
        return static_cast<int32_t>(dateFields & 0x1F);
    case MINUTE:
        return static_cast<int32_t>((timeFields >> 16) & 0x3F);
    case SECOND:
        return static_cast<int32_t>((timeFields >> 10) & 0x3F);
    case MILLISECOND:
        return static_cast<int32_t>(timeFields & 0x3FF);
    case HOUR_OF_DAY:
        return hourOfDay();
    case AM_PM:
        return hourOfDay() >= 12 ? 1 : 0;
    case HOUR: {
        const int32_t hour = hourOfDay() % 12;
        // The 12-hour clock has no hour 0: both midnight and noon read as 12, and AM_PM tells them
        // apart.
        return hour == 0 ? 12 : hour;
    }
    case DAY_OF_WEEK:
        // Zero marks the weekday as unknown since the last set. Finding it goes from fields to
        // time and back, which also normalises the other fields: 31 April becomes 1 May.
        if (dayOfWeek == 0) {
            if (!ensureTime()) return 0;
            computeFields();
        }
        return dayOfWeek;
    default:
        throwNew(Cls::java_lang_ArrayIndexOutOfBoundsException);
        return 0;
    }
}

// Values are masked to their bit width, not checked against the calendar. A minute of 62 is kept
// and later carries into the hour, while 64 wraps to 0. Reading the field back gives the kept
// value until computeFields runs.
void java_util_Calendar::set(int32_t field, int32_t value) {
    isTimeSet = 0;
    dayOfWeek = 0;
    const auto bits = static_cast<uint32_t>(value);
    switch (field) {
    case YEAR:
        dateFields = (dateFields & 0x1FFu) | (bits << 9);
        break;
    case MONTH:
        dateFields = (dateFields & ~(0xFu << 5)) | ((bits & 0xFu) << 5);
        break;
    case DATE:
        dateFields = (dateFields & ~0x1Fu) | (bits & 0x1Fu);
        break;
    case MINUTE:
        timeFields = (timeFields & ~(0x3Fu << 16)) | ((bits & 0x3Fu) << 16);
        break;
    case SECOND:
        timeFields = (timeFields & ~(0x3Fu << 10)) | ((bits & 0x3Fu) << 10);
        break;
    case MILLISECOND:
        timeFields = (timeFields & ~0x3FFu) | (bits & 0x3FFu);
        break;
    case HOUR_OF_DAY:
        setHourOfDay(value % 24);
        // A full 24-hour value settles the hour, so a waiting HOUR or AM_PM must not alter it
        // later.
        pendingHour = pendingAmPm = -1;
        break;
    case HOUR: {
        // An hour without its AM_PM is kept as given until the AM_PM arrives.
        const int32_t hour = value < 12 ? value : 12;
        // HOUR and AM_PM may come in either order, and the second one completes the hour. AM_PM 1
        // then HOUR 3 gives 15; HOUR 12 then AM_PM 0 gives 0, and with AM_PM 1 it stays 12.
        if (pendingAmPm == -1) {
            setHourOfDay(hour);
            pendingHour = hour;
            break;
        }
        if (pendingAmPm == 1)
            setHourOfDay(hour == 12 ? 12 : value + 12);
        else
            setHourOfDay(hour == 12 ? 0 : hour);
        pendingHour = pendingAmPm = -1;
        break;
    }
    case AM_PM:
        if (pendingHour == -1) {
            // With no hour waiting, the packed hour is left alone until HOUR is set.
            pendingAmPm = value;
            break;
        }
        if (value == 1)
            setHourOfDay(pendingHour == 12 ? pendingHour : pendingHour + 12);
        else
            setHourOfDay(pendingHour == 12 ? 0 : pendingHour);
        pendingHour = pendingAmPm = -1;
        break;
    default:
        throwNew(Cls::java_lang_ArrayIndexOutOfBoundsException);
        break;
    }
}

// ---- Time ----

bool java_util_Calendar::ensureTime() {
    if (isTimeSet) return true;
    computeTime();
    // On failure isTimeSet stays 0, so the next call tries again. Callers return a neutral value
    // and leave the exception pending.
    if (exceptionPending(0)) return false;
    isTimeSet = 1;
    return true;
}

java_util_Date* java_util_Calendar::getTime() {
    if (!ensureTime()) return nullptr;
    dayOfWeek = 0;
    // Rebuilds the fields from the time, so out-of-range values that were set are normalised here.
    computeFields();
    if (exceptionPending(0)) return nullptr;
    if (!date) {
        date = java_util_Date::create(time);
    } else {
        // One Date object is reused for the calendar's life, so a Date answered earlier changes
        // with this call.
        date->setTime(time);
    }
    return date;
}

void java_util_Calendar::setTime(java_util_Date* newDate) {
    if (!newDate) {
        reportNullPointer();
        return;
    }
    // Only the millisecond value is taken; the Date passed in is not kept.
    setTimeInMillis(newDate->getTime());
}

int64_t java_util_Calendar::getTimeInMillis() {
    if (!ensureTime()) return 0;
    return time;
}

void java_util_Calendar::setTimeInMillis(int64_t millis) {
    time = millis;
    dayOfWeek = 0;
    isTimeSet = 1;
    computeFields();
}

void java_util_Calendar::setTimeZone(java_util_TimeZone* newZone) {
    // Settles the time in the old zone first, so the moment stays the same and only the fields
    // move to the new zone.
    if (!ensureTime()) return;
    zone = newZone;
    computeFields();
}

int32_t java_util_Calendar::equals(Object* other) {
    if (other == this) return 1;
    if (!instanceOf(other, Cls::java_util_Calendar)) return 0;
    auto* that = static_cast<java_util_Calendar*>(other);
    if (!ensureTime() || !that->ensureTime()) return 0;
    // Equality needs the same moment and equal zones, whereas before and after compare the moment
    // alone.
    if (time != that->time) return 0;
    if (!zone) return that->zone == nullptr ? 1 : 0;
    return zone->equals(that->zone);
}

int32_t java_util_Calendar::before(Object* when) {
    if (!instanceOf(when, Cls::java_util_Calendar)) return 0;
    auto* that = static_cast<java_util_Calendar*>(when);
    if (!ensureTime() || !that->ensureTime()) return 0;
    return time < that->time ? 1 : 0;
}

int32_t java_util_Calendar::after(Object* when) {
    if (!instanceOf(when, Cls::java_util_Calendar)) return 0;
    auto* that = static_cast<java_util_Calendar*>(when);
    if (!ensureTime() || !that->ensureTime()) return 0;
    return time > that->time ? 1 : 0;
}

// ---- Arithmetic ----

int64_t java_util_Calendar::floorDivide(int64_t numerator, int64_t denominator) {
    // Rounds down where plain division rounds toward zero: with a day as denominator, -1 gives day
    // -1, not 0. Adding 1 first keeps exact multiples right, so exactly one day before the epoch
    // is also -1. The denominator must be positive.
    return numerator >= 0 ? numerator / denominator : (numerator + 1) / denominator - 1;
}

// Equal to numerator - quotient x denominator, without the product, which overflows at the bottom of
// the 64-bit range.
int64_t java_util_Calendar::floorRemainder(int64_t numerator, int64_t denominator) {
    const int64_t remainder = numerator % denominator;
    return remainder < 0 ? remainder + denominator : remainder;
}

int64_t java_util_Calendar::julianDayOfMillis(int64_t millis) {
    return floorDivide(millis, kMillisPerDay) + kEpochJulianDay;
}

int64_t java_util_Calendar::millisOfJulianDay(int64_t julianDay) {
    return (julianDay - kEpochJulianDay) * kMillisPerDay;
}

int32_t java_util_Calendar::dayOfWeekOfJulianDay(int64_t julianDay) {
    // Julian day 0 was a Monday, so it gives 1 here and 2 in the result, where 1 is Sunday.
    int64_t remainder = (julianDay + 1) % 7;
    if (remainder < 0) remainder += 7;
    return static_cast<int32_t>(remainder) + 1;
}

int64_t java_util_Calendar::computeJulianDay(bool gregorian, int32_t year) {
    int64_t month = get(MONTH);
    const int64_t dayOfMonth = get(DATE);
    int64_t fullYear = year;
    // Months 12 to 15 count into the following year.
    if (month >= 12) {
        fullYear += month / 12;
        month %= 12;
    }
    const int64_t y = fullYear - 1;
    // Counts 365 days for each full year before this one plus a leap day every fourth year, which
    // is the Julian rule.
    int64_t day = kJulianDayBase + 365 * y + floorDivide(y, 4);
    const bool leap = gregorian ? isGregorianLeap(fullYear) : fullYear % 4 == 0;
    // Drops the century leap days the Gregorian rule omits. For 1582, y is 1581 and this adds 3 -
    // 15 + 2 = -10, the ten days between the calendars at the cut-over.
    if (gregorian) day += floorDivide(y, 400) - floorDivide(y, 100) + 2;
    return day + (leap ? kMonthStartLeap : kMonthStartCommon)[month] + dayOfMonth;
}

void java_util_Calendar::computeTime() {
    const int32_t year = get(YEAR);
    bool gregorian = year >= 1582;
    int64_t day = computeJulianDay(gregorian, year);
    int64_t ms = millisOfJulianDay(day);
    // Dates of 1582 before the cut-over are Julian; a year before 1582 can still reach past it only
    // through months and days out of range.
    if (gregorian != (ms >= kGregorianCutover) && day != kNeverRetriedDay) {
        // 1 March 1582 is first taken as Gregorian, lands before the cut-over, and is worked out
        // again as Julian, ten days later.
        gregorian = !gregorian;
        day = computeJulianDay(gregorian, year);
        ms = millisOfJulianDay(day);
    }
    const int64_t hour = (timeFields >> 22) & 0x1F;
    ms += ((hour * 60 + get(MINUTE)) * 60 + get(SECOND)) * 1000 + get(MILLISECOND);
    const int32_t raw = rawOffsetOf(zone);
    // The zone wants the local time of day, so this is taken before any offset is removed.
    const int64_t millisInDay = floorRemainder(ms, kMillisPerDay);
    const int32_t offset =
        offsetOf(zone, year, get(MONTH), get(DATE), dayOfWeekOfJulianDay(day), millisInDay);
    if (exceptionPending(0)) return;
    const int64_t dst = int64_t{offset} - raw;
    // The two subtractions together remove the full offset. With a raw offset of one hour and one
    // hour of daylight time, local 12:00 becomes 10:00 UTC.
    time = ms - raw - dst;
}

void java_util_Calendar::computeFields() {
    const int32_t raw = rawOffsetOf(zone);
    const int64_t local = saturatingAdd(time, raw);
    // The date in standard time comes first, because the zone needs it, and the weekday it sets,
    // to decide on daylight time.
    computeDateFields(local);
    int64_t millisInDay = floorRemainder(local, kMillisPerDay);
    const int32_t offset = offsetOf(zone, get(YEAR), get(MONTH), get(DATE), dayOfWeek, millisInDay);
    if (exceptionPending(0)) return;
    const int64_t dst = int64_t{offset} - raw;
    millisInDay += dst;
    // Daylight time can push the local time into the next day.
    if (millisInDay >= kMillisPerDay) {
        computeDateFields(saturatingAdd(local, dst));
        millisInDay -= kMillisPerDay;
    }
    const auto inDay = static_cast<uint32_t>(millisInDay);
    // Same layout as get and set use: milliseconds from bit 0, seconds from bit 10, minutes from
    // bit 16, hours from bit 22.
    timeFields = (inDay % 1000) | ((inDay / 1000) % 60) << 10 | ((inDay / 60000) % 60) << 16 |
                 ((inDay / 3600000) & 0x1F) << 22;
}

void java_util_Calendar::computeDateFields(int64_t local) {
    const int64_t days = floorDivide(local, kMillisPerDay);
    int64_t year = 0;
    int64_t dayOfYear = 0;
    int64_t rawDayOfWeek = 0;
    bool leap = false;
    if (local < kGregorianCutover) {
        const int64_t j = days + kJulianCycleOffset;
        // The days are counted from year 1, so a first day of 0 gives (0 + 366) x 4 / 1461 = 1.
        // Rounding down keeps this right for years before 1.
        year = floorDivide((j + 366) * 4, kDaysPer4Years);
        dayOfYear = j - 365 * year - floorDivide(year - 1, 4) + 365;
        leap = year % 4 == 0;
        rawDayOfWeek = (j - 1) % 7;
    } else {
        const int64_t g = days + kGregorianCycleOffset;
        const int64_t q400 = floorDivide(g, kDaysPer400Years);
        int64_t rest = floorRemainder(g, kDaysPer400Years);
        const int64_t q100 = rest / kDaysPer100Years;
        rest %= kDaysPer100Years;
        const int64_t q4 = rest / kDaysPer4Years;
        rest %= kDaysPer4Years;
        const int64_t q1 = rest / 365;
        rest %= 365;
        // Counts the complete years. For 1 January 1970, g is 719162 and the quotients are 4, 3,
        // 17 and 1, giving 1969; the step below makes it 1970 with day of year 0.
        year = 400 * q400 + 100 * q100 + 4 * q4 + q1;
        // A quotient of 4 is the last day of a leap cycle: the year is complete already.
        if (q100 != 4 && q1 != 4) {
            ++year;
            dayOfYear = rest;
        } else {
            // 31 December 2000 has q100 = 4, so the sum is already 2000 and the day is the 366th,
            // index 365.
            dayOfYear = 365;
        }
        leap = isGregorianLeap(year);
        rawDayOfWeek = (g + 1) % 7;
    }
    int64_t correction = 0;
    // Treats February as if it had 30 days, so that one linear formula finds the month. 1 March of
    // a common year is day 59, corrected to 61, and (12 x 61 + 6) / 367 = 2.
    if (dayOfYear >= (leap ? 60 : 59)) correction = leap ? 1 : 2;
    const int64_t month = (12 * (dayOfYear + correction) + 6) / 367;
    const int64_t dayOfMonth = dayOfYear - (leap ? kMonthStartLeap : kMonthStartCommon)[month] + 1;
    // The remainder can be negative for days before year 1; -1 becomes 7, Saturday.
    dayOfWeek = static_cast<int32_t>(rawDayOfWeek < 0 ? rawDayOfWeek + 8 : rawDayOfWeek + 1);
    dateFields = (static_cast<uint32_t>(year) << 9) | (static_cast<uint32_t>(month) << 5) |
                 static_cast<uint32_t>(dayOfMonth);
}

// ---- Texts ----

String* java_util_Calendar::textOf(java_util_Calendar* calendar) {
    if (!calendar) return StringLiteralPool(pool::kNoDate);
    // Asked for first because it may recompute and normalise the fields that are read below.
    const int32_t day = calendar->get(DAY_OF_WEEK);
    if (exceptionPending(0)) return nullptr;
    StringBuffer* text = StringBuffer::create(32);
    if (!text) return nullptr;
    appendName(text, pool::kDaySun, day - 1, 7);
    text->append(u' ');
    appendName(text, pool::kMonthJan, calendar->get(MONTH), 12);
    text->append(u' ');
    appendTwoDigits(text, calendar->get(DATE));
    text->append(u' ');
    appendTwoDigits(text, calendar->get(HOUR_OF_DAY));
    text->append(u':');
    appendTwoDigits(text, calendar->get(MINUTE));
    text->append(u':');
    appendTwoDigits(text, calendar->get(SECOND));
    text->append(u' ');
    String* id = calendar->zone ? calendar->zone->getID() : nullptr;
    if (!id) id = StringLiteralPool(pool::kEmpty);
    if (id && id->length() > 0) {
        text->append(id);
        text->append(u' ');
    }
    appendYear(text, calendar->get(YEAR));
    return text->toString();
}

String* java_util_Calendar::numericTextOf(java_util_Calendar* calendar) {
    if (!calendar) return StringLiteralPool(pool::kNoTime);
    StringBuffer* text = StringBuffer::create(32);
    if (!text) return nullptr;
    appendYear(text, calendar->get(YEAR));
    // Months are stored from 0 and written from 1. The fields are written as they stand, with no
    // recomputation.
    for (int32_t value : {calendar->get(MONTH) + 1, calendar->get(DATE), calendar->get(HOUR_OF_DAY),
                          calendar->get(MINUTE), calendar->get(SECOND)}) {
        text->append(u' ');
        appendTwoDigits(text, value);
    }
    text->append(u' ');
    const int32_t raw = calendar->zone ? calendar->zone->getRawOffset() : 0;
    text->append(raw < 0 ? u'-' : u'+');
    // Widened before negating, so the smallest int does not overflow. A raw offset of -12600000
    // gives 210 minutes and is written as -0330.
    const int64_t minutes = (raw < 0 ? -int64_t{raw} : int64_t{raw}) / 60000;
    appendTwoDigits(text, static_cast<int32_t>(minutes / 60));
    appendTwoDigits(text, static_cast<int32_t>(minutes % 60));
    return text->toString();
}

} // namespace kelvra
