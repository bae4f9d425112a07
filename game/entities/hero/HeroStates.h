#pragma once
// Stand-ins for the hero states whose own handlers come with later issues. They keep the hero moving
// through the states the ground, zone and record code request:
// - 7 and 9 take off at heroRiseVelocityLimit and then fall as 10 does;
// - 10 plays the fall (29); the zone flag (12) asks for 15, support for 5 while a direction key is held
//   and 0 otherwise, and a hero below the play layer for 4;
// - 4 asks for 34; 34 puts the hero back at the checkpoint with its start health, restarts the section
//   and asks for 0;
// - 1 waits for the scripted sequence to end and asks for 0;
// - every other state they stand for asks for 0 at once.
//
// Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

void HeroState1StandIn(cEntity* hero, int32_t message);
void HeroState4StandIn(cEntity* hero, int32_t message);
void HeroJumpStandIn(cEntity* hero, int32_t message); // states 7 and 9
void HeroState10StandIn(cEntity* hero, int32_t message);
void HeroState34StandIn(cEntity* hero, int32_t message);
// States 2, 3, 11, 12, 14, 17 to 20, 22, 24, 25, 30, 32, 35, 41, 44, 48 and 51.
void HeroStateBackToIdle(cEntity* hero, int32_t message);

} // namespace kelvra
