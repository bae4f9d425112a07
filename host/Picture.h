#pragma once
// The device-size picture of the window: 0xRRGGBB pixels, top row first. Presents stretch the 16-bit
// back buffer into it; the shell draws its notices on it; frame dumps and tests read it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvra::host {

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// How a stretch fills the pixels between source pixels: the fast mode repeats the nearest source
// pixel, the smooth mode blends the four around it. Equal sizes copy pixel for pixel in both.
enum class StretchMode : int32_t { Fast = 3, Smooth = 5 };

struct Frame {
    int32_t width = 0;
    int32_t height = 0;
    uint64_t number = 0; // 1 for the first frame a window presented; 0 for a picture never presented
    std::vector<uint32_t> pixels;

    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// An RGB565 pixel as 0xRRGGBB, each channel widened by repeating its top bits (0xF800 -> 0xFF0000).
constexpr uint32_t rgbFrom565(uint16_t pixel) {
    uint32_t r = (pixel >> 11) & 0x1F, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}
constexpr uint16_t rgb565From(uint32_t rgb) {
    return static_cast<uint16_t>(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F));
}

// Stretches a whole RGB565 image (rowBytes apart) over the whole of `target`.
void stretch565(Frame& target, const uint16_t* source, int32_t width, int32_t height, int32_t rowBytes,
                StretchMode mode);

// Fills the part of `rect` that lies inside the picture.
void fillRect(Frame& target, const Rect& rect, uint32_t rgb);

} // namespace kelvra::host
