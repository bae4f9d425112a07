#pragma once
// Screen particles: sixteen small animated sprites spread over a picture-sized tile that repeats both
// ways and scrolls with a background layer. Each set keeps its layout for the whole run: its particles
// are drawn from a generator of its own, seeded with the set's seed on every call, so the shared
// generator is left alone and nothing is allocated. Game thread only.
#include <cstdint>

namespace kelvra {

// The three sets' seeds when the run has none yet (from the shared generator seeded with the game
// time), and the particle clock back to 0; a step of the level load.
void ScreenParticlesPrepare();
// Set `set` of animation `kind` (-1: none, and the clock stays) of sprite slot 31, offset by the
// layer's view. Every call moves the clock on (one tick per 320 ms at most once).
void ScreenParticlesDraw(int32_t set, int32_t kind, int32_t offsetX, int32_t offsetY);
// Set 0 placed with the parallax of background layer 0 over the map's view.
void ParallaxParticlesDraw();
// The scene paint's name for it, where the level has no layer 0.
void ParallaxLayerDraw();

} // namespace kelvra
