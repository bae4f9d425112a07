// Placeholder definitions while the bounds-zone states and the zone overlay are being written; the file goes when they land.
#include "game/entities/core/Entity.h"
#include "game/entities/hero/Hero.h"

namespace kelvra {

void HeroZoneCamera(cEntity*) {}
void HeroState13(cEntity*, int32_t) {}
void HeroState15(cEntity*, int32_t) {}
void HeroState16(cEntity*, int32_t) {}
void HeroState16Body(cEntity*) {}
void HeroZoneOverlayDraw(cEntity*) {}

} // namespace kelvra
