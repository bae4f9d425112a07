#include <gtest/gtest.h>

#include "host/Clock.h"

namespace kelvra::host {
namespace {

TEST(ClockTest, SleepAdvancesTheTick) {
    uint32_t before = tickCount();
    sleepMs(20);
    EXPECT_GE(uint32_t(tickCount() - before), 20u);
}

} // namespace
} // namespace kelvra::host
