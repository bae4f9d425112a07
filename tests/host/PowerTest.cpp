/*
 * Checks the queue that carries power broadcasts from the thread that posts them to the one that
 * reads them. A request names the wanted kinds and opens the queue, posts return whether they were
 * kept, reads take the oldest first, and a stop closes and empties it. This state is shared by the
 * whole process, so the fixture ends each test with a stop.
 */
#include <gtest/gtest.h>

#include <thread>

#include "host/Messages.h"
#include "host/Power.h"

namespace kelvra::host {
namespace {

class PowerTest : public ::testing::Test {
  protected:
    void TearDown() override { stopPowerNotifications(); }
};

TEST_F(PowerTest, BroadcastsAreKeptOnlyBetweenRequestAndStop) {
    EXPECT_FALSE(postPowerBroadcast(PBT_TRANSITION, POWER_STATE_IDLE));
    PowerBroadcast broadcast;
    // Reading from an empty queue returns false at once instead of waiting.
    EXPECT_FALSE(readPowerNotification(broadcast));

    ASSERT_TRUE(requestPowerNotifications(PBT_TRANSITION));
    EXPECT_TRUE(powerNotificationsRequested());
    std::thread device([] {
        EXPECT_TRUE(postPowerBroadcast(PBT_TRANSITION, POWER_STATE_SUSPEND));
        EXPECT_FALSE(postPowerBroadcast(PBT_POWERSTATUSCHANGE, 0)); // not asked for
        EXPECT_TRUE(postPowerBroadcast(PBT_TRANSITION, POWER_STATE_ON));
    });
    // Joining before the first read makes sure both kept broadcasts are queued, so their order can
    // be checked.
    device.join();
    ASSERT_TRUE(readPowerNotification(broadcast));
    EXPECT_EQ(broadcast.message, PBT_TRANSITION);
    EXPECT_EQ(broadcast.flags, POWER_STATE_SUSPEND);
    ASSERT_TRUE(readPowerNotification(broadcast));
    EXPECT_EQ(broadcast.flags, POWER_STATE_ON);
    EXPECT_FALSE(readPowerNotification(broadcast));

    // What is still queued at the stop is gone, and nothing is kept after it.
    EXPECT_TRUE(postPowerBroadcast(PBT_TRANSITION, POWER_STATE_IDLE));
    stopPowerNotifications();
    EXPECT_FALSE(powerNotificationsRequested());
    EXPECT_FALSE(postPowerBroadcast(PBT_TRANSITION, POWER_STATE_IDLE));
    // A new request must start empty: the idle broadcast queued before the stop may not come back.
    requestPowerNotifications(PBT_TRANSITION);
    EXPECT_FALSE(readPowerNotification(broadcast));
}

TEST_F(PowerTest, AFullQueueLosesTheNewestBroadcasts) {
    requestPowerNotifications(POWER_NOTIFY_ALL);
    // The flags carry the index, so the reads below show both that no entry was overwritten and
    // that the order held. The refused 99 must not turn up.
    for (uint32_t i = 0; i < kPowerQueueLength; ++i)
        EXPECT_TRUE(postPowerBroadcast(PBT_TRANSITION, i));
    EXPECT_FALSE(postPowerBroadcast(PBT_TRANSITION, 99));
    PowerBroadcast broadcast;
    for (uint32_t i = 0; i < kPowerQueueLength; ++i) {
        ASSERT_TRUE(readPowerNotification(broadcast));
        EXPECT_EQ(broadcast.flags, i);
    }
    EXPECT_FALSE(readPowerNotification(broadcast));
}

} // namespace
} // namespace kelvra::host
