#pragma once
#include <cstdint>

// Stand-ins until the world features land: the release of the decoration sprites and players, which drop
// what the loaders made. The real feature code replaces this file.
#include <cstdint>

namespace kelvra {

void DecorationSpritesRelease();
void DecorationPlayersReset();

// The play scene's world service until it lands. It does nothing: its feature has no data in the sample
// levels yet.
void PlayMode1AreaUpdate();

} // namespace kelvra
