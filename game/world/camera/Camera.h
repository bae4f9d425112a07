#pragma once
// The camera: which part of the play map the canvas shows. Set up once per level (CameraInit), moved once
// per play frame by its mode (CameraModeUpdate), which then places map layer 3 and the background layers.
// In mode 0 it follows its target (CameraUpdate): carry along with the target, choose a target position
// per axis mode against the preset rectangle, move toward it at a speed that grows with the distance, and
// keep inside the map and then the camera bounds. Camera zones and bounds come from the level's trigger
// data and are switched by the trigger runner.
//
// Damaged data is contained: a preset frame the preset sprite does not have keeps the current preset
// rectangle (the modes still change), and a zone or bounds index that is not a whole entry of its table
// does nothing; each is reported once. Game thread only; the per-frame steps allocate nothing.
#include <cstdint>

namespace kelvra {

class ASprite;
class cEntity;

// Loads the preset sprite from the feature-sprite pack, then CameraSetUp.
void CameraInit(int32_t mode, cEntity* target, int32_t x, int32_t y);
// CameraInit with the preset sprite given (null: a sprite without frames).
void CameraSetUp(int32_t mode, cEntity* target, int32_t x, int32_t y, ASprite* presetSprite);
void CameraSetMode(int32_t frame, int32_t extra, int32_t xMode, int32_t yMode);
// -1 leaves that axis's mode as it is.
void CameraAxisModesSet(int32_t xMode, int32_t yMode);
void CameraModeUpdate();
// Puts the camera on its target at once, inside the map; the bounds and the layers wait for the next
// CameraModeUpdate.
void CameraClamp();

// The follow step and its parts.
void CameraUpdate();
void CameraFollowX();
void CameraFollowY();
bool CameraTargetInPresetRect(int32_t camX, int32_t camY);
bool CameraCarryActive();

// Zones and bounds. n names an entry by the index of its first short.
// A camera-zone trigger's first touch; applying the current zone again does nothing.
void CameraZoneApply(int32_t n);
// Every frame the hero touches a held camera-zone trigger: the zone applies again each time.
void CameraZoneEnter(int32_t n);
void CameraZoneStateReset();
// A camera-bounds trigger selects, then at once CameraBoundsReleaseIfClear.
void CameraBoundsSelect(int32_t n);
void CameraBoundsReset();
// Drops the bounds unless a fighting creature found around the hero stands strictly inside them; also
// run after an entity's hit reaction while bounds are set.
void CameraBoundsReleaseIfClear();
// The last step of CameraUpdate: a hero left behind by a scrolling zone is asked to die and the zone ends.
void CameraScrollingZoneCheck();
// Reaching an objective ends a zone's axis values, speeds and override.
void CameraZoneObjectiveReached();

} // namespace kelvra
