#pragma once
// The distances (whole pixels) and the one timer by which the two large opponents decide, one row per
// program: kelvra_qvga's world is half the size, so its bounds are half of kelvra_vga's. Each test keeps
// its own sense (below, at most, above); only the bound differs. Game thread only.
#include <cstdint>

namespace kelvra {

struct BossValues {
    // Type 37.
    int32_t noticeDistance; // the hero is noticed within this distance (and about the same height)
    int32_t closeDistance;  // the close blow: within this distance
    int32_t slamDistance;   // beyond this distance the creature drops beside the hero instead
    int32_t chargeMarkNear, chargeMarkFar; // while charging, the hero marked between these distances
    int32_t slamRunTime;                   // ms of the run after a slam that carried the hero off
    // Type 92.
    int32_t chargeRowDistance; // it charges along its row only with the hero less than this above or below
    int32_t cornerDistanceSquared; // it comes out at the next corner when the hero is nearer than this
};

const BossValues& vgaBossValues();
const BossValues& qvgaBossValues();
// The running program's row.
const BossValues& bossValues();

} // namespace kelvra
