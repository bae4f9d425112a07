#pragma once
// The level of an upgrade value: how many thresholds it reaches (below 100 level 0, 100-299 level 1,
// 300 level 2).
#include <cstdint>

namespace kelvra {

int32_t UpgradeLevelOf(int32_t value);
// The level of slot 0..5's value; 0 for another slot or before the values exist.
int32_t UpgradeSlotLevel(int32_t slot);

} // namespace kelvra
