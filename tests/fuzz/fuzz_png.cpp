// Fuzz target: arbitrary bytes as a PNG, through Image.createImage(byte[], int, int) and
// Image.createImage(InputStream), the image then drawn once. Decoding must never crash or touch memory
// outside the bytes or the pixels; an image that comes back has the size its IHDR chunk gives, and the
// two creators make the same pixels from the same bytes.
//
// Input: byte 0 gives the drawing position and the offset of the PNG in its array (low two bits); the
// rest is the PNG.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/lcdui/ImageResources.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/vm/Exceptions.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace kelvra;
using Image = javax_microedition_lcdui_Image;

ObjectManager* g_manager = nullptr;
constexpr int64_t kLargestFuzzedPixels = 1 << 18;

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// A PNG's header is its first chunk: the width and height there, when the bytes start that way.
bool firstChunkSize(const uint8_t* png, size_t size, int32_t& width, int32_t& height) {
    if (size < 8 + 8 + 13 || bigEndian32(png + 8) != 13 || std::memcmp(png + 12, "IHDR", 4) != 0)
        return false;
    width = int32_t(bigEndian32(png + 16));
    height = int32_t(bigEndian32(png + 20));
    return true;
}

bool samePixels(Image* a, Image* b) {
    const pixels::Surface x = a->surface(), y = b->surface();
    if (x.width != y.width || x.height != y.height || x.empty() != y.empty()) return false;
    for (int32_t row = 0; !x.empty() && row < x.height; ++row)
        if (std::memcmp(x.row(row), y.row(row), size_t(x.width) * 2) != 0) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Damaged input prints a diagnostic line each, which goes to /dev/null.
    g_manager = fuzz::startRuntime(8u << 20, 96u << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const uint8_t control = data[0];
    const uint8_t* png = data + 1;
    const size_t pngSize = size - 1;
    const int32_t offset = control & 3;
    // Images above this size only make each run allocate and clear more memory; the decoding paths are
    // the same, and spending the time on more inputs finds more. The size refusal is still reached
    // through headers that are not the first chunk.
    int32_t width, height;
    if (firstChunkSize(png, pngSize, width, height) && int64_t{width} * height > kLargestFuzzedPixels)
        return 0;

    // The PNG sits offset bytes into its array, with a byte after it, so a read outside its range shows.
    ByteArray* bytes = newByteArray(int32_t(pngSize) + offset + 1);
    Image* screen = Image::createImage(64, 48);
    if (bytes && screen) {
        for (size_t i = 0; i < pngSize; ++i)
            (*bytes)[offset + int32_t(i)] = int8_t(png[i]);
        Image* image = Image::createImage(bytes, offset, int32_t(pngSize));
        clearPendingException();
        fuzz::collectNowAndThen(g_manager);

        if (image && firstChunkSize(png, pngSize, width, height) &&
            (image->getWidth() != width || image->getHeight() != height))
            __builtin_trap();

        ByteArray* whole = fuzz::byteArrayOf(png, pngSize);
        java_io_ByteArrayInputStream* stream = whole ? java_io_ByteArrayInputStream::create(whole) : nullptr;
        Image* streamed = stream ? Image_createImage(stream) : nullptr;
        clearPendingException();
        if (stream && (image != nullptr) != (streamed != nullptr)) __builtin_trap();
        if (image && streamed && !samePixels(image, streamed)) __builtin_trap();

        if (image) {
            javax_microedition_lcdui_Graphics* g = screen->getGraphics();
            if (g) g->drawImage(image, int8_t(control) >> 3, (control >> 2 & 7) * 5 - 12, 0);
        }
    }
    clearPendingException();
    fuzz::collectInput(g_manager);
    return 0;
}
