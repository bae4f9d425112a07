// Until kelvra_qvga's upgrade screen update and chart land, its upgrade screen runs kelvra_vga's.
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/upgrade/UpgradeScreen.h"

namespace kelvra {

void UpgradeScreenUpdateQvga() {
    UpgradeScreenUpdate();
}

void UpgradeScreenPaintQvga() {
    UpgradeScreenPaint();
}

} // namespace kelvra
