/*
 * Builds small sprites as SpriteSource values, encodes them to bytes and checks what the loader
 * makes of them. A test fills in modules, frame modules, frames, aframes and animations, hands the
 * source or its encoded bytes to load(), and reads the result back through the ASprite getters and
 * fields. The sections refer to each other by index, or by a count and a first index, so the order
 * in which entries are appended decides what a frame or an animation holds. Good input must come
 * back value for value, while damaged input must give a null sprite and a printed reason.
 */
#include <gtest/gtest.h>

#include "classlib/vm/ObjectFactory.h"
#include "tests/gamelib/sprite/SpriteFixture.h"

namespace kelvra::test {
namespace {

using tools::encodeSprite;
using tools::SpriteModule;

class SpriteLoaderTest : public SpriteFixture {};

// Every module kind, frame modules, frames, aframes and animations, with 8-bit and with 16-bit fields.
SpriteSource everyKind(bool wide) {
    SpriteSource s;
    // Both variants carry an image block; the extra flags of the wide one select 16-bit fields.
    // Values set below must fit the chosen width: 200 still fits an unsigned byte, 300 does not.
    s.flags = tools::kSpriteImageData | (wide ? 0x10 | 0x20 | 0x400 | 0x40000 | 0x80 : 0);
    const int big = wide ? 300 : 200;
    auto shape = [](int kind, int w, int h, uint32_t colour, std::vector<int> params) {
        SpriteModule m;
        m.kind = kind;
        m.width = w;
        m.height = h;
        m.colour = colour;
        m.params = std::move(params);
        return m;
    };
    // These three bytes and the single byte given to module 5 are the whole pixel data. Data
    // offsets are running sums of the lengths: module 0 starts at 0, module 5 at 3, module 6 at 4,
    // and the total is 4. Changing either list moves the offsets the first test expects.
    SpriteModule image = imageModule(big, 20, {1, 2, 3});
    // A narrow sprite loads with m_moduleX null, so a position other than 0 is given in the wide
    // variant alone.
    image.x = wide ? -400 : 0;
    image.y = wide ? 500 : 0;
    s.modules = {image,
                 shape(1, 7, 8, 0x80112233, {}),
                 shape(2, big, 9, 0xFF00FF00, {}),
                 shape(3, 10, 11, 0x01020304, {30, 120}),
                 shape(4, 12, 13, 0xFFFFFFFF, {-90, 360}),
                 shape(5, 3, 4, 0, {}),
                 shape(6, 0, 0, 0x12345678, {1, 2, 3, 4}),
                 shape(7, 0, 0, 0x87654321, {-5, 6, 7, -8})};
    s.modules[5].pixels = {9};
    // Offsets are signed: -128 and 127 are the two ends of a signed byte, and -1000 and 1000 need
    // 16 bits. Reading them as unsigned or cutting them to a byte would show up here.
    const int fx = wide ? -1000 : -128, fy = wide ? 1000 : 127;
    // Each entry is index, x, y, flags. Bit 0x10 makes the index name a frame instead of a module,
    // so the third entry nests frame 0 and not module 0.
    s.fmodules = {{0, fx, fy, 0x0F}, {5, 1, 2, 0}, {0, 0, 0, 0x10}};
    // Each entry is a frame module count, the first frame module, a rectangle count and the
    // rectangle. Frame 0 owns frame modules 0 and 1, frame 1 owns number 2. A rectangle's corner
    // is signed but its size is not: 200 and 250 in a byte, or 40000 in 16 bits, must not come
    // back negative.
    s.frames = {{2, 0, 0, {-5, 6, 200, 250}}, {1, 2, 0, {wide ? -3000 : 1, 2, wide ? 40000 : 3, 4}}};
    const int ax = wide ? -300 : -128, ay = wide ? 300 : 127;
    s.aframes = {{1, 200, ax, ay, 0x0B}, {0, 1, 0, 0, 0}};
    // Count, then first aframe: animation 0 plays aframes 0 and 1, while animation 1 plays aframe
    // 1 alone, which shows frame 0.
    s.anims = {{2, 0}, {1, 1}};
    s.palettes = {{0x8000, 0xFFFF}};
    return s;
}

TEST_F(SpriteLoaderTest, ReadsEveryModuleKindWithEightAndSixteenBitFields) {
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "16-bit" : "8-bit");
        const SpriteSource source = everyKind(wide);
        ASprite* s = load(source);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->m_flags, int32_t(source.flags));
        ASSERT_EQ(s->m_moduleCount, 8);
        for (int32_t m = 0; m < 8; ++m) {
            EXPECT_EQ(s->getModuleKind(m), source.modules[size_t(m)].kind);
            EXPECT_EQ(s->getModuleWidth(m), source.modules[size_t(m)].width) << m;
            EXPECT_EQ(s->getModuleHeight(m), source.modules[size_t(m)].height) << m;
            EXPECT_EQ(uint32_t((*s->m_moduleColours)[m]),
                      source.modules[size_t(m)].kind == 5 ? 0 : source.modules[size_t(m)].colour);
        }
        // Positions in the shared parameter array are running sums. Kinds 3 and 4 take two values
        // each, kinds 6 and 7 four each, so modules 3, 4, 6 and 7 start at 0, 2, 4 and 8 and the
        // array holds 12. The image module has no parameters and gives -1.
        EXPECT_EQ(s->findModuleParameters(0), -1);
        EXPECT_EQ(s->findModuleParameters(3), 0);
        EXPECT_EQ(s->findModuleParameters(4), 2);
        EXPECT_EQ(s->findModuleParameters(7), 8);
        std::vector<int16_t> params(s->m_moduleParams->data(), s->m_moduleParams->data() + 12);
        EXPECT_EQ(params, (std::vector<int16_t>{30, 120, -90, 360, 1, 2, 3, 4, -5, 6, 7, -8}));
        EXPECT_EQ(s->m_moduleX != nullptr, wide);
        if (wide) {
            EXPECT_EQ((*s->m_moduleX)[0], -400);
            EXPECT_EQ((*s->m_moduleY)[0], 500);
        }

        ASSERT_EQ(s->getFrameCount(), 2);
        EXPECT_EQ(s->getFModuleCount(0), 2);
        EXPECT_EQ(s->getFModuleModule(0, 1), 5);
        EXPECT_EQ(s->getFModuleOffsetX(0, 0), wide ? -1000 : -128);
        EXPECT_EQ(s->getFModuleOffsetY(0, 0), wide ? 1000 : 127);
        // This getter takes an index into the whole frame module list, not a frame and a position
        // within it as its neighbours do.
        EXPECT_EQ(s->getFModuleOffsetYAt(1), 2);
        EXPECT_EQ(s->getFModuleWidth(0, 0), wide ? 300 : 200);
        EXPECT_EQ(s->getFrameX(0), -5);
        EXPECT_EQ(s->getFrameY(0), 6);
        EXPECT_EQ(s->getFrameWidth(0), 200);
        EXPECT_EQ(s->getFrameHeight(0), 250);
        EXPECT_EQ(s->getFrameX(1), wide ? -3000 : 1);
        EXPECT_EQ(s->getFrameWidth(1), wide ? 40000 : 3);

        EXPECT_EQ(s->getAFrameCount(0), 2);
        EXPECT_EQ(s->getAFrameFrame(0, 0), 1);
        EXPECT_EQ(s->getAFrameTime(0, 0), 200);
        EXPECT_EQ(s->getAFrameFlags(0, 0), 0x0B);
        EXPECT_EQ(s->getAFrameOffsetX(0, 0), wide ? -300 : -128);
        EXPECT_EQ(s->getAFrameOffsetY(0, 0), wide ? 300 : 127);
        EXPECT_EQ(s->getAFrameFrame(1, 0), 0);

        EXPECT_EQ(s->getModuleDataOffset(0), 0);
        EXPECT_EQ(s->getModuleDataOffset(5), 3);
        EXPECT_EQ(s->getModuleDataOffset(6), 4);
        EXPECT_EQ(s->m_pixelData->length(), 4);
        EXPECT_EQ(s->m_paletteCount, 1);
        EXPECT_EQ(s->m_coloursPerPalette, 2);
        EXPECT_EQ(s->getRemap(), -1);
        EXPECT_EQ(s->m_cacheBank, -1);
        EXPECT_EQ(s->m_fontScale, -1);
    }
}

TEST_F(SpriteLoaderTest, HighIndexBitsNameModulesAndNestedFramesUpTo1023) {
    SpriteSource s;
    s.modules = {imageModule(2, 2)};
    // The loader refuses references to missing frames, so 0x303 entries are needed for index 0x302
    // to exist. Frame 0x302 itself stays empty, which ends the nesting there.
    s.frames.resize(0x303);
    // Flags byte 0xD0: a nested frame whose index byte 2 gains bits 8-9 = 3.
    s.fmodules = {{0x302, 1, 1, 0x10}};
    s.frames[0] = {1, 0, 0, {}};
    s.aframes = {{0x301, 1, 0, 0, 0}};
    s.anims = {{1, 0}};
    const Bytes bytes = encodeSprite(s);
    ASprite* sprite = load(bytes);
    ASSERT_NE(sprite, nullptr);
    // The flags field keeps the two high index bits next to the real flags, and the getter joins
    // them with the index byte: 0xD0 >> 6 is 3, and 3 * 256 + 2 is 0x302. Code that compares whole
    // flag bytes has to allow for those bits.
    EXPECT_EQ(uint8_t((*sprite->m_fmFlags)[0]), 0xD0);
    EXPECT_EQ(sprite->getFModuleModule(0, 0), 0x302);
    EXPECT_EQ(sprite->getAFrameFrame(0, 0), 0x301);
}

TEST_F(SpriteLoaderTest, ComputesFrameRectanglesFromBounds) {
    for (uint32_t frame16 : {0x400u, 0u}) {
        SCOPED_TRACE(frame16 ? "16-bit" : "8-bit");
        // Flag 0x1000 has the loader work out the frame rectangles from the modules instead of
        // using the ones stored with the frames.
        SpriteSource s = twoModuleFrames(0x1000 | frame16);
        // Frame 2 holds frame 0 flipped horizontally, 4 to the right.
        s.fmodules.push_back({0, 4, 0, 0x11});
        s.frames.push_back({1, 2, 0, {}});
        ASprite* sprite = load(s);
        ASSERT_NE(sprite, nullptr);
        auto rect = [&](int32_t f) {
            return std::vector<int32_t>{sprite->getFrameX(f), sprite->getFrameY(f), sprite->getFrameWidth(f),
                                        sprite->getFrameHeight(f)};
        };
        EXPECT_EQ(rect(0), (std::vector<int32_t>{0, 0, 30, 15}));
        // An empty frame keeps the box's start values: x and y -1, the size wraps to 1.
        EXPECT_EQ(rect(1), (std::vector<int32_t>{-1, -1, 1, 1}));
        // Frame 0 spans x 0 to 30. Mirrored about its origin it spans -30 to 0, and the shift of 4
        // moves that to -26 to 4, so x is -26 and the width stays 30.
        EXPECT_EQ(rect(2), (std::vector<int32_t>{-26, 0, 30, 15}));
    }
}

TEST_F(SpriteLoaderTest, FrameRectanglesFromTheTable) {
    SpriteSource s = twoModuleFrames(0x8000);
    // Frames take consecutive runs from this one table, each as long as its rectCount. Frame 0
    // claims both entries and frame 1 none.
    s.rectTable = {{2, 3, 10, 4}, {-1, -2, 200, 5}};
    s.frames[0].rectCount = 2;
    s.aframes = {{0, 1, 7, -3, 0x01}};
    s.anims = {{1, 0}};
    ASprite* sprite = load(s);
    ASSERT_NE(sprite, nullptr);
    IntArray* out = newIntArray(4);
    EXPECT_EQ(sprite->getFrameRectCount(0), 2);
    EXPECT_EQ(sprite->getFrameRectCount(1), 0);
    sprite->getFrameRect(0, 0, out, 0);
    EXPECT_EQ(ints(out), (std::vector<int32_t>{2, 3, 10, 4}));
    // Flag 1 mirrors about the origin, so the far edge becomes the near one: x = -(2 + 10) = -12.
    sprite->getFrameRect(0, 0, out, 1);
    EXPECT_EQ(ints(out), (std::vector<int32_t>{-12, 3, 10, 4}));
    // Flag 2 does the same for y: -(-2 + 5) = -3, with x left at -1.
    sprite->getFrameRect(0, 1, out, 2);
    EXPECT_EQ(ints(out), (std::vector<int32_t>{-1, -3, 200, 5}));
    // Index 2 is one past the frame's two rectangles; the output is then filled with zeros.
    sprite->getFrameRect(0, 2, out, 0);
    EXPECT_EQ(ints(out), (std::vector<int32_t>{0, 0, 0, 0}));
    // The aframe's own flip (1) cancels the caller's; its offsets are added unmirrored.
    sprite->getAFrameRect(0, 0, 0, out, 1, true);
    EXPECT_EQ(ints(out), (std::vector<int32_t>{9, 0, 10, 4}));
    // Here the caller passes no flip, so the aframe's own one takes effect and x is -12 again; the
    // offsets 7 and -3 are left out.
    sprite->getAFrameRectNoOffset(0, 0, 0, out, 0);
    EXPECT_EQ(ints(out), (std::vector<int32_t>{-12, 3, 10, 4}));

    // A sprite without the 0x8000 table behaves differently from an index past the count: the call
    // writes nothing, so the 99 placed in the output survives.
    ASprite* plain = load(twoModuleFrames(0));
    (*out)[0] = 99;
    EXPECT_EQ(plain->getFrameRectCount(0), 0);
    plain->getFrameRect(0, 0, out, 0);
    EXPECT_EQ((*out)[0], 99);
}

TEST_F(SpriteLoaderTest, DecodesPaletteColours) {
    SpriteSource s;
    s.flags = tools::kSpriteImageData;
    s.modules = {imageModule(1, 1, {0})};
    s.palettes = {std::vector<uint16_t>(256, 0x8000), std::vector<uint16_t>(256, 0x8000)};
    // An entry holds one alpha bit above three 5-bit channels, and a full channel of 31 becomes 31
    // << 3 = 0xF8. The exception is 0x7C1F, magenta with the alpha bit clear, which becomes
    // 0x00FF00FF with channels of 0xFF. With the alpha bit set, the same magenta follows the
    // normal rule.
    s.palettes[0][0] = 0x7C1F;
    s.palettes[0][1] = 0xFC1F;
    s.palettes[0][2] = 0x001F;
    s.palettes[1][255] = 0xFFFF;
    ASprite* sprite = load(s);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->m_coloursPerPalette, 256);
    EXPECT_EQ(sprite->m_paletteCount, 2);
    IntArray* p0 = sprite->getPalette(0);
    ASSERT_EQ(p0->length(), 256);
    EXPECT_EQ(uint32_t((*p0)[0]), 0x00FF00FFu);
    EXPECT_EQ(uint32_t((*p0)[1]), 0xFFF800F8u);
    EXPECT_EQ(uint32_t((*p0)[2]), 0x000000F8u);
    EXPECT_EQ(uint32_t((*sprite->getPalette(1))[255]), 0xFFF8F8F8u);
    EXPECT_EQ(sprite->getPalette(2), nullptr);
    EXPECT_EQ(sprite->getPalette(-1), nullptr);
    // Entries with alpha 0 are enough to set this. One alpha bit can only give 0 or 0xFF, so these
    // palettes hold no partial alpha.
    EXPECT_TRUE(sprite->m_hasTransparency);
    EXPECT_FALSE(sprite->m_hasPartialAlpha);
}

TEST_F(SpriteLoaderTest, ImageBlockIsReadOnlyWhenItStartsInsideTheData) {
    SpriteSource s = twoModuleFrames(tools::kSpriteImageData);
    s.palettes = {{0x8000}};
    s.modules[0].pixels = {1, 2};
    const Bytes full = encodeSprite(s);
    s.flags = 0;
    const Bytes withoutBlock = encodeSprite(s);
    Bytes flagged = withoutBlock;
    // The flags take bytes 2 to 5, lowest byte first, so byte 5 holds bits 24 to 31.
    flagged[5] = 0x01; // flag 0x01000000 with the block missing
    ASprite* sprite = load(flagged);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->m_palettes, nullptr);
    EXPECT_EQ(sprite->m_pixelData, nullptr);
    ASSERT_NE(load(full), nullptr);
}

TEST_F(SpriteLoaderTest, RefusesEveryTruncation) {
    SpriteSource s = everyKind(true);
    s.flags |= 0x8000;
    s.rectTable = {{1, 2, 3, 4}};
    s.frames[0].rectCount = 1;
    const Bytes full = encodeSprite(s);
    s.flags &= ~tools::kSpriteImageData;
    // Clearing the flag drops the trailing image block but keeps the flags field's size, so this
    // length is also the offset at which the block begins in the full data.
    const size_t blockStart = encodeSprite(s).size();
    // Each refusal prints a line, so the capture spans the whole loop. Afterwards it is enough
    // that the message for data ending early occurs somewhere in it.
    testing::internal::CaptureStdout();
    for (size_t n = 0; n < full.size(); ++n) {
        if (n == blockStart) continue; // the image block is left out, which is allowed
        EXPECT_EQ(load(Bytes(full.begin(), full.begin() + long(n))), nullptr) << n;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ASprite: sprite data refused: data ends inside a section"), std::string::npos);
    ASSERT_NE(load(full), nullptr);
}

TEST_F(SpriteLoaderTest, RefusesDamagedData) {
    auto withImage = [](SpriteSource s) {
        s.flags |= tools::kSpriteImageData;
        s.palettes = {{0x8000, 0x8001}};
        return s;
    };
    // Bytes are overwritten in place and the length is kept, so the loader meets the bad value
    // itself and not a shortened file.
    auto patched = [](const SpriteSource& s, size_t at, std::vector<uint8_t> bytes) {
        Bytes b = encodeSprite(s);
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
        return b;
    };
    const SpriteSource base = withImage(twoModuleFrames(0));
    const size_t blockAt = encodeSprite(twoModuleFrames(0)).size();
    // The first module's width and height (16 bits each) become 91 x 91.
    Bytes tooBig = encodeSprite(twoModuleFrames(0x10));
    // The kind byte is at 8, the width at 9 and 10, the height at 11 and 12; just the low bytes
    // are replaced. 91 * 91 = 8281 lies barely above the limit of 8192, while 90 * 91 = 8190 would
    // fit.
    tooBig[9] = 91;
    tooBig[11] = 91;
    SpriteSource cycle = twoModuleFrames(0);
    // This becomes frame module 2 and the next one pushed becomes number 3. Frame 1 owns number 2,
    // which ends up naming frame 2, and frame 2 owns number 3, which names frame 1.
    cycle.fmodules.push_back({1, 0, 0, 0x10});
    cycle.frames[1] = {1, 2, 0, {}};
    cycle.fmodules.push_back({1, 0, 0, 0x10});
    cycle.frames.push_back({1, 3, 0, {}});
    cycle.fmodules[2].index = 2; // frame 1 -> 2 -> 1
    // The next sources each reach just past the end of one section. For example, two modules
    // exist, so index 2 is the first bad one, and a run of three frame modules starting at 1 needs
    // numbers 1 to 3 where only 0 and 1 exist.
    SpriteSource missingModule = twoModuleFrames(0);
    missingModule.fmodules[1].index = 2;
    SpriteSource missingFrame = twoModuleFrames(0);
    missingFrame.aframes = {{2, 1, 0, 0, 0}};
    SpriteSource missingFModules = twoModuleFrames(0);
    missingFModules.frames[1] = {3, 1, 0, {}};
    SpriteSource missingAFrames = twoModuleFrames(0);
    missingAFrames.aframes = {{0, 1, 0, 0, 0}};
    missingAFrames.anims = {{2, 0}};
    SpriteSource rectsPastTable = twoModuleFrames(0x8000);
    rectsPastTable.rectTable = {{0, 0, 1, 1}};
    rectsPastTable.frames[0].rectCount = 2;
    // Ten levels of a frame holding its predecessor four times: 4^10 module placements.
    SpriteSource explosive;
    explosive.modules = {imageModule(1, 1)};
    explosive.fmodules = {{0, 0, 0, 0}};
    explosive.frames = {{1, 0, 0, {}}};
    // The data stays tiny, 11 frames and 41 frame modules, yet painting the last frame would place
    // 4^10 = 1048576 modules. There is no cycle here, so the limit on expansion has to catch it.
    for (int level = 1; level <= 10; ++level) {
        explosive.frames.push_back({4, int(explosive.fmodules.size()), 0, {}});
        for (int k = 0; k < 4; ++k)
            explosive.fmodules.push_back({level - 1, 0, 0, 0x10});
    }
    // An unknown kind byte in place of the first module's.
    Bytes unknownKind = encodeSprite(twoModuleFrames(0));
    unknownKind[8] = 0x80;
    Bytes unknownPaletteFormat = patched(base, blockAt, {0x16, 0x55});
    Bytes seventeenPalettes = patched(base, blockAt + 2, {17});
    // The offset passes four header bytes, one palette of two 2-byte colours and two more bytes.
    // The 0xFFFF then lands on a 16-bit pixel length and reads as -1.
    Bytes negativeLength = patched(base, blockAt + 4 + 4 + 2, {0xFF, 0xFF});

    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"unknown module kind", unknownKind, "unknown module kind"},
        {"unknown palette format", unknownPaletteFormat, "unknown palette format"},
        {"17 palettes", seventeenPalettes, "more than 16 palettes"},
        {"negative pixel length", negativeLength, "negative pixel length"},
        {"image module above 8192 pixels", tooBig, "image module above the scratch buffer"},
        {"nested cycle", encodeSprite(cycle), "nested frames form a cycle"},
        {"nested explosion", encodeSprite(explosive), "nested frames expand without bound"},
        {"missing module", encodeSprite(missingModule), "frame module names a missing module"},
        {"missing frame", encodeSprite(missingFrame), "aframe names a missing frame"},
        {"missing frame modules", encodeSprite(missingFModules), "frame names missing frame modules"},
        {"missing aframes", encodeSprite(missingAFrames), "animation names missing aframes"},
        {"rectangles past the table", encodeSprite(rectsPastTable), "frame rectangles outside the table"},
        {"column-wise layout", encodeSprite(twoModuleFrames(0x4)), "column-wise sections are not supported"},
        {"true-colour modules", encodeSprite(twoModuleFrames(0x40000000)),
         "true-colour modules are not supported"},
        {"PNG template", encodeSprite(withImage(twoModuleFrames(0x20000000))),
         "PNG-template images are not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(load(c.bytes), nullptr);
        // The whole output is compared, so a refusal must print exactly one line and name the
        // first fault alone.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("ASprite: sprite data refused: ") + c.reason + "\n");
    }
    // The unpatched source must load, which shows that the patches caused the refusals above.
    EXPECT_NE(load(base), nullptr);
}

TEST_F(SpriteLoaderTest, PackSpriteLoadAppliesPaletteOperationsToMaskedPalettes) {
    SpriteSource s;
    s.flags = tools::kSpriteImageData;
    s.modules = {imageModule(2, 1, {0x01})};
    s.pixelFormat = 0x1600;
    s.palettes = {{0x7C1F, 0xFFFF}, {0x7C1F, 0xFFFF}, {0x7C1F, 0xFFFF}};
    servePack({encodeSprite(s), {}});

    // Mask 0b101 picks palettes 0 and 2. Operation 1 with 0x40 replaces the alpha of their opaque
    // colour, the transparent entry stays as it was, and palette 1 is untouched. Module images are
    // cached for the masked palettes too, so slot 1 stays null.
    ASprite* sprite = PackSpriteLoad(0, 0b101, 1, 0x40, true, false);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(uint32_t((*sprite->getPalette(0))[1]), 0x40F8F8F8u);
    EXPECT_EQ(uint32_t((*sprite->getPalette(1))[1]), 0xFFF8F8F8u);
    EXPECT_EQ(uint32_t((*sprite->getPalette(2))[1]), 0x40F8F8F8u);
    EXPECT_EQ(uint32_t((*sprite->getPalette(2))[0]), 0x00FF00FFu);
    EXPECT_NE(sprite->cachedImage(0, 0), nullptr);
    EXPECT_EQ(sprite->cachedImage(1, 0), nullptr);
    EXPECT_NE(sprite->cachedImage(2, 0), nullptr);
    EXPECT_NE(sprite->m_pixelData, nullptr);

    // The last argument frees the pixel data and the palettes once the images are cached. Such a
    // sprite can still hand out its cached images, but getPalette() has nothing left to read.
    ASprite* freed = PackSpriteLoadDefault(0, 0b1, true, true);
    ASSERT_NE(freed, nullptr);
    EXPECT_EQ(freed->m_pixelData, nullptr);
    EXPECT_EQ(freed->m_palettes, nullptr);
    EXPECT_NE(freed->cachedImage(0, 0), nullptr);

    EXPECT_EQ(PackSpriteLoadDefault(1, 1, false, false), nullptr); // empty entry
    EXPECT_EQ(PackSpriteLoadDefault(2, 1, false, false), nullptr); // no such entry
}

TEST_F(SpriteLoaderTest, FactoryBuildsSprites) {
    // The creators have to be registered before ObjectFactory can build a sprite from its class
    // id.
    registerSpriteCreators();
    Object* object = ObjectFactory(classTable().idOf(Cls::ASprite));
    ASSERT_NE(object, nullptr);
    auto* sprite = static_cast<ASprite*>(object);
    EXPECT_EQ(sprite->m_stampPalette, -1);
    EXPECT_EQ(sprite->m_stampValue, -1);
    SpriteStaticInit();
    EXPECT_TRUE(spriteStatics().collectAfterLoad);
    // With the collector running around the load, the loaded arrays must all survive.
    ASprite* loaded = load(everyKind(true));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getModuleWidth(0), 300);
    EXPECT_EQ(loaded->getAFrameOffsetY(0, 0), 300);
}

} // namespace
} // namespace kelvra::test
