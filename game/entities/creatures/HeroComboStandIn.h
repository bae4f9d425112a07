#pragma once
// Stand-in until the hero's combat lands (HeroComboStandIn.cpp): `comboQueued`, set while the hero has
// asked for the next hit of its attack combo. Game thread only.
#include <cstdint>

namespace kelvra {

int8_t& comboQueued();

} // namespace kelvra
