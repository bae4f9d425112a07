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
void PlayMode1AreaUpdate();
// Background layers 0 and 1 stay off (backgroundLayersOn clear).
void BackgroundLayerUpdate();

} // namespace kelvra
