// Stand-ins for the softkeys and the simple question of kelvra_qvga: the ids are stored as given, and the
// question is kelvra_vga's.
#include "game/flow/menus/QvgaCallsStandIn.h"

#include "game/flow/FlowState.h"
#include "game/flow/popup/Popup.h"

namespace kelvra {

void SoftkeysSetQvga(int32_t right, int32_t left, int32_t flag) {
    SoftkeyState& s = flow().softkeys;
    s.softkeyRight = right;
    s.softkeyLeft = left;
    s.softkeyFlag = flag != 0 ? 1 : 0;
}

void PopupShowSimpleQvga(int32_t textId, int32_t selected, bool cancel) {
    PopupShowSimple(textId, selected, cancel);
}

} // namespace kelvra
