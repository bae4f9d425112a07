#pragma once
// Stand-ins until the entity subsystem lands: the hero's reactions to platform triggers, and the entity
// calls of the triggers and level events. The platform reactions act (their effect is small and the play
// state needs them); the others do nothing yet. The real entity code replaces this file.
#include <cstdint>

namespace kelvra {

class cEntity;

// The hero stands on sinking platform n: put on its top edge, the sinking wait restarted.
void HeroZoneEnter(int32_t n);
// The hero lands on falling platform n and arms it when it was idle.
void HeroZoneLand(int32_t n);
// The hero's HeroBaseAnimApply (the value is ignored).
void HeroBaseAnimApply(cEntity* entity, int32_t value);

} // namespace kelvra
