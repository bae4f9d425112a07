// The level end that the boss's defeat asks for (see BossCommon.h).
#include "game/entities/creatures/BossTypes.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "gamelib/sound/GameSound.h"

namespace kelvra {

void BossLevelEndRequest() {
    const StateMachineState& m = flow().machine;
    if (m.currentState == kStateLevelEnd || m.pendingState == kStateLevelEnd ||
        m.previousState == kStateLevelEnd)
        return;
    GameSoundStopAllIfEnabled();
    StateRequest(kStateLevelEnd);
}

} // namespace kelvra
