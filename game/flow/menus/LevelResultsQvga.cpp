// kelvra_qvga's level end (state 23): the results over the plain in-game background, with the program's
// own results panel; the rest is the level end's own.
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/LevelResults.h"
#include "game/flow/menus/MenuScreensQvga.h"

namespace kelvra {

void State23LevelEndQvga(cGame* game, int32_t message) {
    if (message == kMsgPaint && !LevelResultsShowsLevelText()) {
        ResultsPagePaint(SceneBehindMenuDrawQvga, ResultsPanelDrawQvga);
        return;
    }
    State23LevelEnd(game, message);
}

} // namespace kelvra
