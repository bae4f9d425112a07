// The stand-in hero against maps drawn as text, moved as the play update moves it (its update, then the
// tile collision): it stands on the ground, walks on the arrows and the digits 4 and 6 until a solid wall
// stops it, jumps on the up keys and lands again, and once below the map it is back at the checkpoint
// with the section to restart.
#include "game/entities/standin/HeroStandIn.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "tests/game/entities/core/EntityFixture.h"

namespace kelvra::test {
namespace {

class HeroStandInTest : public EntityFixture {
  protected:
    void SetUp() override {
        EntityFixture::SetUp();
        HeroStandInInstall();
        LevelLoadStaticsReset();
        EntityStandInReset();
        levelLoad().sectionReady = 1;
        zrlib().frameKeys = newByteArray(kGameKeyCount);
    }
    void TearDown() override {
        zrlib().frameKeys = nullptr;
        LevelLoadStaticsReset();
        EntityStandInReset();
        EntityFixture::TearDown();
    }
    cEntity* heroAt(int32_t px, int32_t py) {
        cEntity* h = creature(0, kHeroType, px, py);
        entityTable().hero = h;
        return h;
    }
    // Frames of 40 ms with key k held (-1 none); `pressed` is pressed in the first.
    void frames(cEntity* h, int n, int32_t k, int32_t pressed = -1) {
        for (int i = 0; i < n; ++i) {
            ByteArray& keys = *zrlib().frameKeys;
            for (int32_t j = 0; j < kGameKeyCount; ++j)
                keys[j] = 0;
            if (k >= 0) keys[k] = 2;
            if (i == 0 && pressed >= 0) keys[pressed] = 1;
            stepFrame(40);
            StandInHeroUpdate(h);
            EntityResolveTileCollision(h);
        }
    }
    static int32_t px(int32_t v) { return (v + 128) >> 8; }
};

const std::vector<std::string> kRoom = {
    "..........", //
    "..........", //
    "......S...", //
    "......S...", //
    "SSSSSSSSSS", //
};

TEST_F(HeroStandInTest, ItWalksOnBothKeysOfEachSideAndStopsAgainstASolidWall) {
    installMap(kRoom);
    for (int32_t right : {4, 12}) {
        cEntity* h = heroAt(64, 120);
        frames(h, 20, -1);
        ASSERT_TRUE(h->hasFlag(kFlagOnGround)) << "it fell onto the ground";
        const int32_t ground = px(h->y);
        EXPECT_LT(ground, 128);
        EXPECT_GE(ground, 126);
        frames(h, 10, right);
        EXPECT_GT(px(h->x), 64 + 50) << "key " << right;
        frames(h, 60, right);
        const int32_t stopped = h->x;
        frames(h, 5, right);
        EXPECT_EQ(h->x, stopped) << "the wall at column 6 (x 192) stops it";
        EXPECT_GE(h->boxRight, 186);
        EXPECT_LT(h->boxRight, 192 + 8);
        EXPECT_EQ(px(h->y), ground);
    }
    for (int32_t left : {3, 10}) {
        cEntity* h = heroAt(160, 126);
        frames(h, 10, left);
        EXPECT_LT(px(h->x), 160 - 50) << "key " << left;
        EXPECT_EQ(h->facing, 1);
    }
}

// A sequence may leave the camera standing still; outside sequences the hero takes back the follow modes.
TEST_F(HeroStandInTest, OutsideSequencesItGivesAStandingCameraItsFollowModesBack) {
    installMap(kRoom);
    cEntity* h = heroAt(64, 120);
    for (bool sequence : {true, false}) {
        levels().play.sequenceActive = sequence ? 1 : 0;
        CameraSetMode(0, 0, 0, 0);
        frames(h, 1, -1);
        EXPECT_EQ(camera().cameraModeX, sequence ? 0 : 2);
        EXPECT_EQ(camera().cameraModeY, sequence ? 0 : 1);
    }
    levels().play.sequenceActive = 0;
    CameraSetMode(0, 0, 8, 3);
    frames(h, 1, -1);
    EXPECT_EQ(camera().cameraModeX, 8) << "other modes are left alone";
}

TEST_F(HeroStandInTest, ItWalksUpAHalfHeightStep) {
    installMap({"..........", "..........", "..........", ".....2....", "SSSSSSSSSS"});
    cEntity* h = heroAt(64, 120);
    frames(h, 20, -1);
    const int32_t ground = px(h->y);
    frames(h, 40, 4);
    EXPECT_GT(px(h->x), 200) << "past the step";
    EXPECT_EQ(px(h->y), ground);
}

TEST_F(HeroStandInTest, ItJumpsOnTheUpKeysAndLandsAgain) {
    installMap(kRoom);
    for (int32_t up : {1, 8}) {
        cEntity* h = heroAt(64, 120);
        frames(h, 20, -1);
        const int32_t ground = px(h->y);
        frames(h, 8, -1, up);
        EXPECT_LT(px(h->y), ground - 40) << "key " << up;
        frames(h, 40, -1);
        EXPECT_EQ(px(h->y), ground);
        EXPECT_TRUE(h->hasFlag(kFlagOnGround));
    }
}

TEST_F(HeroStandInTest, BelowTheMapItIsBackAtTheCheckpointAndTheSectionRestarts) {
    installMap({"..........", "..........", "..........", "..........", "SSSS..SSSS"});
    for (bool checkpoint : {false, true}) {
        levelLoad().sectionReady = 1;
        if (checkpoint) CheckpointSet(40, 120, 0);
        cEntity* h = heroAt(160, 100);
        frames(h, 40, -1);
        EXPECT_EQ(levelLoad().sectionReady, 0) << "checkpoint " << checkpoint;
        if (checkpoint) {
            EXPECT_EQ(px(h->x), 40);
            EXPECT_EQ(entityStandIn().respawnX, 40) << "the entity layer leaves the hero there";
        }
    }
}

} // namespace
} // namespace kelvra::test
