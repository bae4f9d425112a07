// Stand-in until the hero's combat lands (see HeroComboStandIn.h): nothing sets the flag yet but tests.
#include "game/entities/creatures/HeroComboStandIn.h"

namespace kelvra {

int8_t& comboQueued() {
    static int8_t queued = 0;
    return queued;
}

} // namespace kelvra
