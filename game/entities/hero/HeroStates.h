#pragma once
// Stand-ins for the hero states whose own handlers come with later issues (the chains, beams and ropes,
// the combat states, 48 and 51): each asks for 0 at once.
//
// Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

// States 19, 20, 24, 25, 30, 32, 41, 44, 48 and 51.
void HeroStateBackToIdle(cEntity* hero, int32_t message);

} // namespace kelvra
