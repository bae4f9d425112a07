#include <gtest/gtest.h>

#include "tests/gamelib/sprite/SpriteFixture.h"

namespace kelvra::test {
namespace {

using tools::SheetImage;

class SpriteSheetTest : public SpriteFixture {};

// A w x h sheet whose pixel (x, y) is opaque with red x and green y, in steps the 5-bit channels keep.
SheetImage gradient(int w, int h) {
    SheetImage sheet{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sheet.argb.push_back(0xFF000000u | (uint32_t(x % 4) << 19) | (uint32_t(y % 4) << 11));
    return sheet;
}

TEST_F(SpriteSheetTest, CutsLargeModulesIntoStripsThatPaintAsOne) {
    SpriteSource d;
    tools::SpriteModule big = imageModule(100, 100);
    tools::SpriteModule small = imageModule(3, 2);
    small.x = 7;
    small.y = 81;
    d.modules = {big, small};
    d.fmodules = {{0, 5, 6, 2}, {1, 0, 0, 0}, {0, 0, 0, 4}};
    d.frames = {{2, 0, 0, {}}, {1, 2, 0, {}}};
    d.flags = 0x1000;
    const SpriteSource built = tools::buildSpriteFromSheet(gradient(120, 110), d);
    ASprite* s = load(built);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->m_moduleCount, 3);
    EXPECT_EQ(s->getModuleHeight(0), 81);
    EXPECT_EQ(s->getModuleHeight(1), 19);
    // Flipped top to bottom, the first strip (rows 0-80) lies below the second.
    EXPECT_EQ(s->getFModuleCount(0), 3);
    EXPECT_EQ(s->getFModuleOffsetY(0, 0), 6 + 19);
    EXPECT_EQ(s->getFModuleOffsetY(0, 1), 6);
    EXPECT_EQ(s->getFModuleModule(0, 2), 2);
    IntArray* out = newIntArray(4);
    SpriteFrameBounds(s, out, 0, 0, 0, 0);
    EXPECT_EQ(ints(out), (std::vector<int32_t>{0, 0, 105, 106}));
    // Turned a quarter: the strips stand side by side, the first on the right.
    SpriteFrameBounds(s, out, 1, 0, 0, 0);
    EXPECT_EQ(ints(out), (std::vector<int32_t>{0, 0, 100, 100}));
    EXPECT_EQ(s->getFModuleOffsetX(1, 0), 19);
    EXPECT_EQ(s->getFModuleOffsetX(1, 1), 0);
    // The second strip starts with sheet row 81; the small module reads its own rectangle.
    IntArray* rgb = s->decodeModulePixels(1);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(uint32_t((*rgb)[2]), 0xFF000000u | (2u << 19) | (1u << 11));
    rgb = s->decodeModulePixels(2);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(uint32_t((*rgb)[4]), 0xFF000000u | (0u << 19) | (2u << 11)); // sheet (8, 82)
}

TEST_F(SpriteSheetTest, PartialAlphaGetsAnAlphaPlaneAndTransparentPixelsTheKey) {
    SheetImage sheet{3, 1, {0x00123456u, 0x80F80000u, 0xFF0000F8u}};
    SpriteSource d;
    d.modules = {imageModule(3, 1)};
    const SpriteSource built = tools::buildSpriteFromSheet(sheet, d);
    EXPECT_EQ(built.pixelFormat, 0xA256);
    ASprite* s = load(built);
    ASSERT_NE(s, nullptr);
    IntArray* rgb = s->decodeModulePixels(0);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(ints(rgb, 3), (std::vector<int32_t>{0x00FF00FF, int32_t(0x80F80000u), int32_t(0xFF0000F8u)}));
}

TEST_F(SpriteSheetTest, RefusesWhatASpriteCannotHold) {
    SheetImage many{300, 1, {}};
    for (uint32_t i = 0; i < 300; ++i)
        many.argb.push_back(0xFF000000u | ((i % 32) << 3) | ((i / 32) << 11));
    SpriteSource d;
    d.modules = {imageModule(300, 1)};
    EXPECT_THROW(tools::buildSpriteFromSheet(many, d), tools::SpriteError);
    d.modules = {imageModule(4, 4)};
    d.modules[0].x = 298;
    EXPECT_THROW(tools::buildSpriteFromSheet(many, d), tools::SpriteError);
    d.modules = {imageModule(9000, 1)};
    EXPECT_THROW(tools::buildSpriteFromSheet(SheetImage{9000, 1, std::vector<uint32_t>(9000)}, d),
                 tools::SpriteError);
}

} // namespace
} // namespace kelvra::test
