#include "game/flow/canvas/StateMachineQvga.h"

#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/popup/Popup.h"
#include "game/flow/popup/PopupQvga.h"
#include "game/levels/LevelsState.h"
#include "game/levels/progress/HiddenSequences.h"
#include "gamelib/sound/SoundChannels.h"

namespace kelvra {

void StateMachineStepQvga(cGame* game) {
    // A message does not repaint the state below every frame: only a repaint request does. Every popup
    // gets its softkey icons.
    static constexpr PopupPaintRule kRule{.messageRepaints = false, .softkeys = SoftkeyBarDrawPopupQvga};
    if (!StateEnterStep(game)) return;
    if (!StateUpdatePaintStep(game, kRule)) return;
    if (!StateSwitchStep(game)) return;
    CheatCodeKeys();
    // With the sound worker this program has, the step only restarts a worker that is not alive; the
    // one-thread runtime answers that every Thread is, so nothing is started.
    SoundQueueFrameStep();
}

void StateRequestQvga(int32_t state) {
    const int32_t retryText = gameValues().flowForks.retryPopupText;
    if (state == kStatePopupResult && retryText >= 0 && levels().play.livesLeft > 0) {
        PopupTextSetup(retryText);
        flow().popup.popupUp = 1;
    }
    StateRequestStore(state);
}

} // namespace kelvra
