// Placeholder definitions while the hero box, paints and action input are being written; the file goes when they land.
#include "game/entities/core/Entity.h"
#include "game/entities/hero/Hero.h"

namespace kelvra {

void HeroRect(cEntity*) {}
void HeroFollowHeldPoint(cEntity*) {}
void HeroAfterImagesDraw(cEntity*) {}
void HeroLevelTimerImageDraw(cEntity*) {}
void HeroRopeDraw(cEntity*) {}
void HeroActionInput(cEntity*) {}
void HeroTargetedAction(cEntity*, int32_t) {}
void HeroBaseAnimApply(cEntity*) {}
void HeroTrailRecord(cEntity*) {}

} // namespace kelvra
