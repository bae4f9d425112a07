/*
 * Supplies the two fixed rows of bounds and picks the one for the running program.
 */
#include "game/entities/creatures/BossValues.h"

#include "runtime/platform/Variant.h"

namespace kelvra {

const BossValues& vgaBossValues() {
    static const BossValues v{.noticeDistance = 400,
                              .closeDistance = 200,
                              .slamDistance = 520,
                              .chargeMarkNear = 160,
                              .chargeMarkFar = 360,
                              .slamRunTime = 1600,
                              .chargeRowDistance = 200,
                              .cornerDistanceSquared = 40001};
    return v;
}

// The squared bound is not simply halved: 40001 is 200 * 200 + 1 and 10001 is 100 * 100 + 1, so a
// "less than" test on whole numbers still includes a distance of exactly 200 or 100.
const BossValues& qvgaBossValues() {
    static const BossValues v{.noticeDistance = 200,
                              .closeDistance = 100,
                              .slamDistance = 260,
                              .chargeMarkNear = 80,
                              .chargeMarkFar = 180,
                              .slamRunTime = 800,
                              .chargeRowDistance = 100,
                              .cornerDistanceSquared = 10001};
    return v;
}

// The variant is looked up on each call, and any program other than qvga gets the vga row.
const BossValues& bossValues() {
    return currentVariant().id == ProgramId::qvga ? qvgaBossValues() : vgaBossValues();
}

} // namespace kelvra
