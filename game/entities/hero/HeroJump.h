#pragma once
// The hero in the air and low on the ground: the jumps 7 (from the spot, a stop, a bouncing object or
// another state) and 9 (while walking, or backward), the fall 10, crouching 17, crawling 22 and the slide
// down a slope 18. HeroState11Step, the landing's update, is declared in Hero.h.
//
// Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

void HeroState7(cEntity* hero, int32_t message);
void HeroState9(cEntity* hero, int32_t message);
void HeroState10(cEntity* hero, int32_t message);
void HeroState17(cEntity* hero, int32_t message);
void HeroState18(cEntity* hero, int32_t message);
void HeroState22(cEntity* hero, int32_t message);
// Turns the hero down the slope under it, with the ground velocity that way.
void HeroFaceDownSlope(cEntity* hero);

// ---- Shared by the air and low states ----
// The fall so far in whole pixels, rounded.
int32_t HeroFallPixels();
// The ground velocity by the facing: the slope components, negative facing left.
void HeroVelocityByFacing(cEntity* hero);
// Lets go of the object under the hero: its chain point is freed once; a point already gone is not.
void HeroLeaveObject(cEntity* hero);
// The hero weighs on its chain point: push x += dx, push y += dy; nothing without a live point.
void HeroPushHeldPoint(cEntity* hero, int32_t dx, int32_t dy);

} // namespace kelvra
