/*
 * Scales 16-bit images into a Frame's 32-bit pixels and fills rectangles in it. stretch565 picks
 * one of three loops: a plain copy, a nearest-pixel stretch, or a smooth one that takes its source
 * positions from samples() and mixes them with blend(). The loops find source rows by a stride in
 * bytes, and write into pixels that must already hold width * height entries, since nothing here
 * resizes them.
 */
#include "host/Picture.h"

#include <algorithm>
#include <cstddef>

namespace kelvra::host {
namespace {

const uint16_t* sourceRow(const uint16_t* source, int32_t rowBytes, int32_t y) {
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(source) +
                                             static_cast<ptrdiff_t>(y) * rowBytes);
}

// Where a target pixel's centre falls in the source, in 1/256 source pixels, clamped to the image.
struct Sample {
    int32_t first;
    int32_t second;
    uint32_t weight; // of `second`, 0..256
};

std::vector<Sample> samples(int32_t targetSize, int32_t sourceSize) {
    std::vector<Sample> result(static_cast<size_t>(targetSize));
    for (int32_t i = 0; i < targetSize; ++i) {
        // The centre of target pixel i is (i + 0.5) * sourceSize / targetSize, less half a source
        // pixel (128). Stretching 2 pixels to 4 gives -64, 64, 192 and 320; clamped to 0..256
        // these become weights 0, 64 and 192 between pixels 0 and 1, then pixel 1 alone.
        int64_t position = ((2 * int64_t(i) + 1) * sourceSize * 256) / (2 * int64_t(targetSize)) - 128;
        position = std::clamp<int64_t>(position, 0, int64_t(sourceSize - 1) * 256);
        int32_t first = static_cast<int32_t>(position >> 8);
        result[static_cast<size_t>(i)] = {first, std::min(first + 1, sourceSize - 1),
                                          static_cast<uint32_t>(position & 0xFF)};
    }
    return result;
}

uint32_t blend(uint32_t a, uint32_t b, uint32_t weight) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        // Adding 128 rounds to nearest: 0 and 255 at weight 64 give (16320 + 128) >> 8 = 64. The
        // two weights sum to 256, so a channel stays within 255 and cannot carry into its
        // neighbour.
        result |= ((ca * (256 - weight) + cb * weight + 128) >> 8) << shift;
    }
    return result;
}

void copyRows(Frame& target, const uint16_t* source, int32_t rowBytes) {
    for (int32_t y = 0; y < target.height; ++y) {
        const uint16_t* in = sourceRow(source, rowBytes, y);
        uint32_t* out = &target.pixels[static_cast<size_t>(y) * target.width];
        for (int32_t x = 0; x < target.width; ++x)
            out[x] = rgbFrom565(in[x]);
    }
}

void stretchNearest(Frame& target, const uint16_t* source, int32_t width, int32_t height, int32_t rowBytes) {
    // Column positions are the same for every row, so they are worked out once. Rounding down
    // keeps them below width: stretching 480 to 720 sends x = 719 to 479.
    std::vector<int32_t> columns(static_cast<size_t>(target.width));
    for (int32_t x = 0; x < target.width; ++x)
        columns[x] = static_cast<int32_t>(int64_t(x) * width / target.width);
    for (int32_t y = 0; y < target.height; ++y) {
        const uint16_t* in =
            sourceRow(source, rowBytes, static_cast<int32_t>(int64_t(y) * height / target.height));
        uint32_t* out = &target.pixels[static_cast<size_t>(y) * target.width];
        for (int32_t x = 0; x < target.width; ++x)
            out[x] = rgbFrom565(in[columns[x]]);
    }
}

void stretchSmooth(Frame& target, const uint16_t* source, int32_t width, int32_t height, int32_t rowBytes) {
    std::vector<Sample> columns = samples(target.width, width);
    std::vector<Sample> rows = samples(target.height, height);
    for (int32_t y = 0; y < target.height; ++y) {
        const Sample& row = rows[y];
        const uint16_t* top = sourceRow(source, rowBytes, row.first);
        const uint16_t* bottom = sourceRow(source, rowBytes, row.second);
        uint32_t* out = &target.pixels[static_cast<size_t>(y) * target.width];
        for (int32_t x = 0; x < target.width; ++x) {
            const Sample& column = columns[x];
            // Blends along the two rows first, then between them. At the last row or column both
            // neighbours are the same pixel, so nothing past the image is read.
            uint32_t upper =
                blend(rgbFrom565(top[column.first]), rgbFrom565(top[column.second]), column.weight);
            uint32_t lower =
                blend(rgbFrom565(bottom[column.first]), rgbFrom565(bottom[column.second]), column.weight);
            out[x] = blend(upper, lower, row.weight);
        }
    }
}

} // namespace

void stretch565(Frame& target, const uint16_t* source, int32_t width, int32_t height, int32_t rowBytes,
                StretchMode mode) {
    if (!source || width <= 0 || height <= 0 || target.width <= 0 || target.height <= 0) return;
    if (width == target.width && height == target.height)
        copyRows(target, source, rowBytes);
    else if (mode == StretchMode::Smooth)
        stretchSmooth(target, source, width, height, rowBytes);
    else
        stretchNearest(target, source, width, height, rowBytes);
}

void fillRect(Frame& target, const Rect& rect, uint32_t rgb) {
    // The 64-bit sums keep x + width from overflowing. A rect at x = -10 with width 30 covers
    // columns 0 to 19.
    int64_t left = std::max<int64_t>(rect.x, 0), top = std::max<int64_t>(rect.y, 0);
    int64_t right = std::min<int64_t>(int64_t(rect.x) + rect.width, target.width);
    int64_t bottom = std::min<int64_t>(int64_t(rect.y) + rect.height, target.height);
    for (int64_t y = top; y < bottom; ++y)
        std::fill_n(&target.pixels[static_cast<size_t>(y * target.width + left)],
                    std::max<int64_t>(right - left, 0), rgb & 0xFFFFFF);
}

} // namespace kelvra::host
