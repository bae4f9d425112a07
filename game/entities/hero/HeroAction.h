#pragma once
// The action input's target search, replaceable by tests (the search itself belongs to the targeting
// states). Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

// Rates the nearest target: 0 none, else +-1..3 (3 nearest), negative behind the hero; sets heldTarget.
using HeroTargetSearch = int32_t (*)(cEntity* hero);
HeroTargetSearch& heroTargetSearch();
// Back to FindNearestTarget.
void HeroTargetSearchReset();

} // namespace kelvra
