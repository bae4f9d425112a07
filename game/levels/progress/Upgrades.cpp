/*
 * Turns an upgrade value into a level by counting the thresholds it reaches.
 */
#include "game/levels/progress/Upgrades.h"

#include "game/levels/LevelsState.h"

namespace kelvra {

int32_t UpgradeLevelOf(int32_t value) {
    const IntArray* thresholds = levels().upgrades.upgradeThresholds;
    if (!thresholds) return 0;
    int32_t i = 0;
    // Stops at the first threshold above value, so the table must be in ascending order; an equal
    // value counts as reached.
    while (i < thresholds->length() && (*thresholds)[i] <= value)
        ++i;
    return i;
}

int32_t UpgradeSlotLevel(int32_t slot) {
    const IntArray* values = levels().upgrades.upgradeValues;
    if (!values || slot < 0 || slot >= values->length()) return 0;
    return UpgradeLevelOf((*values)[slot]);
}

} // namespace kelvra
