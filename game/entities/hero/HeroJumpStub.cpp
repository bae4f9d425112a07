// Placeholder definition while the jump states are being written; the file goes when they land.
#include "game/entities/core/Entity.h"
#include "game/entities/hero/Hero.h"

namespace kelvra {

void HeroState11Step(cEntity*) {}

} // namespace kelvra
