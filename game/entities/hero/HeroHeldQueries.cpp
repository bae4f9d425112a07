// The play update's questions about what the hero holds, answered from its fields.
#include "game/entities/core/Entity.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroChainPoints.h"
#include "game/entities/hero/HeroStatics.h"

namespace kelvra {

bool HeroHeldObjectIsKind10(const cEntity* hero) {
    constexpr int32_t kKind10 = 10;
    return hero && heroChain::kindOf(hero->heldObject) == kKind10;
}

int32_t HeroHeldAnchor(const cEntity*) {
    return heroStatics().heroAnchor;
}

} // namespace kelvra
