#pragma once
// The world's lengths that kelvra_qvga halves for its smaller picture, one row per program, picked by the
// running program.
#include <cstdint>

namespace kelvra {

struct WorldLengths {
    int32_t levelObjectCell; // the side of a level-object grid cell, pixels
    // The window of |dx| + |dy| from the hero (pixels) in which a hook can be aimed at.
    int32_t hookGrabNear;
    int32_t hookGrabFar;
    int32_t shortChain;      // the rest length (24.8) below which a chain counts as pulled in
    int32_t zoneBoundsReach; // how far above the hero (pixels) a bounds zone's top must lie to take it
};

const WorldLengths& vgaWorldLengths();
const WorldLengths& qvgaWorldLengths();
const WorldLengths& worldLengths();

} // namespace kelvra
