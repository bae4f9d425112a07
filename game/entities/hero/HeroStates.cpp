// Stand-ins for the hero states that later issues build (see HeroStates.h).
#include "game/entities/hero/HeroStates.h"

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityStates.h"

namespace kelvra {

void HeroStateBackToIdle(cEntity* hero, int32_t message) {
    if (message == kMsgEnter) hero->requestState(kStateDefault);
}

} // namespace kelvra
