// kelvra_qvga's text dialog (state 14): its font's palette 0 is the dialog's colour.
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/MenuScreens.h"

namespace kelvra {

void State14DialogQvga(cGame* game, int32_t message) {
    if (message == kMsgPaint) {
        TextDialogPaint(0);
        return;
    }
    State14Dialog(game, message);
}

} // namespace kelvra
