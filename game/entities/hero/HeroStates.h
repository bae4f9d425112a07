#pragma once
// Stand-ins for the hero states whose own handlers come with later issues (the chains, beams and ropes):
// each asks for 0 at once.
//
// Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

// States 19, 20, 41 and 44.
void HeroStateBackToIdle(cEntity* hero, int32_t message);

} // namespace kelvra
