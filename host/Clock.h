#pragma once
// Time as the runtime sees it: a millisecond tick and sleeping.
#include <cstdint>

namespace kelvra::host {

// Milliseconds since an arbitrary start; wraps like the device's 32-bit tick.
uint32_t tickCount();
void sleepMs(uint32_t milliseconds);

} // namespace kelvra::host
