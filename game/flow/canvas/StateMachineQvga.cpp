#include "game/flow/canvas/StateMachineQvga.h"

#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/SoftkeyBar.h"
#include "game/flow/popup/Popup.h"
#include "game/flow/popup/PopupQvga.h"
#include "game/levels/LevelsState.h"
#include "game/levels/progress/HiddenSequences.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sound/SoundChannels.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

void StateMachineStepQvga(cGame* game) {
    FlowStatics& f = flow();
    StateMachineState& m = f.machine;
    PopupState& popup = f.popup;
    Graphics* g = zrlib().currentGraphics;
    auto dispatch = [&](int32_t message) {
        StateDispatch(game, message);
        return pendingException() == nullptr;
    };

    if (!StateEnterStep(game)) return;

    if (popup.popupUp) {
        PopupKeys();
        if (pendingException()) return;
        // A message does not repaint the state below every frame: only a repaint request does.
        if (m.repaintFlag) {
            if (!dispatch(kMsgPaint)) return;
            m.repaintFlag = 0;
            if (popup.popupUp) {
                PopupDraw(g);
                SoftkeyBarDrawPopupQvga(g);
            }
        }
        if (!popup.popupUp) {
            // The state reads the answer without the key that closed the popup.
            ZRLib::resetKeys();
            if (!dispatch(kMsgUpdate)) return;
        }
    } else {
        if (!dispatch(kMsgUpdate)) return;
        if (!popup.popupUp) {
            if (!dispatch(kMsgPaint)) return;
            SoftkeyBarDraw(g);
        }
    }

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
