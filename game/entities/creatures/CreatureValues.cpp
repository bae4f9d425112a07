/*
 * Supplies the numbers by which the creature code differs between two programs: one constant row
 * for each, and a selector that returns a reference to the row in force. The rows are
 * function-local statics, built on the first call and alive until the program ends, so a reference
 * stays valid. Distances and speeds in the second row are half those in the first, while animation
 * and sound numbers follow no such ratio.
 */
#include "game/entities/creatures/CreatureValues.h"

#include "runtime/platform/Variant.h"

namespace kelvra {

const CreatureValues& vgaCreatureValues() {
    // Designated initializers must keep the declaration order of CreatureValues, and a field left
    // out here would silently become 0.
    static const CreatureValues v{.type8WatchDistance = 344,
                                  .type8ShotAnim = 7,
                                  .type26GrabDistance = 300,
                                  .type26RunStopDistance = 200,
                                  .type26HoldDistance = 200,
                                  .type40ThrowNear = 100,
                                  .type40ThrowFar = 480,
                                  .type40ThrowSpeedNear = 128,
                                  .type40ThrowSound = -1,
                                  .type41ShotSpeed = 384,
                                  .type42ShotSpeed = 128,
                                  .type42SweepAnimLow = 17,
                                  .type42SweepAnimLowMid = 18,
                                  .type40to42FlashAnims = {19, 20, 21, 22, 24, 25, 26, 27, 29, 30, 31, 32}};
    return v;
}

const CreatureValues& qvgaCreatureValues() {
    static const CreatureValues v{.type8WatchDistance = 172,
                                  .type8ShotAnim = 6,
                                  .type26GrabDistance = 150,
                                  .type26RunStopDistance = 100,
                                  .type26HoldDistance = 100,
                                  .type40ThrowNear = 50,
                                  .type40ThrowFar = 240,
                                  .type40ThrowSpeedNear = 64,
                                  .type40ThrowSound = 7,
                                  .type41ShotSpeed = 192,
                                  .type42ShotSpeed = 64,
                                  .type42SweepAnimLow = 20,
                                  .type42SweepAnimLowMid = 17,
                                  .type40to42FlashAnims = {18, 19, 21, 22, 24, 25, 26, 27, 29, 30, 31, 32}};
    return v;
}

const CreatureValues& creatureValues() {
    // The variant is looked up on each call; an id other than qvga gets the vga row.
    return currentVariant().id == ProgramId::qvga ? qvgaCreatureValues() : vgaCreatureValues();
}

} // namespace kelvra
