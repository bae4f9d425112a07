#pragma once
// The process's own output gain, which the volume keys change instead of the desktop's volume: one 32-bit
// word, the left channel in the low 16 bits and the right channel in the high 16 bits (0 silent, 0xFFFF
// full). The sound device applies it to what it plays. Full on both channels at start.
#include <cstdint>

namespace kelvra::host {

uint32_t processGain();
void setProcessGain(uint32_t gain);

constexpr uint16_t gainLeft(uint32_t gain) {
    return static_cast<uint16_t>(gain & 0xFFFF);
}
constexpr uint16_t gainRight(uint32_t gain) {
    return static_cast<uint16_t>(gain >> 16);
}

} // namespace kelvra::host
