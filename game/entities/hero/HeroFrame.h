#pragma once
// The hero's frame: the handler of each hero state, the frame's input checks and the registration of the
// hero with the entity types. HeroUpdate, HeroDraw, HeroStateDispatcher, HeroHitBoxCheck and
// HeroFallCheck are declared in Hero.h.
//
// Game thread only.
#include <cstdint>
#include <optional>

#include "game/entities/hero/Hero.h"

namespace kelvra {

inline constexpr int32_t kHeroStateCount = 53;
// The animation a flag-15 frame still advances.
inline constexpr int32_t kHeroAnimOnlyAnimation = 192;

// What one hero frame calls: the handler of each state (null: the state ignores every message) and the
// input checks that run before the enter message (double tap, action input, wall grab). Tests may put
// recording handlers in; HeroFrameHooksReset puts the hero's own back.
struct HeroFrameHooks {
    HeroStateHandler handlers[kHeroStateCount] = {};
    void (*inputChecks)(cEntity* hero) = nullptr;
};
HeroFrameHooks& heroFrameHooks();
void HeroFrameHooksReset();

// Registers type 7 with the entity types: its state messages through the hero's handlers, HeroDraw as its
// paint and HeroRect as its box.
void HeroInstall();

// The kind mask HeroHitBoxCheck hands to HeroBoxVsLevelObjects in the hero's state; none: no check.
std::optional<int32_t> HeroHitBoxMask(const cEntity* hero);

} // namespace kelvra
