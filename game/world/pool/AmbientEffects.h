#pragma once
// Play mode 1's ambient effects, which only kelvra_qvga shows: while moverEffectLevel is at most 40, now
// and then a record of kind 11 from level sprite 8 starts just above the view, at one of six columns,
// and falls straight down at its own speed. The kind-11 step moves it on with the scroll boost and frees
// it once it has left the bottom of the picture; it is painted after the scene's layer passes. Game
// thread only.
#include <cstdint>

namespace kelvra {

inline constexpr int32_t kAmbientEffectKind = 11;
// The effects stop once a trigger raises moverEffectLevel past this.
inline constexpr int32_t kAmbientEffectLevelLimit = 40;
inline constexpr int32_t kAmbientEffectSprite = 8;
// The wait between two effects, [min, max) ms.
inline constexpr int32_t kAmbientEffectWaitMin = 500, kAmbientEffectWaitMax = 1200;

struct AmbientEffectStatics {
    int32_t ambientEffectTimer = 0; // ms until the next effect
};
AmbientEffectStatics& ambientEffects();
// The timer at 0: the first effect comes in the first update that asks for one.
void AmbientEffectsReset();

// Once in each play-mode-1 update that gets past the hero's early returns: counts the timer down by the
// frame time and, when it has run out, starts one effect (when the pool has a free record) and waits
// again.
void AmbientEffectSpawnQvga();

} // namespace kelvra
