#pragma once
// The fixture of the Timer, Calendar and TimeZone tests: fresh pools, the program's real string pool
// (from data/string_pool.tsv), no static calendar or zones left from an earlier test, and helpers for
// texts and the pending exception.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/util/Calendar.h"
#include "classlib/util/TimeZone.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/RuntimeHooks.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/runtime/support/PendingText.h"
#include "tests/runtime/support/RuntimeFixture.h"
#include "tests/runtime/support/SampleStringPool.h"

namespace kelvra::test {

inline String* str(const char* s) {
    return String::initFromCString(s);
}

// Days from 1970-01-01 to a proleptic Gregorian date (month 1..12), worked out independently of the
// library's own day count.
constexpr int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// 1 (Sunday) .. 7 of a Gregorian date.
constexpr int32_t dayOfWeekOf(int64_t year, int64_t month, int64_t day) {
    const int64_t days = daysFromCivil(year, month, day);
    const int64_t fromThursday = ((days % 7) + 7) % 7; // 1970-01-01 was a Thursday (5)
    return static_cast<int32_t>((fromThursday + 4) % 7 + 1);
}

class TimeFixture : public RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        exceptionState() = ThreadExceptionState{};
        // The static synchronization notices would print a stack with every getInstance.
        runtimeHooks().printStackTrace = [] {};
        installSampleStringPool();
        java_util_Calendar::clearStatics();
        java_util_TimeZone::clearStatics();
    }
    void TearDown() override {
        java_util_Calendar::clearStatics();
        java_util_TimeZone::clearStatics();
        setStringPool(nullptr);
        exceptionState() = ThreadExceptionState{};
        RuntimeFixture::TearDown();
    }
};

} // namespace kelvra::test
