#pragma once
// Time as the runtime sees it: a millisecond tick, sleeping and the wall clock.
#include <cstdint>

namespace kelvra::host {

// Milliseconds since an arbitrary start; wraps like the device's 32-bit tick.
uint32_t tickCount();
void sleepMs(uint32_t milliseconds);

// The wall-clock time: milliseconds since 1970-01-01T00:00 UTC.
int64_t wallClockMillis();

} // namespace kelvra::host
