// Stand-in until the hero on chains lands: the end of a chain does nothing to a hero that shoots from it.
#include "game/entities/hero/Hero.h"

namespace kelvra {

void HeroChainEndCheck(cEntity*, int32_t) {}

} // namespace kelvra
