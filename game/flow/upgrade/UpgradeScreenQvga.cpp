// kelvra_qvga's upgrade screen (state 24): its own update and chart over the plain in-game background;
// entering leaves the keys as they are.
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/upgrade/UpgradeScreen.h"
#include "game/flow/menus/MenuScreensQvga.h"

namespace kelvra {

void State24UpgradeQvga(cGame*, int32_t message) {
    UpgradeStateRun(message, UpgradeScreenEnter, UpgradeScreenUpdateQvga, [] {
        UpgradePagePaint(SceneBehindMenuDrawQvga, UpgradeScreenPaintQvga);
    });
}

} // namespace kelvra
