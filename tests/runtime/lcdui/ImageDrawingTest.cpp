#include <climits>
#include <utility>
#include <vector>

#include "tests/runtime/lcdui/LcduiFixture.h"

namespace kelvra::test {
namespace {

class ImageDrawingTest : public LcduiFixture {};
class ImageDrawingVariantsTest : public LcduiBothVariantsFixture {};

const std::map<uint16_t, char> kDigits = {{0, '.'}, {1, '1'}, {2, '2'}, {3, '3'},
                                          {4, '4'}, {5, '5'}, {6, '6'}};

// An image of the given type whose pixels are the values, row by row (rows padded as usual).
Image* imageOf(int32_t width, int32_t height, int32_t type, std::initializer_list<uint16_t> values) {
    Image* image = Image::create(width, height, type, 0);
    pixels::Surface s = image->surface();
    auto it = values.begin();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            s.row(y)[x] = *it++;
    return image;
}

// 1 2 3
// 4 5 6
Image* digits() {
    return imageOf(3, 2, Image::kRgb565, {1, 2, 3, 4, 5, 6});
}

TEST_P(ImageDrawingVariantsTest, EachTransformStartsAndStepsAsItsTableSays) {
    const char* expected[8] = {
        "123\n456\n",      "456\n123\n",      "321\n654\n",      "654\n321\n",
        "14.\n25.\n36.\n", "41.\n52.\n63.\n", "36.\n25.\n14.\n", "63.\n52.\n41.\n",
    };
    for (int32_t t = 0; t < 8; ++t) {
        Image* target = Image::createImage(3, t < 4 ? 2 : 3);
        Graphics* g = target->getGraphics();
        g->drawRegion(digits(), 0, 0, 3, 2, t, 0, 0, Graphics::TOP | Graphics::LEFT);
        EXPECT_EQ(picture(target, kDigits), expected[t]) << "transform " << t;
    }
}

KELVRA_BOTH_VARIANTS(ImageDrawingVariantsTest);

TEST_F(ImageDrawingTest, ClippingMovesTheSourceCornerByTransform) {
    struct Case {
        int32_t transform, x, y;
        const char* expected;
    };
    const Case cases[] = {
        // The mirror's left overhang cuts the source's right columns.
        {Graphics::TRANS_MIRROR, -1, 0, "21..\n54..\n....\n"},
        {Graphics::TRANS_MIRROR, 2, 0, "..32\n..65\n....\n"},
        // At the left edge ROT90 loses its last source rows, ROT270 its first.
        {Graphics::TRANS_ROT90, -1, 0, "1...\n2...\n3...\n"},
        {Graphics::TRANS_ROT270, -1, 0, "6...\n5...\n4...\n"},
        // At the top edge ROT90 loses its first source columns.
        {Graphics::TRANS_ROT90, 0, -1, "52..\n63..\n....\n"},
        {Graphics::TRANS_ROT180, 1, 2, "....\n....\n.654\n"},
        {Graphics::TRANS_MIRROR_ROT90, 3, -1, "...5\n...4\n....\n"},
    };
    for (const Case& k : cases) {
        Image* target = Image::createImage(4, 3);
        target->getGraphics()->drawRegion(digits(), 0, 0, 3, 2, k.transform, k.x, k.y, 0);
        EXPECT_EQ(picture(target, kDigits), k.expected) << k.transform << " at " << k.x << "," << k.y;
    }

    // A 20 x 10 mirrored image at (-5, 0): source columns 0..14 land on columns 14..0.
    std::vector<uint16_t> columns;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            columns.push_back(uint16_t(x + 1));
    Image* wide = Image::create(20, 10, Image::kRgb565, 0);
    std::copy(columns.begin(), columns.end(), reinterpret_cast<uint16_t*>(wide->getPixelArray()->data()));
    Image* target = Image::createImage(60, 60);
    Graphics* g = target->getGraphics();
    g->setClip(0, 0, 50, 50);
    g->drawImage(wide, 0, 0, 0); // untouched by the mirrored draw below wherever it does not reach
    g->drawRegion(wide, 0, 0, 20, 10, Graphics::TRANS_MIRROR, -5, 0, 0);
    for (int x = 0; x < 15; ++x)
        EXPECT_EQ(pixelAt(target, x, 0), 15 - x) << x;
    EXPECT_EQ(pixelAt(target, 15, 0), 16);
}

TEST_F(ImageDrawingTest, AnchorsPlaceTheTransformedBox) {
    Image* region = Image::create(10, 20, Image::kRgb565, 0);
    std::fill_n(reinterpret_cast<uint16_t*>(region->getPixelArray()->data()), 200, kWhite);
    Canvas c = whiteOnBlack(120, 120);
    c.g->drawRegion(region, 0, 0, 10, 20, Graphics::TRANS_ROT90, 100, 100,
                    Graphics::HCENTER | Graphics::VCENTER);
    // The box is 20 x 10: x 90..109, y 95..104.
    for (int y = 93; y < 107; ++y)
        for (int x = 88; x < 112; ++x)
            EXPECT_EQ(pixelAt(c.image, x, y) == kWhite, x >= 90 && x <= 109 && y >= 95 && y <= 104)
                << x << "," << y;

    // RIGHT | BOTTOM ends just above and left of the point; HCENTER wins over RIGHT; translation applies.
    Canvas r = whiteOnBlack(8, 6);
    r.g->translate(1, 1);
    r.g->drawRegion(digits(), 0, 0, 3, 2, 0, 4, 3, Graphics::RIGHT | Graphics::BOTTOM);
    r.g->drawRegion(digits(), 0, 0, 3, 2, 0, 5, 3, Graphics::HCENTER | Graphics::RIGHT | Graphics::TOP);
    EXPECT_EQ(picture(r.image, kDigits), art(R"(
........
........
..123...
..456...
.....123
.....456
)"));
}

TEST_F(ImageDrawingTest, KeyedPixelsKeepTheTargetAndArgb4444Blends) {
    Canvas c = whiteOnBlack(4, 1);
    c.g->fillRect(0, 0, 4, 1);
    c.g->drawImage(imageOf(3, 1, Image::kKeyed565, {0x1234, pixels::kColourKey, 0x0000}), 0, 0, 0);
    EXPECT_EQ(pixelAt(c.image, 0, 0), 0x1234);
    EXPECT_EQ(pixelAt(c.image, 1, 0), kWhite);
    EXPECT_EQ(pixelAt(c.image, 2, 0), 0x0000);

    // The same key in an opaque image is just magenta.
    c.g->fillRect(0, 0, 4, 1);
    c.g->drawImage(imageOf(1, 1, Image::kRgb565, {pixels::kColourKey}), 0, 0, 0);
    EXPECT_EQ(pixelAt(c.image, 0, 0), pixels::kColourKey);

    struct Case {
        uint16_t source, target, expected;
    };
    const Case cases[] = {
        {0xFFFF, 0x0000, 0xEF7D}, // alpha 15 still lets 1/256 through
        {0x8000, 0xFFFF, 0x73AE},
        {0x0ABC, 0x5555, 0x5555}, // alpha 0 leaves the target
        {0xF0F0, 0xFFFF, 0x0780}, // green nibble 15 over white: the low green bits are not refilled
    };
    for (const Case& k : cases) {
        Image* target = imageOf(1, 1, Image::kRgb565, {k.target});
        Graphics::create(target)->drawImage(imageOf(1, 1, Image::kArgb4444, {k.source}), 0, 0, 0);
        EXPECT_EQ(pixelAt(target, 0, 0), k.expected) << std::hex << k.source << " over " << k.target;
    }
}

TEST_F(ImageDrawingTest, BadRegionsAreReportedOnlyWhenTheySurviveTheClip) {
    Canvas c = whiteOnBlack(4, 4);
    struct Case {
        Image* source;
        int32_t x, y, w, h, transform, dx, dy;
        const char* expected;
    };
    Image* indexed = Image::create(2, 2, Image::kIndex8, 0);
    const Case cases[] = {
        {digits(), 1, 0, 3, 2, 0, 0, 0, "drawRegion x_src\n<trace>\n"},
        {digits(), -1, 1, 2, 2, 0, 0, 0, "drawRegion x_src\n<trace>\ndrawRegion y_src\n<trace>\n"},
        {digits(), 0, 0, 3, 2, 8, 0, 0, "drawRegion transform\n<trace>\n"},
        {digits(), 0, 0, 3, 2, -1, 0, 0, "drawRegion transform\n<trace>\n"},
        {indexed, 0, 0, 2, 2, 0, 0, 0, "m_pixelType\n<trace>\n"},
        {nullptr, 0, 0, 2, 2, 0, 0, 0, "drawRegion pSrc\n<trace>\n"},
        // Wholly outside the clip: nothing, not even a report.
        {digits(), 5, 5, 9, 9, 0, 10, 0, ""},
        {nullptr, 0, 0, 2, 2, 0, -2, 0, ""},
        // The overhang is clipped away first, so the region that is left is fine.
        {digits(), 1, 0, 3, 2, 0, 2, 0, ""},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(printed([&] { c.g->drawRegion(k.source, k.x, k.y, k.w, k.h, k.transform, k.dx, k.dy, 0); }),
                  k.expected);
    }
    // Only the last case drew: source columns 1..2 at x 2..3.
    EXPECT_EQ(picture(c.image, kDigits), "..23\n..56\n....\n....\n");
    EXPECT_EQ(printed([&] { c.g->drawImage(nullptr, 0, 0, 0); }), "drawRegion pSrc\n<trace>\n");
    // A whole image reports what drawRegion reports for it, and nothing once it is clipped away.
    const struct {
        Image* image;
        int32_t transform, dx;
    } whole[] = {{digits(), 8, 0}, {digits(), -1, 1}, {indexed, 0, 0}, {digits(), 8, 10}, {indexed, 0, -2}};
    for (const auto& k : whole) {
        const int32_t w = k.image->getWidth(), h = k.image->getHeight();
        EXPECT_EQ(printed([&] { c.g->drawWholeImage(k.image, k.transform, k.dx, 0, 0); }),
                  printed([&] { c.g->drawRegion(k.image, 0, 0, w, h, k.transform, k.dx, 0, 0); }))
            << k.transform << " at " << k.dx;
    }
}

// A run reads the target once but follows whatever changes between its draws: the clip, and the
// target's pixel buffer.
TEST_F(ImageDrawingTest, ARunOfWholeImageDrawsFollowsTheClipAndTheBuffer) {
    Canvas c = whiteOnBlack(4, 3);
    Graphics::ImageRun run(c.g);
    run.draw(digits(), Graphics::TRANS_NONE, 0, 0, 0);
    c.g->setClip(0, 2, 4, 1);
    run.draw(digits(), Graphics::TRANS_NONE, 1, 1, 0);
    EXPECT_EQ(picture(c.image, kDigits), "123.\n456.\n.456\n");
    EXPECT_EQ(printed([&] { run.draw(nullptr, 0, 0, 0, 0); }), "drawRegion pSrc\n<trace>\n");

    std::vector<uint16_t> other(4 * 3, 0);
    ASSERT_TRUE(c.image->initOverBuffer(4, 3, other.data()));
    c.g->setClip(0, 0, 4, 3);
    run.draw(digits(), Graphics::TRANS_MIRROR, 1, 0, 0);
    EXPECT_EQ(picture(c.image, kDigits), ".321\n.654\n....\n");
}

TEST_F(ImageDrawingTest, AnImageMayBeDrawnOntoItself) {
    Image* image = imageOf(4, 1, Image::kRgb565, {1, 2, 3, 4});
    Graphics::create(image)->drawRegion(image, 0, 0, 3, 1, 0, 1, 0, 0);
    EXPECT_EQ(picture(image, kDigits), "1123\n");
}

// Where source pixel (sx, sy) of a w x h region lands in its transformed box, as the transform table
// above shows it.
std::pair<int32_t, int32_t> boxPosition(int32_t t, int32_t sx, int32_t sy, int32_t w, int32_t h) {
    switch (t) {
    case Graphics::TRANS_MIRROR_ROT180:
        return {sx, h - 1 - sy};
    case Graphics::TRANS_MIRROR:
        return {w - 1 - sx, sy};
    case Graphics::TRANS_ROT180:
        return {w - 1 - sx, h - 1 - sy};
    case Graphics::TRANS_MIRROR_ROT270:
        return {sy, sx};
    case Graphics::TRANS_ROT90:
        return {h - 1 - sy, sx};
    case Graphics::TRANS_ROT270:
        return {sy, w - 1 - sx};
    case Graphics::TRANS_MIRROR_ROT90:
        return {h - 1 - sy, w - 1 - sx};
    default:
        return {sx, sy};
    }
}

// Sizes on both sides of the eight-pixel steps and of the 8 x 8 tiles the turning transforms use, placed
// so the clip cuts every edge, in every transform, keyed and opaque: each target pixel is derived from
// the transform table alone, through drawRegion and the whole-image call.
TEST_F(ImageDrawingTest, WideCopiesMatchThePixelTableInEveryTransformAndClip) {
    const std::pair<int32_t, int32_t> sizes[] = {{16, 16}, {8, 8},  {7, 9},   {9, 7},
                                                 {13, 21}, {24, 3}, {17, 16}, {21, 13}};
    const std::pair<int32_t, int32_t> places[] = {{5, 4}, {-3, 6}, {30, 2}, {4, -5}, {2, 27}, {-6, -7}};
    constexpr int32_t kSide = 40, kClipFrom = 1, kClipTo = 35;
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    Image* target = Image::createImage(kSide, kSide);
    pixels::Surface to = target->surface();
    Graphics* g = target->getGraphics();
    g->setClip(kClipFrom, kClipFrom, kClipTo - kClipFrom, kClipTo - kClipFrom);
    for (const auto& [w, h] : sizes)
        for (int32_t type : {Image::kKeyed565, Image::kRgb565}) {
            Image* source = Image::create(w, h, type, 0);
            pixels::Surface from = source->surface();
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    from.row(y)[x] = next() % 5 == 0 ? pixels::kColourKey : uint16_t(next() >> 8);
            for (int32_t t = 0; t < 8; ++t)
                for (const auto& [px, py] : places)
                    for (bool whole : {false, true}) {
                        for (int32_t i = 0; i < kSide * kSide; ++i)
                            to.row(i / kSide)[i % kSide] = uint16_t(i);
                        if (whole)
                            g->drawWholeImage(source, t, px, py, 0);
                        else
                            g->drawRegion(source, 0, 0, w, h, t, px, py, 0);
                        std::vector<uint16_t> expected(size_t(kSide) * kSide);
                        for (int32_t i = 0; i < kSide * kSide; ++i)
                            expected[size_t(i)] = uint16_t(i);
                        for (int32_t sy = 0; sy < h; ++sy)
                            for (int32_t sx = 0; sx < w; ++sx) {
                                const auto [bx, by] = boxPosition(t, sx, sy, w, h);
                                const int32_t x = px + bx, y = py + by;
                                const uint16_t p = from.row(sy)[sx];
                                if (x < kClipFrom || x >= kClipTo || y < kClipFrom || y >= kClipTo) continue;
                                if (type == Image::kKeyed565 && p == pixels::kColourKey) continue;
                                expected[size_t(y * kSide + x)] = p;
                            }
                        int32_t wrong = 0;
                        for (int32_t i = 0; i < kSide * kSide; ++i)
                            wrong += to.row(i / kSide)[i % kSide] != expected[size_t(i)];
                        EXPECT_EQ(wrong, 0) << w << "x" << h << " type " << type << " transform " << t
                                            << " at " << px << "," << py << (whole ? " whole" : "");
                    }
        }
}

// An image class whose size slots answer less than its pixels hold: a whole-image draw copies what the
// slots say, on the short path a keyed module of sixteen takes as well as on the general one.
class NarrowedImage : public Image {
  public:
    int32_t getWidth() override { return m_slotWidth; }
    int32_t getHeight() override { return 1; }
    int32_t m_slotWidth = 0;
};

TEST_F(ImageDrawingTest, AWholeImageDrawUsesTheSizeSlotsOfTheImageClass) {
    for (int32_t type : {Image::kKeyed565, Image::kRgb565})
        for (int32_t transform : {Graphics::TRANS_NONE, Graphics::TRANS_MIRROR}) {
            auto* image = newObject<NarrowedImage>();
            ASSERT_TRUE(image && image->initPixels(24, 2, type, 0));
            image->m_slotWidth = 17;
            pixels::Surface from = image->surface();
            ASSERT_EQ(from.width, 17);
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < 24; ++x)
                    image->getPixelArray()->data()[y * 24 + x] = int16_t(100 + x);
            Image* target = Image::createImage(30, 4);
            target->getGraphics()->drawWholeImage(image, transform, 2, 1, 0);
            const pixels::Surface to = target->surface();
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 30; ++x) {
                    const int32_t sx = transform == Graphics::TRANS_MIRROR ? 18 - x : x - 2;
                    const uint16_t expected = y == 1 && x >= 2 && x < 19 ? uint16_t(100 + sx) : 0;
                    EXPECT_EQ(to.row(y)[x], expected) << "type " << type << " transform " << transform << " at "
                                                      << x << "," << y;
                }
        }
}

TEST_F(ImageDrawingTest, AWideImageMirroredOntoItselfIsCopiedPixelByPixel) {
    std::vector<uint16_t> values;
    for (uint16_t v = 1; v <= 16; ++v)
        values.push_back(v);
    Image* image = Image::create(16, 1, Image::kRgb565, 0);
    std::copy(values.begin(), values.end(), image->surface().row(0));
    Graphics::create(image)->drawRegion(image, 0, 0, 16, 1, Graphics::TRANS_MIRROR, 0, 0, 0);
    // In source order the right half is written first and then read back for the left half.
    for (int32_t x = 0; x < 16; ++x)
        EXPECT_EQ(pixelAt(image, x, 0), x < 8 ? x + 1 : 16 - x) << x;
}

TEST_F(ImageDrawingTest, CopiedImagesHoldATransformedRegion) {
    Image* copy = Image::createImage(digits(), 0, 0, 3, 2, Graphics::TRANS_ROT90);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getWidth(), 2);
    EXPECT_EQ(copy->getHeight(), 3);
    EXPECT_TRUE(copy->isMutable());
    EXPECT_EQ(picture(copy, kDigits), "41\n52\n63\n");

    Image* tall = Image::createImage(Image::createImage(10, 20), 0, 0, 10, 20, Graphics::TRANS_ROT90);
    EXPECT_EQ(tall->getWidth(), 20);
    EXPECT_EQ(tall->getHeight(), 10);

    // Transparent source pixels stay black in the opaque copy.
    Image* keyed = imageOf(2, 1, Image::kKeyed565, {pixels::kColourKey, 5});
    EXPECT_EQ(picture(Image::createImage(keyed, 0, 0, 2, 1, 0), kDigits), ".5\n");
}

IntArray* ints(std::initializer_list<uint32_t> values) {
    IntArray* array = newIntArray(int32_t(values.size()));
    int32_t i = 0;
    for (uint32_t v : values)
        (*array)[i++] = int32_t(v);
    return array;
}

TEST_F(ImageDrawingTest, DrawRgbStoresBlendsOrKeepsAlphaByTarget) {
    IntArray* rgb = ints({0x00FFFFFF, 0x80FFFFFF, 0xFF123456, 0x00000000});
    Canvas opaque = whiteOnBlack(4, 1);
    opaque.g->drawRGB(rgb, 0, 4, 0, 0, 4, 1, false);
    EXPECT_EQ(pixelAt(opaque.image, 0, 0), kWhite); // alpha ignored
    EXPECT_EQ(pixelAt(opaque.image, 2, 0), 0x11AA);

    Canvas blended = whiteOnBlack(4, 1);
    blended.g->fillRect(3, 0, 1, 1);
    blended.g->drawRGB(rgb, 0, 4, 0, 0, 4, 1, true);
    EXPECT_EQ(pixelAt(blended.image, 0, 0), 0x0000); // alpha 0 skipped
    EXPECT_EQ(pixelAt(blended.image, 1, 0), 0x7BEF);
    EXPECT_EQ(pixelAt(blended.image, 2, 0), 0x11AA);
    EXPECT_EQ(pixelAt(blended.image, 3, 0), kWhite);

    // Into ARGB4444 the ints are stored, never blended; drawing that image blends later.
    Image* translucent = Image::createRGBImage(ints({0x88FFFFFF, 0x00000000}), 2, 1, true);
    ASSERT_EQ(translucent->m_pixelType, Image::kArgb4444);
    EXPECT_EQ(pixelAt(translucent, 0, 0), 0x8FFF);
    Graphics::create(translucent)->drawRGB(ints({0x40102030}), 0, 1, 1, 0, 1, 1, false);
    EXPECT_EQ(pixelAt(translucent, 1, 0), 0x4123);
    Canvas later = whiteOnBlack(2, 1);
    later.g->drawImage(translucent, 0, 0, 0);
    EXPECT_EQ(pixelAt(later.image, 0, 0), 0x7BEF);
}

TEST_F(ImageDrawingTest, DrawRgbClipsTheSourceWithTheDestination) {
    // 4 x 3 ints, values 1..12; drawn at (-1, -1) with a clip that leaves 2 x 2 of them.
    IntArray* rgb = newIntArray(12);
    for (int i = 0; i < 12; ++i)
        (*rgb)[i] = (i + 1) << 3; // truncates to blue i + 1
    Image* target = Image::createImage(3, 3);
    Graphics* g = target->getGraphics();
    g->translate(-2, 0);
    g->setClip(2, 0, 2, 2); // absolute (0, 0) to (2, 2)
    g->drawRGB(rgb, 0, 4, 1, -1, 4, 3, false);
    // The first int drawn is (1, 1) of the array: index 5, value 6.
    const std::map<uint16_t, char> legend = {{0, '.'}, {6, 'a'}, {7, 'b'}, {10, 'c'}, {11, 'd'}};
    EXPECT_EQ(picture(target, legend), "ab.\ncd.\n...\n");

    // Bottom-up rows with a negative scan length.
    IntArray* rows = ints({0xFF0000FF, 0xFFFF0000});
    Canvas c = whiteOnBlack(1, 2);
    c.g->drawRGB(rows, 1, -1, 0, 0, 1, 2, false);
    EXPECT_EQ(pixelAt(c.image, 0, 0), 0xF800);
    EXPECT_EQ(pixelAt(c.image, 0, 1), 0x001F);
}

TEST_F(ImageDrawingTest, DrawRgbDrawsOnlyTheRowsTheArrayHolds) {
    // Three ints: rows of two hold one whole row and half of another.
    IntArray* rgb = ints({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    struct Case {
        int32_t offset, scan, x, y, w, h;
        const char* expected;
    };
    const Case cases[] = {
        {0, 2, 0, 0, 2, 2, "##..\n....\n....\n....\n"},
        {-1, 1, 0, 0, 1, 3, "....\n#...\n#...\n....\n"}, // the row before the array is left out
        {2, -1, 0, 0, 1, 4, "#...\n#...\n#...\n....\n"}, // upward rows, the fourth one before it
        {0, 1, 0, 0, 3, 2, "###.\n....\n....\n....\n"},  // the second row would run past the end
        {0, 2, 0, 3, 2, 2, "....\n....\n....\n##..\n"},  // the clip leaves the row that fits
        {INT32_MAX, INT32_MAX, 0, 0, 2, 3, "....\n....\n....\n....\n"},
        {0, INT32_MIN, 0, 0, 1, 3, "#...\n....\n....\n....\n"},
    };
    for (const Case& k : cases) {
        Canvas c = whiteOnBlack(4, 4);
        // Nothing is reported: the array's length is not a checked argument.
        EXPECT_EQ(printed([&] { c.g->drawRGB(rgb, k.offset, k.scan, k.x, k.y, k.w, k.h, false); }), "");
        EXPECT_EQ(picture(c.image), k.expected) << k.offset << " " << k.scan;
    }
    Canvas c = whiteOnBlack(4, 4);
    EXPECT_EQ(printed([&] { c.g->drawRGB(nullptr, 0, 2, 0, 0, 2, 2, false); }), "drawRGB rgbData\n<trace>\n");
    EXPECT_EQ(picture(c.image).find('#'), std::string::npos);
}

} // namespace
} // namespace kelvra::test
