#pragma once
// The hero states other parties put the hero into: a hit (2), the stun (3), the landing (11), the
// knock-backs (8, 36, 37), being held (38), the pull to the held target and the struggle there (39, 40),
// the defeat (4) and the respawn (34), and the scripted sequence (1) with its follow-up (49). Each
// handler takes the message 0 enter, 1 update, 2 paint, 3 leave.
//
// Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

// HeroHit.cpp
void HeroState2(cEntity* hero, int32_t message);
void HeroState3(cEntity* hero, int32_t message);
void HeroState11(cEntity* hero, int32_t message);
void HeroState34(cEntity* hero, int32_t message);
void HeroState36(cEntity* hero, int32_t message);

// HeroGrab.cpp
void HeroState1(cEntity* hero, int32_t message);
void HeroState4(cEntity* hero, int32_t message);
// State 4's update: after 1000 ms the respawn and the continue question.
void HeroState4Body(cEntity* hero);
void HeroState8(cEntity* hero, int32_t message);
void HeroState37(cEntity* hero, int32_t message);
void HeroState38(cEntity* hero, int32_t message);
void HeroState39(cEntity* hero, int32_t message);
void HeroState40(cEntity* hero, int32_t message);
void HeroState49(cEntity* hero, int32_t message);

// The game state the defeat asks for: the continue question.
inline constexpr int32_t kGameStateContinue = 26;
// The struggle meter of state 40 starts here and ends at 0 or at its maximum.
inline constexpr int32_t kPullMeterStart = 25, kPullMeterMax = 100;

} // namespace kelvra
