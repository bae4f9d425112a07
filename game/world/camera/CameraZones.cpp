// Camera zones and camera bounds: level data that steers the camera from outside.
#include <algorithm>

#include "game/entities/core/Entity.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/map/SpatialGrid.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

namespace {

constexpr int32_t kHeroStateDead = 4;
constexpr int32_t kHeroStateOnChain = 19;

// The trigger parameter names an entry by its first short; anything that is not a whole entry is refused.
bool wholeEntry(ShortArray* table, int32_t n, int32_t size, const char* what) {
    // The last index that passes is length - size, so a table of 14 shorts read as zones of 7
    // takes n up to 7. A table shorter than one entry refuses every n.
    if (n >= 0 && n <= table->length() - size) return true;
    CameraState& c = camera();
    // The flag is shared by the zone and the bounds table, so the first bad index of either
    // silences later reports until the flag is cleared.
    if (!c.tableIndexReported) {
        c.tableIndexReported = 1;
        DebugPrintf("camera: %s index %d is not an entry of the table of %d; ignored\n", what, n,
                    table->length());
    }
    return false;
}

// Shorts 0 to 5 of zone n into the zone state; short 6, the preset frame, is returned.
int32_t loadZone(int32_t n) {
    // Overwrites the previous zone's modes and speeds, so a caller that compares old with new must
    // read the old ones first. The preset frame is left for the caller to store, because the
    // moment it is stored decides whether CameraSetMode is overridden.
    CameraState& c = camera();
    const ShortArray& z = *c.cameraZones;
    c.currentCameraZone = n;
    c.cameraZoneX = z[n];
    c.cameraZoneY = z[n + 1];
    c.cameraZoneModeX = z[n + 2];
    // Table speeds are whole pixels per second; the shift makes them 24.8, so 60 becomes 15360.
    c.cameraZoneSpeedX = z[n + 3] << 8;
    c.cameraZoneModeY = z[n + 4];
    c.cameraZoneSpeedY = z[n + 5] << 8;
    return z[n + 6];
}

// The creatures whose presence keeps a fight's bounds.
bool keepsBounds(const cEntity* e) {
    switch (e->type) {
    case 26:
        // This type holds the bounds only while its firstUpdate is 0; the types below hold them
        // unconditionally.
        return e->firstUpdate == 0;
    case 37:
    case 40:
    case 41:
    case 42:
    case 53:
        return true;
    default:
        return false;
    }
}

} // namespace

// Also drops the deferred mode, so that a zone applied later cannot bring back a request made
// before the reset.
void CameraZoneStateReset() {
    CameraState& c = camera();
    c.currentCameraZone = -1;
    c.cameraZoneX = c.cameraZoneY = 0;
    c.cameraZoneModeX = c.cameraZoneModeY = 0;
    c.cameraZoneSpeedX = c.cameraZoneSpeedY = 0;
    c.cameraZonePresetFrame = -1;
    c.deferredModeX = c.deferredModeY = 0;
    c.deferredPresetFrame = -1;
    c.deferredPresetExtra = 0;
}

// Keeps currentCameraZone, unlike the full reset: CameraZoneApply with the same index then returns
// early and does not start the zone again. A deferred mode is kept too.
void CameraZoneObjectiveReached() {
    CameraState& c = camera();
    c.cameraZoneModeX = c.cameraZoneModeY = 0;
    c.cameraZoneSpeedX = c.cameraZoneSpeedY = 0;
    c.cameraZonePresetFrame = -1;
}

void CameraZoneApply(int32_t n) {
    CameraState& c = camera();
    if (!c.cameraZones || n == c.currentCameraZone) return;
    if (!wholeEntry(c.cameraZones, n, kCameraZoneShorts, "zone")) return;
    // Taken before loadZone, which replaces the modes these three values describe.
    const bool droveX = c.cameraZoneModeX == 1, droveY = c.cameraZoneModeY == 1;
    const bool overrode = c.cameraZonePresetFrame != -1;
    const int32_t frame = loadZone(n);
    if (frame != -1) {
        // Still under the previous zone's override: it shows only when that zone had none.
        CameraSetMode(frame, 0, c.cameraZoneModeX, c.cameraZoneModeY);
    } else {
        // An axis the old zone drove and the new one leaves at mode 0 gets its present position as
        // target, so no distance is left to cover at the handover.
        if (droveX && c.cameraZoneModeX == 0) c.cameraTargetX = c.cameraX;
        if (droveY && c.cameraZoneModeY == 0) c.cameraTargetY = c.cameraY;
    }
    // Stored before the deferred mode is restored: with -1 in place the override is over, and the
    // call below is not held back by it.
    c.cameraZonePresetFrame = frame;
    // The mode asked for during the override comes back.
    if (frame == -1 && overrode && c.deferredPresetFrame != -1)
        CameraSetMode(c.deferredPresetFrame, c.deferredPresetExtra, c.deferredModeX, c.deferredModeY);
}

// Has no test for the current zone, so entering the same index again reloads it. The override is
// cleared before CameraSetMode, and the zone's frame goes through as an ordinary request.
void CameraZoneEnter(int32_t n) {
    CameraState& c = camera();
    if (!c.cameraZones || !wholeEntry(c.cameraZones, n, kCameraZoneShorts, "zone")) return;
    const int32_t frame = loadZone(n);
    c.cameraZonePresetFrame = -1;
    // A y mode of 0 is passed as 1, while cameraZoneModeY itself keeps the 0 from the table.
    CameraSetMode(frame, 0, c.cameraZoneModeX, c.cameraZoneModeY == 0 ? 1 : c.cameraZoneModeY);
}

void CameraBoundsReset() {
    CameraState& c = camera();
    c.currentCameraBounds = -1;
    c.cameraBoundsLeft = c.cameraBoundsTop = c.cameraBoundsRight = c.cameraBoundsBottom = -1;
}

void CameraBoundsSelect(int32_t n) {
    CameraState& c = camera();
    if (!c.cameraBoundsTable || n == c.currentCameraBounds) return;
    if (!wholeEntry(c.cameraBoundsTable, n, kCameraBoundsShorts, "bounds")) return;
    const ShortArray& b = *c.cameraBoundsTable;
    c.currentCameraBounds = n;
    c.cameraBoundsLeft = b[n];
    c.cameraBoundsTop = b[n + 1];
    // The table holds sizes and the state holds edges: x 100 with width 50 gives left 100 and
    // right 150.
    c.cameraBoundsRight = b[n + 2] + c.cameraBoundsLeft;
    c.cameraBoundsBottom = b[n + 3] + c.cameraBoundsTop;
}

void CameraBoundsReleaseIfClear() {
    const CameraState& c = camera();
    const cEntity* hero = entityTable().heroEntity;
    ShortArray* grid = world().grid.entityGrid;
    int32_t found = 0;
    if (hero && grid) {
        // Adding 128 before the shift rounds 24.8 to the nearest pixel: 383 gives 1 and 384 gives
        // 2.
        const int32_t x = (hero->x + 128) >> 8, y = (hero->y + 128) >> 8;
        // The query covers just the hero's own point, and its hits are read from the shared result
        // array below, so no other entity query may come between. Without a hero or a grid, found
        // stays 0 and the bounds are released.
        found = GridQueryEntities(grid, x, y, x, y);
    }
    // Ordered first, because a negative width or height in the table would put the right edge left
    // of the left one.
    const int32_t left = std::min(c.cameraBoundsLeft, c.cameraBoundsRight);
    const int32_t right = std::max(c.cameraBoundsLeft, c.cameraBoundsRight);
    const int32_t top = std::min(c.cameraBoundsTop, c.cameraBoundsBottom);
    const int32_t bottom = std::max(c.cameraBoundsTop, c.cameraBoundsBottom);
    ObjectArray* result = world().grid.gridEntitiesResult;
    for (int32_t i = 0; result && i < found && i < result->length(); ++i) {
        const auto* e = static_cast<const cEntity*>((*result)[i]);
        if (!e || !keepsBounds(e)) continue;
        const int32_t x = (e->x + 128) >> 8, y = (e->y + 128) >> 8;
        // One keeper strictly inside is enough to hold the bounds; a position exactly on an edge
        // does not count.
        if (left < x && x < right && top < y && y < bottom) return;
    }
    CameraBoundsReset();
}

void CameraScrollingZoneCheck() {
    CameraState& c = camera();
    if (c.cameraZonePresetFrame != -1) return;
    const bool scrollsX = c.cameraZoneModeX == 1 && c.cameraZoneSpeedX != 0;
    const bool scrollsY = c.cameraZoneModeY == 1 && c.cameraZoneSpeedY != 0;
    cEntity* hero = entityTable().heroEntity;
    if ((!scrollsX && !scrollsY) || !hero) return;
    // The edge tests below read the hero's box, so it has to match the present position first.
    EntityRefreshBox(hero);
    const int32_t left = c.cameraX >> 8, top = c.cameraY >> 8;
    const int32_t right = left + zrlib().screenWidth, bottom = top + zrlib().screenHeight;
    // A hero on a chain is left behind only once the chain is too.
    int32_t holdX = 0;
    const bool holding = hero->state == kHeroStateOnChain && EntityChainPosition(hero, &holdX) >= 0;
    holdX = (holdX + 128) >> 8;
    bool behind = false;
    // The sign of the speed tells which edge can overtake the hero: scrolling right it is the left
    // one. With left at 100, a boxRight of 99 is behind and 100 is not.
    if (c.cameraZoneModeX == 1) {
        if (c.cameraZoneSpeedX > 0)
            behind = (!holding || holdX < left) && hero->boxRight < left;
        else if (c.cameraZoneSpeedX < 0)
            behind = (!holding || holdX > right) && hero->boxLeft > right;
    }
    if (!behind && c.cameraZoneModeY == 1) {
        if (c.cameraZoneSpeedY > 0)
            behind = hero->boxBottom < top;
        else if (c.cameraZoneSpeedY < 0)
            behind = hero->boxTop > bottom;
    }
    // A hero already dead leaves the zone running, since this return comes before the zone is
    // cleared.
    if (!behind || hero->state == kHeroStateDead) return;
    EntityRequestState(hero, kHeroStateDead);
    // The zone ends whether or not the hero took the request.
    c.cameraZonePresetFrame = -1;
    // With modes and speeds at 0 neither axis scrolls, so the next call returns early and does not
    // request the state again.
    c.cameraZoneModeX = c.cameraZoneModeY = 0;
    c.cameraZoneSpeedX = c.cameraZoneSpeedY = 0;
}

} // namespace kelvra
