#pragma once
// The vibrator as the library classes reach it.
#include <cstdint>

namespace kelvra {

// Asks the host to vibrate for the given milliseconds (0 stops a running vibration). A negative time is
// no request: false, and nothing is asked. Otherwise true when the device took the request.
bool vibrateDevice(int32_t milliseconds);

} // namespace kelvra
