// Placeholder definitions while the hero frame operations are being written; the file goes when they land.
#include "game/entities/core/Entity.h"
#include "game/entities/hero/Hero.h"

namespace kelvra {

void HeroUpdate(cEntity*) {}
void HeroDraw(cEntity*) {}
void HeroHitBoxCheck(cEntity*) {}
int32_t HeroRecordInit(cEntity*, ByteArray*, int32_t) {
    return 7;
}
void HeroStateDispatcher(cEntity*, int32_t) {}
void HeroFallCheck(cEntity*) {}

} // namespace kelvra
