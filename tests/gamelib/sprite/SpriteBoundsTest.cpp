/*
 * Checks the boxes and markers computed for sprite frames: where single modules land under flips
 * and turns, how a frame's box is gathered, how nested flags combine, and which markers a frame
 * reports. Each test builds a small sprite source, loads it through the fixture and compares plain
 * integers. Boxes are left, top, right, bottom, with right and bottom exclusive.
 */
#include <gtest/gtest.h>

#include "tests/gamelib/sprite/SpriteFixture.h"

namespace kelvra::test {
namespace {

class SpriteBoundsTest : public SpriteFixture {
  protected:
    std::vector<int32_t> frameBox(ASprite* s, int32_t frame, int32_t x, int32_t y, int32_t flags) {
        IntArray* out = newIntArray(4);
        SpriteFrameBounds(s, out, frame, x, y, flags);
        return ints(out);
    }
};

TEST_F(SpriteBoundsTest, PlacesFrameModulesWithFlipsAndTurns) {
    SpriteSource src;
    src.modules = {imageModule(10, 6)};
    src.fmodules = {{0, 3, 0, 0}};
    src.frames = {{1, 0, 0, {}}};
    src.aframes = {{0, 1, 5, 2, 0}};
    src.anims = {{1, 0}};
    ASprite* s = load(src);
    ASSERT_NE(s, nullptr);
    IntArray* out = newIntArray(4);
    // Mirrored about the module's far edge: 100 - (10 + 3).
    s->getFModuleBounds(out, 0, 0, 100, 0, 1);
    EXPECT_EQ(ints(out), (std::vector<int32_t>{87, 0, 97, 6}));
    // A quarter turn: offset (-(6 + 0), 3) and the size swapped.
    s->getFModuleBounds(out, 0, 0, 0, 0, 4);
    EXPECT_EQ(ints(out), (std::vector<int32_t>{-6, 3, 0, 13}));
    s->getFModuleBounds(out, 0, 0, 0, 0, 2);
    EXPECT_EQ(ints(out), (std::vector<int32_t>{3, -6, 13, 0}));
    // Aframe offsets are mirrored about the origin: (x - 5, y + 2), then the frame flipped.
    SpriteAnimFrameBounds(s, out, 0, 0, 50, 50, 1);
    EXPECT_EQ(ints(out), (std::vector<int32_t>{45 - 13, 52, 45 - 3, 58}));
    EXPECT_EQ(spriteStatics().boundsMode, 0);
}

// The wrapping case at the end works per module: from INT32_MAX - 5, the second module's left edge
// is 20 further on, which wraps to INT32_MIN + 14 and so becomes the smallest left edge.
TEST_F(SpriteBoundsTest, GathersTheBoxOfAFrameAndKeepsStartValuesWhenEmpty) {
    ASprite* s = load(twoModuleFrames(0));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(frameBox(s, 0, 0, 0, 0), (std::vector<int32_t>{0, 0, 30, 15}));
    EXPECT_EQ(frameBox(s, 0, 7, -2, 0), (std::vector<int32_t>{7, -2, 37, 13}));
    EXPECT_EQ(frameBox(s, 0, 0, 0, 3), (std::vector<int32_t>{-30, -15, 0, 0}));
    // With no modules the minimums and maximums keep their starting values, so left ends up
    // greater than right.
    EXPECT_EQ(frameBox(s, 1, 0, 0, 0), (std::vector<int32_t>{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}));
    // Positions near the ends of the int range wrap as 32-bit values instead of overflowing.
    EXPECT_EQ(frameBox(s, 0, INT32_MAX - 5, 0, 0),
              (std::vector<int32_t>{INT32_MIN + 14, 0, INT32_MIN + 24, 15}));
}

TEST_F(SpriteBoundsTest, NestedFramesComposeTheirFlags) {
    SpriteSource src = twoModuleFrames(0);
    // Frame 2: frame 0 flipped horizontally. Frame 3: frame 2 flipped again, which cancels out.
    src.fmodules.push_back({0, 0, 0, 0x11});
    // Bit 0x10 makes the first number a frame index instead of a module index; bit 1 is the
    // horizontal flip.
    src.fmodules.push_back({2, 0, 0, 0x11});
    src.frames.push_back({1, 2, 0, {}});
    src.frames.push_back({1, 3, 0, {}});
    ASprite* s = load(src);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(frameBox(s, 2, 0, 0, 0), (std::vector<int32_t>{-30, 0, 0, 15}));
    EXPECT_EQ(frameBox(s, 3, 0, 0, 0), (std::vector<int32_t>{0, 0, 30, 15}));
    // The caller's flip meets the one stored in frame 2, and the two cancel.
    EXPECT_EQ(frameBox(s, 2, 0, 0, 1), (std::vector<int32_t>{0, 0, 30, 15}));
    // The composition tables: flipping a part flagged 1 horizontally unflips it.
    EXPECT_EQ(spritetables::kFlipH[1], 0);
    EXPECT_EQ(spritetables::kTurn[4], 3);
}

TEST_F(SpriteBoundsTest, FindsMarkers) {
    SpriteSource src;
    tools::SpriteModule marker;
    marker.kind = 5;
    src.modules = {imageModule(4, 4), marker, marker};
    // The last entry nests frame 1. Module 1 is also a marker, so reading that index as a module
    // would count three markers instead of two.
    src.fmodules = {{1, 5, -6, 0}, {0, 0, 0, 0}, {2, 7, 8, 1}, {1, 0, 0, 0x10}};
    src.frames = {{4, 0, 0, {}}, {1, 1, 0, {}}};
    ASprite* s = load(src);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->countFrameMarkers(0, -1), 2);
    EXPECT_EQ(s->countFrameMarkers(0, 2), 1);
    // Each record is x, y, module, position within the frame.
    EXPECT_EQ(ints(s->getFrameMarkers(0, nullptr, true, -1)),
              (std::vector<int32_t>{5, -6, 1, 0, 7, 8, 2, 2}));
    IntArray* reused = newIntArray(3);
    EXPECT_EQ(s->getFrameMarkers(0, reused, false, 2), reused);
    EXPECT_EQ(ints(reused, 2), (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(s->getFrameMarkersDefault(1), nullptr);
}

} // namespace
} // namespace kelvra::test
