// Until kelvra_qvga's results panel lands, its level end draws kelvra_vga's.
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/menus/LevelResults.h"

namespace kelvra {

void ResultsPanelDrawQvga() {
    ResultsPanelDraw();
}

} // namespace kelvra
