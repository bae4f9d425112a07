/*
 * Checks how images are made, stored, read back and drawn into. Most tests build an image,
 * sometimes write its raw 16-bit pixels, then compare fields such as m_pixelType and m_stride or
 * the ARGB values that getRGB returns. Bad arguments are reported as printed text, often with a
 * null result, so those calls run inside printed() and the exact message is compared. Two tests
 * run per runtime variant; the rest use the plain fixture. The image resource reader is set
 * outside any image, so the test that installs one clears it again.
 */
#include <climits>
#include <utility>
#include <vector>

#include "runtime/vm/ClassTable.h"
#include "tests/runtime/lcdui/LcduiFixture.h"

namespace kelvra::test {
namespace {

class ImageTest : public LcduiFixture {};
// Tests on this fixture are parameterised by runtime variant, so an expected text may depend on
// currentVariant().
class ImageVariantsTest : public LcduiBothVariantsFixture {};

// Takes unsigned values because ARGB literals such as 0xFFFF00FF do not fit int32_t and would be
// rejected as narrowing inside braces. The cast keeps the bit pattern.
IntArray* ints(std::initializer_list<uint32_t> values) {
    IntArray* array = newIntArray(int32_t(values.size()));
    int32_t i = 0;
    for (uint32_t v : values)
        (*array)[i++] = int32_t(v);
    return array;
}

// Reads the whole image with a scan length equal to its width, so the result holds width x height
// values and no row padding. If getRGB refuses the image it copies nothing, and the result is just
// the contents of the new array.
std::vector<uint32_t> rgbOf(Image* image) {
    IntArray* out = newIntArray(image->getWidth() * image->getHeight());
    image->getRGB(out, 0, image->getWidth(), 0, 0, image->getWidth(), image->getHeight());
    return {reinterpret_cast<uint32_t*>(out->data()),
            reinterpret_cast<uint32_t*>(out->data()) + out->m_length};
}

TEST_P(ImageVariantsTest, PixelStorageFollowsThePixelType) {
    Image* image = Image::createImage(3, 2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->classId(), classTable().idOf(Cls::javax_microedition_lcdui_Image));
    EXPECT_TRUE(image->isMutable());
    EXPECT_EQ(image->m_pixelType, Image::kRgb565);
    EXPECT_EQ(image->m_stride, 8); // odd widths are padded to an even number of pixels
    ASSERT_NE(image->getPixelArray(), nullptr);
    EXPECT_EQ(image->getPixelArray()->m_length, 8);
    EXPECT_EQ(image->getIndexArray(), nullptr);
    // Six values, not eight: the padding pixel of each row is not read. A new RGB565 image reads
    // as opaque black.
    EXPECT_EQ(rgbOf(image), std::vector<uint32_t>(6, 0xFF000000u));

    struct Case {
        int32_t type, width, height, extra, stride, bytes;
    };
    // In each row bytes equals stride * height + extra + 1. For type 4, five pixels take 3 bytes
    // per row, so 3 * 3 + 2 + 1 = 12. Types 3 and 7 give 5 * 3 + 0 + 1 = 16 and 2 * 2 + 0 + 1 = 5.
    for (const Case& k : {Case{3, 5, 3, 0, 5, 16}, Case{4, 5, 3, 2, 3, 12}, Case{7, 4, 2, 0, 2, 5}}) {
        Image* indexed = Image::create(k.width, k.height, k.type, k.extra);
        ASSERT_NE(indexed, nullptr);
        EXPECT_EQ(indexed->m_stride, k.stride);
        ASSERT_NE(indexed->getIndexArray(), nullptr);
        EXPECT_EQ(indexed->getIndexArray()->m_length, k.bytes);
        EXPECT_EQ(indexed->getPixelArray(), nullptr);
        EXPECT_FALSE(indexed->isMutable());
    }

    // The message does not stop creation: the image still comes back mutable, with the flag
    // removed from m_pixelType.
    std::string text = printed([] {
        Image* keyed = Image::create(2, 2, Image::kMutableFlag | Image::kArgb4444, 0);
        // Inside a lambda a failed ASSERT leaves the lambda, not the whole test.
        ASSERT_NE(keyed, nullptr);
        EXPECT_TRUE(keyed->isMutable());
        EXPECT_EQ(keyed->m_pixelType, Image::kArgb4444);
    });
    EXPECT_EQ(text, "imagetype\n<trace>\n");

    // A mutable palette image gets a Graphics, but RGB565 drawing never reaches its bytes.
    Image* bytes = nullptr;
    EXPECT_EQ(printed([&] { bytes = Image::create(4, 2, Image::kMutableFlag | Image::kIndex8, 0); }),
              "imagetype\n<trace>\n");
    Graphics* g = bytes->getGraphics();
    g->setColor(0xFFFFFF);
    g->fillRect(0, 0, 4, 2);
    g->drawImage(Image::createImage(4, 2), 0, 0, 0);
    ByteArray* index = bytes->getIndexArray();
    // The loop runs over the full array, so the bytes after the last row are checked as well.
    for (int32_t i = 0; i < index->m_length; ++i)
        EXPECT_EQ((*index)[i], 0);
}

TEST_P(ImageVariantsTest, ImmutableImagesStillGetAGraphicsAfterTheMessage) {
    Image* image = Image::create(4, 3, Image::kRgb565, 0);
    Graphics* g = nullptr;
    std::string text = printed([&] { g = image->getGraphics(); });
    // Only the program that checks its own arguments follows this message with the stack.
    EXPECT_EQ(text, currentVariant().runtimeArgumentChecks ? "!mutable\n<trace>\n" : "!mutable\n");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->classId(), classTable().idOf(Cls::javax_microedition_lcdui_Graphics));
    EXPECT_EQ(g->getClipWidth(), 4);
    EXPECT_EQ(g->getClipHeight(), 3);
    g->setColor(0xFFFFFF);
    // The fill must land although the image is immutable; the message is a report and does not
    // block drawing.
    g->fillRect(1, 1, 1, 1);
    EXPECT_EQ(pixelAt(image, 1, 1), kWhite);

    EXPECT_EQ(printed([] { Image::createImage(2, 2)->getGraphics(); }), "");
}

KELVRA_BOTH_VARIANTS(ImageVariantsTest);

TEST_F(ImageTest, GetRgbWidensEachPixelType) {
    Image* image = Image::createImage(3, 2);
    auto* p = reinterpret_cast<uint16_t*>(image->getPixelArray()->data());
    // Row 1 starts after the padding pixel of row 0.
    const uint16_t row0[] = {0xFFFF, 0x0000, 0xF81F}, row1[] = {0x8410, 0x0821, 0x07E0};
    std::copy(row0, row0 + 3, p);
    std::copy(row1, row1 + 3, p + 4);
    // Each channel is scaled to 255 and truncated, not widened by repeating bits. 0x8410 holds 16,
    // 32, 16: 16 * 255 / 31 gives 131 (0x83) and 32 * 255 / 63 gives 129 (0x81).
    EXPECT_EQ(rgbOf(image), (std::vector<uint32_t>{0xFFFFFFFF, 0xFF000000, 0xFFFF00FF, 0xFF838183, 0xFF080408,
                                                   0xFF00FF00}));
    // Setting the type directly converts nothing; the same 16-bit values are simply read another
    // way. Here 0xF81F is the key and reads as fully transparent.
    image->m_pixelType = Image::kKeyed565;
    EXPECT_EQ(rgbOf(image)[2], 0x00000000u);
    image->m_pixelType = Image::kArgb4444;
    p[0] = 0x8F0F;
    p[1] = 0x0123;
    // Each 4-bit digit is doubled, alpha first: 0x8F0F gives 88, FF, 00, FF.
    EXPECT_EQ(rgbOf(image)[0], 0x88FF00FFu);
    EXPECT_EQ(rgbOf(image)[1], 0x00112233u);

    // A sub-region with its own scan length.
    image->m_pixelType = Image::kRgb565;
    p[1] = 0x0000;
    IntArray* out = ints({1, 1, 1, 1, 1});
    // Reads column 1 of both rows. Row 0 goes to out[1] and row 1 to out[1 + 3], which is the last
    // element, so five ints are exactly enough.
    image->getRGB(out, 1, 3, 1, 0, 1, 2);
    EXPECT_EQ(uint32_t((*out)[1]), 0xFF000000u);
    EXPECT_EQ(uint32_t((*out)[4]), 0xFF080408u);
    EXPECT_EQ((*out)[0], 1);
}

TEST_F(ImageTest, GetRgbReportsEveryFailedCheckAndCopiesNothing) {
    Image* image = Image::createImage(4, 4);
    IntArray* out = ints({7, 7, 7, 7, 7, 7, 7, 7});
    struct Case {
        int32_t offset, scan, x, y, w, h;
        const char* expected;
    };
    // The checks are independent, so one call can print several messages, in the order length,
    // position, size. The fourth case fails all three: it needs 7 + 2 + 2 = 11 ints of 8, x is
    // negative, and y + h is 5 in a height of 4.
    const Case cases[] = {
        {0, 4, 0, 0, 3, 3, "getRGB length\n<trace>\n"},
        {0, 2, -1, 0, 2, 2, "getRGB x,y outside\n<trace>\n"},
        {0, 2, 3, 3, 2, 2, "getRGB width,height outside\n<trace>\n"},
        {7, 2, -1, 3, 2, 2,
         "getRGB length\n<trace>\ngetRGB x,y outside\n<trace>\ngetRGB width,height outside\n<trace>\n"},
        // Within the naive length check, but rows of 7 ints apart would write past the end.
        {0, 7, 0, 0, 2, 2, "getRGB length\n<trace>\n"},
        {-1, 2, 0, 0, 2, 2, "getRGB length\n<trace>\n"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(printed([&] { image->getRGB(out, k.offset, k.scan, k.x, k.y, k.w, k.h); }), k.expected);
        for (int32_t i = 0; i < out->m_length; ++i)
            EXPECT_EQ((*out)[i], 7);
    }
    EXPECT_EQ(printed([&] { image->getRGB(nullptr, 0, 1, 0, 0, 1, 1); }), "getRGB argb null\n<trace>\n");

    Image* indexed = Image::create(2, 2, Image::kIndex8, 0);
    // Palette images cannot be read as RGB, even when the region and the array fit.
    EXPECT_EQ(printed([&] { indexed->getRGB(out, 0, 2, 0, 0, 2, 2); }), "m_pixelType\n<trace>\n");
    EXPECT_EQ((*out)[0], 7);
}

TEST_F(ImageTest, RgbImagesChooseTheirTypeByAlpha) {
    Image* keyed = Image::createRGBImage(ints({0xFF00FF00, 0x00000000}), 2, 1, true);
    ASSERT_NE(keyed, nullptr);
    EXPECT_FALSE(keyed->isMutable());
    EXPECT_EQ(keyed->m_pixelType, Image::kKeyed565);
    EXPECT_EQ(rgbOf(keyed), (std::vector<uint32_t>{0xFF00FF00, 0x00000000}));

    // Without processAlpha the alpha byte is ignored, so the second pixel becomes opaque black.
    Image* opaque = Image::createRGBImage(ints({0xFF00FF00, 0x00000000}), 2, 1, false);
    EXPECT_EQ(opaque->m_pixelType, Image::kRgb565);
    EXPECT_EQ(rgbOf(opaque), (std::vector<uint32_t>{0xFF00FF00, 0xFF000000}));

    // Partial alpha anywhere in the array, even past width x height, makes ARGB4444.
    Image* translucent =
        Image::createRGBImage(ints({0xFFFF00FF, 0x00123456, 0xFFFFFFFF, 0x80102030}), 3, 1, true);
    EXPECT_EQ(translucent->m_pixelType, Image::kArgb4444);
    // ARGB4444 keeps the top four bits of each channel, so 0x00123456 comes back as 0x00113355.
    // Opaque magenta survives here because this type has no key colour.
    EXPECT_EQ(rgbOf(translucent), (std::vector<uint32_t>{0xFFFF00FF, 0x00113355, 0xFFFFFFFF}));

    // Opaque magenta becomes the key; half-transparent magenta does not count as partial alpha.
    Image* magenta = Image::createRGBImage(ints({0xFFFF00FF, 0x80FF00FF, 0xFF0000FF}), 3, 1, true);
    EXPECT_EQ(magenta->m_pixelType, Image::kKeyed565);
    EXPECT_EQ(rgbOf(magenta), (std::vector<uint32_t>{0, 0, 0xFF0000FF}));

    // Without any key left, processAlpha still gives plain RGB565.
    Image* plain = Image::createRGBImage(ints({0xFF123456}), 1, 1, true);
    EXPECT_EQ(plain->m_pixelType, Image::kRgb565);
}

TEST_F(ImageTest, UnusableRgbArgumentsGiveNullAndAShortArrayDrawsWhatItHolds) {
    // Starts from a non-null marker, so the null checks prove that the call returned null. The
    // pointer must never be followed.
    Image* result = reinterpret_cast<Image*>(1);
    EXPECT_EQ(printed([&] { result = Image::createRGBImage(nullptr, 2, 2, true); }),
              "createRGBImage rgbData\n<trace>\n");
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(printed([&] { result = Image::createRGBImage(nullptr, 0, 2, true); }),
              "createRGBImage rgbData\n<trace>\ncreateRGBImage width, height\n<trace>\n");
    EXPECT_EQ(result, nullptr);
    for (const auto& size : {std::pair{0, 2}, std::pair{2, -1}}) {
        const int32_t w = size.first, h = size.second;
        EXPECT_EQ(printed([&] {
                      result = Image::createRGBImage(ints({1, 2}), w, h, false);
                  }),
                  "createRGBImage width, height\n<trace>\n");
        EXPECT_EQ(result, nullptr);
    }

    // Three ints for 2 x 2: one whole row and half of the next; the missing pixel stays as made.
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
    struct Case {
        bool processAlpha;
        std::vector<uint32_t> rgb, expected;
        int32_t type;
    };
    // The pixel without data reads as opaque black in RGB565 and as transparent in the other two
    // types. That is why the second case ends up keyed although all its given colours are opaque.
    const Case cases[] = {
        {false, {red, green, blue}, {red, green, blue, 0xFF000000}, Image::kRgb565},
        {true, {red, green, blue}, {red, green, blue, 0x00000000}, Image::kKeyed565},
        {true, {red, 0x80FFFFFF, blue}, {red, 0x88FFFFFF, blue, 0x00000000}, Image::kArgb4444},
    };
    for (const Case& k : cases) {
        IntArray* rgb = newIntArray(3);
        std::copy(k.rgb.begin(), k.rgb.end(), reinterpret_cast<uint32_t*>(rgb->data()));
        EXPECT_EQ(printed([&] { result = Image::createRGBImage(rgb, 2, 2, k.processAlpha); }),
                  "createRGBImage length\n<trace>\n");
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->m_pixelType, k.type);
        EXPECT_EQ(rgbOf(result), k.expected);
    }
    // Fewer ints than one row.
    result = nullptr;
    // The text is dropped on purpose; the pixels are what matters. Result was reset first so that
    // an image from the loop cannot satisfy the next check.
    printed([&] { result = Image::createRGBImage(ints({red}), 3, 1, false); });
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(rgbOf(result), (std::vector<uint32_t>{red, 0xFF000000, 0xFF000000}));
}

TEST_F(ImageTest, ImpossibleSizesGiveNullInsteadOfOverflowing) {
    Image* result = reinterpret_cast<Image*>(1);
    // 70000 * 70000 is 4.9 billion, beyond a 32-bit int, so a wrapped product could pass for a
    // usable size.
    EXPECT_EQ(printed([&] { result = Image::createImage(70000, 70000); }),
              "initPixels size 70000 x 70000\n<trace>\n");
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(printed([&] { result = Image::create(INT_MAX, 3, Image::kIndex8, INT_MAX); }),
              "initPixels size 2147483647 x 3\n<trace>\n");
    EXPECT_EQ(result, nullptr);

    // A negative size makes an image without pixels that nothing can draw into or read.
    Image* negative = nullptr;
    EXPECT_EQ(printed([&] { negative = Image::createImage(4, -2); }),
              "length of array should be >= 0\n<trace>\n");
    ASSERT_NE(negative, nullptr);
    EXPECT_TRUE(negative->surface().empty());
    Graphics* g = Graphics::create(negative);
    g->setColor(0xFFFFFF);
    g->fillRect(0, 0, 4, 4);
    g->drawImage(Image::createImage(2, 2), 0, 0, 0);
}

TEST_F(ImageTest, ColourKeyDetectionLooksAtEveryElement) {
    Image* image = Image::create(3, 1, Image::kRgb565, 0);
    auto* p = reinterpret_cast<uint16_t*>(image->getPixelArray()->data());
    image->detectColourKey();
    EXPECT_EQ(image->m_pixelType, Image::kRgb565);
    // With a width of 3 the row holds four pixels, so index 3 lies outside the visible image, yet
    // a key there still changes the type.
    p[3] = pixels::kColourKey; // the padding pixel
    image->detectColourKey();
    EXPECT_EQ(image->m_pixelType, Image::kKeyed565);
}

TEST_F(ImageTest, ViewOverABufferDrawsIntoTheBuffer) {
    std::vector<uint16_t> buffer(4 * 3, 0x1234);
    Image* screen = newObject<Image>();
    ASSERT_TRUE(screen->initOverBuffer(3, 3, buffer.data())); // odd width: rows of 4 pixels
    EXPECT_TRUE(screen->isMutable());
    EXPECT_EQ(screen->m_pixelType, Image::kRgb565);
    EXPECT_EQ(screen->m_stride, 8);
    EXPECT_EQ(screen->getPixelArray()->m_length, 12);
    Graphics* g = screen->getGraphics();
    g->setColor(0xFFFFFF);
    // The rectangle is clipped to x 0 to 2 of row 1, which is buffer elements 4 to 6. Element 7 is
    // padding and must keep its value.
    g->fillRect(-1, 1, 10, 1);
    EXPECT_EQ(buffer, (std::vector<uint16_t>{0x1234, 0x1234, 0x1234, 0x1234, 0xFFFF, 0xFFFF, 0xFFFF, 0x1234,
                                             0x1234, 0x1234, 0x1234, 0x1234}));
    // The collector's destroy forgets the buffer and frees nothing.
    screen->getPixelArray()->destroy();

    Image* bad = newObject<Image>();
    EXPECT_EQ(printed([&] { EXPECT_FALSE(bad->initOverBuffer(4, -1, buffer.data())); }),
              "length of array should be >= 0\n<trace>\n");
    // A null buffer is refused even with a valid size. After both failures the image has an empty
    // surface.
    EXPECT_EQ(printed([&] { EXPECT_FALSE(bad->initOverBuffer(4, 4, nullptr)); }),
              "initOverBuffer 4 x 4\n<trace>\n");
    EXPECT_TRUE(bad->surface().empty());
}

TEST_F(ImageTest, ImagesByNameComeThroughTheResourceReader) {
    // The cast gives the null a type, which selects the overload that takes a name.
    EXPECT_EQ(Image::createImage(static_cast<String*>(nullptr)), nullptr);
    setImageResourceReader([](String*) -> ByteArray* { return nullptr; });
    EXPECT_EQ(Image::createImage(newStringFromBytes("/missing.png")), nullptr);
    // Clears the reader so that the lambda does not stay installed for later tests.
    setImageResourceReader(nullptr);
}

} // namespace
} // namespace kelvra::test
