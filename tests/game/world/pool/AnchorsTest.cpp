// Anchor points: the nearest-anchor rules and the painter's states and ring; the launcher painter's player.
#include <vector>

#include "game/world/map/PlayMap.h"
#include "game/world/pool/Anchors.h"
#include "game/world/pool/Launchers.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "tests/game/world/pool/PoolFixture.h"

namespace kelvra::test {
namespace {

using namespace anchor;

class AnchorsTest : public PoolFixture {
  protected:
    void SetUp() override {
        PoolFixture::SetUp();
        // Animation 18 runs three aframes.
        tools::SpriteSource source = tools::rectangleSprite(frames());
        const int first = static_cast<int>(source.aframes.size());
        for (int f : {1, 2, 3})
            source.aframes.push_back({f, 1, 0, 0, 0});
        source.anims[18] = {3, first};
        installSprites(source);
        ASSERT_TRUE(AnchorGridCreate());
    }

    // Anchors as x, y, parameter, state.
    void readAnchors(const std::vector<std::array<int16_t, 4>>& anchors) {
        ByteArray* entry = newByteArray(static_cast<int32_t>(anchors.size()) * kAnchorRecordBytes);
        auto* b = reinterpret_cast<uint8_t*>(entry->data());
        for (const auto& a : anchors)
            for (int16_t v : a) {
                *b++ = uint8_t(v);
                *b++ = uint8_t(uint16_t(v) >> 8);
            }
        ASSERT_TRUE(AnchorPointsRead(entry));
    }
    static int32_t stateOf(int32_t index) {
        return (*effectState().anchorPoints)[index * kAnchorWords + kState];
    }
};

TEST_F(AnchorsTest, TheNearestAnchorPrefersThoseLevelWithOrAboveThePoint) {
    // The view shows x 640 to 1280 and y 480 to 960; the point is (900, 700).
    struct Case {
        const char* what;
        std::vector<std::array<int16_t, 4>> anchors;
        int32_t nearest; // index, -1 none
    } cases[] = {
        {"none", {}, -1},
        {"only off screen", {{600, 700, 0, 0}, {900, 970, 0, 0}}, -1},
        {"above beats a nearer one below", {{900, 720, 0, 0}, {900, 650, 0, 0}}, 1},
        {"nearest of those above", {{900, 600, 0, 0}, {880, 690, 0, 0}}, 1},
        // A cell lists the anchor filed last first.
        {"a tie keeps the first found", {{880, 700, 0, 0}, {920, 700, 0, 0}}, 1},
        {"below only: the first found stays", {{900, 710, 0, 0}, {900, 800, 0, 0}}, 1},
        {"off screen skipped", {{630, 700, 0, 0}, {1000, 600, 0, 0}}, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(AnchorGridCreate());
        readAnchors(c.anchors);
        EXPECT_EQ(AnchorPointNearest(900, 700), c.nearest == -1 ? -1 : c.nearest * kAnchorWords) << c.what;
    }
}

TEST_F(AnchorsTest, AStruckAnchorRecoversInThePainterFourCallsAnAframe) {
    readAnchors({{700, 500, 0, kStruck}});
    std::vector<int32_t> states;
    for (int32_t call = 0; call < 10; ++call) {
        AnchorPointsDraw(640, 480);
        states.push_back(stateOf(0));
    }
    // One paint struck; then aframes 0, 1 and 2 of the recovery, four calls each, back to ready on the last.
    EXPECT_EQ(states, (std::vector<int32_t>{kRecovering, kRecovering, kRecovering, kRecovering, kRecovering,
                                            kRecovering, kRecovering, kRecovering, kReady, kReady}));
    EXPECT_EQ(effectState().anchorAnimCounter, 2);
}

TEST_F(AnchorsTest, AStruckAnchorAwayFromTheViewStaysStruck) {
    readAnchors({{100, 100, 0, kStruck}});
    ASSERT_TRUE(PlayMapWidth() >= 1920);
    AnchorPointsDraw(1900, 1400);
    EXPECT_EQ(stateOf(0), kStruck);
}

TEST_F(AnchorsTest, TheReadyRingPulsesFromEightDownToFive) {
    readAnchors({{700, 500, 0, kReady}});
    IntArray* row = newIntArray(64);
    std::vector<int32_t> radii;
    for (int32_t frame = 0; frame < 10; ++frame) {
        zrlib().frameCount = frame;
        Image* image = Image::createImage(64, 64);
        zrlib().currentGraphics = zrlib().drawGraphics = image->getGraphics();
        // The anchor at (32, 32) on the picture; its frame covers x 32 and beyond, so the ring is read on
        // the left.
        AnchorPointsDraw(700 - 32, 500 - 32);
        image->getRGB(row, 0, 64, 0, 32, 64, 1);
        int32_t left = -1;
        for (int32_t x = 0; x < 32 && left < 0; ++x)
            if (((*row)[x] & 0xFFFFFF) != 0) left = x;
        ASSERT_GE(left, 0) << "frame " << frame;
        EXPECT_EQ((*row)[left] & 0xFF, 0xFF) << "cyan";
        EXPECT_EQ(((*row)[left] >> 16) & 0xFF, 0) << "cyan";
        radii.push_back(32 - left);
    }
    EXPECT_EQ(radii, (std::vector<int32_t>{8, 8, 7, 7, 6, 6, 5, 5, 8, 8}));
    zrlib().currentGraphics = zrlib().drawGraphics = nullptr;
}

TEST_F(AnchorsTest, ALaunchersPlayerSitsAtItsReachOrOnItsBase) {
    // Direction 0 with reach 3 and direction 4, both of appearance 0, firing at their first step.
    const uint8_t records[2][kLauncherRecordBytes] = {{0x20, 0x03, 0x58, 0x02, 0, 100, 0, 1, 0, 0, 0, 0, 3},
                                                      {0x84, 0x03, 0x58, 0x02, 0, 100, 0, 1, 0, 0, 0, 4, 3}};
    ByteArray* entry = newByteArray(2 * kLauncherRecordBytes);
    std::copy(&records[0][0], &records[0][0] + 2 * kLauncherRecordBytes,
              reinterpret_cast<uint8_t*>(entry->data()));
    ASSERT_TRUE(LaunchersRead(entry));
    for (int32_t n = 0; n < 3; ++n) {
        stepFrame(40);
        LaunchersUpdate();
    }
    LaunchersDraw();
    auto* reach = static_cast<ZRLibPlayer*>((*effectState().launcherPlayers)[0]);
    auto* onBase = static_cast<ZRLibPlayer*>((*effectState().launcherPlayers)[1]);
    ASSERT_NE(reach, nullptr);
    ASSERT_NE(onBase, nullptr);
    EXPECT_EQ(effectState().launcherQueryCount, 2);
    // The view is at (640, 480).
    EXPECT_EQ(reach->m_x, 800 - 640);
    EXPECT_EQ(reach->m_y, 600 - 96 - 480);
    EXPECT_EQ(onBase->m_x, 900 - 640);
    EXPECT_EQ(onBase->m_y, 600 - 480);
}

} // namespace
} // namespace kelvra::test
