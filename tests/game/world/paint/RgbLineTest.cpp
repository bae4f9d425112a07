#include "game/world/paint/RgbLine.h"

#include "game/world/camera/CameraState.h"
#include "game/world/paint/GeneratedImages.h"
#include "game/world/paint/PaintState.h"
#include "tests/game/world/WorldFixture.h"
#include "tests/game/world/paint/PaintSupport.h"

namespace kelvra::test {

namespace {

using RgbLineTest = WorldFixture;

// The buffer as rows of alphas (0 for untouched pixels), checking every written pixel's colour.
std::vector<std::vector<int32_t>> alphas(const IntArray* buffer, int32_t stride, int32_t rgb) {
    std::vector<std::vector<int32_t>> rows(size_t(buffer->length() / stride),
                                           std::vector<int32_t>(size_t(stride)));
    for (int32_t i = 0; i < buffer->length(); ++i) {
        const uint32_t v = uint32_t((*buffer)[i]);
        if (v) {
            EXPECT_EQ(int32_t(v & 0xFFFFFF), rgb) << i;
        }
        rows[size_t(i / stride)][size_t(i % stride)] = int32_t(v >> 24);
    }
    return rows;
}

TEST_F(RgbLineTest, SteepLinesWriteTwoPixelsARowAndShallowOnesOneAColumn) {
    IntArray* buffer = newIntArray(4 * 12);
    RgbLineDraw(buffer, 4, 0, 0, 0, 10, 0x123456, 0, 100);
    const auto rows = alphas(buffer, 4, 0x123456);
    for (int32_t r = 0; r < 12; ++r) {
        // Alpha climbs 10 a row (24.8 steps, rounded); row 10 is the end point and is not written.
        const int32_t want = r < 10 ? (r == 0 ? 0 : r * 10) : 0;
        EXPECT_EQ(rows[size_t(r)], (std::vector<int32_t>{want, want, 0, 0})) << "row " << r;
    }
    // Row 0 is written with alpha 0, which cannot be told from untouched: a line from alpha 40 shows it.
    RgbLineDraw(buffer, 4, 2, 10, 2, 0, 0x123456, 0, 40); // ordered by y: alpha 40 at row 0
    EXPECT_EQ(alphas(buffer, 4, 0x123456)[0][2], 40);

    IntArray* flat = newIntArray(12);
    RgbLineDraw(flat, 12, 10, 0, 0, 0, 0x00FF00, 255, 255);
    EXPECT_EQ(alphas(flat, 12, 0x00FF00)[0],
              (std::vector<int32_t>{255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0}));

    IntArray* point = newIntArray(4);
    RgbLineDraw(point, 2, 1, 1, 1, 1, 0xFFFFFF, 255, 255);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ((*point)[i], 0) << "a line of length 0 writes nothing";
}

TEST_F(RgbLineTest, PixelsOutsideTheirRowOrTheBufferAreSkipped) {
    // A steep line on the last column would write its second pixel into the next row's first.
    IntArray* buffer = newIntArray(4 * 6);
    RgbLineDraw(buffer, 4, 3, 0, 3, 6, 0xFFFFFF, 255, 255);
    // And a line that runs below the buffer and left of it.
    RgbLineDraw(buffer, 4, 0, 4, -3, 12, 0xFFFFFF, 255, 255);
    const auto rows = alphas(buffer, 4, 0xFFFFFF);
    for (int32_t r = 0; r < 6; ++r)
        EXPECT_EQ(rows[size_t(r)][3], 255) << r;
    EXPECT_EQ(rows[1][0], 0) << "no spill from row 0's last column";
    EXPECT_EQ(paintState().lineOutsideReported, 1);
}

TEST_F(RgbLineTest, ShadowImagesAreHalfEllipsesWithTheirCentreOnTheRightColumn) {
    ShadowImagesCreate();
    ObjectArray* images = paintState().shadowImages;
    ASSERT_TRUE(images);
    IntArray* px = newIntArray(1);
    for (int32_t k = 0; k < 3; ++k) {
        auto* image = static_cast<Image*>((*images)[k]);
        ASSERT_TRUE(image);
        const int32_t w = 36 - 4 * k;
        EXPECT_EQ(image->getWidth(), w);
        EXPECT_EQ(image->getHeight(), 24);
        auto alpha = [&](int32_t x, int32_t y) {
            image->getRGB(px, 0, 1, x, y, 1, 1);
            return uint32_t((*px)[0]) >> 24;
        };
        // The right column is the ellipse's middle: covered from top to bottom; the corners are clear.
        for (int32_t y = 1; y < 23; ++y)
            EXPECT_EQ(alpha(w - 1, y), 0x88u) << k << " row " << y;
        EXPECT_EQ(alpha(0, 0), 0u);
        EXPECT_EQ(alpha(0, 23), 0u);
        EXPECT_EQ(alpha(0, 12), 0x88u) << "the middle row reaches the left edge";
        image->getRGB(px, 0, 1, w - 1, 12, 1, 1);
        EXPECT_EQ((*px)[0] & 0xFFFFFF, 0) << "black";
    }
}

TEST_F(RgbLineTest, BandImagesAndTheirCopiesStartAndDriftWithinTheirRanges) {
    ProceduralRgbImages();
    const CameraState& c = camera();
    IntArray* px = newIntArray(1);
    const int32_t widths[] = {50, 30, 24};
    for (int32_t i = 0; i < 6; ++i) {
        auto* image = static_cast<Image*>((*c.bandImages)[i]);
        ASSERT_TRUE(image) << i;
        EXPECT_EQ(image->getWidth(), widths[i % 3]);
        EXPECT_EQ(image->getHeight(), 90);
        image->getRGB(px, 0, 1, 0, 0, 1, 1);
        // ARGB4444 keeps the top four bits of alpha 196 (0xC4) and 64 (0x40).
        EXPECT_EQ(uint32_t((*px)[0]) >> 28, i < 3 ? 0xCu : 0x4u) << i;
        EXPECT_EQ((*px)[0] & 0xFFFFFF, 0xFFFFFF);
        image->getRGB(px, 0, 1, widths[i % 3] - 1, 0, 1, 1);
        EXPECT_EQ(uint32_t((*px)[0]) >> 24, 0u) << "the stripe's top leaves the far corner clear";
    }
    const int32_t span = 640 / 3;
    std::vector<int32_t> first;
    for (int32_t k = 0; k < 18; ++k) {
        const int32_t i = k / 3, j = k % 3;
        EXPECT_GE((*c.bandX)[k] >> 8, j * span) << k;
        EXPECT_LT((*c.bandX)[k] >> 8, j * span + span / 2) << k;
        EXPECT_GE((*c.bandSpeeds)[k], (i + 1) * 768) << k;
        EXPECT_LT((*c.bandSpeeds)[k], (i + 1) * 2048) << k;
        first.push_back((*c.bandX)[k]);
        first.push_back((*c.bandSpeeds)[k]);
    }
    // The same seed gives the same sky.
    SharedRandomSeed(tools::kWorldFixtureSeed);
    ProceduralRgbImages();
    std::vector<int32_t> again;
    for (int32_t k = 0; k < 18; ++k) {
        again.push_back((*camera().bandX)[k]);
        again.push_back((*camera().bandSpeeds)[k]);
    }
    EXPECT_EQ(again, first);
}

} // namespace

} // namespace kelvra::test
