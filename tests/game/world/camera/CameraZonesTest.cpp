// Camera zones and bounds from the trigger tables: applying against entering, the preset override and
// its deferred mode, a scrolling zone and the hero it leaves behind, bounds kept by the creatures inside
// them, and table indices that name no entry.
#include <algorithm>

#include "game/world/map/SpatialGrid.h"
#include "tests/game/world/camera/CameraFixture.h"

namespace kelvra::test {
namespace {

std::vector<int32_t> rect() {
    const IntArray& r = *camera().cameraPresetRect;
    return {r[0], r[1], r[2], r[3]};
}

class CameraZonesSetUp : public CameraFixture {
  protected:
    void SetUp() override {
        CameraFixture::SetUp();
        flatMap(200, 30); // 6400 x 960
        h = hero(320, 400);
        CameraSetUp(0, h, 0, 0, presetSprite({{10, 20, 30, 40}, {1, 2, 3, 4}, {5, 6, 7, 8}}));
        stepFrame(40);
    }
    cEntity* h = nullptr;
};

TEST_F(CameraZonesSetUp, ApplyingTwiceAgainstEnteringTwice) {
    CameraState& c = camera();
    // Zone 0 (x value 3, y value 0, frame 1); zone 7 the same place without a frame.
    c.cameraZones = shorts({500, 300, 3, 0, 0, 0, 1, 500, 300, 3, 0, 0, 0, -1});
    CameraZoneApply(0);
    EXPECT_EQ(c.currentCameraZone, 0);
    EXPECT_EQ(c.cameraZonePresetFrame, 1);
    EXPECT_EQ(rect(), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(c.cameraModeX, 3);
    EXPECT_EQ(c.cameraModeY, 0);
    CameraAxisModesSet(5, -1);
    CameraZoneApply(0);
    EXPECT_EQ(c.cameraModeX, 5) << "the current zone is not applied again";

    CameraZoneStateReset();
    CameraZoneEnter(0);
    EXPECT_EQ(c.cameraZonePresetFrame, -1);
    EXPECT_EQ(c.cameraModeX, 3);
    EXPECT_EQ(c.cameraModeY, 1) << "entering turns a y value of 0 into 1";
    CameraAxisModesSet(5, 6);
    CameraZoneEnter(0);
    EXPECT_EQ(c.currentCameraZone, 0);
    EXPECT_EQ(c.cameraModeX, 3);
    EXPECT_EQ(c.cameraModeY, 1);
}

// A zone with a preset frame holds CameraSetMode in the deferred fields; the next zone without one
// brings the deferred mode back.
TEST_F(CameraZonesSetUp, OverrideDefersAndRestores) {
    CameraState& c = camera();
    c.cameraZones = shorts({500, 300, 3, 0, 4, 0, 1, 900, 300, 0, 0, 0, 0, -1});
    CameraZoneApply(0);
    CameraSetMode(2, 6, 7, 8);
    EXPECT_EQ(rect(), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(c.cameraModeX, 3);
    EXPECT_EQ(c.cameraModeY, 4);
    CameraZoneApply(7);
    EXPECT_EQ(c.cameraZonePresetFrame, -1);
    EXPECT_EQ(rect(), (std::vector<int32_t>{5, 6, 7, 8}));
    EXPECT_EQ(c.cameraModeX, 7);
    EXPECT_EQ(c.cameraModeY, 8);
    EXPECT_EQ(c.deferredPresetExtra, 6);
}

// x value 1 at 60 px/s, no frame: 15360 x 40 / 1000 = 614 units a 40 ms frame whatever the hero does.
TEST_F(CameraZonesSetUp, ScrollingZoneMovesTheCameraByItsSpeed) {
    CameraState& c = camera();
    c.cameraZones = shorts({0, 0, 1, 60, 0, 0, -1});
    CameraZoneApply(0);
    ASSERT_EQ(c.cameraX, 0);
    for (int frame = 1; frame <= 5; ++frame) {
        stepFrame(40);
        walk(h, frame % 2 ? 512 : -512);
        CameraUpdate();
        EXPECT_EQ(c.cameraX, 614 * frame) << frame;
    }
    EXPECT_EQ(c.cameraX, 3070);
    EXPECT_TRUE(seamLog().requestedStates.empty());
}

// A hero whose box falls out of the view's trailing edge is asked for state 4 and the zone ends, also
// when the request is refused; a hero on a chain still held in view is not left behind.
TEST_F(CameraZonesSetUp, LaggingHeroEndsTheZone) {
    struct Case {
        const char* what;
        int32_t speedX, speedY, cameraX, cameraY, state;
        bool accept, chain, behind;
    };
    const Case cases[] = {
        {"scrolling right, box right 330 left of 400", 60, 0, 400, 0, 0, true, false, true},
        {"the same, request refused", 60, 0, 400, 0, 0, false, false, true},
        {"box right 330 on the view's left 330", 60, 0, 330, 0, 0, true, false, false},
        {"already in state 4", 60, 0, 400, 0, 4, true, false, false},
        {"on a chain held at 500, inside the view", 60, 0, 400, 0, 19, true, true, false},
        {"scrolling left, box left 310 right of 300", -60, 0, -340, 0, 0, true, false, true},
        {"scrolling down, box bottom 400 above 401", 0, 60, 0, 401, 0, true, false, true},
        {"scrolling up, box top 360 below 359", 0, -60, 0, -121, 0, true, false, true},
    };
    for (const Case& k : cases) {
        CameraState& c = camera();
        c.cameraZones = shorts({0, 0, int16_t(k.speedX ? 1 : 0), int16_t(k.speedX), int16_t(k.speedY ? 1 : 0),
                                int16_t(k.speedY), -1});
        CameraZoneStateReset();
        CameraZoneApply(0);
        c.cameraX = k.cameraX << 8;
        c.cameraY = k.cameraY << 8;
        h->state = k.state;
        seamLog() = SeamLog{};
        seamLog().acceptRequests = k.accept;
        seamLog().chainKind = k.chain ? 6 : -1;
        seamLog().chainX = (500 << 8) - 100; // rounds to 500
        CameraScrollingZoneCheck();
        EXPECT_EQ(seamLog().requestedStates, k.behind ? std::vector<int32_t>{4} : std::vector<int32_t>{})
            << k.what;
        const bool cleared = c.cameraZoneModeX == 0 && c.cameraZoneModeY == 0 && c.cameraZoneSpeedX == 0 &&
                             c.cameraZoneSpeedY == 0 && c.cameraZonePresetFrame == -1;
        EXPECT_EQ(cleared, k.behind) << k.what;
    }
}

TEST_F(CameraZonesSetUp, BoundsFromTheTable) {
    CameraState& c = camera();
    c.cameraBoundsTable = shorts({0, 0, 640, 480, 1280, 200, 640, 480});
    CameraBoundsSelect(4);
    EXPECT_EQ(c.currentCameraBounds, 4);
    EXPECT_EQ((std::vector<int32_t>{c.cameraBoundsLeft, c.cameraBoundsTop, c.cameraBoundsRight,
                                    c.cameraBoundsBottom}),
              (std::vector<int32_t>{1280, 200, 1920, 680}));
}

// The bounds stay only while a listed creature found around the hero stands strictly inside them.
TEST_F(CameraZonesSetUp, BoundsKeptByACreatureInside) {
    CameraState& c = camera();
    c.cameraBoundsTable = shorts({200, 100, 400, 400});
    ShortArray* grid = GridCreate(20, 4, 512, 512);
    world().grid.entityGrid = grid;
    struct Case {
        const char* what;
        int32_t type, firstUpdate, x, y;
        bool filed, kept;
    };
    const Case cases[] = {
        {"type 40 inside", 40, 0, 300, 300, true, true},
        {"type 37 inside", 37, 0, 599, 499, true, true},
        {"type 53 inside", 53, 0, 201, 101, true, true},
        {"type 26 inside before its first update", 26, 1, 300, 300, true, false},
        {"type 26 inside", 26, 0, 300, 300, true, true},
        {"type 40 on the left edge", 40, 0, 200, 300, true, false},
        {"type 40 on the bottom edge", 40, 0, 300, 500, true, false},
        {"type 7 inside", 7, 0, 300, 300, true, false},
        {"nobody found", 40, 0, 300, 300, false, false},
    };
    for (const Case& k : cases) {
        cEntity* e = entityWithBox(1, 0, 0, 1, 1);
        e->type = k.type;
        e->firstUpdate = static_cast<int8_t>(k.firstUpdate);
        e->x = (k.x << 8) - 100; // rounds to k.x
        e->y = k.y << 8;
        if (k.filed) GridInsertEntity(grid, e, GridCellAt(grid, k.x, k.y));
        CameraBoundsReset();
        CameraBoundsSelect(0);
        CameraBoundsReleaseIfClear();
        EXPECT_EQ(c.currentCameraBounds, k.kept ? 0 : -1) << k.what;
        EXPECT_EQ(c.cameraBoundsLeft, k.kept ? 200 : -1) << k.what;
        if (k.filed) GridRemoveEntity(grid, e);
    }
}

// A zone or bounds index that is no whole entry of its table changes nothing and is reported once.
TEST_F(CameraZonesSetUp, IndicesOutsideTheTablesAreIgnored) {
    CameraState& c = camera();
    c.cameraZones = shorts({0, 0, 1, 60, 0, 0, -1, 5, 5, 3, 0, 3, 0, 1});
    c.cameraBoundsTable = shorts({0, 0, 640, 480, 1280, 200, 640, 480});
    testing::internal::CaptureStdout();
    for (int32_t n : {-1, -7, 8, 14, 1000}) {
        CameraZoneApply(n);
        CameraZoneEnter(n);
    }
    for (int32_t n : {-4, -1, 5, 8})
        CameraBoundsSelect(n);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(c.currentCameraZone, -1);
    EXPECT_EQ(c.cameraZoneModeX, 0);
    EXPECT_EQ(c.cameraModeX, 2);
    EXPECT_EQ(c.currentCameraBounds, -1);
    EXPECT_EQ(c.cameraBoundsLeft, -1);
    // The last whole entry still works.
    CameraZoneEnter(7);
    EXPECT_EQ(c.currentCameraZone, 7);
    CameraBoundsSelect(4);
    EXPECT_EQ(c.cameraBoundsLeft, 1280);
}

} // namespace
} // namespace kelvra::test
