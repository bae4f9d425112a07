/*
 * Paints sprites into small off-screen images and compares the pixels, or the box they cover, with
 * a picture worked out separately. target() creates the image and points both the fixture's g and
 * the library at its Graphics, so it has to run before each paint call that starts on a fresh
 * background. Expected colours pass through the same kind of image as the painted ones, because
 * the target stores fewer bits per channel than the palette gives. Effect flags are global state
 * in the library, so the fixture clears them before and after each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "gamelib/core/ZRLib.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "tests/gamelib/sprite/SpriteFixture.h"

namespace kelvra::test {
namespace {

using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;

// These carry no alpha byte, to match pixels(), which masks it off.
constexpr int32_t kRed = 0xFF0000, kBlue = 0x0000FF, kYellow = 0xFFFF00, kGrey = 0x404040;

class SpritePaintTest : public SpriteFixture {
  protected:
    void afterSetUp() override {
        SpriteFixture::afterSetUp();
        zrlib().effectFlags = 0;
    }
    // The effects are reset before the base class tears down, so an effect enabled by one test
    // does not change how the next one paints.
    void TearDown() override {
        zrlib().effectFlags = 0;
        ZRLib::resetEffects();
        SpriteFixture::TearDown();
    }

    // Palette: 0 transparent, 1 red, 2 green, 3 blue, 4 white, 5 yellow, 6 cyan.
    static SpriteSource paletted() {
        SpriteSource s;
        s.flags = tools::kSpriteImageData;
        s.pixelFormat = 0x1600;
        // Four-bit indices can name 16 entries, so the palette has that many; those past 6 stay
        // opaque black. Entry 0 has alpha 0 and serves as the transparent one.
        std::vector<uint16_t> palette(16, tools::colour5515(0xFF000000));
        palette[0] = tools::colour5515(0);
        const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF};
        for (int i = 0; i < 6; ++i)
            palette[size_t(i) + 1] = tools::colour5515(colours[i]);
        s.palettes = {palette};
        return s;
    }
    // Module 0: 3x2 with every pixel distinct, one transparent: rows {1 2 3} {4 5 0}.
    // Module 1: 10x6 all red (for placement). Frames: 0 = module 0 at (0, 0); 1 = module 1 at (3, 0);
    // 2 = module 0 at (0, 0) flagged 1. Animation 0: frame 1 at aframe offset (5, 2).
    static SpriteSource placements() {
        SpriteSource s = paletted();
        // Two pixels share a byte, the high half first, and rows are not padded: 0x12 0x34 0x50
        // gives 1 2 3 for the first row and 4 5 0 for the second. The 10x6 module therefore needs
        // 60 / 2 = 30 bytes.
        s.modules = {imageModule(3, 2, {0x12, 0x34, 0x50}),
                     imageModule(10, 6, std::vector<uint8_t>(30, 0x11))};
        s.fmodules = {{0, 0, 0, 0}, {1, 3, 0, 0}, {0, 0, 0, 1}};
        s.frames = {{1, 0, 0, {0, 0, 3, 2}}, {1, 1, 0, {3, 0, 10, 6}}, {1, 2, 0, {0, 0, 3, 2}}};
        s.aframes = {{1, 1, 5, 2, 0}};
        s.anims = {{1, 0}};
        return s;
    }

    Image* target(int32_t w, int32_t h, int32_t background = kGrey) {
        Image* image = Image::createImage(w, h);
        // From here on g belongs to the new image. A test that needs the earlier picture must keep
        // that image's pointer.
        g = image->getGraphics();
        ZRLib::setGraphics(g); // the translucent fill clips through the library's Graphics
        g->setColor(background);
        g->fillRect(0, 0, w, h);
        return image;
    }
    static std::vector<int32_t> pixels(Image* image) {
        const int32_t n = image->getWidth() * image->getHeight();
        IntArray* out = newIntArray(n);
        image->getRGB(out, 0, image->getWidth(), 0, 0, image->getWidth(), image->getHeight());
        std::vector<int32_t> v = ints(out);
        for (int32_t& p : v)
            p &= 0xFFFFFF;
        return v;
    }
    // The colour as the RGB565 target gives it back.
    static int32_t shown(int32_t rgb) {
        // Filling one pixel and reading it back gives the exact value after the loss of low bits,
        // so the tests need no rounding rule of their own.
        Image* image = Image::createImage(1, 1);
        Graphics* gr = image->getGraphics();
        gr->setColor(rgb);
        gr->fillRect(0, 0, 1, 1);
        return pixels(image)[0];
    }
    // Palette colour i of the sprite as the target gives it back.
    static int32_t shownPaletteColour(ASprite* s, int32_t i) {
        // This goes through drawImage() instead of setColor(), so the expected colour takes an
        // image path as a painted module does.
        Image* image = Image::createImage(1, 1);
        IntArray* rgb = newIntArray(1);
        (*rgb)[0] = (*s->getPalette(0))[i];
        image->getGraphics()->drawImage(Image::createRGBImage(rgb, 1, 1, false), 0, 0, 0);
        return pixels(image)[0];
    }
    // The box [x0, y0, x1, y1) of the pixels that differ from the background.
    static std::array<int32_t, 4> paintedBox(Image* image, int32_t background = kGrey) {
        // The start values are kept when nothing differs from the background, so a first element
        // of INT32_MAX means that nothing was painted.
        std::array<int32_t, 4> box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        // The background is converted first, since the comparison is with pixels that were already
        // stored and read back.
        background = shown(background);
        const std::vector<int32_t> p = pixels(image);
        for (int32_t y = 0; y < image->getHeight(); ++y)
            for (int32_t x = 0; x < image->getWidth(); ++x)
                if (p[size_t(y * image->getWidth() + x)] != background) {
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1),
                           std::max(box[3], y + 1)};
                }
        return box;
    }

    Graphics* g = nullptr;
};

// Flips first, then the quarter turn clockwise: the palette indices of module 0 under the flags.
std::vector<std::vector<int32_t>> transformed(int flags) {
    std::vector<std::vector<int32_t>> p = {{1, 2, 3}, {4, 5, 0}};
    if (flags & 1)
        for (auto& row : p)
            std::reverse(row.begin(), row.end());
    if (flags & 2) std::reverse(p.begin(), p.end());
    if (flags & 4) {
        const size_t h = p.size(), w = p[0].size();
        // Width and height swap. The left column read from the bottom up becomes the top row: {1 2
        // 3} {4 5 0} turns into {4 1} {5 2} {0 3}.
        std::vector<std::vector<int32_t>> turned(w, std::vector<int32_t>(h));
        for (size_t y = 0; y < w; ++y)
            for (size_t x = 0; x < h; ++x)
                turned[y][x] = p[h - 1 - x][y];
        p = turned;
    }
    return p;
}

TEST_F(SpritePaintTest, PaintsAnImageModuleUnderEveryFlagCombinationWithTheColourKey) {
    ASprite* s = load(placements());
    ASSERT_NE(s, nullptr);
    // The loop runs to 15 while the expected picture uses only the low three bits, so flag 8 must
    // make no difference to an image module.
    for (int flags = 0; flags < 16; ++flags) {
        SCOPED_TRACE(flags);
        Image* image = target(5, 5);
        s->paintModule(g, 0, 1, 1, flags);
        const auto picture = transformed(flags & 7);
        std::vector<int32_t> expected(25, shown(kGrey));
        // The module is painted at (1, 1) in a 5-wide image, hence the + 1 in both directions.
        // Index 0 is skipped and must leave the background visible.
        for (size_t y = 0; y < picture.size(); ++y)
            for (size_t x = 0; x < picture[y].size(); ++x)
                if (picture[y][x] != 0) expected[(y + 1) * 5 + x + 1] = shownPaletteColour(s, picture[y][x]);
        EXPECT_EQ(pixels(image), expected);
    }
}

TEST_F(SpritePaintTest, PlacesFrameModulesAndAFramesWhereTheFlagsPutThem) {
    ASprite* s = load(placements());
    ASSERT_NE(s, nullptr);
    // Boxes are half open, and a flipped offset also takes in the module's size. Flags 1 turn
    // offset 3 into -(3 + 10) = -13, so x runs from 87 to 97. Flags 4 turn (3, 0) into (-(0 + 6),
    // 3), which gives 94 and 13 for a 6x10 shape. In the aframe case the frame moves to 100 - 5 =
    // 95 and 10 + 2 = 12, and the module then starts at 95 - 13 = 82.
    struct Case {
        const char* name;
        std::function<void(Graphics*)> paint;
        std::array<int32_t, 4> box;
    } cases[] = {
        {"module 10 wide at offset 3, flags 1, x 100: x 87",
         [&](Graphics* gr) { SpriteFrameDraw(s, gr, 1, 100, 10, 1, 0, 0); },
         {87, 10, 97, 16}},
        {"flags 4: offset (-6, 3), turned to 6x10",
         [&](Graphics* gr) { SpriteFrameDraw(s, gr, 1, 100, 10, 4, 0, 0); },
         {94, 13, 100, 23}},
        {"aframe offset (5, 2) with flags 1: frame at (x - 5, y + 2)",
         [&](Graphics* gr) { SpriteAnimFrameDraw(s, gr, 0, 0, 100, 10, 1, 0, 0); },
         {82, 12, 92, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image* image = target(128, 32);
        c.paint(g);
        EXPECT_EQ(paintedBox(image), c.box);
    }
}

TEST_F(SpritePaintTest, AFlipComposedWithItselfPaintsTheModuleUnflipped) {
    ASprite* s = load(placements());
    ASSERT_NE(s, nullptr);
    Image* plain = target(3, 2);
    SpriteFrameDraw(s, g, 0, 0, 0, 0, 0, 0);
    Image* twice = target(3, 2);
    // The frame module's own flag 1 and the caller's flag 1 cancel, so the pixels come out
    // unmirrored, but the position is still mirrored. Painting at x 3 brings it back to 3 - 3 = 0.
    SpriteFrameDraw(s, g, 2, 3, 0, 1, 0, 0); // mirrored about the far edge: offset -(3 + 0)
    EXPECT_EQ(pixels(twice), pixels(plain));
}

TEST_F(SpritePaintTest, CullsModulesOutsideTheClipButBoundsIgnoreIt) {
    ASprite* s = load(placements());
    ASSERT_NE(s, nullptr);
    Image* image = target(8, 8);
    g->setClip(0, 0, 2, 2);
    s->paintModule(g, 0, 2, 2, 0); // starts at the clip's far edge
    EXPECT_EQ(paintedBox(image)[0], INT32_MAX);
    // At (-1, -1) the clip keeps the module's pixels (1, 1) and (2, 1), which are indices 5 and 0.
    // The second is transparent, so just the pixel at (0, 0) changes.
    s->paintModule(g, 0, -1, -1, 0); // overlaps it: of the pixels inside only one is opaque
    EXPECT_EQ(paintedBox(image), (std::array<int32_t, 4>{0, 0, 1, 1}));

    // The 2x2 clip is still set on g, and the bounds must come back at their full 30x15.
    IntArray* out = newIntArray(4);
    SpriteFrameBounds(load(twoModuleFrames(0)), out, 0, 0, 0, 0);
    EXPECT_EQ(ints(out), (std::vector<int32_t>{0, 0, 30, 15}));
}

TEST_F(SpritePaintTest, FrameCachesDrawThePrebuiltPictureMirroredLikeFrameModules) {
    ASprite* s = load(placements());
    ASSERT_NE(s, nullptr);
    // With no frame cache present, drawFrameModules() returns false and paints nothing, which
    // leaves the drawing to the caller.
    Image* empty = target(8, 8);
    EXPECT_FALSE(s->drawFrameModules(g, 0, 0, 0, 0));
    EXPECT_EQ(paintedBox(empty)[0], INT32_MAX);

    IntArray* decoded = s->decodeModulePixels(0);
    IntArray* picture = newIntArray(6);
    for (int32_t i = 0; i < 6; ++i)
        (*picture)[i] = (*decoded)[i];
    // The inner array has one slot for each of the sprite's three frames, the outer one a single
    // slot to match its one palette. Only the first frame gets a picture, the six pixels of its
    // 3x2 module.
    ObjectArray* frames = newObjectArray(nullptr, 3);
    s->m_framePixelCache = newObjectArray(nullptr, 1);
    (*s->m_framePixelCache)[0] = frames;
    (*frames)[0] = picture;
    EXPECT_TRUE(s->hasFrameImage(0, 0));
    EXPECT_FALSE(s->hasFrameImage(1, 0));
    // Drawing from the cache must match the module-by-module path for each mix of flips and the
    // quarter turn. Painting at (4, 4) leaves room for pictures that extend to the left or
    // upwards.
    for (int flags = 0; flags < 8; ++flags) {
        SCOPED_TRACE(flags);
        Image* expected = target(8, 8);
        SpriteFrameDraw(s, g, 0, 4, 4, flags, 0, 0);
        Image* cached = target(8, 8);
        EXPECT_TRUE(s->drawFrameModules(g, 0, 4, 4, flags));
        EXPECT_EQ(pixels(cached), pixels(expected));
    }
}

SpriteSource primitive(int kind, uint32_t colour, std::vector<int> params = {}) {
    SpriteSource s;
    tools::SpriteModule m;
    m.kind = kind;
    m.width = 8;
    m.height = 6;
    m.colour = colour;
    m.params = std::move(params);
    s.modules = {m};
    return s;
}

TEST_F(SpritePaintTest, FilledRectanglesUseTheTranslucentFillOnlyForPartialAlpha) {
    ZRLib::initScreenBuffer();
    struct Case {
        uint32_t colour;
        bool effect10;
        bool blended;
    } cases[] = {{0x80FF0000, false, true},
                 {0xFFFF0000, false, false},
                 {0x00FF0000, false, false},
                 {0x00FF0000, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << " effect 10 " << c.effect10);
        // Cleared for each case, so an effect enabled by an earlier case cannot leak into the next
        // one.
        zrlib().effectFlags = 0;
        if (c.effect10) {
            // The effect is enabled first and its parameter set afterwards. Value 0x80 in slot 1
            // then acts as the alpha, so even a colour with alpha 0 is blended; without the
            // effect, alpha 0 paints solid like 0xFF.
            ZRLib::enableEffect(10, false);
            (*static_cast<IntArray*>((*zrlib().effectParams)[10]))[1] = 0x80;
        }
        ASprite* s = load(primitive(2, c.colour));
        ASSERT_NE(s, nullptr);
        Image* image = target(10, 10, kBlue);
        s->paintModule(g, 0, 1, 1, 0);
        // In a 10-wide image index 11 is pixel (1, 1), the first one the rectangle covers.
        const int32_t inside = pixels(image)[11];
        EXPECT_EQ(paintedBox(image, kBlue), (std::array<int32_t, 4>{1, 1, 9, 7}));
        if (c.blended) {
            EXPECT_NE(inside, shown(kRed));
            // Half red over blue leaves roughly half of each channel. The bounds are loose so that
            // the rounding of the blend and of the target does not matter.
            EXPECT_GT(inside & 0xFF0000, 0x400000);
            EXPECT_GT(inside & 0xFF, 0x40);
        } else {
            EXPECT_EQ(inside, shown(kRed));
        }
    }
}

TEST_F(SpritePaintTest, PrimitivesDrawTheGraphicsShapesWithTheirFlagRules) {
    // Each module is 8x6 and painted at (2, 2), and direct draws the same shape through Graphics.
    // The outline passes 7 and 5 because drawRect() covers one pixel more than the size it is
    // given. Triangle parameters are two corners relative to the paint position, which is the
    // third: (5, 0) and (0, 5) become (7, 2) and (2, 7).
    struct Case {
        const char* name;
        int kind;
        std::vector<int> params;
        int flags;
        std::function<void(Graphics*)> direct;
    } cases[] = {
        {"outline", 1, {}, 0, [](Graphics* gr) { gr->drawRect(2, 2, 7, 5); }},
        {"arc flags 1: start 60", 4, {30, 120}, 1, [](Graphics* gr) { gr->fillArc(2, 2, 8, 6, 60, 120); }},
        {"arc flags 2: start -30, arc -120",
         4,
         {30, 120},
         2,
         [](Graphics* gr) { gr->fillArc(2, 2, 8, 6, -30, -120); }},
        {"arc flags 4: swapped size, start -60",
         3,
         {30, 120},
         4,
         [](Graphics* gr) { gr->drawArc(2, 2, 6, 8, -60, 120); }},
        {"triangle points ignore flips",
         7,
         {5, 0, 0, 5},
         3,
         [](Graphics* gr) { gr->fillTriangle(2, 2, 7, 2, 2, 7); }},
        {"triangle outline",
         6,
         {5, 0, 0, 5},
         0,
         [](Graphics* gr) {
             gr->drawLine(2, 2, 7, 2);
             gr->drawLine(7, 2, 2, 7);
             gr->drawLine(2, 2, 2, 7);
         }},
        {"marker draws nothing", 5, {}, 0, [](Graphics*) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASprite* s = load(primitive(c.kind, 0xFFFFFF00, c.params));
        ASSERT_NE(s, nullptr);
        Image* painted = target(16, 16);
        s->paintModule(g, 0, 2, 2, c.flags);
        Image* expected = target(16, 16);
        // target() has just replaced g, so the colour is set on the new Graphics. It equals the
        // module's colour without its alpha byte.
        g->setColor(kYellow);
        c.direct(g);
        EXPECT_EQ(pixels(painted), pixels(expected));
    }
}

TEST_F(SpritePaintTest, ScalingEffectRoutesModulesThroughTheBlitter) {
    ZRLib::initScreenBuffer();
    ASprite* s = load(placements());
    ASSERT_NE(s, nullptr);
    // Effect 11 takes its scale in slot 1 as a percentage, so 200 doubles the size. As above, the
    // parameter is written after the effect is enabled.
    ZRLib::enableEffect(11, false);
    (*static_cast<IntArray*>((*zrlib().effectParams)[11]))[1] = 200;
    Image* image = target(32, 32);
    s->paintModule(g, 1, 4, 4, 0);
    const auto box = paintedBox(image);
    // Only lower limits are checked, 2 * 10 = 20 and 2 * 6 = 12, so the test does not depend on
    // how the blitter treats the edges.
    EXPECT_GE(box[2] - box[0], 20); // twice the 10x6 module, as the blitter scales it
    EXPECT_GE(box[3] - box[1], 12);
}

} // namespace
} // namespace kelvra::test
