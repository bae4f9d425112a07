// kelvra_qvga's cGame start-up and softkey setter.
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/flow/canvas/GameStatesQvga.h"

namespace kelvra {

// Nothing of GameStartup exists here: the frame is painted straight onto the screen and the stylus has
// no tables or sprites.
void cGameInitQvga(cGame* game, javax_microedition_midlet_MIDlet* midlet,
                   javax_microedition_lcdui_Display* display) {
    cGameConstruct(game, midlet, display);
}

void SoftkeysSetQvga(int32_t right, int32_t left, int32_t flag) {
    SoftkeyState& s = flow().softkeys;
    s.softkeyLeft = left;
    s.softkeyRight = right;
    s.softkeyFlag = flag != 0 ? 1 : 0;
}

} // namespace kelvra
