/*
 * Both channels share one atomic word, so a reader never sees one channel changed without the
 * other.
 */
#include "host/Gain.h"

#include <atomic>

namespace kelvra::host {
namespace {
std::atomic<uint32_t> g_gain{0xFFFFFFFF};
}

uint32_t processGain() {
    return g_gain.load(std::memory_order_relaxed);
}
void setProcessGain(uint32_t gain) {
    g_gain.store(gain, std::memory_order_relaxed);
}

} // namespace kelvra::host
