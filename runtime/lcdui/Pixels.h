#pragma once
// The pixel formats of images and the per-pixel conversions between them. Every drawing target is
// RGB565; images also hold RGB565 with a colour key and ARGB4444. Colours convert by truncation.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kelvra::pixels {

// Magenta 0xFF00FF in RGB565: the transparent colour key of the runtime and the game library.
constexpr uint16_t kColourKey = 0xF81F;

// A colour word 0x??RRGGBB as RGB565, by truncation.
constexpr uint16_t rgb888To565(uint32_t colour) {
    return static_cast<uint16_t>(((colour >> 19) & 0x1F) << 11 | ((colour >> 10) & 0x3F) << 5 |
                                 ((colour >> 3) & 0x1F));
}

// 0xAARRGGBB as ARGB4444: the top nibble of each channel.
constexpr uint16_t argbTo4444(uint32_t argb) {
    return static_cast<uint16_t>((argb >> 28) << 12 | ((argb >> 20) & 0xF) << 8 | ((argb >> 12) & 0xF) << 4 |
                                 ((argb >> 4) & 0xF));
}

namespace detail {
template <int Bits> constexpr std::array<uint8_t, (1 << Bits)> expansionTable() {
    std::array<uint8_t, (1 << Bits)> table{};
    constexpr int top = (1 << Bits) - 1;
    for (int i = 0; i <= top; ++i)
        table[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 255 / top);
    return table;
}
} // namespace detail

// Widening to 8 bits per channel: floor(i * 255 / (2^bits - 1)); four bits widen to i * 17.
inline constexpr std::array<uint8_t, 32> kExpand5 = detail::expansionTable<5>();
inline constexpr std::array<uint8_t, 64> kExpand6 = detail::expansionTable<6>();
inline constexpr std::array<uint8_t, 16> kExpand4 = detail::expansionTable<4>();

// RGB565 as an opaque 0xFFRRGGBB.
constexpr uint32_t rgb565ToArgb(uint16_t p) {
    return 0xFF000000u | uint32_t(kExpand5[p >> 11]) << 16 | uint32_t(kExpand6[(p >> 5) & 0x3F]) << 8 |
           kExpand5[p & 0x1F];
}

// ARGB4444 as 0xAARRGGBB.
constexpr uint32_t argb4444ToArgb(uint16_t p) {
    return uint32_t(kExpand4[p >> 12]) << 24 | uint32_t(kExpand4[(p >> 8) & 0xF]) << 16 |
           uint32_t(kExpand4[(p >> 4) & 0xF]) << 8 | kExpand4[p & 0xF];
}

// The blends below work on each field moved down to its low bits: with d the target field, s the source
// field and a the alpha (0..255), Y = d * 256 + (s - d) * a is the new field times 256, and Y >> 8 is
// exactly d + ((s - d) * a >> 8) with an arithmetic shift. Every term fits 16 bits, so loops over these
// run eight pixels per 128-bit step.

// An ARGB4444 source pixel over an RGB565 target pixel. Each source nibble is placed at the top of its
// RGB565 field (red and blue nibbles times 2, green times 4, the low bits not refilled) and blended in
// place with alpha nibble x 17; alpha 15 still lets 1/256 of the target through (0xFFFF over black
// gives 0xEF7D).
inline uint16_t blendArgb4444(uint16_t target, uint16_t source) {
    const auto a = static_cast<int16_t>((source >> 12) * 17);
    const auto sr = static_cast<int16_t>((source >> 7) & 0x1E);
    const auto sg = static_cast<int16_t>((source >> 2) & 0x3C);
    const auto sb = static_cast<int16_t>((source << 1) & 0x1E);
    const auto dr = static_cast<int16_t>(target >> 11);
    const auto dg = static_cast<int16_t>((target >> 5) & 0x3F);
    const auto db = static_cast<int16_t>(target & 0x1F);
    const auto r = static_cast<int16_t>(static_cast<int16_t>((dr << 8) + (sr - dr) * a) >> 8);
    const auto g = static_cast<int16_t>(static_cast<int16_t>((dg << 8) + (sg - dg) * a) >> 8);
    const auto b = static_cast<int16_t>(static_cast<int16_t>((db << 8) + (sb - db) * a) >> 8);
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

// An ARGB int over an RGB565 target pixel: alpha 255 stores the truncated colour, alpha 0 keeps the
// target, anything between blends the truncated 5-6-5 fields (0x80FFFFFF over black gives 0x7BEF).
// The int is read as two 16-bit halves, so the whole computation stays in 16-bit lanes.
inline uint16_t blendArgbTo565(uint16_t target, uint32_t argb) {
    const auto low = static_cast<uint16_t>(argb);        // green, blue
    const auto high = static_cast<uint16_t>(argb >> 16); // alpha, red
    const auto a = static_cast<int16_t>(high >> 8);
    const auto sr = static_cast<int16_t>((high >> 3) & 0x1F);
    const auto sg = static_cast<int16_t>((low >> 10) & 0x3F);
    const auto sb = static_cast<int16_t>((low >> 3) & 0x1F);
    const auto dr = static_cast<int16_t>(target >> 11);
    const auto dg = static_cast<int16_t>((target >> 5) & 0x3F);
    const auto db = static_cast<int16_t>(target & 0x1F);
    const auto r = static_cast<int16_t>(static_cast<int16_t>((dr << 8) + (sr - dr) * a) >> 8);
    const auto g = static_cast<int16_t>(static_cast<int16_t>((dg << 8) + (sg - dg) * a) >> 8);
    const auto b = static_cast<int16_t>(static_cast<int16_t>((db << 8) + (sb - db) * a) >> 8);
    const auto blended = static_cast<uint16_t>(r << 11 | g << 5 | b);
    const auto opaque = static_cast<uint16_t>(sr << 11 | sg << 5 | sb);
    return a == 255 ? opaque : a == 0 ? target : blended;
}

// 0x??RRGGBB as RGB565 from its two 16-bit halves: the same value as rgb888To565, in 16-bit lanes.
inline uint16_t argbHalvesTo565(uint32_t argb) {
    const auto low = static_cast<uint16_t>(argb);
    const auto high = static_cast<uint16_t>(argb >> 16);
    return static_cast<uint16_t>(((high << 8) & 0xF800) | ((low >> 5) & 0x07E0) | ((low >> 3) & 0x1F));
}

// Row converters from ARGB ints: count pixels from source into consecutive target pixels.
// Stores RGB565 by truncation, alpha ignored.
void copyArgbTo565(const uint32_t* source, uint16_t* target, int32_t count);
// The same, but skips the word 0x0000F81F (the text renderer's background) and keeps the target there.
void copyArgbTo565Keyed(const uint32_t* source, uint16_t* target, int32_t count);
// Blends each int by its alpha (blendArgbTo565).
void blendArgbTo565(const uint32_t* source, uint16_t* target, int32_t count);
// Stores each int as ARGB4444, without blending.
void storeArgbAs4444(const uint32_t* source, uint16_t* target, int32_t count);
// RGB565 to 0x00RRGGBB through the expansion tables.
void copy565To888(const uint16_t* source, uint32_t* target, int32_t count);
// Stores value into count consecutive pixels, with the widest stores the processor has (32 bytes where
// it has AVX, else 16), aligned after the first; the ends that do not fill a whole store are written by
// overlapping stores, so rows of any length go wide.
void fillRow(uint16_t* target, int32_t count, uint16_t value);

// A validated view of 16-bit pixels: pixel (x, y) is pixels[y * pitch + x] for 0 <= x < width and
// 0 <= y < height, and all of those lie inside the pixel array. An empty view has no pixels.
struct Surface {
    uint16_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0; // pixels per row, padding included

    bool empty() const { return pixels == nullptr; }
    uint16_t* row(int32_t y) const { return pixels + static_cast<ptrdiff_t>(y) * pitch; }
};

} // namespace kelvra::pixels
