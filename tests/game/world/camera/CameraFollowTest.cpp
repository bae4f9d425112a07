// The follow step of mode 0: the walk through the speeds, snap and clamps, the distance rules, and the
// target each axis mode chooses.
#include "tests/game/world/camera/CameraFixture.h"

namespace kelvra::test {
namespace {

using CameraFollowTest = CameraFixture;

// A hero walks right (8 px a frame) inside bounds x 100..900, stands, walks on into the bounds' right
// edge, and then, the bounds dropped, runs left (16 px a frame) into the map's left edge. Preset (220,
// 100, 200, 200): walking right the camera aims at T.x - 220 px, walking left at T.x - 420 px; in y it
// centres T.y - 200 px from a start at T.y - 240 px, so y shows the rates of a target that does not move
// vertically, the minimum speed and the snap.
TEST_F(CameraFollowTest, WalkRightStopWalkBack) {
    flatMap(40, 20); // 1280 x 640
    cEntity* t = hero(500, 300);
    CameraSetUp(0, t, 0, 0, presetSprite({{220, 100, 200, 200}}));
    camera().cameraBoundsTable = shorts({100, 0, 800, 640});
    CameraBoundsSelect(0);
    ASSERT_EQ(camera().cameraX, 180 << 8);
    ASSERT_EQ(camera().cameraY, 60 << 8);

    struct Frame {
        int32_t vx, cameraX, cameraY;
        const char* what;
    };
    // Worked out from the steps: carry the target's own move, aim, speed = distance / 800 moving or
    // / 1400 standing (at least 10) toward the aim, step = speed x 40, then clamp.
    const Frame frames[] = {
        {2048, 49408, 15840, "x 25600 / 800 = 32 -> 1280 after the 2048 carry; y 10240 / 800 = 12"},
        {2048, 52656, 16320, "x 30"},
        {2048, 55824, 16760, "x 28; y 11"},
        {0, 56424, 17160, "standing: x 22000 / 1400 = 15; y 8840 / 1400 = 6, the minimum 10 -> 400"},
        {0, 57024, 17560, "x 15"},
        {0, 57584, 17960, "x 14"},
        {2048, 60632, 18360, "moving again: x 25"},
        {2048, 63640, 18760, "x 24"},
        {2048, 66560, 19160, "x 66568 held at the bounds' right edge, (900 - 640) << 8"},
        {2048, 66560, 19560, "bounds edge"},
        {2048, 66560, 19960, "bounds edge"},
        {2048, 66560, 20360, "bounds edge"},
        {-4096, 61104, 20760, "bounds dropped, walking left: aim T.x - 420 px; x -34"},
        {-4096, 55728, 21160, ""},
        {-4096, 50392, 21560, ""},
        {-4096, 45136, 21960, ""},
        {-4096, 39920, 22360, ""},
        {-4096, 34784, 22760, ""},
        {-4096, 29688, 23160, ""},
        {-4096, 24632, 23560, "below the bounds' old left edge"},
        {-4096, 19616, 23960, ""},
        {-4096, 14680, 24360, ""},
        {-4096, 9784, 24760, ""},
        {-4096, 4928, 25160, ""},
        {-4096, 112, 25560, "y 440 away: one more minimum step"},
        {-4096, 0, 25600, "x below 0 held at the map's edge; y 40 away snaps onto its aim"},
        {-4096, 0, 25600, "map edge"},
    };
    int32_t n = 0;
    for (const Frame& f : frames) {
        ++n;
        if (n == 13) CameraBoundsReset();
        stepFrame(40);
        walk(t, f.vx);
        CameraUpdate();
        EXPECT_EQ(camera().cameraX, f.cameraX) << "frame " << n << ": " << f.what;
        EXPECT_EQ(camera().cameraY, f.cameraY) << "frame " << n << ": " << f.what;
    }
}

// Carrying: the hero with flag 5 and a living held entity frames the gap between them, unless the hero
// stands (state 0 or 5) or a zone drives an axis.
TEST_F(CameraFollowTest, CarryFramesTheGap) {
    flatMap(100, 40);
    cEntity* t = hero(1000, 600);
    CameraSetUp(0, t, 0, 0, presetSprite({{100, 0, 400, 480}}));
    cEntity* held = entityWithBox(1, 1190, 560, 1210, 600);
    held->x = 1200 << 8;
    camera().heldTarget = held;
    seamLog().flags = 1 << 5;
    struct Case {
        const char* what;
        int32_t state, heldHealth, zoneModeX;
        bool framed;
    };
    const Case cases[] = {
        {"carrying", 2, 1, 0, true},        {"standing", 0, 1, 0, false},
        {"state 5", 5, 1, 0, false},        {"the held entity is dead", 2, 0, 0, false},
        {"a zone holds x", 2, 1, 2, false},
    };
    for (const Case& k : cases) {
        t->state = k.state;
        held->health = k.heldHealth;
        camera().cameraZoneModeX = k.zoneModeX;
        camera().cameraZonePresetFrame = 0; // the zone's axis values do not drive the camera
        camera().cameraTargetX = 12345 << 8;
        camera().cameraX = 700 << 8;
        CameraUpdate();
        // (1010 << 8) + ((1190 - 1010) << 8) / 2 - (320 << 8)
        EXPECT_EQ(camera().cameraTargetX, k.framed ? 780 << 8 : 12345 << 8) << k.what;
    }
}

// The distance rules on x with the axis modes at 0 (no carry, no new aim).
TEST_F(CameraFollowTest, SpeedAndStep) {
    flatMap(400, 20);
    cEntity* t = hero(2000, 300);
    CameraSetUp(0, t, 0, 0, presetSprite({{0, 0, 100, 100}}));
    struct Case {
        const char* what;
        int32_t vx, state, distance, speed, moved;
    };
    const Case cases[] = {
        {"moving, 8000 away: 8000 / 800 = 10", 256, 0, 8000, 10, 400},
        {"moving, 2000 away: the minimum 10", 256, 0, 2000, 10, 400},
        {"400 away: the step reaches it exactly", 256, 0, 400, 10, 400},
        {"standing, 28000 away: / 1400", 0, 0, 28000, 20, 800},
        {"state 48, 16000 away: (16000 / 800) x 2", 256, 48, 16000, 40, 1600},
        {"state 48 doubles after the division: 12400 / 800 = 15, x 2", 256, 48, 12400, 30, 1200},
        {"to the left, 8000", 256, 0, -8000, -10, -400},
        {"no distance counts as positive", 256, 0, 0, 10, 0},
    };
    for (const Case& c : cases) {
        stepFrame(40);
        t->state = c.state;
        t->vx = c.vx;
        t->prevX = t->x;
        CameraState& cam = camera();
        cam.cameraModeX = cam.cameraModeY = 0;
        cam.cameraX = 100 << 8;
        cam.cameraTargetX = cam.cameraX + c.distance;
        cam.cameraY = cam.cameraTargetY = 0;
        CameraUpdate();
        EXPECT_EQ(cam.cameraSpeedX, c.speed) << c.what;
        EXPECT_EQ(cam.cameraX, (100 << 8) + c.moved) << c.what;
    }
}

// Each axis mode's aim for a target moving right (or down), left (or up) and standing. Preset (100, 50,
// 200, 120); the target at (1000, 600) px. kSame: the aim is left as it was.
TEST_F(CameraFollowTest, AxisModeAims) {
    flatMap(100, 40);
    cEntity* t = hero(1000, 600);
    CameraSetUp(2, nullptr, 0, 0, presetSprite({{100, 50, 200, 120}}));
    camera().cameraTarget = t;
    constexpr int32_t kSame = 1 << 20;
    struct Case {
        bool xAxis;
        int32_t mode, velocity, aim; // aim in pixels from the target
    };
    const Case cases[] = {
        {true, 0, 512, kSame},  {true, 1, 512, -200},   {true, 1, 0, -200},     {true, 2, 512, -100},
        {true, 2, -512, -300},  {true, 2, 0, kSame},    {true, 2, 100, kSame},  {true, 2, -200, -300},
        {true, 3, 512, -100},   {true, 3, -512, -300},  {true, 3, 0, -200},     {true, 4, 512, -300},
        {true, 4, -512, -100},  {true, 4, 0, kSame},    {true, 5, 512, kSame},  {true, 6, -512, kSame},
        {true, 7, 0, -100},     {true, 8, 0, -300},     {true, 9, 512, kSame},  {true, 12, 512, kSame},
        {false, 0, 512, kSame}, {false, 1, 0, -110},    {false, 2, 512, -50},   {false, 2, -512, -170},
        {false, 2, 0, kSame},   {false, 3, 0, -110},    {false, 4, 512, kSame}, {false, 5, 0, -50},
        {false, 6, 0, -170},    {false, 7, 512, kSame}, {false, 8, 512, kSame}, {false, 11, 512, kSame},
    };
    for (const Case& c : cases) {
        CameraState& cam = camera();
        cam.cameraTargetX = cam.cameraTargetY = 7;
        t->vx = c.xAxis ? c.velocity : 0;
        t->vy = c.xAxis ? 0 : c.velocity;
        if (c.xAxis) {
            cam.cameraModeX = c.mode;
            CameraFollowX();
        } else {
            cam.cameraModeY = c.mode;
            CameraFollowY();
        }
        const int32_t got = c.xAxis ? cam.cameraTargetX : cam.cameraTargetY;
        const int32_t base = c.xAxis ? t->x : t->y;
        EXPECT_EQ(got, c.aim == kSame ? 7 : base + (c.aim << 8))
            << (c.xAxis ? "x" : "y") << " mode " << c.mode << ", velocity " << c.velocity;
    }

    // Centred on a chain: the hero in state 19 on a carried (kind-10) object is framed by the object's
    // first point, as the entity seam gives it; other kinds and other states frame the hero.
    entityTable().heroEntity = t;
    camera().cameraModeX = 1;
    const struct {
        int32_t state, kind;
        bool byObject;
    } chains[] = {{19, 10, true}, {19, 6, false}, {19, -1, false}, {0, 10, false}};
    for (const auto& k : chains) {
        seamLog().chainKind = k.kind;
        seamLog().chainX = 700 << 8;
        t->state = k.state;
        CameraFollowX();
        EXPECT_EQ(camera().cameraTargetX, (k.byObject ? 700 << 8 : t->x) - (200 << 8))
            << "state " << k.state << ", kind " << k.kind;
    }
}

// y mode 11 above its limit carries the target's vertical step twice: once with every axis mode, once
// more as the limit mode; at or under the limit it holds the camera there.
TEST_F(CameraFollowTest, LimitModeElevenCarriesTwice) {
    flatMap(100, 60);
    cEntity* t = hero(1000, 900);
    CameraSetUp(0, t, 0, 0, presetSprite({{0, 0, 100, 100}}));
    triggerRun().cameraZoneHeld = 1;
    CameraState& c = camera();
    c.cameraZoneY = 100;
    c.cameraModeX = 0;
    c.cameraModeY = 11;
    c.cameraY = c.cameraTargetY = 300 << 8;
    stepFrame(40);
    walk(t, 0, 2048);
    CameraUpdate();
    EXPECT_EQ(c.cameraY, (300 << 8) + 2 * 2048);
    EXPECT_EQ(c.cameraTargetY, c.cameraY);

    c.cameraY = 90 << 8;
    walk(t, 0, 2048);
    CameraUpdate();
    EXPECT_EQ(c.cameraY, 100 << 8);
}

// The zone modes 9 to 14 last only while the hero touches a camera-zone trigger.
TEST_F(CameraFollowTest, ZoneModesFallBackOutsideAZone) {
    flatMap(100, 40);
    cEntity* t = hero(1000, 600);
    CameraSetUp(0, t, 0, 0, presetSprite({{0, 0, 100, 100}}));
    for (int32_t mode = 9; mode <= 14; ++mode)
        for (bool xAxis : {true, false})
            for (int8_t inZone : {0, 1}) {
                triggerRun().cameraZoneHeld = inZone;
                camera().cameraModeX = xAxis ? mode : 0;
                camera().cameraModeY = xAxis ? 0 : mode;
                CameraUpdate();
                const int32_t wantX = inZone ? (xAxis ? mode : 0) : 2,
                              wantY = inZone ? (xAxis ? 0 : mode) : 1;
                EXPECT_EQ(camera().cameraModeX, wantX)
                    << mode << (xAxis ? " on x" : " on y") << ", in zone " << +inZone;
                EXPECT_EQ(camera().cameraModeY, wantY)
                    << mode << (xAxis ? " on x" : " on y") << ", in zone " << +inZone;
            }
}

} // namespace
} // namespace kelvra::test
