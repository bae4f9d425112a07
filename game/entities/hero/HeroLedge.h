#pragma once
// The hero at a wall and at the edge of a platform: hanging at a ledge (12), climbing or sliding on the
// wall (13's update; its handler is in HeroZone.cpp), climbing over the top (14), catching the ledge
// behind after stepping off an edge (35), and the jump away from the wall.
//
// The hero faces the wall while it hangs. Lengths (the step away from the wall, the drop into the hang,
// the climb over) come from the running program's values. Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

void HeroState12(cEntity* hero, int32_t message);
void HeroState14(cEntity* hero, int32_t message);
void HeroState35(cEntity* hero, int32_t message);
// A key pressed away from the wall: the hero turns, steps one pixel off and winds up the leap (state 7,
// animation 32). False, and nothing changed, without such a key.
bool HeroWallJumpOff(cEntity* hero);

} // namespace kelvra
