/*
 * Records vibration requests in one global record under a mutex, so that threads can request, read
 * a consistent copy and clear it concurrently.
 */
#include "host/Vibration.h"

#include <mutex>

namespace kelvra::host {
namespace {

std::mutex g_lock;
VibrationRecord g_record;

} // namespace

bool vibrate(uint32_t milliseconds) {
    std::lock_guard lock(g_lock);
    ++g_record.requests;
    g_record.lastMilliseconds = milliseconds;
    return true;
}

VibrationRecord vibrationRecord() {
    std::lock_guard lock(g_lock);
    return g_record;
}

void clearVibrationRecord() {
    std::lock_guard lock(g_lock);
    g_record = {};
}

} // namespace kelvra::host
