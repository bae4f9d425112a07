#pragma once
#include <cstdint>

// Stand-ins until the world features land: the procedural background and overlay images of a level, and
// the release of the decoration sprites and players. The images are not made yet (nothing paints them);
// the releases drop what the loaders made. The real feature code replaces this file.
#include <cstdint>

namespace kelvra {

void ProceduralRgbImages();
void OverlayImagesCreate();
void DecorationSpritesRelease();
void DecorationPlayersReset();

// The play scene's world services until they land. Those below do nothing: their features have no data
// in the sample levels yet.
void DecorationPlayersUpdate(int32_t frameTime);
void PlayMode1AreaUpdate();
void LevelObjectsDrawVisible(int32_t viewX, int32_t viewY);
void PoolRecordsDraw();
void ScreenParticlesDraw(int32_t layer, int32_t seed, int32_t viewX, int32_t viewY);
void BackgroundBandsTopDraw();
void BackgroundBandsDraw();
void ParallaxLayerDraw();
// The level-2 timer: its value and mode.
void LevelTimerStart(int32_t value, int32_t mode);
// Background layers 0 and 1 stay off (backgroundLayersOn clear).
void BackgroundLayerUpdate();
// The decorations of paint set `pass` at the view (x, y): the static ones' frames, then the animated
// ones' players, which advance by the frame time as they are painted.
void DecorationsDraw(int32_t pass, int32_t x, int32_t y);
// The falling (kind 5) and sinking (kind 8) platforms of the trigger table as bars at their y.
void TriggerObjectsDraw();

} // namespace kelvra
