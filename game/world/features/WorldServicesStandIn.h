#pragma once
#include <cstdint>

// Stand-ins until the world features land: the release of the decoration sprites and players, which drop
// what the loaders made. The real feature code replaces this file.
#include <cstdint>

namespace kelvra {

void DecorationSpritesRelease();
void DecorationPlayersReset();

// The play scene's world services until they land. Those below do nothing: their features have no data
// in the sample levels yet.
void WorldTimedEffectsUpdate();
void DecorationPlayersUpdate(int32_t frameTime);
void PlayMode1AreaUpdate();
void ScreenParticlesDraw(int32_t layer, int32_t seed, int32_t viewX, int32_t viewY);
void BackgroundBandsTopDraw();
void BackgroundBandsDraw();
void ParallaxLayerDraw();
void HeroCellEntitiesPass();
// The level-2 timer: its value and mode.
void LevelTimerStart(int32_t value, int32_t mode);
// Background layers 0 and 1 stay off (backgroundLayersOn clear).
void BackgroundLayerUpdate();
// The decorations of paint set `pass` at the view (x, y): the static ones' frames, then the animated
// ones' players, which advance by the frame time as they are painted.
void DecorationsDraw(int32_t pass, int32_t x, int32_t y);

} // namespace kelvra
