#pragma once
// Stand-ins until the entity subsystem lands: the entity calls of the triggers and level events. They do
// nothing yet (HeroBaseAnimApply passes on to the hero's own). The real entity code replaces this file.
#include <cstdint>

namespace kelvra {

class cEntity;

// The hero's HeroBaseAnimApply (the value is ignored).
void HeroBaseAnimApply(cEntity* entity, int32_t value);

} // namespace kelvra
