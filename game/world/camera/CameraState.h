#pragma once
// The camera's statics: the camera block (position, target, speeds, axis modes, the preset rectangle and
// the mode deferred while a zone overrides it), the camera zone and bounds state with their tables, the
// upward-scroll fields of play mode 1 and the hazard flags, reached through camera(). Positions and
// speeds are 24.8 unless a comment says pixels. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class ASprite;
class cEntity;

inline constexpr int32_t kCameraZoneShorts = 7;
inline constexpr int32_t kCameraBoundsShorts = 4;
// The preset rectangle every level starts with, and the pack entry of the preset sprite.
inline constexpr int32_t kCameraDefaultPresetFrame = 0;
inline constexpr int32_t kCameraPresetSpriteEntry = 42;
// Bigger than any health the game gives, so one hazard contact always kills.
inline constexpr int32_t kHazardDamage = 0x7FFF;
// 180 px/s: the extra climb of mode 3 while the hero shows its boost animation.
inline constexpr int32_t kScrollBoostSpeed = 46080;
// moversDestroyed's value while the level's movers are being destroyed: walls do not kill then.
inline constexpr int32_t kMoversDestroyedAll = 10;

struct CameraState {
    int32_t cameraMode = 0; // 0 follow, 3 scroll up, -1/1/2 stay
    cEntity* cameraTarget = nullptr;
    ASprite* cameraPresetSprite = nullptr;
    int32_t cameraX = 0, cameraY = 0;
    int32_t cameraTargetX = 0, cameraTargetY = 0;
    int32_t cameraSpeedX = 0, cameraSpeedY = 0; // 24.8 per ms
    int32_t cameraRangeX = 0, cameraRangeY = 0;
    int32_t cameraModeX = 0, cameraModeY = 0;
    int32_t cameraPresetFrame = 0;
    IntArray* cameraPresetRect = nullptr; // x, y, width, height in canvas pixels
    int32_t deferredModeX = 0, deferredModeY = 0;
    int32_t deferredPresetFrame = -1;
    int32_t deferredPresetExtra = 0;

    // Zones: entries of seven shorts, named by the index of their first short.
    ShortArray* cameraZones = nullptr;
    int32_t currentCameraZone = -1;
    int32_t cameraZoneX = 0, cameraZoneY = 0; // map pixels
    int32_t cameraZoneModeX = 0, cameraZoneModeY = 0;
    int32_t cameraZoneSpeedX = 0, cameraZoneSpeedY = 0; // 24.8 per second
    int32_t cameraZonePresetFrame = -1;                 // -1: the zone does not override CameraSetMode

    // Bounds: entries of four shorts (x, y, width, height), named by the index of their first short.
    ShortArray* cameraBoundsTable = nullptr;
    int32_t currentCameraBounds = -1;
    int32_t cameraBoundsLeft = -1, cameraBoundsTop = -1, cameraBoundsRight = -1, cameraBoundsBottom = -1;

    // What the follow step reads beside the target.
    cEntity* heldTarget = nullptr; // the entity the hero holds or targets
    int8_t debugFreeRoam = 0;

    // Upward scrolling (mode 3) and play mode 1.
    int32_t scrollSpeed = 0;      // 24.8 per second
    int32_t scrollBoostSpeed = 0; // added while the hero shows animation 7; set by GameTablesInit
    int32_t backdropScrollOffset = 0, backdropWrapHeight = 0;
    int32_t endlessScrollOffset = 0, endlessScrollLength = 0;
    int8_t hazardImmune = 0;
    int32_t moversDestroyed = 0;

    // The sky bands: three copies of each of six images (copy j of image i at 3i + j), x in 24.8, speed
    // in 24.8 per second; images 0-2 the upper bands. Offsets in pixels.
    ObjectArray* bandImages = nullptr; // Image[6]
    IntArray* bandX = nullptr;         // int[18]
    IntArray* bandSpeeds = nullptr;    // int[18]
    int32_t lowerBandsOffset = 0, upperBandsOffset = 0;

    // A preset frame the sprite lacks, and a table index that is no whole entry, have been reported.
    int8_t presetFrameReported = 0;
    int8_t tableIndexReported = 0;
};

CameraState& camera();
// Every field back to its start value (WorldStaticsReset calls it).
void CameraStaticsReset();
// Makes the camera's reference fields collector roots (installGameWorld calls it).
void installCamera();

} // namespace kelvra
