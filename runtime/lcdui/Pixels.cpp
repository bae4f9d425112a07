/*
 * Works on whole rows of pixels, either filling them with one value or converting between formats.
 * A fill goes through a function pointer picked on the first call, then falls from 32-byte to
 * 16-byte stores to single pixels as the row gets shorter. The conversions apply one independent
 * step per pixel, so they need no order of calls and share no state. Bounds are not checked here:
 * count must fit both rows.
 */
#include "runtime/lcdui/Pixels.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kelvra::pixels {

namespace {

#if defined(__x86_64__)

// 8 to 15 pixels: two 16-byte stores that may overlap; fewer: one by one.
void fillShort(uint16_t* target, int32_t count, uint16_t pixel, __m128i value) {
    if (count < 8) {
        // A zero or negative count ends up here from every fill path and writes nothing.
        std::fill_n(target, count, pixel);
        return;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), value);
    // Ends exactly at the last pixel: count 11 writes pixels 0 to 7, then 3 to 10.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + count - 8), value);
}

void fillRowSse2(uint16_t* target, int32_t count, uint16_t pixel) {
    const __m128i value = _mm_set1_epi16(static_cast<int16_t>(pixel));
    if (count < 16) return fillShort(target, count, pixel, value);
    uint16_t* const end = target + count;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), value);
    // The next 16-byte boundary strictly after target, which the first store always reaches, so no
    // gap remains. An address ending in 0x6 continues at 0x10.
    auto* p = reinterpret_cast<__m128i*>((reinterpret_cast<uintptr_t>(target) + 16) & ~uintptr_t{15});
    auto* const last = reinterpret_cast<__m128i*>(end) - 1;
    for (; p < last; ++p)
        _mm_store_si128(p, value);
    _mm_storeu_si128(last, value);
}

// The attribute allows AVX instructions in this function alone, so it may run only after the
// processor check.
__attribute__((target("avx"))) void fillRowAvx(uint16_t* target, int32_t count, uint16_t pixel) {
    const __m256i value = _mm256_set1_epi16(static_cast<int16_t>(pixel));
    if (count < 32) return fillRowSse2(target, count, pixel);
    uint16_t* const end = target + count;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), value);
    auto* p = reinterpret_cast<__m256i*>((reinterpret_cast<uintptr_t>(target) + 32) & ~uintptr_t{31});
    auto* const last = reinterpret_cast<__m256i*>(end) - 1;
    for (; p + 1 < last; p += 2) {
        _mm256_store_si256(p, value);
        _mm256_store_si256(p + 1, value);
    }
    // The paired loop can leave one aligned block before last.
    if (p < last) _mm256_store_si256(p, value);
    _mm256_storeu_si256(last, value);
}

using RowFill = void (*)(uint16_t*, int32_t, uint16_t);

// Chosen once: AVX where the processor and the system support it.
RowFill chooseRowFill() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") ? fillRowAvx : fillRowSse2;
}

#endif

} // namespace

void fillRow(uint16_t* target, int32_t count, uint16_t value) {
#if defined(__x86_64__)
    static const RowFill fill = chooseRowFill();
    fill(target, count, value);
#else
    std::fill_n(target, count, value);
#endif
}

void copyArgbTo565(const uint32_t* source, uint16_t* target, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        target[i] = argbHalvesTo565(source[i]);
}

void copyArgbTo565Keyed(const uint32_t* source, uint16_t* target, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t word = source[i];
        // The key widens to 32 bits, so opaque 0xFF00F81F does not match and is stored as 0x07C3.
        // A skipped pixel is still rewritten with its own value.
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
        // For example, 0x80FF4020 gives 0x8F42.
        target[i] = static_cast<uint16_t>((high & 0xF000) | ((high << 4) & 0x0F00) | ((low >> 8) & 0x00F0) |
                                          ((low >> 4) & 0x000F));
    }
}

void copy565To888(const uint16_t* source, uint32_t* target, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        target[i] = rgb565ToArgb(source[i]) & 0x00FFFFFFu;
}

} // namespace kelvra::pixels
