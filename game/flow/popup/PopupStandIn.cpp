// Stand-in for the popup message box until its screen lands.
#include "game/flow/FlowState.h"
#include "game/flow/popup/Popup.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

void PopupKeys() {
    PopupState& p = flow().popup;
    const int32_t key = ZRLib::getFirstKeyPressed();
    int32_t answer = -1;
    if (key == 18 || key == 5 || key == 11) answer = 1;
    if (key == 19) answer = 2;
    if (answer < 0) return;
    p.popupSelection = answer;
    p.popupClosed = 1;
    p.popupUp = 0;
}

void PopupDraw(javax_microedition_lcdui_Graphics*) {}

} // namespace kelvra
