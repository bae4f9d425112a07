// kelvra_qvga's transition end: a load that leads to the retry question shows the retry count first.
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/popup/Popup.h"
#include "game/levels/LevelsState.h"

namespace kelvra {

void RetryPopupBeforeQuestionQvga(int32_t state) {
    if (state != kStatePopupResult || levels().play.livesLeft <= 0) return;
    PopupTextSetup(gameValues().gameStates.retryPopupText);
    flow().popup.popupUp = 1;
}

bool TransitionEndQvga() {
    const TransitionState& t = flow().transition;
    if (!t.loadActive || !t.loadDone) return false;
    RetryPopupBeforeQuestionQvga(t.stateAfterLoad);
    return TransitionSwitch();
}

} // namespace kelvra
