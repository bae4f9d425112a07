/*
 * Runs the pixel effects on tiny pixel arrays and compares the results with exact ARGB or RGB565
 * values. The fixture sizes the screen, builds the library's screen buffer and keeps a blue
 * picture as drawing target. A test switches an effect on by number, may change words in that
 * effect's parameter record, and then blits. The blit answers with a work buffer of changed
 * pixels, with the source array itself when there is nothing to change, or with null when the
 * effect has already drawn. Flags, records and work buffers live in zrlib(), so steps inside one
 * test build on each other.
 */
#include "gamelib/draw/PixelEffects.h"

#include "runtime/platform/Variant.h"
#include "tests/gamelib/core/LibraryFixture.h"

namespace kelvra::test {
namespace {

class PixelEffectsTest : public LibraryFixture {
  protected:
    // The screen size has to be in place before initScreenBuffer runs; a later test expects the
    // buffer image to be 64 wide. The picture's 0x0000FF reads back as 0x001F in RGB565, which is
    // how the scaling tests recognise pixels that nothing drew on.
    void SetUp() override {
        LibraryFixture::SetUp();
        zrlib().screenWidth = 64;
        zrlib().screenHeight = 40;
        ZRLib::initScreenBuffer();
        screen = picture(64, 40, 0x0000FF);
        g = screen->getGraphics();
    }
    // Hands out the live parameter array and not a copy, so writing through it changes how the
    // next blit behaves. The cast is unchecked and a slot can be null, as slot 2 is. After
    // resetEffects the table itself is null and this must not be called.
    static IntArray* record(int32_t n) { return static_cast<IntArray*>((*zrlib().effectParams)[n]); }
    static IntArray* filled(int32_t count, int32_t value) {
        IntArray* a = newIntArray(count);
        for (int32_t i = 0; i < count; ++i)
            (*a)[i] = value;
        return a;
    }
    IntArray* blit(IntArray* rgb, int32_t w, int32_t h, bool processAlpha = false, int32_t transform = 0) {
        return RgbEffectBlit(g, rgb, 0, 0, w, h, transform, processAlpha, false);
    }
    Image* screen = nullptr;
    Graphics* g = nullptr;
};

TEST_F(PixelEffectsTest, TheScratchBufferPairTakesTheProgramsSize) {
    const std::pair<const Variant*, int32_t> programs[] = {{&vgaVariant(), 8192}, {&qvgaVariant(), 28192}};
    for (const auto& [variant, size] : programs) {
        SCOPED_TRACE(variant->program);
        selectVariant(*variant);
        // Buffers left by the previous program would keep their old size, so both are dropped
        // before measuring.
        zrlib().workBuffer1 = zrlib().workBuffer2 = nullptr;
        IntArray* first = ZRLib::getWorkBuffer(nullptr);
        ASSERT_NE(first, nullptr);
        // getWorkBuffer returns the buffer of the pair that is not the one passed in, so a blit
        // can read from one and write to the other.
        IntArray* second = ZRLib::getWorkBuffer(first);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        EXPECT_EQ(first->length(), size);
        EXPECT_EQ(second->length(), size);
        EXPECT_EQ(ZRLib::getWorkBuffer(second), first);
        EXPECT_EQ(ZRLib::getWorkBuffer(first, size + 1)->length(), size + 1); // grown on demand

        // The run's first effect blit makes the first buffer; a blit from it makes the second.
        zrlib().workBuffer1 = zrlib().workBuffer2 = nullptr;
        ZRLib::enableEffect(10, true);
        IntArray* out = blit(ints({int32_t(0xFF123456)}), 1, 1);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out, zrlib().workBuffer1);
        EXPECT_EQ(out->length(), size);
        EXPECT_EQ(zrlib().workBuffer2, nullptr);
        IntArray* fromFirst = blit(out, 1, 1);
        ASSERT_NE(fromFirst, nullptr);
        EXPECT_EQ(fromFirst, zrlib().workBuffer2);
        EXPECT_EQ(fromFirst->length(), size);
        ZRLib::enableEffect(10, false);
    }
}

TEST_F(PixelEffectsTest, RecordsStartWithTheirDefaults) {
    EXPECT_EQ((*record(0))[4], 250);
    EXPECT_EQ((*record(1))[3], 250);
    EXPECT_EQ(zrlib().effectParams->data()[2], nullptr);
    EXPECT_EQ((*record(8))[3], 0xFFFFFF);
    EXPECT_EQ((*record(9))[14], 3);
    EXPECT_EQ((*record(9))[19], 0);
    EXPECT_EQ((*record(11))[1], 100);
    EXPECT_EQ(zrlib().bufferImage->getWidth(), 64);
    ZRLib::resetEffects();
    EXPECT_EQ(zrlib().effectParams, nullptr);
    EXPECT_EQ(zrlib().effectsReady, 0);
}

// The second argument of enableEffect is not an on/off switch: with false, effect 2 still comes on
// and sets bit 2, 1 << 2 = 0x4. Effect 0 is switched off through setEffectParams.
TEST_F(PixelEffectsTest, FlagRules) {
    ZRLib::enableEffect(2, false);
    EXPECT_EQ(zrlib().activeScreenEffects, 0x4);
    EXPECT_EQ(ZRLib::hasActiveEffect(), 1);
    // Without a screen buffer every buffer effect goes off together.
    zrlib().screenBufferEnabled = 0;
    ZRLib::enableEffect(10, false);
    ZRLib::enableEffect(5, false);
    EXPECT_EQ(zrlib().effectFlags & kScreenBufferEffects, 0);
    // Effect 10 lies outside the group that needs the screen buffer, so it stays on when that
    // group is cleared.
    EXPECT_EQ(ZRLib::isEffectOn(10), 1);

    // Effect 0 stays on until its state word reads 3.
    ZRLib::enableEffect(0, true);
    zrlib().screenBufferEnabled = 1;
    ZRLib::enableEffect(0, true);
    // The first call moves the state word to 2 and leaves the effect running. Repeating the call
    // does not end it either; the flag falls once the word is 3, which the test writes by hand.
    ZRLib::setEffectParams(0, false);
    EXPECT_EQ(ZRLib::isEffectOn(0), 1);
    EXPECT_EQ((*record(0))[3], 2);
    ZRLib::setEffectParams(0, false);
    EXPECT_EQ(ZRLib::isEffectOn(0), 1);
    (*record(0))[3] = 3;
    ZRLib::setEffectParams(0, false);
    EXPECT_EQ(ZRLib::isEffectOn(0), 0);
    EXPECT_EQ(zrlib().activeScreenEffects & 1, 0);
}

// With both effects on, the pixel keeps its colour 804020 and takes alpha 128 = 0x80. Had grey
// been applied, the colour would be 808080.
TEST_F(PixelEffectsTest, AlphaWinsOverGrey) {
    ZRLib::enableEffect(7, true);
    ZRLib::enableEffect(10, true);
    (*record(10))[1] = 128;
    IntArray* out = blit(ints({int32_t(0xFF804020)}), 1, 1);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(static_cast<uint32_t>((*out)[0]), 0x80804020u);
    EXPECT_EQ(zrlib().blitHasAlpha, 1);
}

TEST_F(PixelEffectsTest, AlphaVariants) {
    ZRLib::enableEffect(10, true);
    // An opaque pixel, one with alpha 0x40, and opaque magenta, the key colour. The array serves
    // all three cases, so a blit must leave its source unchanged.
    IntArray* rgb = ints({int32_t(0xFF112233), int32_t(0x40445566), int32_t(0xFFFF00FF)});
    struct Case {
        int32_t mode, alpha;
        bool processAlpha;
        uint32_t expected[3];
    };
    const Case cases[] = {
        {2, 128, false, {0x7F112233, 0x20445566, 0x7FFF00FF}}, // multiplied: every alpha halved
        {1, 300, true, {0xFF112233, 0xFF445566, 0}},           // plain, clamped, magenta keyed
        {1, 16, false, {0x10112233, 0x10445566, 0x10FF00FF}},
    };
    // Word 0 of the record is the mode and word 1 the alpha. Mode 2 multiplies: 255 x 128 / 256 =
    // 127 = 0x7F and 64 x 128 / 256 = 32 = 0x20. Mode 1 replaces the source alpha, with 300 held
    // to 255. Magenta turns into 0 only when processAlpha is set.
    for (const Case& c : cases) {
        (*record(10))[0] = c.mode;
        (*record(10))[1] = c.alpha;
        IntArray* out = blit(rgb, 3, 1, c.processAlpha);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(static_cast<uint32_t>((*out)[i]), c.expected[i]) << "mode " << c.mode << " pixel " << i;
    }
}

TEST_F(PixelEffectsTest, GreyValues) {
    ZRLib::enableEffect(7, true);
    IntArray* out = blit(ints({int32_t(0xFF804020)}), 1, 1);
    EXPECT_EQ(static_cast<uint32_t>((*out)[0]), 0xFF808080u);
    (*record(7))[2] = 128; // half way
    out = blit(ints({int32_t(0xFF804020)}), 1, 1);
    // Word 2 sets how much of the original colour remains. At 128 each channel lies midway to the
    // grey 0x80: green (64 + 128) / 2 = 0x60, blue (32 + 128) / 2 = 0x50.
    EXPECT_EQ(static_cast<uint32_t>((*out)[0]), 0xFF806050u);
    (*record(7))[2] = 255;
    IntArray* rgb = ints({int32_t(0xFF804020)});
    // At 255 the original colour remains in full, so the very same array comes back and no work
    // buffer is filled.
    EXPECT_EQ(blit(rgb, 1, 1), rgb);
    (*record(7))[1] = 64; // fixed alpha, red in all channels
    // Word 2 is still 255 here, so a fixed alpha has to take effect before the pass-through is
    // considered: 64 = 0x40 becomes the alpha.
    out = blit(rgb, 1, 1);
    EXPECT_EQ(static_cast<uint32_t>((*out)[0]), 0x40808080u);
}

// The band is 40 columns wide and its alpha falls off evenly on both sides of column 20. Column 1
// gets 255 x 1 / 20 = 12.75, cut to 12. The sprite's black gives way to the record's default
// colour, white.
TEST_F(PixelEffectsTest, LightBand) {
    ZRLib::enableEffect(8, true);
    IntArray* sprite = filled(60, int32_t(0xFF000000));
    IntArray* out = blit(sprite, 60, 1);
    ASSERT_NE(out, nullptr);
    // Captures out by reference, so it reads the newer result after out is assigned again. The
    // cast to unsigned comes before the shift; a signed shift would turn alpha 255 into -1.
    auto alpha = [&](int32_t c) { return static_cast<uint32_t>((*out)[c]) >> 24; };
    EXPECT_EQ(alpha(20), 255u); // centre
    EXPECT_EQ(alpha(0), 0u);    // edges
    EXPECT_EQ(alpha(40), 0u);
    EXPECT_EQ(alpha(1), 12u);
    EXPECT_EQ((*out)[20] & 0xFFFFFF, 0xFFFFFF);
    // A band narrower than 2 pixels is invisible.
    (*record(8))[2] = 1;
    out = blit(sprite, 60, 1);
    for (int32_t c = 0; c < 60; ++c)
        ASSERT_EQ(alpha(c), 0u) << c;
    // Half of width 1 is 0 in integer arithmetic, so this also checks that the narrow band raises
    // nothing.
    EXPECT_EQ(pendingException(), nullptr);
}

TEST_F(PixelEffectsTest, ScalingDrawsItself) {
    ZRLib::enableEffect(11, true);
    IntArray* sprite = filled(200, int32_t(0xFFFF0000));
    EXPECT_EQ(blit(sprite, 20, 10), sprite); // 100 % with alpha -1 passes through
    (*record(11))[1] = 50;
    // Null means that the effect has drawn on g itself and the caller has no pixels left to draw.
    EXPECT_EQ(blit(sprite, 20, 10), nullptr);
    // 50 % of 20 x 10 is 10 x 5, and the drawn box is one pixel larger each way. So (10, 5) is the
    // last red pixel, and the next column and row still show the background.
    EXPECT_EQ(pixel(screen, 10, 5), 0xF800); // 11 x 6
    EXPECT_EQ(pixel(screen, 11, 5), 0x001F);
    EXPECT_EQ(pixel(screen, 10, 6), 0x001F);
}

TEST_F(PixelEffectsTest, ScaledImageChunksAndEmptySizes) {
    IntArray* sprite = filled(4, int32_t(0xFF00FF00));
    // A buffer smaller than one output row still draws, a row at a time.
    ZRLib::drawScaledImage(g, sprite, newIntArray(3), 0, 0, 2, 2, 300, -1, false, false);
    EXPECT_EQ(pixel(screen, 6, 6), 0x07E0); // 7 x 7
    EXPECT_EQ(pixel(screen, 7, 6), 0x001F);
    // Because a scaled box gains one pixel each way, a width of 0 could still come out one pixel
    // wide. Empty and negative sizes must draw nothing at all.
    ZRLib::drawScaledImage(g, sprite, newIntArray(64), 20, 20, 0, 2, 100, -1, false, false);
    ZRLib::drawScaledImage(g, sprite, newIntArray(64), 20, 20, 2, -1, 100, -1, false, false);
    EXPECT_EQ(pixel(screen, 20, 20), 0x001F);
}

TEST_F(PixelEffectsTest, LargeRegionsGrowTheWorkBuffers) {
    ZRLib::enableEffect(10, true);
    // 10000 pixels are more than the 8192 that one program starts with. Checking the last element
    // shows that the whole region was processed.
    IntArray* sprite = filled(100 * 100, int32_t(0xFF123456));
    IntArray* out = blit(sprite, 100, 100);
    ASSERT_NE(out, nullptr);
    EXPECT_GE(out->length(), 10000);
    EXPECT_EQ(static_cast<uint32_t>((*out)[9999]), 0xFF123456u);
    // Small regions keep the grown buffer.
    EXPECT_EQ(blit(ints({1}), 1, 1), out);
    EXPECT_GE(zrlib().workBuffer1->length(), 10000);
    // The region blit reads the image into a grown first buffer and writes to the second.
    Image* big = picture(120, 90, 0xFF0000);
    out = ZRLib::regionEffectBlit(g, big, 0, 0, 120, 90, 0, false, false);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out, zrlib().workBuffer2);
    EXPECT_EQ(static_cast<uint32_t>((*out)[120 * 90 - 1]), 0xFFFF0000u);
}

TEST_F(PixelEffectsTest, BlendsOntoTheScreenBuffer) {
    // Each channel is added on its own and stops at 0xFF, without a carry into its neighbour: in
    // the second pair, 0x80 + 0x80 and 0xF0 + 0x20 both end at 0xFF.
    EXPECT_EQ(blendAdd(0x102030, 0x010203), 0x112233);
    EXPECT_EQ(blendAdd(0x80F0FF, 0x802001), 0xFFFFFF);
    EXPECT_EQ(blendBrighten(0x404040, 0x400010), 0x804050);
    Graphics* buffer = zrlib().bufferGraphics;
    buffer->setColor(0x404040);
    buffer->fillRect(0, 0, 64, 40);
    ZRLib::enableEffect(5, false);
    // A 3 x 1 sprite turned a quarter: a 1 x 3 box.
    IntArray* sprite = ints({0x100000, 0x001000, 0x000010});
    // Width and height describe the sprite before the turn; blitWidth and blitHeight then give the
    // turned box, which is what has to be used to read the result.
    IntArray* out = RgbEffectBlit(buffer, sprite, 2, 2, 3, 1, 4, true, false);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(zrlib().blitWidth, 1);
    EXPECT_EQ(zrlib().blitHeight, 3);
    EXPECT_EQ(zrlib().blitHasAlpha, 0);
    // Quarter turn clockwise: the sprite's first column becomes the box's top row. The picture under it
    // is read back from RGB565.
    const int32_t under =
        static_cast<int32_t>(pixels::rgb565ToArgb(pixel(zrlib().bufferImage, 2, 2)) & 0xFFFFFF);
    // Plain addition can stand in for the blend because no channel overflows: about 0x40
    // underneath plus 0x10.
    EXPECT_EQ((*out)[0], under + 0x100000);
    EXPECT_EQ((*out)[1], under + 0x001000);
    EXPECT_EQ((*out)[2], under + 0x000010);
}

TEST_F(PixelEffectsTest, TransformPixels) {
    IntArray* src = ints({1, 2, 3, 4, 5, 6}); // 3 columns, 2 rows
    IntArray* mirrored = ZRLib::transformPixels(src, 3, 2, 1);
    EXPECT_EQ(std::vector<int32_t>(mirrored->data(), mirrored->data() + 6),
              (std::vector<int32_t>{3, 2, 1, 6, 5, 4}));
    // Unlike the blit, transformPixels takes the size of the result, so the 3 x 2 source is passed
    // as 2 x 3. Turned clockwise, the left column 1, 4 becomes the top row 4, 1.
    IntArray* turned = ZRLib::transformPixels(src, 2, 3, 4); // result 2 columns, 3 rows
    EXPECT_EQ(std::vector<int32_t>(turned->data(), turned->data() + 6),
              (std::vector<int32_t>{4, 1, 5, 2, 6, 3}));
    // An unhandled transform returns the source pointer itself, so callers cannot count on getting
    // a separate array.
    EXPECT_EQ(ZRLib::transformPixels(src, 3, 2, 8), src);
}

} // namespace
} // namespace kelvra::test
