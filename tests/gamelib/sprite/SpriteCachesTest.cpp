#include <gtest/gtest.h>

#include "gamelib/sprite/ASprite.h"
#include "tests/gamelib/sprite/SpriteFixture.h"

namespace kelvra::test {
namespace {

class SpriteCachesTest : public SpriteFixture {
  protected:
    // Six 2x2 image modules. Frame 0 shows module 0 and nests frame 1; frame 1 shows modules 1 and 2;
    // frame 2 shows module 4; animation 0 plays frames 2 and 1.
    ASprite* sprite() {
        SpriteSource s;
        s.flags = tools::kSpriteImageData;
        for (uint8_t i = 0; i < 6; ++i)
            s.modules.push_back(imageModule(2, 2, {uint8_t(i * 0x11), uint8_t(i * 0x11)}));
        s.pixelFormat = 0x1600;
        s.palettes.assign(2, std::vector<uint16_t>(16, 0x801F));
        s.fmodules = {{0, 0, 0, 0}, {1, 0, 0, 0x10}, {1, 0, 0, 0}, {2, 2, 0, 0}, {4, 0, 0, 0}};
        s.frames = {{2, 0, 0, {0, 0, 4, 2}}, {2, 2, 0, {0, 0, 4, 2}}, {1, 4, 0, {0, 0, 2, 2}}};
        s.aframes = {{2}, {1}};
        s.anims = {{2, 0}};
        return load(s);
    }
    static std::vector<int32_t> cached(ASprite* s, int32_t palette) {
        std::vector<int32_t> modules;
        for (int32_t m = 0; m < s->m_moduleCount; ++m)
            if (s->cachedImage(palette, m)) modules.push_back(m);
        return modules;
    }
};

TEST_F(SpriteCachesTest, BuildsExactlyTheModulesTheFrameOrAnimationShows) {
    ASprite* s = sprite();
    ASSERT_NE(s, nullptr);
    s->buildFrameCache(1, 0, -1);
    EXPECT_EQ(cached(s, 1), (std::vector<int32_t>{0, 1, 2})); // nested frame 1 included
    EXPECT_TRUE(cached(s, 0).empty());

    // A module cached already keeps its image.
    auto* kept = s->cachedImage(1, 1);
    s->buildAnimCache(1, 0, -1);
    EXPECT_EQ(cached(s, 1), (std::vector<int32_t>{0, 1, 2, 4}));
    EXPECT_EQ(s->cachedImage(1, 1), kept);

    // Through a remap table: frame 2's module 4 becomes module 5, frame 1's 1 and 2 become 3 and 1.
    ShortArray* remap = newShortArray(6);
    const int16_t to[] = {0, 3, 1, 3, 5, 5};
    std::copy(std::begin(to), std::end(to), remap->data());
    (*s->m_remapTables)[2] = remap;
    s->buildAnimCache(0, 0, 2);
    EXPECT_EQ(cached(s, 0), (std::vector<int32_t>{1, 3, 5}));

    // Frames and animations that do not exist build nothing.
    s->buildFrameCache(0, 3, -1);
    s->buildFrameCache(0, -1, -1);
    s->buildAnimCache(0, 1, -1);
    EXPECT_EQ(cached(s, 0), (std::vector<int32_t>{1, 3, 5}));
}

TEST_F(SpriteCachesTest, CyclicNestingStopsAtTheCapWithOneDiagnostic) {
    ASprite* s = sprite();
    ASSERT_NE(s, nullptr);
    // Frame 1's first frame module now nests frame 0, which nests frame 1: a cycle the loader would refuse.
    (*s->m_fmFlags)[2] = sprite::kFModuleNested;
    (*s->m_fmIndex)[2] = 0;
    testing::internal::CaptureStdout();
    s->buildFrameCache(0, 0, -1);
    s->buildFrameCache(1, 1, -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ASprite: frames nested deeper than " +
                                                          std::to_string(sprite::kMaxCacheNesting) +
                                                          " are not cached\n");
    EXPECT_EQ(cached(s, 0), (std::vector<int32_t>{0, 2}));
}

} // namespace
} // namespace kelvra::test
