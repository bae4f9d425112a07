#pragma once
// Entity motion beyond the cEntity members: the aiming and pose animations and the hero's landing on a
// contact row. Velocities are 24.8 per second; a frame moves by v x frameDelta / 1000, truncated toward
// zero on each axis. Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

inline constexpr int32_t kHeroStateLanded = 41;

// Starts an animation looping unless the player already shows it unfinished.
void EntitySetAnimLoop(cEntity* entity, int32_t animation);
// The effect animation for an aiming angle (0..255), or the given default.
int32_t angleToAnimId(int32_t angle, int32_t defaultAnim);
void HeroPoseByAngle(cEntity* hero, int32_t angle);
// The hero onto the top of a tile row and into state 41 at once.
void HeroContactRowLand(cEntity* hero, int32_t row);
// EntityFallStep: gravity while the entity falls (flag 0), flag 1 not looked at.
void EntityFallStep(cEntity* entity);

} // namespace kelvra
