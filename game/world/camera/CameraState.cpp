/*
 * Holds the one camera state, created on first use and shared by reference, and registers its
 * object fields as collector roots.
 */
#include "game/world/camera/CameraState.h"

#include "classlib/vm/StaticClass.h"

namespace kelvra {

namespace {

void addCameraRoots(StaticRootTable& table) {
    CameraState& c = camera();
    table.add(&c.cameraTarget);
    table.add(&c.cameraPresetSprite);
    table.add(&c.cameraPresetRect);
    table.add(&c.cameraZones);
    table.add(&c.cameraBoundsTable);
    table.add(&c.heldTarget);
    table.add(&c.bandImages);
    table.add(&c.bandX);
    table.add(&c.bandSpeeds);
}

} // namespace

CameraState& camera() {
    static CameraState state;
    return state;
}

void CameraStaticsReset() {
    // Assigning in place keeps the field addresses registered as roots valid.
    camera() = CameraState{};
}

void installCamera() {
    addStaticRootSource(addCameraRoots);
}

} // namespace kelvra
