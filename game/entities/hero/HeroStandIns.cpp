// Stand-ins until the hero's chain, beam and combat states and the world painters land: no target is
// found, nothing is drawn over the hero, and the level objects and chains do not act on it.
#include "game/entities/core/Entity.h"
#include "game/entities/hero/Hero.h"

namespace kelvra {

int32_t FindNearestTarget(cEntity*) {
    return 0;
}

void heroOverlayDraw(cEntity*) {}

void HeroBoxVsLevelObjects(cEntity*, int32_t) {}

void HeroChainEndCheck(cEntity*, int32_t) {}

void HeroMoveAlongChain(cEntity*, int32_t) {}

void HeroSideStripsDraw(int32_t, int32_t, cEntity*) {}

void OverlayImagesDraw(cEntity*, int32_t, int32_t, int32_t, int32_t) {}

} // namespace kelvra
