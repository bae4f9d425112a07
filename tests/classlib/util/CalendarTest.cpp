/*
 * Checks the calendar in both directions: an instant is set and its fields are read, then the
 * fields are set on another calendar and the instant is read back. Setting a field only marks the
 * time as unset, and the next read of the instant computes it in the calendar's zone.
 * C::getInstance hands out one shared object whose instant and zone are seen by all its users and
 * by the text of dates. Most tests therefore use calendars of their own, and those that change the
 * shared zone put the default back.
 */
#include "classlib/util/Calendar.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "classlib/util/Date.h"
#include "classlib/util/TimeZone.h"
#include "host/Clock.h"
#include "tests/classlib/util/TimeFixture.h"

namespace kelvra {
namespace {

using test::takePending;
using C = java_util_Calendar;
using test::str;
using test::text;

// 64 bits wide because 25 days of milliseconds already exceed an int32.
constexpr int64_t kDay = 86400000;
constexpr int32_t kHour = 3600000;

// Month counts from 0 and dayOfWeek from 1 for Sunday, as in the calendar, so January is 0 and a
// Thursday is 5. The member order is the one used by the brace lists below.
struct Fields {
    int32_t year, month, date, dayOfWeek, hour, minute, second, millisecond;
};

bool operator==(const Fields& a, const Fields& b) {
    return a.year == b.year && a.month == b.month && a.date == b.date && a.dayOfWeek == b.dayOfWeek &&
           a.hour == b.hour && a.minute == b.minute && a.second == b.second && a.millisecond == b.millisecond;
}

// The month is printed from 1, so a failure message reads like an ordinary date.
std::ostream& operator<<(std::ostream& out, const Fields& f) {
    return out << f.year << "-" << f.month + 1 << "-" << f.date << " dow " << f.dayOfWeek << " " << f.hour
               << ":" << f.minute << ":" << f.second << "." << f.millisecond;
}

// The calendar date of a Julian day number (positive) by the published conversion, independent of the
// library's arithmetic: Gregorian from the cut-over on, Julian before it.
Fields expectedFields(int64_t millis) {
    // Rounds toward minus infinity, where plain division rounds toward zero. For -1 this is 0 /
    // kDay - 1 = -1, the day before the epoch, and for exactly -kDay it is also -1.
    const int64_t days = millis >= 0 ? millis / kDay : (millis + 1) / kDay - 1;
    // Always from 0 to kDay - 1: for -1 it is 86399999, the last millisecond of the day.
    const int64_t inDay = millis - days * kDay;
    // 2440588 is the Julian day number of 1970-01-01.
    const int64_t jdn = days + 2440588;
    int64_t f = jdn + 1401;
    // Adds the days by which the Gregorian calendar is ahead. On day 2299161 the first division
    // gives 64, and 64 * 3 / 4 - 38 = 10, the ten dates left out in October 1582. For 1970 the
    // result is 13.
    if (jdn >= 2299161) f += (((4 * jdn + 274277) / 146097) * 3) / 4 - 38;
    // From here on years begin in March, which puts the leap day last. For the epoch f is 2442002,
    // e % 1461 is 1226 and h is 1532, which gives day 1, month 1 and year 1970.
    const int64_t e = 4 * f + 3;
    const int64_t h = 5 * ((e % 1461) / 4) + 2;
    const int64_t day = (h % 153) / 5 + 1;
    const int64_t month = (h / 153 + 2) % 12 + 1;
    const int64_t year = e / 1461 - 4716 + (12 + 2 - month) / 12;
    // The month goes back to counting from 0. The weekday of the epoch is 2440589 % 7 + 1 = 5, a
    // Thursday.
    return Fields{static_cast<int32_t>(year),
                  static_cast<int32_t>(month - 1),
                  static_cast<int32_t>(day),
                  static_cast<int32_t>((jdn + 1) % 7 + 1),
                  static_cast<int32_t>(inDay / kHour),
                  static_cast<int32_t>(inDay / 60000 % 60),
                  static_cast<int32_t>(inDay / 1000 % 60),
                  static_cast<int32_t>(inDay % 1000)};
}

class CalendarTest : public test::TimeFixture {
  protected:
    static Fields fieldsOf(C* calendar) {
        return Fields{calendar->get(C::YEAR),        calendar->get(C::MONTH),       calendar->get(C::DATE),
                      calendar->get(C::DAY_OF_WEEK), calendar->get(C::HOUR_OF_DAY), calendar->get(C::MINUTE),
                      calendar->get(C::SECOND),      calendar->get(C::MILLISECOND)};
    }
    // Leaves out dayOfWeek, which is derived and which set() refuses. The other seven fields are
    // all replaced, so nothing from the calendar's earlier instant remains. A passing combination
    // such as February 31 between two calls does no harm, because nothing is computed until the
    // time is read.
    static void setFields(C* calendar, const Fields& f) {
        calendar->set(C::YEAR, f.year);
        calendar->set(C::MONTH, f.month);
        calendar->set(C::DATE, f.date);
        calendar->set(C::HOUR_OF_DAY, f.hour);
        calendar->set(C::MINUTE, f.minute);
        calendar->set(C::SECOND, f.second);
        calendar->set(C::MILLISECOND, f.millisecond);
    }
    // A calendar of the default zone (offset 0), made without the shared one.
    static C* utcCalendar(int64_t millis = 0) {
        return C::createAt(java_util_TimeZone::getDefault(), millis);
    }
};

TEST_F(CalendarTest, InstantsAcrossTheEpochLeapYearsAndTheCutOver) {
    struct Case {
        const char* name;
        int64_t millis;
        Fields fields;
    };
    // The weekdays run on across the cut-over: October 4 is a Thursday (5), and the next day,
    // October 15, is a Friday (6).
    const Case cases[] = {
        {"epoch", 0, {1970, 0, 1, 5, 0, 0, 0, 0}},
        {"just before the epoch", -1, {1969, 11, 31, 4, 23, 59, 59, 999}},
        {"2000 is leap", 951782400000, {2000, 1, 29, 3, 0, 0, 0, 0}},
        {"1900 is not leap", -2203891200000, {1900, 2, 1, 5, 0, 0, 0, 0}},
        {"first Gregorian day", C::kGregorianCutover, {1582, 9, 15, 6, 0, 0, 0, 0}},
        {"last Julian day", C::kGregorianCutover - kDay, {1582, 9, 4, 5, 0, 0, 0, 0}},
        {"last Julian millisecond", C::kGregorianCutover - 1, {1582, 9, 4, 5, 23, 59, 59, 999}},
        {"1500 is leap (Julian)", -14825894400000, {1500, 1, 29, 7, 0, 0, 0, 0}},
        {"2^31 seconds", 2147483648000, {2038, 0, 19, 3, 3, 14, 8, 0}},
        {"with milliseconds", 1234567890123, {2009, 1, 13, 6, 23, 31, 30, 123}},
    };
    C* calendar = utcCalendar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calendar->setTimeInMillis(c.millis);
        EXPECT_EQ(fieldsOf(calendar), c.fields);
        // Starts 12 seconds and 345 milliseconds after the epoch, so a field that setFields failed
        // to replace would change the result.
        C* rebuilt = utcCalendar(12345);
        setFields(rebuilt, c.fields);
        EXPECT_EQ(rebuilt->getTimeInMillis(), c.millis);
        EXPECT_EQ(takePending(), "none");
    }
}

TEST_F(CalendarTest, FieldsAndTimeAgreeWithAnIndependentConversionOverCenturies) {
    C* calendar = utcCalendar();
    C* rebuilt = utcCalendar();
    // An odd step, so the times of day and days of week vary.
    const int64_t step = 37 * kDay + 5 * kHour + 61001;
    int32_t checked = 0;
    // About 13,700 steps. 37 days move the weekday on by two each time, and the extra 5 hours and
    // 61.001 seconds shift every time field.
    for (int64_t t = -30610224000000; t < 13569465600000; t += step) { // 1000-01-01 to 2400-01-01
        calendar->setTimeInMillis(t);
        const Fields expected = expectedFields(t);
        // ASSERT stops at the first difference, since a wrong rule would otherwise fail thousands
        // of times.
        ASSERT_EQ(fieldsOf(calendar), expected) << "at " << t;
        setFields(rebuilt, expected);
        ASSERT_EQ(rebuilt->getTimeInMillis(), t) << expected;
        ++checked;
    }
    // Guards against a changed range or step that would let the loop pass after checking very
    // little.
    EXPECT_GT(checked, 10000);
}

TEST_F(CalendarTest, LeapDaysByRule) {
    struct Case {
        int32_t year;
        bool leap;
    };
    // Years before 1582 follow the Julian rule, later ones the Gregorian.
    const Case cases[] = {{1500, true},  {1300, true}, {1581, false}, {1600, true},  {1700, false},
                          {1900, false}, {2000, true}, {2004, true},  {2100, false}, {2009, false}};
    C* calendar = utcCalendar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        // Sets February 29 in every year. Where the day does not exist, the conversion counts on
        // to March 1. Noon keeps the instant well inside the day.
        setFields(calendar, Fields{c.year, 1, 29, 0, 12, 0, 0, 0});
        // After set, get returns the value as stored, so it would answer 29 in any year. Passing
        // the instant through the calendar makes it derive the fields anew.
        calendar->setTimeInMillis(calendar->getTimeInMillis());
        EXPECT_EQ(calendar->get(C::MONTH), c.leap ? 1 : 2);
        EXPECT_EQ(calendar->get(C::DATE), c.leap ? 29 : 1);
    }
}

TEST_F(CalendarTest, JulianDayNumbers) {
    C* calendar = utcCalendar();
    setFields(calendar, Fields{1970, 0, 1, 0, 0, 0, 0, 0});
    // The flag chooses the Gregorian rule, and the year is passed in, while month and day come
    // from the fields just set.
    EXPECT_EQ(calendar->computeJulianDay(true, 1970), 2440588);
    setFields(calendar, Fields{1582, 9, 4, 0, 0, 0, 0, 0});
    // One less than 2299161, the first Gregorian day, although the two dates are eleven apart.
    EXPECT_EQ(calendar->computeJulianDay(false, 1582), 2299160);
    // MONTH 12 is January of the next year; DATE 0 the last day of the month before.
    setFields(calendar, Fields{2008, 12, 1, 0, 0, 0, 0, 0});
    // daysFromCivil counts months from 1 and MONTH counts from 0, so the same month is written as
    // two different numbers here.
    EXPECT_EQ(calendar->computeJulianDay(true, 2008), 2440588 + test::daysFromCivil(2009, 1, 1));
    setFields(calendar, Fields{2009, 2, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(calendar->computeJulianDay(true, 2009), 2440588 + test::daysFromCivil(2009, 2, 28));

    EXPECT_EQ(C::dayOfWeekOfJulianDay(2440588), 5);
    EXPECT_EQ(C::dayOfWeekOfJulianDay(-1), 1); // Julian day 0 was a Monday
    // Day -2 needs a remainder that is never negative: -1 modulo 7 is 6, which gives 7, Saturday.
    // C++'s own remainder would give 0, which is no weekday.
    EXPECT_EQ(C::dayOfWeekOfJulianDay(-2), 7);
    // One millisecond before the epoch already belongs to the day before.
    EXPECT_EQ(C::julianDayOfMillis(-1), 2440587);
    EXPECT_EQ(C::millisOfJulianDay(2440589), kDay);
    // C++ itself gives -3 and -1 here. The floor versions keep a * b + r equal to the input with r
    // never negative.
    EXPECT_EQ(C::floorDivide(-7, 2), -4);
    EXPECT_EQ(C::floorRemainder(-7, 2), 1);
}

TEST_F(CalendarTest, HourAndAmPmWaitForEachOther) {
    struct Set {
        int32_t field, value;
    };
    struct Case {
        const char* name;
        std::vector<Set> sets;
        int32_t hourOfDay, hour, amPm;
    };
    // HOUR runs from 1 to 12, so midnight and noon both read as 12 and AM_PM tells them apart.
    // Whichever of the two is set first waits for the other: 7 with PM is 7 + 12 = 19, 12 with AM
    // is 0, and 12 with PM stays 12. In the last case setting HOUR_OF_DAY discards the waiting PM,
    // so the later 4 means 4 in the morning.
    const Case cases[] = {
        {"midnight", {{C::HOUR_OF_DAY, 0}}, 0, 12, 0},
        {"noon", {{C::HOUR_OF_DAY, 12}}, 12, 12, 1},
        {"hour of day cut to a day", {{C::HOUR_OF_DAY, 30}}, 6, 6, 0},
        {"hour then PM", {{C::HOUR, 7}, {C::AM_PM, 1}}, 19, 7, 1},
        {"hour then AM", {{C::HOUR, 7}, {C::AM_PM, 0}}, 7, 7, 0},
        {"PM then 12", {{C::AM_PM, 1}, {C::HOUR, 12}}, 12, 12, 1},
        {"AM then 12", {{C::AM_PM, 0}, {C::HOUR, 12}}, 0, 12, 0},
        {"12 then AM", {{C::HOUR, 12}, {C::AM_PM, 0}}, 0, 12, 0},
        {"12 then PM", {{C::HOUR, 12}, {C::AM_PM, 1}}, 12, 12, 1},
        {"PM then 3", {{C::AM_PM, 1}, {C::HOUR, 3}}, 15, 3, 1},
        {"hour alone", {{C::HOUR, 9}}, 9, 9, 0},
        {"hour above 12 is 12", {{C::HOUR, 15}}, 12, 12, 1},
        {"AM_PM alone changes nothing", {{C::HOUR_OF_DAY, 5}, {C::AM_PM, 1}}, 5, 5, 0},
        {"hour of day drops a waiting AM_PM", {{C::AM_PM, 1}, {C::HOUR_OF_DAY, 2}, {C::HOUR, 4}}, 4, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new calendar for each case, since a waiting HOUR or AM_PM would carry over into the
        // next one. It starts at midnight.
        C* calendar = utcCalendar();
        for (const Set& s : c.sets)
            calendar->set(s.field, s.value);
        EXPECT_EQ(calendar->get(C::HOUR_OF_DAY), c.hourOfDay);
        EXPECT_EQ(calendar->get(C::HOUR), c.hour);
        EXPECT_EQ(calendar->get(C::AM_PM), c.amPm);
    }
}

TEST_F(CalendarTest, FieldErrorsAndValuesCutToTheirBits) {
    C* calendar = utcCalendar(5 * kDay);
    // The weekday follows from the date, so it can be read but not set.
    calendar->set(C::DAY_OF_WEEK, 3);
    EXPECT_EQ(takePending(), "java_lang_ArrayIndexOutOfBoundsException: ");
    EXPECT_EQ(calendar->isTimeSet, 0); // unset before the throw
    EXPECT_EQ(calendar->dayOfWeek, 0);
    // None of these numbers names a field that get can answer. The result is 0 with an exception
    // pending, so the 0 alone does not tell.
    for (int32_t field : {0, 3, 4, 6, 8, 15, -1}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(calendar->get(field), 0);
        EXPECT_EQ(takePending(), "java_lang_ArrayIndexOutOfBoundsException: ");
    }

    calendar->set(C::DATE, 40);
    // DATE keeps 5 bits: 40 - 32 = 8. MINUTE keeps 6, so 70 - 64 = 6, and MILLISECOND keeps 10, so
    // 1030 - 1024 = 6. The values wrap and are not carried into the next larger field.
    EXPECT_EQ(calendar->get(C::DATE), 8);
    calendar->set(C::MINUTE, 70);
    EXPECT_EQ(calendar->get(C::MINUTE), 6);
    calendar->set(C::MILLISECOND, 1030);
    EXPECT_EQ(calendar->get(C::MILLISECOND), 6);
    calendar->set(C::YEAR, -44);
    // The year is signed and is not cut like the others.
    EXPECT_EQ(calendar->get(C::YEAR), -44);

    // A MONTH or DATE out of range reaches the zone, which refuses it.
    setFields(calendar, Fields{2009, 12, 1, 0, 0, 0, 0, 0});
    // computeJulianDay would take month 12 as January of the next year. The refusal comes from the
    // zone when it is asked for its offset.
    EXPECT_EQ(calendar->getTimeInMillis(), 0);
    EXPECT_EQ(takePending(), "java_lang_IllegalArgumentException: Illegal month 12");
    // A failed computation leaves the time unset, so the next read tries again.
    EXPECT_EQ(calendar->isTimeSet, 0);
    setFields(calendar, Fields{2009, 3, 0, 0, 0, 0, 0, 0});
    // getTime needs the instant first, so the same failure gives null here.
    EXPECT_EQ(calendar->getTime(), nullptr);
    EXPECT_EQ(takePending(), "java_lang_IllegalArgumentException: ");
}

TEST_F(CalendarTest, TheSharedCalendarStartsAtTheWallClockAndTakesAZoneForEveryone) {
    // The clock is read on both sides of the first getInstance, so the calendar's start has to lie
    // between the two readings.
    const int64_t before = host::wallClockMillis();
    C* calendar = C::getInstance();
    const int64_t after = host::wallClockMillis();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(C::getInstance(), calendar);
    EXPECT_EQ(calendar->getTimeZone(), java_util_TimeZone::getDefault());
    // The shared calendar starts on a whole second, so it may be up to 999 ms earlier than the
    // first reading.
    EXPECT_GE(calendar->getTimeInMillis(), before / 1000 * 1000);
    EXPECT_LE(calendar->getTimeInMillis(), after);
    EXPECT_EQ(calendar->getTimeInMillis() % 1000, 0);

    calendar->setTimeInMillis(0);
    java_util_TimeZoneImpl* east = java_util_TimeZoneImpl::create(5 * kHour, str("E"));
    // Passing a zone makes no new calendar: it changes the zone of the one everybody holds.
    EXPECT_EQ(C::getInstance(east), calendar);
    EXPECT_EQ(calendar->getTimeZone(), east);
    EXPECT_EQ(calendar->getTimeInMillis(), 0); // the instant stays
    EXPECT_EQ(calendar->get(C::HOUR_OF_DAY), 5);

    // setTimeZone keeps the instant too; fields set but not yet turned into a time count in the old zone.
    calendar->set(C::HOUR_OF_DAY, 7);
    // The 7 o'clock was set in the zone of +5 hours, so the time is settled as 02:00 UTC before
    // the zone changes. Computing it afterwards would give 7 hours. This also returns the shared
    // calendar to its default zone.
    calendar->setTimeZone(java_util_TimeZone::getDefault());
    EXPECT_EQ(calendar->getTimeInMillis(), 2 * kHour);
    EXPECT_EQ(calendar->get(C::HOUR_OF_DAY), 2);
}

TEST_F(CalendarTest, DaylightTimeMovesTheFieldsBothWays) {
    // One hour ahead of UTC, with one more hour from the last Sunday of March to the last Sunday
    // of October. Months count from 0, so these are 2 and 9, and -1 with weekday 1 means the last
    // Sunday.
    java_util_TimeZoneImpl* zone =
        java_util_TimeZoneImpl::create(kHour, str("CET"), 2, -1, 1, kHour, 9, -1, 1, 2 * kHour, kHour);
    ASSERT_NE(zone, nullptr);
    struct Case {
        int64_t millis;
        Fields local;
    };
    const Case cases[] = {
        {1232020800000, {2009, 0, 15, 5, 13, 0, 0, 0}},        // 2009-01-15T12:00Z, standard
        {1246449600000, {2009, 6, 1, 4, 14, 0, 0, 0}},         // 2009-07-01T12:00Z, daylight
        {1246485600000 - kHour, {2009, 6, 1, 4, 23, 0, 0, 0}}, // 21:00Z
        {1246485600000, {2009, 6, 2, 5, 0, 0, 0, 0}},          // 22:00Z: daylight pushes past midnight
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.millis);
        C* calendar = C::createAt(zone, c.millis);
        EXPECT_EQ(fieldsOf(calendar), c.local);
        C* rebuilt = C::createAt(zone, 0);
        setFields(rebuilt, c.local);
        // The way back has to find the same daylight hour from local fields alone and take off
        // both offsets. Local midnight of July 2 is 22:00 UTC on July 1.
        EXPECT_EQ(rebuilt->getTimeInMillis(), c.millis);
    }
}

TEST_F(CalendarTest, ExtremeTimesStayDefined) {
    java_util_TimeZoneImpl* east = java_util_TimeZoneImpl::create(kHour, str("E"));
    java_util_TimeZoneImpl* west = java_util_TimeZoneImpl::create(-kHour, str("W"));
    // At these limits, adding an hour to the maximum or taking one from the minimum would leave
    // the int64 range. Both zones are tried so that each end meets an offset that points outward.
    for (int64_t t : {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}) {
        for (java_util_TimeZone* zone :
             {static_cast<java_util_TimeZone*>(east), static_cast<java_util_TimeZone*>(west)}) {
            C* calendar = C::createAt(zone, t);
            ASSERT_NE(calendar, nullptr);
            // Only the ranges are checked, because no exact date is promised this far out.
            EXPECT_GE(calendar->get(C::MONTH), 0);
            EXPECT_LE(calendar->get(C::MONTH), 11);
            EXPECT_GE(calendar->get(C::DAY_OF_WEEK), 1);
            EXPECT_EQ(takePending(), "none");
        }
    }
}

TEST_F(CalendarTest, EqualsBeforeAndAfterCompareInstants) {
    C* a = utcCalendar(1000);
    // The offset is the same as the default zone's, so only the zone itself differs.
    C* b = C::createAt(java_util_TimeZoneImpl::create(0, str("other")), 1000);
    C* c = utcCalendar(2000);
    EXPECT_EQ(a->equals(a), 1);
    EXPECT_EQ(a->equals(utcCalendar(1000)), 1);
    EXPECT_EQ(a->equals(b), 0); // same instant, another zone
    EXPECT_EQ(a->equals(c), 0);
    EXPECT_EQ(a->equals(str("x")), 0);
    EXPECT_EQ(a->equals(nullptr), 0);
    EXPECT_EQ(a->before(c), 1);
    EXPECT_EQ(c->before(a), 0);
    EXPECT_EQ(c->after(a), 1);
    // The comparison is strict: an instant is not after itself.
    EXPECT_EQ(a->after(a), 0);
    EXPECT_EQ(a->before(java_util_Date::create(5000)), 0); // only Calendars compare
    // An unset time is computed first.
    c->set(C::SECOND, 1);
    // Setting the second of 2000 ms to 1 makes it 1000 ms, but the instant is not computed yet.
    // equals has to settle it before comparing.
    EXPECT_EQ(c->equals(a), 1);
}

TEST_F(CalendarTest, EachDateKeepsItsOwnTime) {
    java_util_Date* first = java_util_Date::create(1000);
    C* shared = C::getInstance();
    // Moves the shared calendar far away from both dates, so a date that kept its time in there
    // would show it.
    shared->setTimeInMillis(77 * kDay);
    java_util_Date* second = java_util_Date::create(5000);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getTime(), 1000);
    EXPECT_EQ(second->getTime(), 5000);
    EXPECT_EQ(first->calendar, shared);
    // Printing works through the shared calendar, to which each date points, and puts that
    // calendar's own instant back afterwards.
    EXPECT_EQ(text(first->toString()), "Thu Jan 01 00:00:01 1970");
    second->setTime(-1);
    EXPECT_EQ(first->getTime(), 1000);
    EXPECT_EQ(shared->getTimeInMillis(), 77 * kDay); // neither making, changing nor printing moved it

    EXPECT_EQ(first->equals(java_util_Date::create(1000)), 1);
    EXPECT_EQ(first->equals(second), 0);
    EXPECT_EQ(first->equals(nullptr), 0);
    EXPECT_EQ(first->equals(shared), 0);
    // The hash is the high 32 bits XOR the low 32 bits. For -1 both halves are all ones, which
    // gives 0.
    EXPECT_EQ(java_util_Date::create(0x123456789ALL)->hashCode(), 0x12 ^ 0x3456789A);
    EXPECT_EQ(java_util_Date::create(-1)->hashCode(), 0);

    // The calendar's Date is made once and follows the calendar.
    java_util_Date* handed = shared->getTime();
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->getTime(), 77 * kDay);
    shared->setTimeInMillis(3);
    EXPECT_EQ(shared->getTime(), handed);
    EXPECT_EQ(handed->getTime(), 3);
    // Takes the time out of the date given. The calendar does not adopt the date itself.
    shared->setTime(first);
    EXPECT_EQ(shared->getTimeInMillis(), 1000);
}

TEST_F(CalendarTest, TheTextForms) {
    java_util_Date* date = java_util_Date::create(1234567890123);
    EXPECT_EQ(text(date->toString()), "Fri Feb 13 23:31:30 2009");
    // The zone of the shared calendar names itself in the text.
    ObjectArray* ids = java_util_TimeZone::getAvailableIDs();
    ASSERT_NE(ids, nullptr);
    java_util_TimeZoneImpl* utc = java_util_TimeZoneImpl::create(0, static_cast<String*>((*ids)[1]));
    // Dates are printed in the shared calendar's zone, so changing it alters the text of a date
    // that already exists.
    C::getInstance(utc);
    EXPECT_EQ(text(date->toString()), "Fri Feb 13 23:31:30 UTC 2009");
    C::getInstance(java_util_TimeZone::getDefault());

    struct Case {
        int32_t year;
        const char* ending;
    };
    // Years are padded to four digits but not cut, so 12345 keeps all five.
    for (const Case c : {Case{7, " 0007"}, Case{999, " 0999"}, Case{2009, " 2009"}, Case{12345, " 12345"}}) {
        SCOPED_TRACE(c.year);
        C* calendar = utcCalendar();
        setFields(calendar, Fields{c.year, 5, 1, 0, 8, 5, 9, 0});
        const std::string shown = text(java_util_Date::create(calendar->getTimeInMillis())->toString());
        // Skips the weekday and its space, 4 characters, and takes month, day and time, which are
        // 15. The weekday is not compared, since it differs with each year.
        EXPECT_EQ(shown.substr(4, 15), "Jun 01 08:05:09");
        EXPECT_EQ(shown.substr(shown.size() - std::string(c.ending).size()), c.ending);
    }

    // Three and a half hours behind UTC puts the epoch at 20:30 on the evening before. The offset
    // is written as hours and minutes, -0330, and not as a decimal.
    C* calendar = C::createAt(java_util_TimeZoneImpl::create(-(3 * kHour + kHour / 2), str("N")), 0);
    EXPECT_EQ(text(C::numericTextOf(calendar)), "1969 12 31 20 30 00 -0330");
    EXPECT_EQ(text(C::numericTextOf(nullptr)), "(no time)");
    EXPECT_EQ(text(C::textOf(nullptr)), "(no date)");
    java_util_Date* detached = java_util_Date::create(0);
    // A date without a calendar has nothing to format with, so it gives the fixed text instead of
    // following the null pointer.
    detached->calendar = nullptr;
    EXPECT_EQ(text(detached->toString()), "(no date)");
}

} // namespace
} // namespace kelvra
