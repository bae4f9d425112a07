/*
 * Holds two constant sets of world lengths and returns the one for the running variant, by
 * reference to a static built on first use.
 */
#include "game/world/WorldLengths.h"

#include "runtime/platform/Variant.h"

namespace kelvra {

const WorldLengths& vgaWorldLengths() {
    // Only shortChain is in 24.8, so 80 pixels become 20480; the rest are whole pixels.
    static const WorldLengths v{.levelObjectCell = 1024,
                                .hookGrabNear = 340,
                                .hookGrabFar = 480,
                                .shortChain = 80 << 8,
                                .zoneBoundsReach = 128};
    return v;
}

const WorldLengths& qvgaWorldLengths() {
    static const WorldLengths v{.levelObjectCell = 512,
                                .hookGrabNear = 170,
                                .hookGrabFar = 240,
                                .shortChain = 40 << 8,
                                .zoneBoundsReach = 64};
    return v;
}

// Every id other than qvga gets the larger set.
const WorldLengths& worldLengths() {
    return currentVariant().id == ProgramId::qvga ? qvgaWorldLengths() : vgaWorldLengths();
}

} // namespace kelvra
