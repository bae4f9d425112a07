/*
 * Passes vibration requests to the host, refusing negative times before the unsigned cast would
 * turn -1 into 4294967295.
 */
#include "runtime/platform/Vibrator.h"

#include "host/Vibration.h"

namespace kelvra {

bool vibrateDevice(int32_t milliseconds) {
    if (milliseconds < 0) return false;
    return host::vibrate(static_cast<uint32_t>(milliseconds));
}

} // namespace kelvra
