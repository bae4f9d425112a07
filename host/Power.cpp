/*
 * Keeps a small first-in, first-out queue of power broadcasts in one process-wide object. Posting
 * succeeds only between a request and a stop, and each public function takes the same lock, so
 * posters and the reader may be on different threads.
 */
#include "host/Power.h"

#include <deque>
#include <mutex>

namespace kelvra::host {
namespace {

struct PowerQueue {
    std::mutex lock;
    bool requested = false;
    uint32_t filter = 0;
    std::deque<PowerBroadcast> queue;
};

PowerQueue& power() {
    static PowerQueue instance;
    return instance;
}

} // namespace

// What is already queued stays readable, even if the new filter would refuse it.
bool requestPowerNotifications(uint32_t filter) {
    std::lock_guard<std::mutex> guard(power().lock);
    power().requested = true;
    power().filter = filter;
    return true;
}

void stopPowerNotifications() {
    std::lock_guard<std::mutex> guard(power().lock);
    power().requested = false;
    power().filter = 0;
    power().queue.clear();
}

bool powerNotificationsRequested() {
    std::lock_guard<std::mutex> guard(power().lock);
    return power().requested;
}

bool readPowerNotification(PowerBroadcast& out) {
    std::lock_guard<std::mutex> guard(power().lock);
    if (power().queue.empty()) return false;
    out = power().queue.front();
    power().queue.pop_front();
    return true;
}

bool postPowerBroadcast(uint32_t message, uint32_t flags) {
    std::lock_guard<std::mutex> guard(power().lock);
    PowerQueue& q = power();
    // One bit shared with the filter is enough to pass.
    if (!q.requested || (message & q.filter) == 0 || q.queue.size() >= static_cast<size_t>(kPowerQueueLength))
        return false;
    q.queue.push_back({message, flags});
    return true;
}

} // namespace kelvra::host
