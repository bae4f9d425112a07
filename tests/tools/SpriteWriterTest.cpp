/*
 * Tests the sprite encoder byte by byte, the choice of flags that widen its fields, and the
 * packing of colours and pixels. A small valid sprite is the common base: a test changes a part of
 * it, then looks at the bytes, the flags or the refusal.
 */
#include "tools/lib/SpriteWriter.h"

#include <gtest/gtest.h>

namespace kelvra::tools {
namespace {

using Bytes = std::vector<uint8_t>;

// No flags are set, so sizes and offsets are written in single bytes. Each call returns a new
// sprite, which a test can spoil freely.
SpriteSource oneFrame() {
    SpriteSource s;
    SpriteModule m;
    m.width = 4;
    m.height = 2;
    s.modules = {m};
    s.fmodules = {{0, -1, 2, 1}};
    s.frames = {{1, 0, 0, {0, 0, 4, 2}}};
    return s;
}

TEST(SpriteWriterTest, WritesTheLayoutTheLoaderReads) {
    SpriteSource s = oneFrame();
    s.aframes = {{0, 5, -3, 4, 2}};
    s.anims = {{1, 0}};
    // Each list begins with a 16-bit count, low byte first. Offsets are signed bytes, so -1 is
    // written as 0xFF and -3 as 0xFD.
    const Bytes expected = {
        0, 0, 0,    0,    0,    0,          // unread, flags
        1, 0, 0x00, 4,    2,                // one image module 4 x 2
        1, 0, 0,    0xFF, 2,    1,          // frame module: index 0, (-1, 2), flags 1
        1, 0, 1,    0,    0,    0, 0, 4, 2, // one frame of one frame module from 0, rectangle (0, 0, 4, 2)
        1, 0, 0,    5,    0xFD, 4, 2,       // aframe: frame 0, 5 units, (-3, 4), flags 2
        1, 0, 1,    0,    0,    0,          // animation: one aframe from 0
    };
    EXPECT_EQ(encodeSprite(s), expected);
}

TEST(SpriteWriterTest, HighIndexBitsGoToTheFlagsByte) {
    SpriteSource s = oneFrame();
    // An index has ten bits: the low eight fill its own byte and the top two become bits 6 and 7
    // of the flags. For 0x302 that is 0x02 and 3 << 6 = 0xC0, joined with 0x10 to 0xD0; for 0x1FF
    // it is 0xFF and 0x40.
    s.fmodules = {{0x302, 0, 0, 0x10}};
    s.aframes = {{0x1FF, 1, 0, 0, 0}};
    const Bytes b = encodeSprite(s);
    // The frame module follows 6 header bytes, a 5-byte module list and a 2-byte count: 13. Its 4
    // bytes, 9 bytes of frames and another count lead to 28.
    const size_t fmodule = 13, aframe = 28; // after the counts, as laid out above
    EXPECT_EQ(b[fmodule], 0x02);
    EXPECT_EQ(b[fmodule + 3], 0xD0);
    EXPECT_EQ(b[aframe], 0xFF);
    EXPECT_EQ(b[aframe + 4], 0x40);
}

TEST(SpriteWriterTest, RefusesValuesTheirFieldsCannotHold) {
    struct Case {
        const char* name;
        void (*spoil)(SpriteSource&);
    } cases[] = {
        {"module width above a byte", [](SpriteSource& s) { s.modules[0].width = 256; }},
        {"frame-module offset above a signed byte", [](SpriteSource& s) { s.fmodules[0].x = 128; }},
        {"frame rectangle width above a byte", [](SpriteSource& s) { s.frames[0].rect[2] = 256; }},
        {"aframe offset below a signed byte",
         [](SpriteSource& s) {
             s.aframes = {{0, 1, -129, 0, 0}};
         }},
        {"index past 1023", [](SpriteSource& s) { s.fmodules[0].index = 1024; }},
        {"image module above 8192 pixels",
         [](SpriteSource& s) {
             // Flag 0x10 widens the module's size, so the width gets past the byte limit and meets
             // the limit on pixels.
             s.flags |= 0x10;
             s.modules[0].width = 8193;
             s.modules[0].height = 1;
         }},
        {"unknown module kind", [](SpriteSource& s) { s.modules[0].kind = 8; }},
        {"arc without angles", [](SpriteSource& s) { s.modules[0].kind = 3; }},
        {"17 palettes",
         [](SpriteSource& s) {
             s.flags |= kSpriteImageData;
             s.palettes.assign(17, {0x8000});
         }},
        {"palettes of different sizes",
         [](SpriteSource& s) {
             s.flags |= kSpriteImageData;
             s.palettes = {{0x8000}, {0x8000, 0}};
         }},
    };
    for (const Case& c : cases) {
        SpriteSource s = oneFrame();
        c.spoil(s);
        EXPECT_THROW(encodeSprite(s), SpriteError) << c.name;
    }
}

TEST(SpriteWriterTest, FitFlagsWidenOnlyWhatNeedsIt) {
    SpriteSource s = oneFrame();
    EXPECT_EQ(fitSpriteFlags(s), 0u);
    s.modules[0].width = 300;
    s.fmodules[0].y = -200;
    s.aframes = {{0, 1, 0, 128, 0}};
    s.flags = 0x1000;
    s.frames[0].rect[2] = 1000; // not written under 0x1000
    // Width 300, offset -200 and aframe offset 128 do not fit their bytes, and each adds one flag.
    // The flag already set is kept.
    EXPECT_EQ(fitSpriteFlags(s), 0x1000u | 0x10 | 0x400 | 0x40000);
    s.flags = fitSpriteFlags(s);
    EXPECT_NO_THROW(encodeSprite(s));
}

TEST(SpriteWriterTest, PacksPixelsAndColours) {
    // Each channel keeps its top five bits, so 0xFF and 0xF8 both become 31. Zero alpha leaves bit
    // 15 clear, and full alpha sets it.
    EXPECT_EQ(colour5515(0x00FF00FF), 0x7C1F);
    EXPECT_EQ(colour5515(0xFFF800F8), 0xFC1F);
    // Two pixels share a byte, the first in the high half; an odd last pixel leaves the low half
    // zero.
    EXPECT_EQ(packPixels(0x1600, {1, 2, 3}, 16), (Bytes{0x12, 0x30}));
    // The high half is the run length less one, the low half the colour: four pixels of 10 give
    // 0x3A.
    EXPECT_EQ(packPixels(0x64F0, {10, 10, 10, 10, 1}, 16), (Bytes{0x3A, 0x01}));
    // 0x80 plus a length starts a run, so 0x83 repeats 5 three times. A lone 200 would look like
    // such a length itself and needs a run of one.
    EXPECT_EQ(packPixels(0x27F1, {5, 5, 5, 200}, 256), (Bytes{0x83, 0x05, 0x81, 200}));
    // Here 0x80 marks literal pixels instead: 0x82 is followed by two of them, and 0x03 repeats
    // the next value three times.
    EXPECT_EQ(packPixels(0x56F2, {1, 2, 7, 7, 7}, 16), (Bytes{0x82, 0x01, 0x02, 0x03, 0x07}));
    EXPECT_THROW(packPixels(0x0400, {4}, 16), SpriteError);
    EXPECT_THROW(packPixels(0xA256, {1}, 16), SpriteError);
    EXPECT_THROW(packPixels(0x1234, {1}, 16), SpriteError);
}

} // namespace
} // namespace kelvra::tools
