// Placeholder definitions while the hero controls and ground states are being written; the file goes when they land.
#include "game/entities/core/Entity.h"
#include "game/entities/hero/Hero.h"

namespace kelvra {

void doubleTapDetect() {}
void HeroWallGrabCheck(cEntity*) {}
int32_t heroActionKeyCheck(cEntity*) {
    return 0;
}
bool HeroTurnKeyHeld(cEntity*) {
    return false;
}
int32_t HeroJumpInput(cEntity*) {
    return 0;
}
bool HeroWithinHeldTarget(cEntity*) {
    return false;
}
void HeroState0(cEntity*, int32_t) {}
void HeroState5(cEntity*, int32_t) {}
void HeroState6(cEntity*, int32_t) {}
int32_t HeroStepOffObject(cEntity*) {
    return 1;
}

} // namespace kelvra
