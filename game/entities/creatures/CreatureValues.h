#pragma once
// The creature families' values that differ between the programs: distances to the hero, the thrown and
// shot projectiles and the hit-flash animations, one row per program picked by the running program.
#include <array>
#include <cstdint>

namespace kelvra {

struct CreatureValues {
    // Type 8: the hero is watched within this distance (pixels).
    int32_t type8WatchDistance;
    // Type 8: the turret's shot animation.
    int32_t type8ShotAnim;
    // Type 26: the grabbing leap is chosen for a hero within this distance (pixels).
    int32_t type26GrabDistance;
    // Type 26: the run stops this near the hero (horizontal pixels), and the hold takes a hero this near.
    int32_t type26RunStopDistance;
    int32_t type26HoldDistance;
    // Type 40's throw: the hero's horizontal distance clamped to [throwNear, throwFar] gives a speed from
    // throwSpeedNear to twice that.
    int32_t type40ThrowNear, type40ThrowFar, type40ThrowSpeedNear;
    // Sound played with each throw (-1 none).
    int32_t type40ThrowSound;
    int32_t type41ShotSpeed;
    int32_t type42ShotSpeed;
    // Type 42's sweep animations below -21 and in -21..-8 (256ths of a turn).
    int32_t type42SweepAnimLow, type42SweepAnimLowMid;
    // Types 40-42: the hit animations drawn with palette 1 on their first frame.
    std::array<int32_t, 12> type40to42FlashAnims;
};

const CreatureValues& vgaCreatureValues();
const CreatureValues& qvgaCreatureValues();
// The running program's row.
const CreatureValues& creatureValues();

} // namespace kelvra
