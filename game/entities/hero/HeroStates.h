#pragma once
// Stand-ins for the hero states whose own handlers come with later issues (the combat states, 48 and
// 51): each asks for 0 at once.
//
// Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

// States 24, 25, 30, 32, 48 and 51.
void HeroStateBackToIdle(cEntity* hero, int32_t message);

} // namespace kelvra
