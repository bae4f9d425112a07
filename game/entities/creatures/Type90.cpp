// Type 90: the spawned walker. Built here: its dispatch and paint, the clock of its time out of the idle
// state, and its stun, which is type 26's knock-back stun.
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityDamage.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureStates.h"
#include "game/entities/creatures/CreatureTypeCommon.h"
#include "game/entities/creatures/CreatureTypes.h"
#include "game/levels/LevelsState.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

namespace {

constexpr int32_t kOutOfIdleWord = 2;
constexpr int32_t kContactState = 7;
constexpr int32_t kLastState = 11;
constexpr int32_t kFirstFlashAnim = 2;

} // namespace

void Type90StateMessage(cEntity* e, int32_t state, int32_t message) {
    if (state == kStateStunned)
        Type90State3(e, message);
    else if (state == kContactState)
        EntityContactDamage(e, message);
    else if (state == 0 || state == kStateHit || (state >= kStateDead && state <= kLastState))
        Type90StateOther(e, state, message);
}

void Type90Draw(cEntity* e) {
    EntityStateMessage(e, kMsgPaint);
    CreatureHitFlashPalette(e, kFirstFlashAnim);
    CreaturePlaceOnScreen(e);
    EntityDraw(e);
    CreaturePaletteReset(e);
}

void Type90OutOfIdleClock(cEntity* e) {
    if (levels().play.sequenceActive || e->state == kStateDefault) return;
    if (e->params && e->params->length() > kOutOfIdleWord) (*e->params)[kOutOfIdleWord] += zrlib().frameDelta;
}

void Type90State3(cEntity* e, int32_t message) {
    CreatureKnockBackStun(e, message);
}

} // namespace kelvra
