#pragma once
// Power notifications, simulated: the desktop sends none of its own, tests and the shell post them.
// Like the device's point-to-point queue, broadcasts are kept only between the runtime's request and
// its stop, only those its filter asks for, and at most four at a time; a broadcast that finds the
// queue full is lost.
#include <cstdint>

namespace kelvra::host {

constexpr int32_t kPowerQueueLength = 4;

struct PowerBroadcast {
    uint32_t message = 0; // PBT_TRANSITION, PBT_RESUME, ...
    uint32_t flags = 0;   // POWER_STATE_ON, POWER_STATE_IDLE, ...
};

// Starts the queue for the broadcast kinds in `filter` (e.g. PBT_TRANSITION). True; a second request
// while one stands only changes the filter.
bool requestPowerNotifications(uint32_t filter);
// Ends the queue; what it still held is dropped.
void stopPowerNotifications();
bool powerNotificationsRequested();
// Takes the oldest queued broadcast without waiting.
bool readPowerNotification(PowerBroadcast& out);
// The device's side (any thread): true when the broadcast was queued.
bool postPowerBroadcast(uint32_t message, uint32_t flags);

} // namespace kelvra::host
