/*
 * Builds small PNG files in memory with libpng, decodes them through Image, and compares pixel
 * type, pixels and printed text with what is expected. A PngPlan carries header choices and raw
 * samples; encodePng turns it into bytes, decode copies those into a ByteArray and creates an
 * Image, and pixelsOf reads the result back without row padding. The failure tests cut or patch a
 * good file, using findChunk to locate a chunk and fixCrc where the damage has to get past the
 * CRC. A readable header yields an image of that size with undecoded rows at 0; an unreadable
 * header, impossible size or bad range yields null.
 */
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/lcdui/PngDecoder.h"
#include "tests/runtime/lcdui/LcduiFixture.h"

namespace kelvra::test {
namespace {

// What the test writes: rows of samples exactly as the PNG stores them (packed below 8 bits,
// big-endian at 16 bits).
struct PngPlan {
    int width = 1;
    int height = 1;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    // Must hold exactly height rows of whole bytes; encodePng reports a mismatch as a test
    // failure.
    std::vector<uint8_t> samples;
    std::vector<png_color> palette;
    // One alpha per palette entry from index 0; it may be shorter than the palette, and the
    // entries left over are opaque.
    std::vector<uint8_t> paletteAlpha;
    // Written as tRNS for images without a palette, so a plan sets either this or paletteAlpha.
    std::optional<png_color_16> keyColour;
};

PngPlan pngPlan(int width, int height, int colourType = PNG_COLOR_TYPE_RGB, int bitDepth = 8,
                std::vector<uint8_t> samples = {}) {
    PngPlan plan;
    plan.width = width;
    plan.height = height;
    plan.colourType = colourType;
    plan.bitDepth = bitDepth;
    plan.samples = std::move(samples);
    return plan;
}

// The libpng write callback: the io pointer is the vector that writePng registers, and libpng
// calls this repeatedly, so bytes are appended rather than assigned.
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Passing a null flush would make libpng install its default one, which treats the io pointer as a
// FILE*; here it is a vector.
void flushNothing(png_structp) {}

// libpng reports errors by longjmp, which skips destructors. So this function creates no C++
// objects of its own: the row pointers and output vector belong to encodePng and are released
// there on either outcome. On failure, out may hold a partial file.
bool writePng(const PngPlan& plan, std::vector<uint8_t>* out, png_bytepp rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Returns 0 on the first pass; a libpng error later jumps back here with a nonzero value, so
    // both structs are freed before reporting failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendBytes, flushNothing);
    png_set_IHDR(png, info, png_uint_32(plan.width), png_uint_32(plan.height), plan.bitDepth, plan.colourType,
                 plan.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette is set before its transparency because tRNS entries refer to palette indices.
    if (!plan.palette.empty()) png_set_PLTE(png, info, plan.palette.data(), int(plan.palette.size()));
    if (!plan.paletteAlpha.empty())
        png_set_tRNS(png, info, plan.paletteAlpha.data(), int(plan.paletteAlpha.size()), nullptr);
    // The libpng parameter is not const although the colour is just copied into info, hence the
    // cast.
    if (plan.keyColour) png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16p>(&*plan.keyColour));
    png_write_info(png, info);
    // Runs the seven Adam7 passes itself when interlacing is on, which is why it needs pointers to
    // the whole image rather than one row at a time.
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Channels per pixel follow from the colour type; grey and palette images have one. The result is
// the complete file, from signature to IEND.
std::vector<uint8_t> encodePng(const PngPlan& plan) {
    const int channels = plan.colourType == PNG_COLOR_TYPE_RGB          ? 3
                         : plan.colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : plan.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                        : 1;
    // Rows are rounded up to whole bytes: 3 pixels of 2 bits give (6 + 7) / 8 = 1 byte, and 9 RGB
    // pixels of 8 bits give 27.
    const size_t rowBytes = (size_t(plan.width) * channels * plan.bitDepth + 7) / 8;
    EXPECT_EQ(plan.samples.size(), rowBytes * size_t(plan.height));
    // The size check above does not stop the test, so a copy is resized to the full size;
    // otherwise a short plan would leave row pointers past the end of the samples.
    std::vector<uint8_t> samples = plan.samples;
    samples.resize(rowBytes * size_t(plan.height));
    std::vector<png_bytep> rows;
    for (int y = 0; y < plan.height; ++y)
        rows.push_back(samples.data() + size_t(y) * rowBytes);
    std::vector<uint8_t> out;
    EXPECT_TRUE(writePng(plan, &out, rows.data()));
    return out;
}

// Places the data after `before` extra bytes and leaves `after` more behind it, to test offsets
// into a larger array. The copy is skipped for empty data, whose pointer may be null.
ByteArray* bytesOf(const std::vector<uint8_t>& data, size_t before = 0, size_t after = 0) {
    ByteArray* array = newByteArray(int32_t(before + data.size() + after));
    if (!data.empty()) std::memcpy(array->data() + before, data.data(), data.size());
    return array;
}

Image* decode(const std::vector<uint8_t>& data) {
    return Image::createImage(bytesOf(data), 0, int32_t(data.size()));
}

// Goes through row(y), so padding at the end of a row is left out and the result has width *
// height entries.
std::vector<uint16_t> pixelsOf(Image* image) {
    std::vector<uint16_t> out;
    pixels::Surface s = image->surface();
    for (int32_t y = 0; y < s.height; ++y)
        out.insert(out.end(), s.row(y), s.row(y) + s.width);
    return out;
}

// Offset of a chunk's length field; the data follows 8 bytes later.
size_t findChunk(const std::vector<uint8_t>& png, const char* type) {
    // Starts after the 8-byte signature. Each step covers the length, type and CRC fields (4 bytes
    // each) plus the data. The loop needs 8 readable bytes for length and type; if the chunk is
    // missing, the test is marked failed and 0 is returned.
    for (size_t at = 8; at + 8 <= png.size();) {
        const uint32_t length =
            uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
        if (std::memcmp(&png[at + 4], type, 4) == 0) return at;
        at += 12 + length;
    }
    ADD_FAILURE() << "no chunk " << type;
    return 0;
}

// The CRC covers the type and data but not the length field, so it runs over length + 4 bytes from
// chunk + 4 and is stored big-endian right after the data. Call it after the last edit to the
// chunk.
void fixCrc(std::vector<uint8_t>& png, size_t chunk) {
    const uint32_t length = uint32_t(png[chunk]) << 24 | uint32_t(png[chunk + 1]) << 16 |
                            uint32_t(png[chunk + 2]) << 8 | png[chunk + 3];
    const uint32_t crc = uint32_t(crc32(0, &png[chunk + 4], length + 4));
    for (int i = 0; i < 4; ++i)
        png[chunk + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
}

class PngTest : public LcduiFixture {};

TEST_F(PngTest, RgbBecomesRgb565AndMagentaBecomesTheKey) {
    PngPlan plan = pngPlan(2, 2);
    plan.samples = {0xFF, 0x00, 0x00, 0x12, 0x34, 0x56, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    Image* keyed = decode(encodePng(plan));
    ASSERT_NE(keyed, nullptr);
    EXPECT_FALSE(keyed->isMutable());
    EXPECT_EQ(keyed->m_pixelType, Image::kKeyed565);
    // For the second pixel, 0x12 >> 3 = 2, 0x34 >> 2 = 13 and 0x56 >> 3 = 10, so 2 << 11 | 13 << 5
    // | 10 = 0x11AA.
    EXPECT_EQ(pixelsOf(keyed), (std::vector<uint16_t>{0xF800, 0x11AA, 0xF81F, 0xFFFF}));

    // The key is transparent when drawn.
    Canvas c = whiteOnBlack(2, 2);
    c.g->setColor(0x0000FF);
    c.g->fillRect(0, 0, 2, 2);
    c.g->drawImage(keyed, 0, 0, 0);
    // Pixel (0, 1) is the magenta one, so the blue fill must show through.
    EXPECT_EQ(pixelAt(c.image, 0, 1), 0x001F);

    // The key is found after truncation: near-magenta that truncates to it is transparent too.
    plan.samples[8] = 0xFE;
    EXPECT_EQ(decode(encodePng(plan))->m_pixelType, Image::kKeyed565);
    plan.samples[7] = 0x04;
    Image* opaque = decode(encodePng(plan));
    EXPECT_EQ(opaque->m_pixelType, Image::kRgb565);
    EXPECT_EQ(pixelsOf(opaque)[2], 0xF83F);

    // getGraphics works on a decoded image after its message.
    EXPECT_EQ(printed([&] { opaque->getGraphics()->fillRect(0, 0, 1, 1); }), "!mutable\n");
}

TEST_F(PngTest, AlphaChannelsBecomeArgb4444) {
    PngPlan rgba = pngPlan(3, 1, PNG_COLOR_TYPE_RGB_ALPHA);
    rgba.samples = {0x12, 0x34, 0x56, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00};
    Image* image = decode(encodePng(rgba));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_pixelType, Image::kArgb4444);
    // The high nibbles are stored as alpha, red, green, blue: 0x80, 0x12, 0x34, 0x56 become
    // 0x8135. The fully transparent magenta pixel keeps its colour with alpha 0, giving 0x0F0F,
    // and is not turned into a key.
    EXPECT_EQ(pixelsOf(image), (std::vector<uint16_t>{0x8135, 0xFFFF, 0x0F0F}));

    // Grey with alpha is RGB with alpha.
    PngPlan greyAlpha = pngPlan(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x80, 0x40});
    Image* grey = decode(encodePng(greyAlpha));
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->m_pixelType, Image::kArgb4444);
    EXPECT_EQ(pixelsOf(grey), (std::vector<uint16_t>{0x4888}));

    // Sixteen bits per sample with alpha: the high bytes.
    PngPlan deep =
        pngPlan(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0x12, 0xFF, 0x34, 0x00, 0x56, 0xAB, 0xC0, 0x01});
    Image* deepImage = decode(encodePng(deep));
    ASSERT_NE(deepImage, nullptr);
    EXPECT_EQ(deepImage->m_pixelType, Image::kArgb4444);
    EXPECT_EQ(pixelsOf(deepImage), (std::vector<uint16_t>{0xC135}));
}

TEST_F(PngTest, PalettesAndGreyExpandToRgb) {
    const std::vector<png_color> palette = {{0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0x00, 0x00, 0xFF}};
    // Two bits per index: 0, 1, 2 in one byte.
    PngPlan indexed = pngPlan(3, 1, PNG_COLOR_TYPE_PALETTE, 2, {0x18});
    indexed.palette = palette;
    Image* plain = decode(encodePng(indexed));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->m_pixelType, Image::kRgb565);
    EXPECT_EQ(pixelsOf(plain), (std::vector<uint16_t>{0xF800, 0x07E0, 0x001F}));

    // A transparent entry becomes the key; partial alpha counts as opaque.
    indexed.paletteAlpha = {0x00, 0x80};
    Image* keyed = decode(encodePng(indexed));
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(keyed->m_pixelType, Image::kKeyed565);
    EXPECT_EQ(pixelsOf(keyed), (std::vector<uint16_t>{0xF81F, 0x07E0, 0x001F}));

    PngPlan grey = pngPlan(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x80, 0x13});
    EXPECT_EQ(pixelsOf(decode(encodePng(grey))), (std::vector<uint16_t>{0x8410, 0x1082}));

    // 0xA0 starts with the bits 1, 0, 1. A set bit must expand to full white, not to a sample
    // value of 1.
    PngPlan bits = pngPlan(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0});
    EXPECT_EQ(pixelsOf(decode(encodePng(bits))), (std::vector<uint16_t>{0xFFFF, 0x0000, 0xFFFF}));

    // A grey colour key in tRNS.
    grey.keyColour = png_color_16{0, 0, 0, 0, 0x13};
    Image* greyKeyed = decode(encodePng(grey));
    ASSERT_NE(greyKeyed, nullptr);
    EXPECT_EQ(greyKeyed->m_pixelType, Image::kKeyed565);
    EXPECT_EQ(pixelsOf(greyKeyed), (std::vector<uint16_t>{0x8410, 0xF81F}));

    // Sixteen-bit samples keep their high byte.
    PngPlan deep = pngPlan(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0xFF, 0x34, 0x00, 0x56, 0xAB});
    EXPECT_EQ(pixelsOf(decode(encodePng(deep))), (std::vector<uint16_t>{0x11AA}));
}

TEST_F(PngTest, InterlacedOddWidthImagesDecodeRowByRow) {
    // An odd width leaves a padding pixel in each row, and odd sizes make the Adam7 passes uneven.
    PngPlan plan = pngPlan(9, 7);
    std::vector<uint16_t> expected;
    for (int y = 0; y < plan.height; ++y)
        for (int x = 0; x < plan.width; ++x) {
            // Red reaches at most 8 * 28 = 224, below the 248 needed to truncate to 31, so no
            // pixel can match the magenta key.
            const uint8_t r = uint8_t(x * 28), g = uint8_t(y * 36), b = uint8_t((x + y) * 13);
            plan.samples.insert(plan.samples.end(), {r, g, b});
            expected.push_back(uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)));
        }
    for (bool interlaced : {false, true}) {
        plan.interlaced = interlaced;
        Image* image = decode(encodePng(plan));
        ASSERT_NE(image, nullptr);
        // Nine 2-byte pixels take 18 bytes, and the stride is 20, so a row spans ten uint16_t
        // values and index 9 is padding.
        EXPECT_EQ(image->m_stride, 20);
        EXPECT_EQ(pixelsOf(image), expected) << "interlaced " << interlaced;
        // The padding pixel of each row is left alone.
        auto* raw = reinterpret_cast<uint16_t*>(image->getPixelArray()->data());
        for (int y = 0; y < plan.height; ++y)
            EXPECT_EQ(raw[y * 10 + 9], 0);
        // getRGB reads each row from its own padded start.
        IntArray* argb = newIntArray(plan.width * plan.height);
        image->getRGB(argb, 0, plan.width, 0, 0, plan.width, plan.height);
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(uint32_t((*argb)[int32_t(i)]), pixels::rgb565ToArgb(expected[i])) << i;
    }
}

TEST_F(PngTest, DecodesFromAnOffsetAndNeedsNoEndChunk) {
    PngPlan plan = pngPlan(1, 1, PNG_COLOR_TYPE_RGB, 8, {0x00, 0xFF, 0x00});
    std::vector<uint8_t> png = encodePng(plan);
    // The PNG starts at offset 3 with 5 bytes after it, so a decoder that ignored the offset would
    // not find the header.
    ByteArray* padded = bytesOf(png, 3, 5);
    Image* image = Image::createImageFromBytes(padded, 3, int32_t(png.size()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixelsOf(image), (std::vector<uint16_t>{0x07E0}));

    // Cuts the file where the IEND length field starts; the image data before it is complete, so
    // the pixel must still come out.
    png.resize(findChunk(png, "IEND"));
    image = decode(png);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixelsOf(image), (std::vector<uint16_t>{0x07E0}));
}

// An RGB image of noise (so truncating the compressed data cuts it part way down) and its pixels.
struct NoisePng {
    std::vector<uint8_t> data;
    std::vector<uint16_t> expected;
};

NoisePng noisePng(int width, int height, bool interlaced) {
    PngPlan plan = pngPlan(width, height);
    plan.interlaced = interlaced;
    NoisePng out;
    // A fixed seed makes the noise the same on each run. Random bytes hardly compress, so the
    // compressed size stays near the 3 bytes per pixel of the samples.
    uint32_t seed = 12345;
    for (int i = 0; i < width * height; ++i) {
        uint8_t rgb[3];
        for (uint8_t& c : rgb) {
            seed = seed * 1103515245u + 12345u;
            c = uint8_t(seed >> 16);
        }
        plan.samples.insert(plan.samples.end(), rgb, rgb + 3);
        out.expected.push_back(uint16_t((rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | (rgb[2] >> 3)));
    }
    out.data = encodePng(plan);
    return out;
}

// The number of leading rows equal to the expected ones, when every row after them is 0; -1 otherwise.
int decodedRows(Image* image, const std::vector<uint16_t>& expected) {
    const std::vector<uint16_t> got = pixelsOf(image);
    const int32_t width = image->getWidth();
    int rows = 0;
    while (rows < image->getHeight() &&
           std::equal(got.begin() + rows * width, got.begin() + (rows + 1) * width,
                      expected.begin() + rows * width))
        ++rows;
    for (size_t i = size_t(rows) * size_t(width); i < got.size(); ++i)
        if (got[i] != 0) return -1;
    return rows;
}

TEST_F(PngTest, DataCutOrDamagedAfterTheHeaderStillGivesTheHeadersSize) {
    // Large enough that libpng reads the compressed data in more than one piece.
    const NoisePng noise = noisePng(64, 64, false);
    const std::vector<uint8_t>& good = noise.data;
    const size_t idat = findChunk(good, "IDAT");
    // The IHDR chunk has 8 bytes of length and type, 13 of data and 4 of CRC, so this is the
    // offset of the next chunk.
    const size_t afterHeader = findChunk(good, "IHDR") + 8 + 13 + 4;

    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        int minRows, maxRows; // how many leading rows may have been decoded
    };
    std::vector<Case> cases;
    // The samples alone are 64 * 64 * 3 = 12288 bytes of noise, so 10000 bytes reach past the
    // first row but stop before the last.
    cases.push_back({"cut in the image data", {good.begin(), good.begin() + long(idat) + 10000}, 1, 63});
    cases.push_back({"cut after the header", {good.begin(), good.begin() + long(afterHeader)}, 0, 0});
    {
        std::vector<uint8_t> bad = good;
        bad[idat + 8] ^= 0x55; // the compressed stream's header
        // With the CRC made right again, the chunk passes that check and the fault is left for
        // zlib to find.
        fixCrc(bad, idat);     // under a matching CRC
        cases.push_back({"damaged data", bad, 0, 0});
        bad = good;
        bad[0] = 'X'; // the signature is not checked by the header scan, but libpng refuses it
        cases.push_back({"not a PNG signature", bad, 0, 0});
        bad = good;
        // The byte before IEND is the last CRC byte of the final data chunk. The compressed data
        // is intact, so how many rows survive depends on when the mismatch is noticed; whatever
        // was written must still match.
        bad[findChunk(good, "IEND") - 1] ^= 0x55; // the last data chunk's CRC
        cases.push_back({"damaged chunk", bad, 0, 64});
        // A second header with another size: libpng refuses it, and the size stays the first one's.
        bad = good;
        const size_t second = afterHeader;
        // Inserts a copy of the header chunk directly behind the first one, then changes the low
        // bytes of its big-endian width and height, from 64 x 64 to 3 x 2. Its CRC is rewritten so
        // that the chunk is refused for being a second header.
        bad.insert(bad.begin() + long(second), good.begin() + long(findChunk(good, "IHDR")),
                   good.begin() + long(afterHeader));
        bad[second + 8 + 3] = 3;
        bad[second + 8 + 7] = 2;
        fixCrc(bad, second);
        cases.push_back({"a second header", bad, 0, 0});
    }
    for (const Case& k : cases) {
        Image* image = nullptr;
        const std::string text = printed([&] { image = decode(k.data); });
        // Just the start and end of the message are fixed; the text between them varies with the
        // kind of damage.
        EXPECT_TRUE(text.starts_with("createImage PNG: ") && text.ends_with("\n<trace>\n"))
            << k.name << ": " << text;
        ASSERT_NE(image, nullptr) << k.name;
        EXPECT_EQ(image->getWidth(), 64) << k.name;
        EXPECT_EQ(image->getHeight(), 64) << k.name;
        EXPECT_FALSE(image->isMutable());
        const int rows = decodedRows(image, noise.expected);
        EXPECT_GE(rows, k.minRows) << k.name;
        EXPECT_LE(rows, k.maxRows) << k.name;
    }

    // An interlaced image's rows are final only after the last pass: cut short, it stays 0.
    const NoisePng interlaced = noisePng(64, 64, true);
    Image* image = nullptr;
    // Used here to keep the expected error message out of the test output; its text is not
    // compared.
    printed([&] {
        image = decode({interlaced.data.begin(),
                        interlaced.data.begin() + long(findChunk(interlaced.data, "IDAT")) + 10000});
    });
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(decodedRows(image, interlaced.expected), 0);

    // Cut short with an alpha channel: the rows not decoded are transparent black.
    PngPlan rgba = pngPlan(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 255, 4, 5, 6, 255});
    const std::vector<uint8_t> small = encodePng(rgba);
    printed([&] { image = decode({small.begin(), small.begin() + long(findChunk(small, "IDAT")) + 8}); });
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_pixelType, Image::kArgb4444);
    EXPECT_EQ(pixelsOf(image), (std::vector<uint16_t>{0, 0}));
}

TEST_F(PngTest, WithoutAReadableHeaderOrWithAnImpossibleSizeTheResultIsNull) {
    PngPlan plan = pngPlan(16, 16);
    plan.samples.resize(16 * 16 * 3, 0x42);
    const std::vector<uint8_t> good = encodePng(plan);
    const size_t ihdr = findChunk(good, "IHDR");

    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        const char* message;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> huge = good;
        // The width is the big-endian value at ihdr + 8 and the height the one at ihdr + 12. The
        // header's CRC is left stale in these cases, so the expected messages also show that the
        // size is judged without it.
        huge[ihdr + 8] = 0x00, huge[ihdr + 9] = 0x01, huge[ihdr + 10] = 0x86,
                    huge[ihdr + 11] = 0xA0; // 100000
        cases.push_back({"huge width", huge, "createImage PNG size 100000 x 16\n<trace>\n"});
        // The edits build on each other: the width becomes 0x4000, and the height's low bytes
        // change from 16 to 0x4000. That makes 2^28 pixels, although each side is far below the
        // width of the previous case.
        huge[ihdr + 9] = 0x00, huge[ihdr + 10] = 0x40, huge[ihdr + 11] = 0x00; // 16384
        huge[ihdr + 14] = 0x40, huge[ihdr + 15] = 0x00;
        cases.push_back({"too many pixels", huge, "createImage PNG size 16384 x 16384\n<trace>\n"});
        huge[ihdr + 10] = 0x00, huge[ihdr + 11] = 0x00;
        cases.push_back({"zero width", huge, "createImage PNG size 0 x 16384\n<trace>\n"});
        // The width bytes are now FF 00 00 00, which read as a signed 32-bit number is -16777216.
        huge[ihdr + 8] = 0xFF;
        cases.push_back({"negative width", huge, "createImage PNG size -16777216 x 16384\n<trace>\n"});
    }
    cases.push_back({"empty", {}, "createImage PNG header\n<trace>\n"});
    cases.push_back(
        {"signature only", {good.begin(), good.begin() + 8}, "createImage PNG header\n<trace>\n"});
    // Twenty bytes hold the signature, the chunk's length and type, and the width, but not the
    // height.
    cases.push_back(
        {"header cut short", {good.begin(), good.begin() + 20}, "createImage PNG header\n<trace>\n"});
    {
        // A first chunk whose length runs far past the end hides everything after it.
        std::vector<uint8_t> bad(good.begin(), good.begin() + 8);
        // The length is 0xFFFFFFF0. Stepping over the chunk in 32-bit arithmetic would wrap: 8 +
        // 12 + 0xFFFFFFF0 comes out as 4, back inside the data. The intact header appended next
        // must not be found.
        bad.insert(bad.end(), {0xFF, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't'});
        bad.insert(bad.end(), good.begin() + 8, good.end());
        cases.push_back({"oversized chunk", bad, "createImage PNG header\n<trace>\n"});
    }
    for (const Case& k : cases) {
        // Starts as a non-null marker, so the null check proves that decode returned null and not
        // that the variable was left unset.
        Image* image = reinterpret_cast<Image*>(1);
        EXPECT_EQ(printed([&] { image = decode(k.data); }), k.message) << k.name;
        EXPECT_EQ(image, nullptr) << k.name;
    }
}

TEST_F(PngTest, RangesOutsideTheArrayAreRefused) {
    const std::vector<uint8_t> png = encodePng(pngPlan(1, 1, PNG_COLOR_TYPE_RGB, 8, {0xFF, 0xFF, 0xFF}));
    ByteArray* data = bytesOf(png);
    const int32_t n = int32_t(png.size());
    // In turn: a negative offset, a range ending one byte past the array, a negative length, and a
    // range starting at the array's end.
    for (const auto& range : {std::pair{-1, n}, std::pair{1, n}, std::pair{0, -1}, std::pair{n, 1}}) {
        const int32_t offset = range.first, length = range.second;
        Image* image = reinterpret_cast<Image*>(1);
        EXPECT_EQ(printed([&] { image = Image::createImage(data, offset, length); }),
                  "createImage data\n<trace>\n");
        EXPECT_EQ(image, nullptr);
    }
    // A null array is refused even with an empty range. The cast picks the ByteArray overload.
    EXPECT_EQ(printed([] { Image::createImage(static_cast<ByteArray*>(nullptr), 0, 0); }),
              "createImage data\n<trace>\n");
    // The decoder itself never reads past the length it is given: the image data lies beyond it here.
    Image* cut = nullptr;
    // This range is valid, so it is decoded rather than refused. The 20 bytes left out are the 12
    // of IEND, the IDAT CRC and the last 4 bytes of compressed data. The header is whole, so a 1 x
    // 1 image comes back, with its pixel at 0 instead of white.
    EXPECT_EQ(printed([&] { cut = Image::createImage(data, 0, n - 20); }).rfind("createImage PNG: ", 0), 0u);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(pixelsOf(cut), (std::vector<uint16_t>{0}));
}

} // namespace
} // namespace kelvra::test
