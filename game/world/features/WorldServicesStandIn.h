#pragma once
// Stand-ins until the world features land: the procedural background and overlay images of a level, and
// the release of the decoration sprites and players. The images are not made yet (nothing paints them);
// the releases drop what the loaders made. The real feature code replaces this file.
#include <cstdint>

namespace kelvra {

void ProceduralRgbImages();
void OverlayImagesCreate();
void DecorationSpritesRelease();
void DecorationPlayersReset();
// The bonus pickups over the screen: nothing until the pickup bonus phase lands.
void RandomEffectsSpawn(int32_t n);

} // namespace kelvra
