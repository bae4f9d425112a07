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

// An ARGB4444 source pixel over an RGB565 target pixel. Each source nibble is placed at the top of its
// RGB565 field and blended in place; alpha 15 still lets 1/256 of the target through.
inline uint16_t blendArgb4444(uint16_t target, uint16_t source) {
    const int32_t a = (source >> 12) * 17;
    const int32_t d = target;
    const int32_t sr = ((source >> 8) & 0xF) << 12;
    const int32_t sg = ((source >> 4) & 0xF) << 7;
    const int32_t sb = (source & 0xF) << 1;
    const int32_t dr = d & 0xF800, dg = d & 0x07E0, db = d & 0x001F;
    const int32_t r = (dr + (((sr - dr) * a) >> 8)) & 0xF800;
    const int32_t g = (dg + (((sg - dg) * a) >> 8)) & 0x07E0;
    const int32_t b = (db + (((sb - db) * a) >> 8)) & 0x001F;
    return static_cast<uint16_t>(r | g | b);
}

// An ARGB int over an RGB565 target pixel: alpha 255 stores, alpha 0 keeps the target, anything
// between blends the truncated 5-6-5 fields.
inline uint16_t blendArgbTo565(uint16_t target, uint32_t argb) {
    const int32_t a = static_cast<int32_t>(argb >> 24);
    if (a == 255) return rgb888To565(argb);
    if (a == 0) return target;
    const int32_t sr = (argb >> 19) & 0x1F, sg = (argb >> 10) & 0x3F, sb = (argb >> 3) & 0x1F;
    const int32_t dr = target >> 11, dg = (target >> 5) & 0x3F, db = target & 0x1F;
    const int32_t r = dr + (((sr - dr) * a) >> 8);
    const int32_t g = dg + (((sg - dg) * a) >> 8);
    const int32_t b = db + (((sb - db) * a) >> 8);
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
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
