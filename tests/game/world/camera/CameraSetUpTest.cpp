// The camera's set-up, the mode step with its upward scroll and layer placing, the snap, and the preset
// rectangle chosen by CameraSetMode.
#include <algorithm>

#include "game/entities/core/EntityConstants.h"
#include "game/levels/LevelsState.h"
#include "game/levels/play/PlayState.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/world/camera/CameraFixture.h"

namespace kelvra::test {
namespace {

using CameraSetUpTest = CameraFixture;

std::vector<int32_t> rect() {
    const IntArray& r = *camera().cameraPresetRect;
    return {r[0], r[1], r[2], r[3]};
}

TEST_F(CameraSetUpTest, FollowStartsCentredOnTheTargetUnclamped) {
    flatMap(25, 20); // 800 x 640: the centred camera lies past the map's edges
    cEntity* h = hero(1000, 600);
    CameraState& c = camera();
    c.currentCameraZone = 14;
    c.cameraZonePresetFrame = 1;
    c.cameraBoundsLeft = c.currentCameraBounds = 4;
    CameraSetUp(0, h, 0, 0, presetSprite({{30, 40, 50, 60}, {1, 2, 3, 4}}));
    EXPECT_EQ(c.cameraX, 680 << 8);
    EXPECT_EQ(c.cameraY, 360 << 8);
    EXPECT_EQ(c.cameraTargetX, c.cameraX);
    EXPECT_EQ(c.cameraTarget, h);
    EXPECT_EQ(TileLayerViewX(3), 680);
    EXPECT_EQ(TileLayerOrigin(3), 360);
    // Frame 0 and modes (2, 1), set before the position, with zones and bounds reset.
    EXPECT_EQ(rect(), (std::vector<int32_t>{30, 40, 50, 60}));
    EXPECT_EQ(c.cameraModeX, 2);
    EXPECT_EQ(c.cameraModeY, 1);
    EXPECT_EQ(c.currentCameraZone, -1);
    EXPECT_EQ(c.cameraZonePresetFrame, -1);
    EXPECT_EQ(c.currentCameraBounds, -1);
    EXPECT_EQ(c.cameraBoundsLeft, -1);
    EXPECT_EQ(c.cameraRangeX, (800 - 640) << 8);
    EXPECT_EQ(c.cameraRangeY, (640 - 480) << 8);

    // Modes that stay put take the given pixels; mode 2 stays at the origin.
    CameraSetUp(3, nullptr, 5, 70, presetSprite({{0, 0, 1, 1}}));
    EXPECT_EQ(c.cameraX, 5 << 8);
    EXPECT_EQ(c.cameraY, 70 << 8);
    CameraSetUp(2, h, 5, 70, presetSprite({{0, 0, 1, 1}}));
    EXPECT_EQ(c.cameraX, 0);
    EXPECT_EQ(c.cameraTarget, nullptr);
}

// Mode 3 rises frameDelta x scrollSpeed / 1000 a frame (100 px/s: 4 px in 40 ms) and stops at the top;
// a halted scroll does not move; the hero's animation 7 adds the boost.
TEST_F(CameraSetUpTest, ModeThreeScrollsUpToTheTop) {
    flatMap(25, 40);
    world().map.playMode = 1;
    cEntity* h = hero(100, 100);
    CameraSetUp(3, nullptr, 0, 100, presetSprite({{0, 0, 1, 1}}));
    CameraState& c = camera();
    c.scrollSpeed = 25600;
    ASSERT_EQ(c.scrollBoostSpeed, 46080) << "the game tables give the boost its start value";
    stepFrame(40);
    CameraModeUpdate();
    EXPECT_EQ(c.cameraY, 96 << 8);
    EXPECT_EQ(TileLayerOrigin(3), 96);

    playStatics().flashActive = 1;
    CameraModeUpdate();
    EXPECT_EQ(c.cameraY, 96 << 8);
    playStatics().flashActive = 0;

    h->player = newObject<ZRLibPlayer>();
    h->player->m_animation = 7;
    CameraModeUpdate();
    EXPECT_EQ(c.cameraY, (96 << 8) - 1024 - 40 * 46080 / 1000);
    h->player->m_animation = 0;

    c.cameraY = 2 << 8;
    CameraModeUpdate();
    EXPECT_EQ(c.cameraY, 0);
    CameraModeUpdate();
    EXPECT_EQ(c.cameraY, 0);
}

// Level 6 in play mode 1: the backdrop moves by half the rise, rounded after halving, and wraps at its
// height; the endless offset counts the rounded rise only while the camera sits at the top. Layer 1
// shows the backdrop; elsewhere layer 1 scrolls over half its height.
TEST_F(CameraSetUpTest, LevelSixBackdropAndEndlessOffsets) {
    flatMap(25, 40);
    world().map.playMode = 1;
    TileLayerAlloc(1, false);
    levels().play.currentLevel = 6;
    CameraSetUp(3, nullptr, 0, 6, presetSprite({{0, 0, 1, 1}}));
    CameraState& c = camera();
    c.scrollSpeed = 35000; // 1400 units in 40 ms: half rounds to 3, the whole to 5
    c.backdropWrapHeight = 6;
    c.endlessScrollLength = 9;
    struct Frame {
        int32_t cameraY, backdrop, endless;
    };
    const Frame frames[] = {{136, 3, 0}, {0, 0, 5}, {0, 3, 0}};
    for (const Frame& f : frames) {
        stepFrame(40);
        CameraModeUpdate();
        EXPECT_EQ(c.cameraY, f.cameraY);
        EXPECT_EQ(c.backdropScrollOffset, f.backdrop);
        EXPECT_EQ(c.endlessScrollOffset, f.endless);
        EXPECT_EQ(TileLayerOrigin(1), 6 - f.backdrop);
    }
}

// In play mode 0 the map's view y is the camera y plus 100, placed after the clamps and never read back.
TEST_F(CameraSetUpTest, PlayModeZeroViewSitsHundredBelowTheCamera) {
    flatMap(40, 30);
    cEntity* h = hero(320, 240);
    CameraSetUp(0, h, 0, 0, presetSprite({{270, 190, 100, 100}}));
    ASSERT_EQ(camera().cameraY, 0);
    for (int i = 0; i < 3; ++i) {
        stepFrame(40);
        walk(h, 0);
        CameraModeUpdate();
        EXPECT_EQ(camera().cameraY, 0);
        EXPECT_EQ(TileLayerOrigin(3), 100);
    }
}

// The snap puts the camera on its target, inside the map but not inside the bounds; the layers wait.
TEST_F(CameraSetUpTest, ClampIgnoresTheBounds) {
    flatMap(60, 30); // 1920 x 960
    cEntity* h = hero(1000, 600);
    CameraSetUp(2, h, 0, 0, presetSprite({{0, 0, 1, 1}}));
    CameraState& c = camera();
    c.cameraBoundsTable = shorts({0, 0, 700, 500});
    CameraBoundsSelect(0);
    c.cameraTargetX = 900 << 8;
    c.cameraTargetY = 300 << 8;
    CameraClamp();
    EXPECT_EQ(c.cameraX, 900 << 8);
    EXPECT_EQ(c.cameraY, 300 << 8);
    EXPECT_EQ(TileLayerViewX(3), 0);
    c.cameraTargetX = 5000 << 8;
    c.cameraTargetY = -3;
    CameraClamp();
    EXPECT_EQ(c.cameraX, (1920 - 640) << 8);
    EXPECT_EQ(c.cameraY, 0);
}

// While a zone's preset frame overrides, CameraSetMode only records its arguments.
TEST_F(CameraSetUpTest, ZoneOverrideDefersSetMode) {
    flatMap(40, 30);
    CameraSetUp(2, nullptr, 0, 0, presetSprite({{10, 20, 30, 40}, {1, 2, 3, 4}, {5, 6, 7, 8}}));
    CameraState& c = camera();
    c.cameraZonePresetFrame = 2;
    CameraSetMode(1, 9, 4, 5);
    EXPECT_EQ(rect(), (std::vector<int32_t>{10, 20, 30, 40}));
    EXPECT_EQ(c.cameraModeX, 2);
    EXPECT_EQ(c.cameraModeY, 1);
    EXPECT_EQ(c.deferredPresetFrame, 1);
    EXPECT_EQ(c.deferredPresetExtra, 9);
    EXPECT_EQ(c.deferredModeX, 4);
    EXPECT_EQ(c.deferredModeY, 5);
}

// A frame the preset sprite lacks still sets the modes and keeps the rectangle, with one diagnostic.
TEST_F(CameraSetUpTest, MissingPresetFrameKeepsTheRectangle) {
    flatMap(40, 30);
    CameraSetUp(2, nullptr, 0, 0, presetSprite({{10, 20, 30, 40}, {1, 2, 3, 4}}));
    CameraState& c = camera();
    testing::internal::CaptureStdout();
    for (int32_t frame : {-1, 2, 40}) {
        CameraSetMode(frame, 0, frame == -1 ? 7 : 3, 6);
        EXPECT_EQ(rect(), (std::vector<int32_t>{10, 20, 30, 40})) << frame;
        EXPECT_EQ(c.cameraPresetFrame, 0) << frame;
        EXPECT_EQ(c.cameraModeX, frame == -1 ? 7 : 3) << frame;
        EXPECT_EQ(c.cameraModeY, 6) << frame;
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    CameraSetMode(1, 0, 2, 1);
    EXPECT_EQ(rect(), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(c.cameraPresetFrame, 1);
}

} // namespace
} // namespace kelvra::test
