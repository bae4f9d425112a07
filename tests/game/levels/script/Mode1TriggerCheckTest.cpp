// Play mode 1's trigger pass: what lies on screen runs every frame, with the touch counters left at 0,
// so a used-up kind stays used up, a held camera zone acts in every frame, and the first-touch kinds
// never act.
#include "game/levels/script/Mode1TriggerCheck.h"
#include "game/world/camera/CameraState.h"
#include "game/world/map/SpatialGrid.h"
#include "gamelib/tile/TileLayers.h"
#include "tests/game/levels/script/ScriptFixture.h"

namespace kelvra::test {
namespace {

using Mode1TriggerCheckTest = ScriptFixture;

TEST_F(Mode1TriggerCheckTest, WhatLiesOnScreenRunsEveryFrameWithoutCounting) {
    // The view shows (0, 100) to (640, 580). Entries: a sequence start, a held camera zone, camera bounds,
    // a scripted event, a one-shot, and a sequence start just above the view.
    load(join({trig(1, 100, 300, 40, 40, 3, 7), trig(2, 200, 300, 40, 40, 26, 0),
               trig(3, 300, 300, 40, 40, 11, 0), trig(4, 400, 300, 40, 40, 17, 0),
               trig(5, 500, 300, 40, 40, 18, 0), trig(6, 100, 40, 40, 60, 3, 19)}));
    TileLayerSetPosition(3, 0, 100);
    sequenceTable({7, 19});
    CameraState& cam = camera();
    cam.cameraZones = newShortArray(kCameraZoneShorts);
    (*levelLoad().triggers.triggerTable)[10 * 1 + 8] = 0; // the zone names the table's first entry
    cam.cameraBoundsTable = newShortArray(kCameraBoundsShorts);
    cam.currentCameraZone = -1;
    TriggerTables& t = levelLoad().triggers;
    auto filed = [&](int16_t entry) {
        const int32_t found = GridQueryRect(t.triggerGrid, 320, 340, 320, 340, t.triggerTable);
        for (int32_t i = 0; i < found; ++i)
            if ((*world().grid.gridLinksResult)[i] == entry) return true;
        return false;
    };
    ASSERT_TRUE(filed(30));

    for (int frame = 0; frame < 3; ++frame) {
        Mode1TriggerCheck();
        EXPECT_EQ(cam.currentCameraZone, 0) << "the zone acts in frame " << frame;
        cam.currentCameraZone = -1;
        if (frame == 0) {
            EXPECT_EQ(sequenceState(0), 0) << "the sequence starts";
            // Started once: an idle sequence stays idle in the next frames.
            (*levelLoad().events.eventStates)[0] = -1;
            levels().play.sequenceActive = 0;
        }
    }
    EXPECT_EQ(sequenceState(0), -1);
    EXPECT_EQ(word(0, 7), 0) << "the sequence start is used up";
    EXPECT_EQ(word(1, 7), 26);
    EXPECT_EQ(word(2, 7), 0) << "kind 11 is used up";
    EXPECT_EQ(cam.currentCameraBounds, -1) << "without selecting its bounds";
    EXPECT_EQ(word(4, 7), 18) << "the one-shot never acts";
    EXPECT_EQ(sequenceState(1), -1) << "above the view";
    EXPECT_EQ(word(5, 7), 3);
    for (int e = 0; e < 6; ++e)
        EXPECT_EQ(count(e), 0) << "entry " << e;

    EXPECT_FALSE(filed(30)) << "the scripted event's entry left the grid";
}

} // namespace
} // namespace kelvra::test
