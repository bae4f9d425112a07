#pragma once
// PNG decoding for Image.createImage: a bounded scan of the chunk list for the header, then libpng
// for the pixels, which the runtime converts itself, one row at a time, into its own pixel formats.
// Every read is bounded by the given length; bad data ends in a diagnostic and false, never a read
// outside the bytes or a write outside the pixels.
#include <cstddef>
#include <cstdint>

#include "runtime/lcdui/Pixels.h"

namespace kelvra {

struct PngHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitDepth = 0;
    int32_t colourType = 0;
    int32_t paletteCount = 0;
    bool trnsPresent = false;
};

// The largest image side and pixel count decoded; larger headers are refused before any allocation.
constexpr int32_t kMaxPngDimension = 16384;
constexpr int64_t kMaxPngPixels = int64_t{1} << 24;

bool pngSizeSupported(int32_t width, int32_t height);

// Walks the chunks after the 8 signature bytes (which are not checked) until IEND or the end of the
// bytes; chunk CRCs are not verified here. True when a complete IHDR was read; only the first IHDR counts.
bool readPngHeader(const uint8_t* data, size_t length, PngHeader& header);

// Decodes the PNG into the target, whose size must be the PNG's: with an alpha channel from tRNS a
// pixel of alpha 0 becomes the colour key and any other is opaque RGB565; for pixelType 2 an alpha
// channel is stored as ARGB4444; otherwise RGB565, all by truncation. Grey becomes RGB, 16-bit
// samples keep their high byte, interlaced images are decoded. The bytes per pixel of a row are libpng's
// channel count, never guessed from the colour type. Prints the reason and answers false on any error,
// the target then holding the rows converted before it (none for an interlaced image, whose rows are
// final only after the last pass); the other rows are not written.
bool decodePngPixels(const uint8_t* data, size_t length, int32_t pixelType, const pixels::Surface& target);

} // namespace kelvra
