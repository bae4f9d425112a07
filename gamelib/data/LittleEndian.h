#pragma once
// Little-endian numbers in byte buffers, as the game data stores them. Values are assembled byte by
// byte in unsigned arithmetic: no pointer casts, so alignment and the host's byte order never matter.
#include <cstdint>

namespace kelvra::le {

inline uint32_t u16(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}
inline uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// Signed 16-bit: 00 80 is -32768.
inline int32_t s16(const uint8_t* p) {
    return int32_t(int16_t(uint16_t(u16(p))));
}
inline int32_t s32(const uint8_t* p) {
    return int32_t(u32(p));
}
inline void put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

} // namespace kelvra::le
