/*
 * Checks the path from packed module bytes to pixels, cached images and palettes. Decoding tests
 * feed hand-written or builder-packed bytes to the module decoder and read the work buffer it
 * fills. The others cover image caching per palette and in fixed-size banks, palette edits and
 * pixel transforms. Much of the state is shared through the sprite statics and work buffers, which
 * the base fixture clears around each test.
 */
#include <gtest/gtest.h>

#include "runtime/lcdui/Image.h"
#include "tests/gamelib/sprite/SpriteFixture.h"

namespace kelvra::test {
namespace {

using Image = javax_microedition_lcdui_Image;
// Fills the buffer before decoding. Its top byte is zero and it is not zero itself, so it matches
// no pixel value these cases expect.
constexpr int32_t kUnwritten = 0x7777;

class SpriteImagesTest : public SpriteFixture {
  protected:
    // Three 2x2 image modules (0x1600) and a filled rectangle; two palettes of 16 colours.
    ASprite* sprite(int pixelFormat = 0x1600) {
        SpriteSource s;
        s.flags = tools::kSpriteImageData;
        // Format 0x1600 holds two indices per byte, high half first, so the first module reads 1 2
        // 3 4.
        s.modules = {imageModule(2, 2, {0x12, 0x34}), imageModule(2, 2, {0x00, 0xF0}),
                     imageModule(2, 2, {0x11, 0x11})};
        tools::SpriteModule rect;
        rect.kind = 2;
        rect.width = rect.height = 3;
        s.modules.push_back(rect);
        s.pixelFormat = pixelFormat;
        s.palettes.assign(2, std::vector<uint16_t>(16));
        // Both palettes hold the same colours. Index i sits in the lowest five-bit channel, which
        // widens by 8: index 1 becomes 0xFF000008.
        for (uint16_t i = 0; i < 16; ++i)
            s.palettes[0][i] = s.palettes[1][i] = uint16_t(0x8000 | i);
        return load(s);
    }
    // Decodes the bytes with colour i = 0xFF000000 + i; the written pixels, or {} when decoding fails.
    std::vector<int32_t> decode(int format, const Bytes& bytes, int32_t w, int32_t h, int32_t colours = 16) {
        // Palette 0 is replaced so that the low bits of each decoded pixel show the index it came
        // from.
        ASprite* s = sprite(format);
        IntArray* palette = newIntArray(colours);
        for (int32_t i = 0; i < colours; ++i)
            (*palette)[i] = int32_t(0xFF000000u + uint32_t(i));
        (*s->m_palettes)[0] = palette;
        // buildModuleRgb writes into this same work buffer, so the buffer must be fetched and
        // filled before the call and read after it.
        IntArray* buffer = ASprite::getWorkBuffer(nullptr);
        for (int32_t i = 0; i < buffer->length(); ++i)
            (*buffer)[i] = kUnwritten;
        if (!s->buildModuleRgb(byteArray(bytes), 0, w, h)) return {};
        // The two extra values show whether decoding wrote past the last pixel.
        return ints(buffer, w * h + 2);
    }
    static int32_t c(uint32_t v) { return int32_t(0xFF000000u + v); }
};

// In 0x64F0 the high half of a byte is the run length minus one, so 0x3A is four pixels of index
// 10. In 0x27F1 a byte with the top bit set gives a count for the index after it: 0x83 0x05 is
// three fives, while a plain 0x05 is one. In 0x56F2 the top bit means literals instead: 0x82
// copies two indices, and 0x03 0x07 repeats seven three times.
TEST_F(SpriteImagesTest, DecodesEveryPixelFormat) {
    const int32_t u = kUnwritten;
    // 0xA256 first stores all indices, packed as in 0x56F2, then one alpha per pixel. In the alpha
    // pass 0xFE starts a run: 0xFE 0x03 0x80 gives three pixels alpha 0x80, and the plain 0x40
    // covers the fourth.
    struct Case {
        const char* name;
        int format;
        Bytes bytes;
        int32_t w, h;
        std::vector<int32_t> expected; // n pixels and the two after them
    } cases[] = {
        {"64F0 run of four", 0x64F0, {0x3A, 0x01}, 5, 1, {c(10), c(10), c(10), c(10), c(1), u, u}},
        {"27F1 run and single", 0x27F1, {0x83, 0x05, 0x05}, 4, 1, {c(5), c(5), c(5), c(5), u, u}},
        {"56F2 literals, run, empty run",
         0x56F2,
         {0x82, 0x01, 0x02, 0x03, 0x07, 0x00, 0x07, 0x81, 0x09},
         6,
         1,
         {c(1), c(2), c(7), c(7), c(7), c(9), u, u}},
        {"1600 odd count", 0x1600, {0x12, 0x34}, 3, 1, {c(1), c(2), c(3), u, u}},
        {"0400", 0x0400, {0x1B, 0xC0}, 5, 1, {c(0), c(1), c(2), c(3), c(3), u, u}},
        {"0200", 0x0200, {0xA5, 0x80}, 9, 1, {c(1), c(0), c(1), c(0), c(0), c(1), c(0), c(1), c(1), u, u}},
        {"A256 colour and alpha passes",
         0xA256,
         {0x03, 0x02, 0x81, 0x04, 0xFE, 0x03, 0x80, 0x40},
         4,
         1,
         {int32_t(0x80000002), int32_t(0x80000002), int32_t(0x80000002), int32_t(0x40000004), u, u}},
        // Runs that overshoot the module stop writing at its end, and the alpha pass starts after them.
        {"A256 overshooting run",
         0xA256,
         {0x05, 0x01, 0x10, 0x20},
         2,
         1,
         {int32_t(0x10000001), int32_t(0x20000001), u, u}},
        {"27F1 overshooting run", 0x27F1, {0x85, 0x03}, 2, 1, {c(3), c(3), u, u}},
        {"index outside the palette", 0x27F1, {0x20, 0x01}, 2, 1, {0, c(1), u, u}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(decode(k.format, k.bytes, k.w, k.h), k.expected);
    }
    // Data that ends before the module is full fails instead of reading past it.
    EXPECT_EQ(decode(0x1600, {0x12}, 3, 1), std::vector<int32_t>{});
    // The indices are complete here, but only one of the two alpha bytes is present.
    EXPECT_EQ(decode(0xA256, {0x02, 0x01, 0x40}, 2, 1), std::vector<int32_t>{});
}

// Whatever the builder packs, the loader's decoder reads back pixel for pixel.
TEST_F(SpriteImagesTest, BuilderPackingsDecodeBack) {
    std::vector<uint8_t> indices, alphas;
    // A fixed seed gives the same data on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Runs of repeated indices as well as single ones.
        const uint8_t v = uint8_t((seed >> 16) % 16);
        // The top bits of the seed choose a run of one to four equal indices.
        for (uint32_t k = 0; k < 1 + (seed >> 28) % 4; ++k)
            indices.push_back(v);
    }
    // Four opaque pixels followed by three varying ones exercise both runs and single values in
    // the alpha pass.
    for (size_t i = 0; i < indices.size(); ++i)
        alphas.push_back(i % 7 < 4 ? 0xFF : uint8_t(i));
    const int32_t w = int32_t(indices.size());
    for (int format : {0x1600, 0x64F0, 0x27F1, 0x56F2, 0xA256}) {
        SCOPED_TRACE(format);
        const Bytes packed = tools::packPixels(format, indices, 16, format == 0xA256 ? &alphas : nullptr);
        const std::vector<int32_t> out = decode(format, packed, w, 1);
        ASSERT_EQ(out.size(), indices.size() + 2);
        for (size_t i = 0; i < indices.size(); ++i) {
            // Only 0xA256 carries its own alpha; elsewhere the palette's 0xFF shows through.
            const uint32_t alpha = format == 0xA256 ? alphas[i] : 0xFF;
            ASSERT_EQ(uint32_t(out[i]), (alpha << 24) | indices[i]) << i;
        }
    }
    std::vector<uint8_t> twoBit(indices.size());
    // Keeping two bits leaves indices 0 to 3, which the four-colour format 0x0400 can also hold.
    for (size_t i = 0; i < indices.size(); ++i)
        twoBit[i] = indices[i] & 3;
    // The chosen format must pack these pixels at least as small as every format in the list
    // below.
    const int chosen = tools::choosePixelFormat({twoBit}, 4, false);
    for (int format : {0x0400, 0x1600, 0x27F1, 0x56F2, 0x64F0})
        EXPECT_LE(tools::packPixels(chosen, twoBit, 4).size(), tools::packPixels(format, twoBit, 4).size());
    EXPECT_EQ(tools::choosePixelFormat({indices}, 16, true), 0xA256);
}

TEST_F(SpriteImagesTest, UnknownPixelFormatLoadsButItsModulesAreNotDecoded) {
    ASprite* s = sprite(0xA640);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_indexWidth, 4);
    EXPECT_EQ(s->m_indexMask, 15);
    // Two calls run into the undecodable format, yet the exact comparison allows just one message.
    testing::internal::CaptureStdout();
    EXPECT_EQ(s->decodeModulePixels(0), nullptr);
    s->buildCacheImages(0, 0, -1, -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ASprite: module pixels cannot be decoded (pixel format 0xA640)\n");
    EXPECT_EQ(s->cachedImage(0, 0), nullptr);
}

TEST_F(SpriteImagesTest, BuildsAndSharesCachedImages) {
    ASprite* s = sprite();
    ASSERT_NE(s, nullptr);
    IntArray* rgb = s->decodeModulePixels(0);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(ints(rgb, 4), (std::vector<int32_t>{int32_t(0xFF000008), int32_t(0xFF000010),
                                                  int32_t(0xFF000018), int32_t(0xFF000020)}));
    // A last module of -1 means up to the end, and a final -1 means no palette to share from.
    s->buildCacheImages(0, 0, -1, -1);
    for (int32_t m = 0; m < 3; ++m)
        ASSERT_NE(s->cachedImage(0, m), nullptr) << m;
    EXPECT_EQ(s->cachedImage(0, 3), nullptr); // not an image module
    EXPECT_EQ(s->cachedImage(0, 0)->getWidth(), 2);
    EXPECT_EQ(s->getCurrentPalette(), 0);
    // Modules 1 to 2 of palette 1 take over palette 0's images. The pointers must be equal, not
    // just the pixels, and module 0 stays outside the range.
    s->buildCacheImages(1, 1, 2, 0);
    EXPECT_EQ(s->cachedImage(1, 0), nullptr);
    EXPECT_EQ(s->cachedImage(1, 1), s->cachedImage(0, 1));
    EXPECT_EQ(s->cachedImage(1, 2), s->cachedImage(0, 2));
    s->clearCachedImage(0, 1);
    EXPECT_EQ(s->cachedImage(0, 1), nullptr);
    // Decoding needs the packed bytes, so it returns null once they are released.
    s->freeRawData();
    EXPECT_EQ(s->decodeModulePixels(0), nullptr);
}

TEST_F(SpriteImagesTest, BankRingDropsTheOldestImage) {
    ASprite::allocCacheBanks(1);
    // The bank has room for two images, so storing the third pushes out module 0's image and
    // empties that cache slot.
    ASprite::allocCacheBank(0, 2);
    ASprite* s = sprite();
    s->allocPaletteCaches(0);
    Image* images[3];
    for (int32_t m = 0; m < 3; ++m) {
        images[m] = Image::createImage(1, 1);
        s->cacheModuleImage(m, images[m]);
    }
    EXPECT_EQ(s->cachedImage(0, 0), nullptr);
    EXPECT_EQ(s->cachedImage(0, 1), images[1]);
    EXPECT_EQ(s->cachedImage(0, 2), images[2]);
    // A filled slot stays as it is; a freed bank keeps nothing.
    s->cacheModuleImage(1, images[0]);
    EXPECT_EQ(s->cachedImage(0, 1), images[1]);
    ASprite::freeCacheBank(0);
    s->cacheModuleImage(0, images[0]);
    EXPECT_EQ(s->cachedImage(0, 0), nullptr);

    SpritePaletteBanksInit();
    EXPECT_EQ(ints(spriteStatics().bankCapacity), (std::vector<int32_t>{30, 200}));
    // The last key of the 200-slot bank is checked to show that the whole array starts out as -1,
    // not zero.
    EXPECT_EQ((*static_cast<ShortArray*>((*spriteStatics().bankKeys)[1]))[199], -1);
}

TEST_F(SpriteImagesTest, PaletteOperationsNeverTouchTheColourKey) {
    ASprite* s = sprite();
    // Palette edits happen in place, so the starting colours are written again before each
    // operation.
    auto fill = [&](int32_t p, std::vector<uint32_t> colours) {
        IntArray* palette = s->getPalette(p);
        for (size_t i = 0; i < colours.size(); ++i)
            (*palette)[int32_t(i)] = int32_t(colours[i]);
    };
    auto first4 = [&](int32_t p) {
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < 4; ++i)
            out.push_back(uint32_t((*s->getPalette(p))[i]));
        return out;
    };
    // The four entries are an opaque colour, the colour key, a different colour with zero alpha,
    // and a half-transparent colour.
    const std::vector<uint32_t> start{0xFFFFFFFF, 0x00FF00FF, 0x00123456, 0x80ABCDEF};
    fill(0, start);
    // The last argument scales the existing alpha by value / 256: 0xFF * 128 / 256 gives 0x7F, and
    // 0x80 gives 0x40.
    s->setPaletteAlpha(0, 128, false, true);
    EXPECT_EQ(first4(0), (std::vector<uint32_t>{0x7FFFFFFF, 0x00FF00FF, 0x00123456, 0x40ABCDEF}));
    fill(0, start);
    // With the third argument true, entries whose alpha is zero are left alone; the next case
    // passes false and entry 2 changes too.
    s->setPaletteAlpha(0, 0x33, true, false);
    EXPECT_EQ(first4(0), (std::vector<uint32_t>{0x33FFFFFF, 0x00FF00FF, 0x00123456, 0x33ABCDEF}));
    fill(0, start);
    s->setPaletteAlpha(0, 0x33, false, false);
    EXPECT_EQ(first4(0), (std::vector<uint32_t>{0x33FFFFFF, 0x00FF00FF, 0x33123456, 0x33ABCDEF}));
    fill(0, start);
    // Tinting replaces the colour but keeps each alpha, and skips entries with zero alpha.
    s->tintPalette(0, 0x112233);
    EXPECT_EQ(first4(0), (std::vector<uint32_t>{0xFF112233, 0x00FF00FF, 0x00123456, 0x80112233}));
    EXPECT_TRUE(s->m_hasTransparency);
    fill(0, start);
    // The new alpha comes from the red byte of the other palette: 0x00AB0000 gives 0xAB. Entry 2
    // stays at zero although its source red is 0xFF.
    fill(1, {0x00AB0000, 0xFFFFFFFF, 0xFFFFFFFF, 0x00CD0000});
    s->setPaletteAlphaFromPalette(0, 1);
    EXPECT_EQ(first4(0), (std::vector<uint32_t>{0xABFFFFFF, 0x00FF00FF, 0x00123456, 0xCDABCDEF}));
    EXPECT_TRUE(s->m_hasPartialAlpha);
}

TEST_F(SpriteImagesTest, AddPaletteGrowsTheCacheWhenThereIsOne) {
    ASprite* s = sprite();
    EXPECT_EQ(s->addPalette(), 2);
    EXPECT_EQ(s->m_paletteCount, 3);
    EXPECT_EQ(s->getPalette(2)->length(), 16);
    EXPECT_EQ(s->m_moduleImageCache, nullptr);
    s->setPalette(2);
    EXPECT_EQ(s->getCurrentPalette(), 2);
    // An index past the last palette is ignored and the current one stays selected.
    s->setPalette(3);
    EXPECT_EQ(s->getCurrentPalette(), 2);

    ASprite* cached = sprite();
    cached->buildCacheImages(0, 0, -1, -1);
    Image* kept = cached->cachedImage(0, 0);
    EXPECT_EQ(cached->addPalette(), 2);
    EXPECT_EQ(cached->m_paletteCount, 3);
    ASSERT_EQ(cached->m_moduleImageCache->length(), 3);
    // The new palette gets its own row in the image cache, while images already cached keep their
    // identity.
    EXPECT_NE((*cached->m_moduleImageCache)[2], nullptr);
    EXPECT_EQ(cached->cachedImage(0, 0), kept);
}

TEST_F(SpriteImagesTest, TransformPixelsTurnsByEveryTransform) {
    IntArray* src = newIntArray(6);
    for (int32_t i = 0; i < 6; ++i)
        (*src)[i] = i + 1; // 3 columns, 2 rows: 1 2 3 / 4 5 6
    // Transform 0 hands back the source array itself, without a copy.
    EXPECT_EQ(ZRLib::transformPixels(src, 3, 2, 0), src);
    // For 4-7 the result has w = 2 columns and h = 3 rows, the source 2 rows of 3.
    const std::vector<int32_t> expected[8] = {{},
                                              {3, 2, 1, 6, 5, 4},
                                              {4, 5, 6, 1, 2, 3},
                                              {6, 5, 4, 3, 2, 1},
                                              {4, 1, 5, 2, 6, 3},
                                              {6, 3, 5, 2, 4, 1},
                                              {1, 4, 2, 5, 3, 6},
                                              {3, 6, 2, 5, 1, 4}};
    for (int32_t t = 1; t < 8; ++t) {
        // Transforms 4 to 7 swap the sides, and the call takes the size of the result, hence 2 by
        // 3 here.
        IntArray* out = t < 4 ? ZRLib::transformPixels(src, 3, 2, t) : ZRLib::transformPixels(src, 2, 3, t);
        ASSERT_NE(out, src);
        // The result lives in a work buffer that a later call may overwrite, so it is compared
        // within the same pass.
        EXPECT_EQ(out, ASprite::getWorkBuffer(src));
        EXPECT_EQ(ints(out, 6), expected[t]) << t;
    }
}

} // namespace
} // namespace kelvra::test
