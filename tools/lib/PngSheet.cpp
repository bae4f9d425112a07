/*
 * Converts between PNG bytes and 0xAARRGGBB pixels through libpng's simplified API, with 8-bit
 * RGBA as the byte layout on the PNG side. Reading a file loads it whole, passes the bytes to the
 * decoder and puts the path in front of any decoding error. Encoding makes the reverse conversion
 * in memory. Failures reported by libpng leave as SpriteError with its message.
 */
#include "tools/lib/PngSheet.h"

#include <png.h>

#include <fstream>
#include <iterator>
#include <string>

namespace kelvra::tools {
namespace {

// libpng's simplified API keeps its state in the image; this frees it on every path out.
struct PngImage {
    png_image image{};
    // libpng rejects an image whose version is not set, so this must precede every call. The other
    // fields stay zero, which makes the free in the destructor do nothing if no read or write
    // began.
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
    std::string message() const { return image.message[0] ? std::string(image.message) : "unknown error"; }
};

} // namespace

SheetImage decodePng(const std::vector<uint8_t>& bytes) {
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
        throw SpriteError("not a readable PNG: " + png.message());
    // Set after the header is read and before PNG_IMAGE_SIZE, which works out the buffer size from
    // this format.
    png.image.format = PNG_FORMAT_RGBA;
    // Sheets are small pictures; a header claiming more than 2^28 pixels is refused before allocating.
    if (uint64_t{png.image.width} * png.image.height > (uint64_t{1} << 28))
        throw SpriteError("PNG sheet too large");
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png.image));
    if (!png_image_finish_read(&png.image, nullptr, rgba.data(), 0, nullptr))
        throw SpriteError("cannot decode the PNG: " + png.message());
    SheetImage sheet{int(png.image.width), int(png.image.height), {}};
    sheet.argb.reserve(rgba.size() / 4);
    // Bytes 11 22 33 FF in R, G, B, A order become 0xFF112233.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        sheet.argb.push_back(uint32_t(rgba[i + 3]) << 24 | uint32_t(rgba[i]) << 16 |
                             uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    return sheet;
}

SheetImage readPngSheet(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SpriteError("cannot open " + file.string());
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw SpriteError("cannot read " + file.string());
    try {
        return decodePng(bytes);
    } catch (const SpriteError& error) {
        throw SpriteError(file.string() + ": " + error.what());
    }
}

std::vector<uint8_t> encodePng(const SheetImage& sheet) {
    // libpng reads width * height * 4 bytes from the buffer without knowing its length, so the
    // pixel count must match exactly.
    if (sheet.width <= 0 || sheet.height <= 0 ||
        sheet.argb.size() != size_t(sheet.width) * size_t(sheet.height))
        throw SpriteError("sheet size does not match its pixels");
    std::vector<uint8_t> rgba;
    rgba.reserve(sheet.argb.size() * 4);
    for (uint32_t p : sheet.argb) {
        rgba.push_back(uint8_t(p >> 16));
        rgba.push_back(uint8_t(p >> 8));
        rgba.push_back(uint8_t(p));
        rgba.push_back(uint8_t(p >> 24));
    }
    PngImage png;
    png.image.width = png_uint_32(sheet.width);
    png.image.height = png_uint_32(sheet.height);
    png.image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only stores the needed byte count in size; the second call writes
    // the data.
    if (!png_image_write_to_memory(&png.image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        throw SpriteError("cannot encode the PNG: " + png.message());
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png.image, out.data(), &size, 0, rgba.data(), 0, nullptr))
        throw SpriteError("cannot encode the PNG: " + png.message());
    out.resize(size);
    return out;
}

} // namespace kelvra::tools
