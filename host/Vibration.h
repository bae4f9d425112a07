#pragma once
// The device's vibrator. No real device is moved: the host keeps a record of the requests, which tests
// read back.
#include <cstdint>

namespace kelvra::host {

// Vibrates for the given time; 0 stops a vibration that is running. True: the device has a vibrator
// and took the request.
bool vibrate(uint32_t milliseconds);

struct VibrationRecord {
    uint32_t requests = 0;         // since start or the last clearVibrationRecord
    uint32_t lastMilliseconds = 0; // of the latest request
};
VibrationRecord vibrationRecord();
void clearVibrationRecord();

} // namespace kelvra::host
