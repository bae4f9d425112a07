#pragma once
// java.util.TimeZone and its one implementation. The library knows two named zones ("GMT" and "UTC",
// both at offset 0 without daylight time) and a default zone without an ID at offset 0; no system
// setting is read. Other zones come only from the constructors, whose daylight rules take the usual
// start/end form: a month, a day (of month, or the n-th weekday), a day of week and a time of day.
//
// Zones never change after construction. Argument errors leave an IllegalArgumentException pending
// and the call answers 0 (or a half-built zone the creators drop).
#include <cstdint>

#include "runtime/vm/Array.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class String;

class java_util_TimeZone : public Object {
  public:
    static constexpr int32_t kMillisPerDay = 86400000;

    // ---- The table entries after the six of Object, in this order ----
    // The offset from UTC in milliseconds for a local time: era (0 BC, 1 AD), year, month 0..11, day of
    // month, day of week 1 (Sunday)..7 and milliseconds into the day.
    virtual int32_t getOffset(int32_t era, int32_t year, int32_t month, int32_t day, int32_t dayOfWeek,
                              int32_t millis) = 0;
    virtual int32_t getRawOffset() = 0;
    virtual int32_t useDaylightTime() = 0;
    virtual String* getID() = 0;

    // The default zone (no ID, offset 0, no daylight time), made by the first call.
    static java_util_TimeZone* getDefault();
    // The IDs of the zone table; the same array on every call.
    static ObjectArray* getAvailableIDs();

    // Forgets the static data (zone table, default zone, IDs). For tests and shut-down, when the pools
    // that held it are gone.
    static void clearStatics();

  protected:
    explicit java_util_TimeZone(Cls cls) : Object(cls) {}
};

class java_util_TimeZoneImpl : public java_util_TimeZone {
  public:
    // Rule modes.
    static constexpr int32_t kDayOfMonthMode = 1;       // on the rule's day
    static constexpr int32_t kDayOfWeekInMonthMode = 2; // n-th weekday; negative n counts from the end
    static constexpr int32_t kDowGeDomMode = 3;         // first weekday on or after the day
    static constexpr int32_t kDowLeDomMode = 4;         // last weekday on or before the day
    static constexpr int32_t kDefaultDstSavings = 3600000;

    // The header constructor: registers the reference fields. Use the creators below.
    java_util_TimeZoneImpl();

    // ---- Creators (allocation and constructor body); null when the body threw or no memory ----
    // The default zone: no ID, offset 0.
    static java_util_TimeZoneImpl* create();
    static java_util_TimeZoneImpl* create(int32_t rawOffset, String* id);
    // With daylight rules. Each day-of-week/day pair is decoded into a mode (see the constants); a bad
    // month, time, day of week or day throws IllegalArgumentException naming the value, and so does a
    // dstSavings below 1. A start or end day of 0 means no daylight time.
    static java_util_TimeZoneImpl* create(int32_t rawOffset, String* id, int32_t startMonth, int32_t startDay,
                                          int32_t startDayOfWeek, int32_t startTime, int32_t endMonth,
                                          int32_t endDay, int32_t endDayOfWeek, int32_t endTime,
                                          int32_t dstSavings);

    // ---- Constructor bodies ----
    void init();
    void init(int32_t rawOffset, String* id);
    void init(int32_t rawOffset, String* id, int32_t startMonth, int32_t startDay, int32_t startDayOfWeek,
              int32_t startTime, int32_t endMonth, int32_t endDay, int32_t endDayOfWeek, int32_t endTime,
              int32_t dstSavings);

    // A month outside 0..11 throws with "Illegal month " and the month; any other bad argument throws
    // with the empty message. February counts 29 days in every year.
    int32_t getOffset(int32_t era, int32_t year, int32_t month, int32_t day, int32_t dayOfWeek,
                      int32_t millis) override;
    int32_t getRawOffset() override { return rawOffset; }
    int32_t useDaylightTime() override { return useDaylight ? 1 : 0; }
    // With customID "GMT", the sign, hours and ":" minutes of the raw offset; otherwise ID.
    String* getID() override;

    // -1, 0 or 1: the local time lies before, at or after the rule's moment (only the rule's month
    // is looked at in detail).
    static int32_t compareToRule(int32_t month, int32_t monthLength, int32_t day, int32_t dayOfWeek,
                                 int32_t millis, int32_t mode, int32_t ruleMonth, int32_t ruleDayOfWeek,
                                 int32_t ruleDay, int32_t ruleMillis);

    // Checks a rule and sets its mode; throws on a bad rule.
    void decodeStartRule();
    void decodeEndRule();
    void decodeRules();

    String* ID = nullptr;
    uint8_t customID = 0;
    int32_t startMonth = 0;
    int32_t startDay = 0;
    int32_t startDayOfWeek = 0;
    int32_t startTime = 0;
    int32_t endMonth = 0;
    int32_t endDay = 0;
    int32_t endDayOfWeek = 0;
    int32_t endTime = 0;
    int32_t startYear = 0;
    int32_t rawOffset = 0;
    uint8_t useDaylight = 0;
    ByteArray* monthLength = nullptr; // the shared month-length table
    int32_t startMode = 0;
    int32_t endMode = 0;
    int32_t dstSavings = 0;

  private:
    // Clears the fields and makes the static data when absent (every constructor starts so).
    void clear();
};

} // namespace kelvra
