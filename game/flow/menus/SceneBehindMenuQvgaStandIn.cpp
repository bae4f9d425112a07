// Until kelvra_qvga's in-game page background lands, its pages keep kelvra_vga's scene behind them.
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/menus/MenuScreens.h"

namespace kelvra {

void SceneBehindMenuDrawQvga(cGame*) {
    SceneBehindMenuDraw();
}

} // namespace kelvra
