#include "runtime/lcdui/Pixels.h"

namespace kelvra::pixels {

void copyArgbTo565(const uint32_t* source, uint16_t* target, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        target[i] = argbHalvesTo565(source[i]);
}

void copyArgbTo565Keyed(const uint32_t* source, uint16_t* target, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t word = source[i];
        target[i] = word == kColourKey ? target[i] : argbHalvesTo565(word);
    }
}

void blendArgbTo565(const uint32_t* source, uint16_t* target, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        target[i] = blendArgbTo565(target[i], source[i]);
}

void storeArgbAs4444(const uint32_t* source, uint16_t* target, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const auto low = static_cast<uint16_t>(source[i]);
        const auto high = static_cast<uint16_t>(source[i] >> 16);
        target[i] = static_cast<uint16_t>((high & 0xF000) | ((high << 4) & 0x0F00) | ((low >> 8) & 0x00F0) |
                                          ((low >> 4) & 0x000F));
    }
}

void copy565To888(const uint16_t* source, uint32_t* target, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        target[i] = rgb565ToArgb(source[i]) & 0x00FFFFFFu;
}

} // namespace kelvra::pixels
