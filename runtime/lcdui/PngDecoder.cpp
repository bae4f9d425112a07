#include "runtime/lcdui/PngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/platform/Debug.h"
#include "runtime/vm/RuntimeHooks.h"

namespace kelvra {

namespace {

constexpr uint32_t chunkType(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
           uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

uint32_t readBigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

enum class RowFormat { Rgb, RgbaKeyed, Rgba4444 };

// One row of libpng's output into the target's pixels. Indexed loops with selects, no pointer steps or
// branches per pixel, so the compiler vectorises them.
void convertRow(RowFormat format, const uint8_t* src, uint16_t* dst, int32_t width) {
    switch (format) {
    case RowFormat::Rgb:
        for (int32_t i = 0; i < width; ++i) {
            const uint8_t* p = src + 3 * i;
            dst[i] = static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
        }
        break;
    case RowFormat::RgbaKeyed:
        // Partial alpha counts as opaque: only alpha 0 becomes the key.
        for (int32_t i = 0; i < width; ++i) {
            const uint8_t* p = src + 4 * i;
            const auto rgb = static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
            dst[i] = p[3] == 0 ? pixels::kColourKey : rgb;
        }
        break;
    case RowFormat::Rgba4444:
        for (int32_t i = 0; i < width; ++i) {
            const uint8_t* p = src + 4 * i;
            dst[i] =
                static_cast<uint16_t>((p[3] >> 4) << 12 | (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
        }
        break;
    }
}

// Everything the decoder must release, kept outside the function that holds the jump buffer so that
// its values are still known after libpng jumps back.
struct DecodeState {
    const uint8_t* data;
    size_t length;
    size_t position;
    png_bytep row;          // one row, or the whole interlaced image
    png_bytepp rowPointers; // interlaced images only
    char error[160];
};

// The read callback: never past the given bytes; a read beyond them is a decoding error.
void pngReadFromArray(png_structp png, png_bytep out, png_size_t count) {
    auto* state = static_cast<DecodeState*>(png_get_io_ptr(png));
    if (count > state->length - state->position) png_error(png, "read past the end of the data");
    std::memcpy(out, state->data + state->position, count);
    state->position += count;
}

png_voidp pngMalloc(png_structp, png_alloc_size_t size) {
    return std::malloc(size);
}

void pngFree(png_structp, png_voidp block) {
    std::free(block);
}

[[noreturn]] void pngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<DecodeState*>(png_get_error_ptr(png));
    std::snprintf(state->error, sizeof state->error, "%s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// All libpng calls that can jump back. No object with a destructor lives here.
bool readAndConvert(DecodeState& state, png_structp png, png_infop info, int32_t pixelType,
                    const pixels::Surface& target) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_read_fn(png, &state, pngReadFromArray);
    png_set_user_limits(png, kMaxPngDimension, kMaxPngDimension);
    // Palette becomes RGB, grey below 8 bits becomes 8 bits and tRNS an alpha channel; grey becomes
    // RGB and 16-bit samples keep their high byte, so every row is RGB or RGBA bytes.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (target.empty() || width != png_uint_32(target.width) || height != png_uint_32(target.height))
        png_error(png, "image size differs from the header");
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (png_get_bit_depth(png, info) != 8 || (channels != 3 && channels != 4) ||
        rowBytes < size_t(width) * size_t(channels))
        png_error(png, "unsupported pixel layout");
    const RowFormat format = channels == 3                 ? RowFormat::Rgb
                             : (hasTrns || pixelType != 2) ? RowFormat::RgbaKeyed
                                                           : RowFormat::Rgba4444;

    if (passes == 1) {
        state.row = static_cast<png_bytep>(std::malloc(rowBytes));
        if (!state.row) png_error(png, "out of memory");
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, state.row, nullptr);
            convertRow(format, state.row, target.row(int32_t(y)), target.width);
        }
        return true;
    }
    // Interlaced passes fill the whole image before any row is final.
    state.row = static_cast<png_bytep>(std::malloc(rowBytes * height));
    state.rowPointers = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
    if (!state.row || !state.rowPointers) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        state.rowPointers[y] = state.row + size_t(y) * rowBytes;
    png_read_image(png, state.rowPointers);
    for (png_uint_32 y = 0; y < height; ++y)
        convertRow(format, state.rowPointers[y], target.row(int32_t(y)), target.width);
    return true;
}

void reportDecodeError(const char* reason) {
    DebugPrintf("createImage PNG: %s\n", reason);
    printStackTrace();
}

} // namespace

bool pngSizeSupported(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= kMaxPngDimension && height <= kMaxPngDimension &&
           int64_t{width} * height <= kMaxPngPixels;
}

bool readPngHeader(const uint8_t* data, size_t length, PngHeader& header) {
    header = PngHeader{};
    bool haveHeader = false;
    size_t position = 8;
    while (position <= length && length - position >= 8) {
        const uint32_t chunkLength = readBigEndian32(data + position);
        const uint32_t type = readBigEndian32(data + position + 4);
        position += 8;
        // The first IHDR is the header libpng decodes by; a later one is damage and must not resize the
        // image away from the pixels.
        if (type == chunkType("IHDR") && !haveHeader) {
            if (chunkLength < 10 || length - position < 10) return false;
            header.width = static_cast<int32_t>(readBigEndian32(data + position));
            header.height = static_cast<int32_t>(readBigEndian32(data + position + 4));
            header.bitDepth = data[position + 8];
            header.colourType = data[position + 9];
            haveHeader = true;
        } else if (type == chunkType("PLTE")) {
            header.paletteCount = static_cast<int32_t>(chunkLength / 3);
        } else if (type == chunkType("tRNS")) {
            header.trnsPresent = true;
        }
        // The chunk's data and CRC; a chunk running past the end ends the scan.
        const uint64_t skip = uint64_t{chunkLength} + 4;
        if (skip > length - position) break;
        position += static_cast<size_t>(skip);
        if (type == chunkType("IEND")) break;
    }
    return haveHeader;
}

bool decodePngPixels(const uint8_t* data, size_t length, int32_t pixelType, const pixels::Surface& target) {
    DecodeState state{data, length, 0, nullptr, nullptr, {}};
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning, nullptr,
                                               pngMalloc, pngFree);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool decoded = false;
    if (png && info) {
        decoded = readAndConvert(state, png, info, pixelType, target);
    } else {
        std::snprintf(state.error, sizeof state.error, "out of memory");
    }
    std::free(state.rowPointers);
    std::free(state.row);
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!decoded) reportDecodeError(state.error);
    return decoded;
}

} // namespace kelvra
