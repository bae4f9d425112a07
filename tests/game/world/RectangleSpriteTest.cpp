// The builder's rectangle sprites as the game reads them: the marker points and frame rectangles the
// entity tests place boxes and attacks with.
#include "gamelib/sprite/ASprite.h"
#include "tests/game/world/WorldFixture.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::test {
namespace {

using RectangleSpriteTest = WorldFixture;

// Encodes a two-frame sprite, loads it through the game's own reader and compares sizes, markers
// and rectangles with what was put in. The first frame has both kinds of data and the second has
// neither, which covers the empty case.
TEST_F(RectangleSpriteTest, MarkersAndFrameRectangles) {
    const std::vector<uint8_t> bytes = tools::encodeSprite(tools::rectangleSprite({
        {.width = 20, .height = 40, .markers = {{10, 40}, {3, -5}}, .rects = {{1, 2, 8, 9}}},
        {.width = 6, .height = 6, .markers = {}, .rects = {}},
    }));
    ByteArray* data = newByteArray(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(data->data()));
    auto* sprite = newObject<ASprite>();
    ASSERT_TRUE(sprite->loadDefault(data, 0));
    EXPECT_EQ(sprite->getFrameCount(), 2);
    EXPECT_EQ(sprite->getFrameWidth(0), 20);
    EXPECT_EQ(sprite->getFrameHeight(0), 40);
    IntArray* markers = sprite->getFrameMarkersDefault(0);
    ASSERT_NE(markers, nullptr);
    // Markers come back as one flat list of pairs, so two markers need at least four ints.
    ASSERT_GE(markers->length(), 4);
    EXPECT_EQ((std::vector<int32_t>{(*markers)[0], (*markers)[1], (*markers)[2], (*markers)[3]}),
              (std::vector<int32_t>{10, 40, 3, -5}));
    // A frame without markers gives null rather than an empty array, so a caller must test for it
    // before indexing.
    EXPECT_EQ(sprite->getFrameMarkersDefault(1), nullptr);
    ASSERT_EQ(sprite->getFrameRectCount(0), 1);
    // getFrameRect fills an array supplied by the caller, which needs room for the four values.
    IntArray* rect = newIntArray(4);
    sprite->getFrameRect(0, 0, rect, 0);
    EXPECT_EQ((std::vector<int32_t>{(*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3]}),
              (std::vector<int32_t>{1, 2, 8, 9}));
    EXPECT_EQ(sprite->getFrameRectCount(1), 0);
}

} // namespace
} // namespace kelvra::test
