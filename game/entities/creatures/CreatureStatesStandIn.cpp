// Stand-ins for the creature states built by later work (see CreatureStates.h). Type 26 keeps moving
// through its state machine: its idle shows the idle animation once any comeback animation has played
// out, and every other state returns to idle on its first update.
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityMotion.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureStates.h"
#include "game/entities/creatures/CreatureTypeCommon.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

constexpr int32_t kIdleAnim = 0, kComebackAnim = 25;

void type26Later(cEntity* e, int32_t message) {
    if (message == kMsgUpdate) e->requestState(kStateDefault);
}

} // namespace

void Type26State0(cEntity* e, int32_t message) {
    if (message != kMsgEnter && message != kMsgUpdate) return;
    const ZRLibPlayer* p = e->player;
    if (p && p->m_animation == kComebackAnim && !p->isAnimOver()) return;
    EntitySetAnimLoop(e, kIdleAnim);
}

void Type26State2(cEntity* e, int32_t message) {
    type26Later(e, message);
}
void Type26State5(cEntity* e, int32_t message) {
    type26Later(e, message);
}
void Type26State6(cEntity* e, int32_t message) {
    type26Later(e, message);
}
void Type26State7(cEntity* e, int32_t message) {
    type26Later(e, message);
}
void Type26State8(cEntity* e, int32_t message) {
    type26Later(e, message);
}
void Type26State9(cEntity* e, int32_t message) {
    type26Later(e, message);
}
void Type26State10(cEntity* e, int32_t message) {
    type26Later(e, message);
}
void Type26State11(cEntity* e, int32_t message) {
    type26Later(e, message);
}
void Type26State12(cEntity* e, int32_t message) {
    type26Later(e, message);
}

} // namespace kelvra
