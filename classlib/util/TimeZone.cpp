/*
 * Computes the offset of a local time from UTC out of a fixed raw offset and an optional pair of
 * daylight rules. Construction first runs clear, which builds the shared month and zone tables
 * when they are absent, then stores the arguments and decodes the start and end rules into modes.
 * getOffset later compares the given time with the decoded rules through compareToRule and adds
 * the savings if daylight time applies. The shared tables, the default zone and the ID array live
 * in one static structure registered as roots, and the zones borrow the month table from it.
 */
#include "classlib/util/TimeZone.h"

#include <mutex>

#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringBuffer.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/Monitors.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// February has 29 days in every year here: the rules only need the longest month.
constexpr int8_t kMonthLengths[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// clear fills exactly this many slots by hand, so a further zone needs both a larger count and its
// own assignment there.
constexpr int32_t kZoneCount = 2;

// A reference added here also needs its own visit in the root provider of statics(), or the object
// it points to is not reported as a root.
struct TimeZoneStatics {
    ByteArray* monthLength = nullptr;
    ObjectArray* zoneTable = nullptr;
    java_util_TimeZone* defaultZone = nullptr;
    ObjectArray* availableIDs = nullptr;
};

TimeZoneStatics& statics() {
    static TimeZoneStatics data;
    static std::once_flag rooted;
    // The provider is registered once and refers to the static structure itself. clearStatics
    // overwrites that structure in place, so the registration stays valid and later reports the
    // rebuilt objects.
    std::call_once(rooted, [] {
        ObjectManager::addRootProvider([](RootVisitor& roots) {
            roots.visit(data.monthLength);
            roots.visit(data.zoneTable);
            roots.visit(data.defaultZone);
            roots.visit(data.availableIDs);
        });
    });
    return data;
}

// The pooled text followed by the number in decimal, as the message of an IllegalArgumentException.
void throwIllegalArgument(int32_t literal, int32_t value) {
    StringBuffer* text = StringBuffer::create(StringLiteralPool(literal));
    // When no buffer can be made the exception is still raised, just without a message.
    String* message = text ? text->append(value)->toString() : nullptr;
    throwNew(Cls::java_lang_IllegalArgumentException, message);
}

// The fallback indexes the constant table without a check, so callers must have limited month to
// 0..11 first.
int32_t monthLengthOf(const ByteArray* table, int32_t month) {
    if (table && month >= 0 && month < table->length()) return (*table)[month];
    return kMonthLengths[month];
}

// -value, wrapping for the smallest int as the device's arithmetic did.
int32_t negated(int32_t value) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(value));
}

// The fields of one rule and the texts of its messages; start and end rules decode alike.
struct RuleFields {
    // These are references into the zone, so the signs that decodeRule strips and the mode it
    // picks land directly in the zone's fields.
    int32_t& month;
    int32_t& day;
    int32_t& dayOfWeek;
    int32_t& time;
    int32_t& mode;
    int32_t badMonth, badTime, badDayOfWeek, badDayOfWeekInMonth, badDay;
};

// Turns the signs of day and day of week into a mode and leaves positive values behind, so a rule
// must be decoded once. Day 8 with day of week -1 becomes 8 and 1 in kDowGeDomMode; a second pass
// would read those as the eighth Sunday and throw.
void decodeRule(java_util_TimeZoneImpl* zone, RuleFields rule) {
    // Both days count here, whichever rule is being decoded, because one rule alone cannot bound a
    // daylight period.
    zone->useDaylight = (zone->startDay != 0 && zone->endDay != 0) ? 1 : 0;
    // A rule without a day is left unchecked with mode 0; getOffset does not consult it because
    // useDaylight is 0 as well.
    if (rule.day == 0) return;
    if (rule.month < 0 || rule.month > 11) return throwIllegalArgument(rule.badMonth, rule.month);
    // The full day length is accepted, so a rule may take effect at 24:00, although getOffset
    // takes times only up to one millisecond less.
    if (rule.time < 0 || rule.time > java_util_TimeZone::kMillisPerDay)
        return throwIllegalArgument(rule.badTime, rule.time);
    const int32_t length = monthLengthOf(zone->monthLength, rule.month);
    if (rule.dayOfWeek == 0) {
        rule.mode = java_util_TimeZoneImpl::kDayOfMonthMode;
        if (rule.day > length) return throwIllegalArgument(rule.badDay, rule.day);
        return;
    }
    // A positive day of week makes day a count of weekdays: day 2 with day of week 1 is the second
    // Sunday, and day -1 the last one.
    if (rule.dayOfWeek > 0) {
        rule.mode = java_util_TimeZoneImpl::kDayOfWeekInMonthMode;
    } else {
        rule.dayOfWeek = negated(rule.dayOfWeek);
        // With a negative day of week the sign of day gives the direction: 8 and -1 mean the first
        // Sunday on or after the 8th, -25 and -1 the last Sunday on or before the 25th.
        if (rule.day > 0) {
            rule.mode = java_util_TimeZoneImpl::kDowGeDomMode;
        } else {
            rule.day = negated(rule.day);
            rule.mode = java_util_TimeZoneImpl::kDowLeDomMode;
        }
    }
    // The lower bounds catch only the smallest int, which stays negative when negated.
    if (rule.dayOfWeek < 1 || rule.dayOfWeek > 7)
        return throwIllegalArgument(rule.badDayOfWeek, rule.dayOfWeek);
    if (rule.mode == java_util_TimeZoneImpl::kDayOfWeekInMonthMode) {
        if (rule.day < -5 || rule.day > 5) return throwIllegalArgument(rule.badDayOfWeekInMonth, rule.day);
    } else if (rule.day < 1 || rule.day > length) {
        return throwIllegalArgument(rule.badDay, rule.day);
    }
}

// Two digits, a leading '0' below 10.
void appendTwoDigits(StringBuffer* text, int32_t value) {
    if (value < 10) text->append(u'0');
    text->append(value);
}

} // namespace

// ---- TimeZone ----

java_util_TimeZone* java_util_TimeZone::getDefault() {
    SynchronizedStatic unlocked;
    TimeZoneStatics& data = statics();
    if (!data.defaultZone) data.defaultZone = java_util_TimeZoneImpl::create();
    return data.defaultZone;
}

ObjectArray* java_util_TimeZone::getAvailableIDs() {
    // Making the default zone runs clear, which builds the zone table read below, so this call has
    // to come first. The zone then serves as the lock for filling the ID array.
    java_util_TimeZone* zone = getDefault();
    if (!zone) return nullptr;
    Synchronized lock(zone);
    TimeZoneStatics& data = statics();
    if (!data.availableIDs && data.zoneTable) {
        ObjectArray* ids = newObjectArray(nullptr, data.zoneTable->length());
        if (!ids) return nullptr;
        for (int32_t i = 0; i < data.zoneTable->length(); ++i) {
            auto* entry = static_cast<java_util_TimeZone*>((*data.zoneTable)[i]);
            (*ids)[i] = entry ? entry->getID() : nullptr;
        }
        // The array is published after it has been filled, so a failed allocation leaves the field
        // null and a later call tries again.
        data.availableIDs = ids;
    }
    return data.availableIDs;
}

void java_util_TimeZone::clearStatics() {
    statics() = TimeZoneStatics{};
}

// ---- TimeZoneImpl ----

java_util_TimeZoneImpl::java_util_TimeZoneImpl() : java_util_TimeZone(Cls::java_util_TimeZoneImpl) {
    // A reference field added to the class must be listed here and the count raised with it.
    void* const fields[] = {&ID, &monthLength};
    registerReferenceFields(this, fields, 2);
}

java_util_TimeZoneImpl* java_util_TimeZoneImpl::create() {
    java_util_TimeZoneImpl* zone = newObject<java_util_TimeZoneImpl>();
    if (!zone) return nullptr;
    zone->init();
    return zone;
}

java_util_TimeZoneImpl* java_util_TimeZoneImpl::create(int32_t rawOffset, String* id) {
    java_util_TimeZoneImpl* zone = newObject<java_util_TimeZoneImpl>();
    if (!zone) return nullptr;
    zone->init(rawOffset, id);
    return zone;
}

java_util_TimeZoneImpl* java_util_TimeZoneImpl::create(int32_t rawOffset, String* id, int32_t startMonth,
                                                       int32_t startDay, int32_t startDayOfWeek,
                                                       int32_t startTime, int32_t endMonth, int32_t endDay,
                                                       int32_t endDayOfWeek, int32_t endTime,
                                                       int32_t dstSavings) {
    java_util_TimeZoneImpl* zone = newObject<java_util_TimeZoneImpl>();
    if (!zone) return nullptr;
    zone->init(rawOffset, id, startMonth, startDay, startDayOfWeek, startTime, endMonth, endDay, endDayOfWeek,
               endTime, dstSavings);
    // A rejected rule leaves its exception pending, and the half-built zone is dropped instead of
    // being handed out.
    if (exceptionPending(0)) return nullptr;
    return zone;
}

void java_util_TimeZoneImpl::clear() {
    ID = nullptr;
    customID = 0;
    startMonth = startDay = startDayOfWeek = startTime = 0;
    endMonth = endDay = endDayOfWeek = endTime = 0;
    startYear = rawOffset = 0;
    startMode = endMode = dstSavings = 0;
    TimeZoneStatics& data = statics();
    // The month table comes first, so the zones built for the table find it and do not recurse.
    if (!data.monthLength) {
        ByteArray* lengths = newByteArray(12);
        // The array object can exist without its storage, so both are tested before the first
        // write.
        if (lengths && lengths->data()) {
            for (int32_t i = 0; i < 12; ++i)
                (*lengths)[i] = kMonthLengths[i];
            // Storing the table before the two creators run is what ends the recursion: their own
            // clear finds it and skips this block.
            data.monthLength = lengths;
            ObjectArray* zones = newObjectArray(nullptr, kZoneCount);
            if (zones) {
                (*zones)[0] = create(0, StringLiteralPool(pool::kZoneGmt));
                (*zones)[1] = create(0, StringLiteralPool(pool::kZoneUtc));
                data.zoneTable = zones;
            }
        }
    }
    useDaylight = 0;
    monthLength = data.monthLength;
}

void java_util_TimeZoneImpl::init() {
    clear();
}

void java_util_TimeZoneImpl::init(int32_t rawOffset, String* id) {
    clear();
    this->rawOffset = rawOffset;
    ID = id;
    // useDaylight is still 0 from clear, so getOffset does not add this value.
    dstSavings = kDefaultDstSavings;
}

void java_util_TimeZoneImpl::init(int32_t rawOffset, String* id, int32_t startMonth, int32_t startDay,
                                  int32_t startDayOfWeek, int32_t startTime, int32_t endMonth, int32_t endDay,
                                  int32_t endDayOfWeek, int32_t endTime, int32_t dstSavings) {
    // This must come before the assignments, since it resets the same fields.
    clear();
    this->rawOffset = rawOffset;
    ID = id;
    this->startMonth = startMonth;
    this->startDay = startDay;
    this->startDayOfWeek = startDayOfWeek;
    this->startTime = startTime;
    this->endMonth = endMonth;
    this->endDay = endDay;
    this->endDayOfWeek = endDayOfWeek;
    this->endTime = endTime;
    this->dstSavings = dstSavings;
    decodeRules();
    if (exceptionPending(0)) return;
    // The savings are tested after the rules, so a bad rule is the error reported when both are
    // wrong.
    if (dstSavings < 1)
        throwNew(Cls::java_lang_IllegalArgumentException, StringLiteralPool(pool::kIllegalDstSavings));
}

void java_util_TimeZoneImpl::decodeStartRule() {
    decodeRule(this, {startMonth, startDay, startDayOfWeek, startTime, startMode, pool::kIllegalStartMonth,
                      pool::kIllegalStartTime, pool::kIllegalStartDayOfWeek,
                      pool::kIllegalStartDayOfWeekInMonth, pool::kIllegalStartDay});
}

void java_util_TimeZoneImpl::decodeEndRule() {
    decodeRule(this, {endMonth, endDay, endDayOfWeek, endTime, endMode, pool::kIllegalEndMonth,
                      pool::kIllegalEndTime, pool::kIllegalEndDayOfWeek, pool::kIllegalEndDayOfWeekInMonth,
                      pool::kIllegalEndDay});
}

void java_util_TimeZoneImpl::decodeRules() {
    decodeStartRule();
    // Without this stop a bad end rule would raise a second exception over the pending one.
    if (exceptionPending(0)) return;
    decodeEndRule();
}

String* java_util_TimeZoneImpl::getID() {
    if (!customID) return ID;
    StringBuffer* text = StringBuffer::create(StringLiteralPool(pool::kZoneGmt));
    if (!text) return nullptr;
    text->append(rawOffset < 0 ? u'-' : u'+');
    // Widening first lets the smallest int be negated. A raw offset of -12600000 gives 210
    // minutes, written as a minus sign, 03, the colon and 30; leftover seconds are dropped.
    const int64_t magnitude = rawOffset < 0 ? -int64_t{rawOffset} : int64_t{rawOffset};
    const int32_t minutes = static_cast<int32_t>(magnitude / 60000);
    appendTwoDigits(text, minutes / 60);
    text->append(StringLiteralPool(pool::kColon));
    appendTwoDigits(text, minutes % 60);
    return text->toString();
}

int32_t java_util_TimeZoneImpl::getOffset(int32_t era, int32_t year, int32_t month, int32_t day,
                                          int32_t dayOfWeek, int32_t millis) {
    if (month < 0 || month > 11) {
        throwIllegalArgument(pool::kIllegalMonth, month);
        return 0;
    }
    int32_t length = monthLengthOf(monthLength, month);
    // The month was tested first because the length is looked up with it; the day can then be
    // checked against that length.
    if ((era != 0 && era != 1) || day < 1 || day > length || dayOfWeek < 1 || dayOfWeek > 7 || millis < 0 ||
        millis >= kMillisPerDay || length < 28 || length > 31) {
        throwNew(Cls::java_lang_IllegalArgumentException, StringLiteralPool(pool::kEmpty));
        return 0;
    }
    int32_t result = rawOffset;
    if (!useDaylight || era != 1 || year < startYear) return result;

    // A start month later than the end month means that daylight time runs across the new year, as
    // in the southern hemisphere.
    const bool southern = startMonth > endMonth;
    const int32_t s = compareToRule(month, length, day, dayOfWeek, millis, startMode, startMonth,
                                    startDayOfWeek, startDay, startTime);
    int32_t e = 0;
    // The end rule matters only if the start rule has not settled the answer. In the north a time
    // before the start is standard time; in the south a time at or after the start is daylight
    // time. Then e stays 0 and is not needed.
    if (southern != (s >= 0)) {
        // The end rule is given in daylight time: move the standard local time forward first.
        int64_t shifted = int64_t{millis} + dstSavings;
        // Crossing midnight moves the date and the weekday together: 23:00 plus one hour becomes
        // 0:00 of the next day, and Saturday (7) becomes Sunday (1).
        while (shifted >= kMillisPerDay) {
            shifted -= kMillisPerDay;
            if (++day > length) {
                day = 1;
                ++month;
                // December can roll over to month 12, which has no length. compareToRule needs
                // none there, as month 12 lies after every rule month.
                if (month <= 11) length = monthLengthOf(monthLength, month);
            }
            dayOfWeek = dayOfWeek == 7 ? 1 : dayOfWeek + 1;
        }
        e = compareToRule(month, length, day, dayOfWeek, static_cast<int32_t>(shifted), endMode, endMonth,
                          endDayOfWeek, endDay, endTime);
    }
    const bool inDaylight = southern ? (s >= 0 || e < 0) : (s >= 0 && e < 0);
    if (inDaylight)
        result = static_cast<int32_t>(static_cast<uint32_t>(result) + static_cast<uint32_t>(dstSavings));
    return result;
}

// Finds the day of the month on which the rule falls from the given day and its weekday alone, so
// no calendar or year is needed. The examples below take Tuesday the 10th (day of week 3) and a
// rule for Sunday (1).
int32_t java_util_TimeZoneImpl::compareToRule(int32_t month, int32_t monthLength, int32_t day,
                                              int32_t dayOfWeek, int32_t millis, int32_t mode,
                                              int32_t ruleMonth, int32_t ruleDayOfWeek, int32_t ruleDay,
                                              int32_t ruleMillis) {
    if (month < ruleMonth) return -1;
    if (month > ruleMonth) return 1;
    int32_t ruleDayOfMonth = 0;
    switch (mode) {
    case kDayOfMonthMode:
        ruleDayOfMonth = ruleDay;
        break;
    case kDayOfWeekInMonthMode:
        // The second Sunday is (10 - 3 + 1 + 6) % 7 + 14 - 6 = 8. In a month of 31 days the last
        // one is 31 + 0 - (7 + 3 + 31 - 10 - 1) % 7 = 29. The added 6 and 7 keep the dividends
        // from going negative. A fifth weekday that the month lacks lands past its end, so the
        // whole month counts as before the rule.
        if (ruleDay > 0)
            ruleDayOfMonth = (day - dayOfWeek + ruleDayOfWeek + 6) % 7 + 7 * ruleDay - 6;
        else
            ruleDayOfMonth =
                monthLength + 7 * (ruleDay + 1) - ((7 + dayOfWeek + monthLength - day - ruleDayOfWeek) % 7);
        break;
    case kDowGeDomMode:
        // On or after the 9th gives 9 + (49 + 1 - 9 - 3 + 10) % 7 = 15. The 49 is a multiple of 7
        // that keeps the dividend positive without changing the remainder.
        ruleDayOfMonth = ruleDay + (49 + ruleDayOfWeek - ruleDay - dayOfWeek + day) % 7;
        break;
    case kDowLeDomMode:
        // On or before the 25th gives 25 - (49 - 1 + 25 + 3 - 10) % 7 = 22.
        ruleDayOfMonth = ruleDay - (49 - ruleDayOfWeek + ruleDay + dayOfWeek - day) % 7;
        break;
    default:
        break;
    }
    if (day < ruleDayOfMonth) return -1;
    if (day > ruleDayOfMonth) return 1;
    if (millis < ruleMillis) return -1;
    return millis > ruleMillis ? 1 : 0;
}

} // namespace kelvra
