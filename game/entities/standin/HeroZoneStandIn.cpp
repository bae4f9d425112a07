// Stand-ins until the entity subsystem lands (see HeroZoneStandIn.h).
#include "game/entities/standin/HeroZoneStandIn.h"

#include "game/entities/hero/Hero.h"

namespace kelvra {

// The base-animation trigger passes a value the operation does not take.
void HeroBaseAnimApply(cEntity* entity, int32_t) {
    HeroBaseAnimApply(entity);
}

} // namespace kelvra
