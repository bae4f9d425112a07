/*
 * Checks the default zone and zones with daylight rules: their IDs, their offsets and the
 * exceptions they leave pending for bad arguments. Rule zones come from
 * java_util_TimeZoneImpl::create, which decodes a signed day and weekday into a mode, or returns
 * null with an exception pending. The offset tests then ask for the millisecond before a switch
 * and for the switch itself. The fixture clears the static zones around each test, so a default
 * zone never carries over.
 */
#include "classlib/util/TimeZone.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/classlib/util/TimeFixture.h"

namespace kelvra {
namespace {

using test::dayOfWeekOf;
using test::str;
using test::takePending;
using test::text;

// One hour in milliseconds, the unit of raw offsets, rule times, savings and times of day
// throughout these tests.
constexpr int32_t kHour = 3600000;

class TimeZoneTest : public test::TimeFixture {
  protected:
    // The offset of a zone at a Gregorian local date (month 1..12) in the year 2009.
    static int32_t offsetAt(java_util_TimeZone* zone, int32_t month, int32_t day, int32_t millis) {
        // getOffset counts months from 0, hence the month - 1, and takes the weekday from its
        // caller, so it is worked out here from the same date. Era 1 is the one in which daylight
        // time counts.
        return zone->getOffset(1, 2009, month - 1, day, dayOfWeekOf(2009, month, day), millis);
    }
    // Central-European-like rules: raw +1 h, daylight from a start rule in March to the last Sunday of
    // October at 02:00 daylight time.
    static java_util_TimeZoneImpl* zoneStarting(int32_t startDay, int32_t startDayOfWeek) {
        // Months count from 0, so 2 is March and 9 is October; day -1 with weekday 1 is the last
        // Sunday. The start time is 01:00 standard time, the end time 02:00 daylight time, and the
        // last argument is the one-hour saving.
        return java_util_TimeZoneImpl::create(kHour, str("CET"), 2, startDay, startDayOfWeek, kHour, 9, -1, 1,
                                              2 * kHour, kHour);
    }
};

TEST_F(TimeZoneTest, TheDefaultZoneAndTheZoneTable) {
    java_util_TimeZone* zone = java_util_TimeZone::getDefault();
    ASSERT_NE(zone, nullptr);
    // Both calls must give the same object. Its ID is null, although the table of IDs below lists
    // GMT and UTC.
    EXPECT_EQ(java_util_TimeZone::getDefault(), zone);
    EXPECT_EQ(zone->getID(), nullptr);
    EXPECT_EQ(zone->getRawOffset(), 0);
    EXPECT_EQ(zone->useDaylightTime(), 0);
    EXPECT_EQ(offsetAt(zone, 7, 1, 0), 0);

    ObjectArray* ids = java_util_TimeZone::getAvailableIDs();
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(ids->length(), 2);
    EXPECT_EQ(text(static_cast<String*>((*ids)[0])), "GMT");
    EXPECT_EQ(text(static_cast<String*>((*ids)[1])), "UTC");
    // The array itself is shared between calls, so a caller that wrote into it would change what
    // later callers get.
    EXPECT_EQ(java_util_TimeZone::getAvailableIDs(), ids);
}

TEST_F(TimeZoneTest, GetOffsetChecksItsArguments) {
    java_util_TimeZone* zone = java_util_TimeZone::getDefault();
    struct Case {
        int32_t era, month, day, dayOfWeek, millis;
        const char* expected;
    };
    // Only a bad month is named in the message; the other errors carry an empty text. The weekday
    // is checked for its range 1 to 7 but not against the date: 1 January 2009 was a Thursday, yet
    // weekday 1 (Sunday) is accepted.
    const Case cases[] = {
        {1, 12, 1, 1, 0, "java_lang_IllegalArgumentException: Illegal month 12"},
        {1, -1, 1, 1, 0, "java_lang_IllegalArgumentException: Illegal month -1"},
        {1, 1, 29, 1, 0, "none"}, // February has 29 days in every year
        {1, 1, 30, 1, 0, "java_lang_IllegalArgumentException: "},
        {1, 0, 0, 1, 0, "java_lang_IllegalArgumentException: "},
        {1, 0, 31, 1, 0, "none"},
        {1, 3, 31, 1, 0, "java_lang_IllegalArgumentException: "},
        {1, 0, 1, 1, 86400000 - 1, "none"},
        {1, 0, 1, 1, 86400000, "java_lang_IllegalArgumentException: "},
        {1, 0, 1, 1, -1, "java_lang_IllegalArgumentException: "},
        {1, 0, 1, 0, 0, "java_lang_IllegalArgumentException: "},
        {1, 0, 1, 8, 0, "java_lang_IllegalArgumentException: "},
        {0, 0, 1, 7, 0, "none"},
        {2, 0, 1, 1, 0, "java_lang_IllegalArgumentException: "},
        {-1, 0, 1, 1, 0, "java_lang_IllegalArgumentException: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.era << " " << c.month << " " << c.day << " " << c.dayOfWeek << " " << c.millis);
        // The result is 0 for good and bad arguments alike, since this zone's offset is 0 too, so
        // the pending exception is what tells them apart. Taking it also clears it for the next
        // case.
        EXPECT_EQ(zone->getOffset(c.era, 2009, c.month, c.day, c.dayOfWeek, c.millis), 0);
        EXPECT_EQ(takePending(), c.expected);
    }
}

TEST_F(TimeZoneTest, RulesDecodeIntoTheirModes) {
    struct Case {
        int32_t day, dayOfWeek;
        int32_t mode, decodedDay, decodedDayOfWeek;
    };
    // The signs choose the mode. Weekday 0 means a plain day of the month, and a positive weekday
    // makes the day a count of weeks, from the month's end if negative. A negative weekday means
    // on or after the day, or on or before it if the day is negative too; there both signs are
    // dropped, so -20, -1 is stored as 20, 1.
    const Case cases[] = {
        {29, 0, java_util_TimeZoneImpl::kDayOfMonthMode, 29, 0},
        {2, 1, java_util_TimeZoneImpl::kDayOfWeekInMonthMode, 2, 1},
        {-1, 1, java_util_TimeZoneImpl::kDayOfWeekInMonthMode, -1, 1},
        {10, -1, java_util_TimeZoneImpl::kDowGeDomMode, 10, 1},
        {-20, -1, java_util_TimeZoneImpl::kDowLeDomMode, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << " " << c.dayOfWeek);
        java_util_TimeZoneImpl* zone = zoneStarting(c.day, c.dayOfWeek);
        ASSERT_NE(zone, nullptr) << takePending();
        EXPECT_EQ(zone->startMode, c.mode);
        EXPECT_EQ(zone->startDay, c.decodedDay);
        EXPECT_EQ(zone->startDayOfWeek, c.decodedDayOfWeek);
        EXPECT_EQ(zone->endMode, java_util_TimeZoneImpl::kDayOfWeekInMonthMode);
        EXPECT_EQ(zone->useDaylightTime(), 1);
        EXPECT_EQ(text(zone->getID()), "CET");
    }
    // A rule day of 0 means no daylight time at all.
    java_util_TimeZoneImpl* plain =
        java_util_TimeZoneImpl::create(kHour, str("X"), 2, 0, 1, 0, 9, -1, 1, 0, kHour);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->useDaylightTime(), 0);
    // July lies between the two rule months, yet the offset stays at the raw hour.
    EXPECT_EQ(offsetAt(plain, 7, 1, 0), kHour);
}

TEST_F(TimeZoneTest, BadRulesThrowNamingTheValue) {
    struct Case {
        int32_t startMonth, startDay, startDayOfWeek, startTime, endMonth, endDay, endDayOfWeek, endTime, dst;
        const char* message;
    };
    // Each rejected case has a single bad value, so the message shows which check caught it.
    // Values are named after decoding: weekday -8 is reported as 8 and day -32 as 32, while a week
    // count keeps its sign, as in -6. Day limits follow the month, with 29 for February. A null
    // message marks a case that must be accepted.
    const Case cases[] = {
        {12, 1, 1, 0, 9, -1, 1, 0, kHour, "Illegal start month 12"},
        {2, 1, 1, -1, 9, -1, 1, 0, kHour, "Illegal start time -1"},
        {2, 1, 1, 86400001, 9, -1, 1, 0, kHour, "Illegal start time 86400001"},
        {2, 1, 8, 0, 9, -1, 1, 0, kHour, "Illegal start day of week 8"},
        {2, 1, -8, 0, 9, -1, 1, 0, kHour, "Illegal start day of week 8"},
        {2, 6, 1, 0, 9, -1, 1, 0, kHour, "Illegal start day of week in month 6"},
        {2, -6, 1, 0, 9, -1, 1, 0, kHour, "Illegal start day of week in month -6"},
        {1, 30, 0, 0, 9, -1, 1, 0, kHour, "Illegal start day 30"},
        {2, 32, -1, 0, 9, -1, 1, 0, kHour, "Illegal start day 32"},
        {2, -32, -1, 0, 9, -1, 1, 0, kHour, "Illegal start day 32"},
        {2, 1, 1, 0, -1, -1, 1, 0, kHour, "Illegal end month -1"},
        {2, 1, 1, 0, 9, -1, 1, 90000000, kHour, "Illegal end time 90000000"},
        {2, 1, 1, 0, 9, -1, 9, 0, kHour, "Illegal end day of week 9"},
        {2, 1, 1, 0, 9, 7, 1, 0, kHour, "Illegal end day of week in month 7"},
        {2, 1, 1, 0, 8, 31, 0, 0, kHour, "Illegal end day 31"},
        {2, 1, 1, 0, 9, -1, 1, 0, 0, "Illegal daylight saving value"},
        {2, 1, 1, 86400000, 9, -1, 1, 0, kHour, nullptr}, // the end of the day is a valid rule time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "accepted");
        java_util_TimeZoneImpl* zone = java_util_TimeZoneImpl::create(
            0, str("Z"), c.startMonth, c.startDay, c.startDayOfWeek, c.startTime, c.endMonth, c.endDay,
            c.endDayOfWeek, c.endTime, c.dst);
        if (!c.message) {
            EXPECT_NE(zone, nullptr);
            EXPECT_EQ(takePending(), "none");
            continue;
        }
        // A refused rule must give both signs of failure, the null zone and the pending exception.
        EXPECT_EQ(zone, nullptr);
        EXPECT_EQ(takePending(), std::string("java_lang_IllegalArgumentException: ") + c.message);
    }
}

// March 2009 begins on a Sunday, so each start rule below names a known day: the 29th (last Sunday),
// the 8th (second Sunday) or the 15th. Daylight time ends on the last Sunday of October, the 25th, at
// 02:00 daylight time, which is 01:00 standard time.
TEST_F(TimeZoneTest, DaylightOffsetsFollowEachRuleMode) {
    struct Case {
        const char* name;
        int32_t day, dayOfWeek;
        int32_t ruleDay; // the start day in March 2009
    };
    // The Sundays of March 2009 are the 1st, 8th, 15th, 22nd and 29th. The first from the 10th on
    // and the last up to the 20th are both the 15th, so the last two cases share a rule day.
    const Case cases[] = {
        {"day of month", 29, 0, 29},
        {"second Sunday", 2, 1, 8},
        {"last Sunday", -1, 1, 29},
        {"Sunday on or after the 10th", 10, -1, 15},
        {"Sunday on or before the 20th", -20, -1, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        java_util_TimeZoneImpl* zone = zoneStarting(c.day, c.dayOfWeek);
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(offsetAt(zone, 1, 15, 12 * kHour), kHour);
        EXPECT_EQ(offsetAt(zone, 3, c.ruleDay - 1, 12 * kHour), kHour);
        // The start is inclusive: one millisecond before 01:00 still has the raw offset, and 01:00
        // itself already has the saving added.
        EXPECT_EQ(offsetAt(zone, 3, c.ruleDay, kHour - 1), kHour);
        EXPECT_EQ(offsetAt(zone, 3, c.ruleDay, kHour), 2 * kHour);
        EXPECT_EQ(offsetAt(zone, 3, c.ruleDay + 1, 0), 2 * kHour);
        EXPECT_EQ(offsetAt(zone, 7, 1, 12 * kHour), 2 * kHour);
        // The time passed in is standard time even while daylight time holds. The end rule of 2 *
        // kHour less the saving of kHour therefore switches at kHour, not at 2 * kHour.
        EXPECT_EQ(offsetAt(zone, 10, 25, kHour - 1), 2 * kHour);
        EXPECT_EQ(offsetAt(zone, 10, 25, kHour), kHour);
        EXPECT_EQ(offsetAt(zone, 12, 24, 0), kHour);
        // Before Christ no daylight time counts.
        EXPECT_EQ(zone->getOffset(0, 2009, 6, 1, 4, 0), kHour);
    }
}

// With the start month (9) after the end month (2), daylight time is the part of the year outside
// the span from end to start, so both January and December must have it.
TEST_F(TimeZoneTest, ASouthernRuleSpansTheTurnOfTheYear) {
    // Daylight from the first Sunday of October (the 4th in 2009) at 02:00 to the third Sunday of
    // March (the 15th) at 03:00 daylight time.
    java_util_TimeZoneImpl* zone = java_util_TimeZoneImpl::create(-3 * kHour, str("S"), 9, 1, 1, 2 * kHour, 2,
                                                                  3, 1, 3 * kHour, kHour / 2);
    ASSERT_NE(zone, nullptr) << takePending();
    const int32_t standard = -3 * kHour;
    const int32_t daylight = standard + kHour / 2;
    EXPECT_EQ(offsetAt(zone, 1, 15, 0), daylight);
    // The saving here is half an hour, so the end at 03:00 daylight time is 02:30 standard time,
    // or 9000000 ms into the day. A fixed one-hour shift would put it at 02:00.
    EXPECT_EQ(offsetAt(zone, 3, 15, 2 * kHour + kHour / 2 - 1), daylight);
    EXPECT_EQ(offsetAt(zone, 3, 15, 2 * kHour + kHour / 2), standard);
    EXPECT_EQ(offsetAt(zone, 7, 1, 0), standard);
    // The start rule is read in standard time, so no saving is taken off and the switch comes at
    // exactly 2 * kHour.
    EXPECT_EQ(offsetAt(zone, 10, 4, 2 * kHour - 1), standard);
    EXPECT_EQ(offsetAt(zone, 10, 4, 2 * kHour), daylight);
    EXPECT_EQ(offsetAt(zone, 12, 31, 23 * kHour), daylight);
}

TEST_F(TimeZoneTest, TheEndRuleIsReadInDaylightTimeAcrossMidnight) {
    // Daylight ends at 00:30 daylight time on the first Sunday of November (the 1st in 2009), which is
    // 23:30 standard time on Saturday, 31 October: the shift crosses into the next month.
    java_util_TimeZoneImpl* zone =
        java_util_TimeZoneImpl::create(0, str("N"), 2, -1, 1, 0, 10, 1, 1, kHour / 2, kHour);
    ASSERT_NE(zone, nullptr) << takePending();
    // 00:30 less one hour is -30 minutes, which is 23:30 on the day before. The date asked for is
    // in October while the rule names November, so comparing months without the shift would miss
    // the last half hour.
    EXPECT_EQ(offsetAt(zone, 10, 31, 23 * kHour + kHour / 2 - 1), kHour);
    EXPECT_EQ(offsetAt(zone, 10, 31, 23 * kHour + kHour / 2), 0);
}

TEST_F(TimeZoneTest, ACustomIdIsMadeFromTheRawOffset) {
    java_util_TimeZoneImpl* zone = java_util_TimeZoneImpl::create(-(5 * kHour + kHour / 2), str("ignored"));
    ASSERT_NE(zone, nullptr);
    // With customID set, getID ignores the ID given to create and builds one from rawOffset:
    // -19800000 ms gives GMT-05:30, with the sign apart and both fields padded to two digits.
    zone->customID = 1;
    EXPECT_EQ(text(zone->getID()), "GMT-05:30");
    zone->rawOffset = 9 * kHour;
    // The new offset shows at once, so the text is not kept from the first call.
    EXPECT_EQ(text(zone->getID()), "GMT+09:00");
}

} // namespace
} // namespace kelvra
