#pragma once
// Damage, health and defeat: the hero's attack values, what a defeat counts and drops, the comeback of
// type 26, the spark burst of a hit and the type-90 contact attack. Death itself is EntityAnimTick's.
// Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

int32_t HeroAttackDamageEntry(int32_t form, int32_t column);
int32_t HeroAttackHitState(int32_t form, int32_t recordParam);
// The dead state's enter step: counts, drops a pickup, stops the entity.
void EntityDefeat(cEntity* entity);
// The dead state's update step: once the death animation is over, removes the entity or brings type 26
// back. `self` is the same entity.
void EntityHitReaction(cEntity* entity, cEntity* self);
void EntityContactDamage(cEntity* entity, int32_t message);
void HitSparkBurst(int32_t x, int32_t y, int32_t side);

} // namespace kelvra
