// Event 108: the end of a level, to the results, to the main menu, or straight into the next level
// (by the program's load: a restart, or a release the loading state follows with the level's load).
#include "game/ConstantTables.h"
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/levels/LevelsState.h"
#include "game/levels/progress/SaveGame.h"
#include "game/levels/script/LevelEvents.h"
#include "game/world/WorldState.h"

namespace kelvra {

namespace {

constexpr int32_t kStateResults = 23;

// The load that follows a finished level: the state after it, the kind, then the request.
void requestLoad(int32_t stateAfter, int32_t kind) {
    TransitionState& t = flow().transition;
    t.stateAfterLoad = stateAfter;
    t.nextLoadKind = kind;
    StateRequest(kStateLoading);
}

} // namespace

void LevelEventEnd(int32_t mode) {
    if (mode == 0) {
        StateRequest(kStateResults);
        return;
    }
    int32_t& level = levels().play.currentLevel;
    IntArray* list = constantTables().levelList;
    if (IntArray* progress = constantTables().menuUnlockList; progress && progress->length() > 0)
        (*progress)[0] &= ~kEntryHidden;
    if (list && level >= 0 && level < list->length()) (*list)[level] &= ~kEntryHidden;
    ++level;
    cGame* game = flow().canvas.gameInstance;
    const int32_t length = list ? list->length() : 0;
    if (level >= length) {
        level = length - 1;
        flow().layout.menuReturnToScreen7 = 1;
        flow().layout.menuReturnPage = 1;
        requestLoad(kStateMainMenu, kLoadKindRelease);
        SaveGameSerialize(game);
    } else if (mode == 1) {
        flow().layout.menuReturnPage = 1;
        requestLoad(kStateMainMenu, kLoadKindRelease);
        SaveGameSerialize(game);
    } else {
        const int32_t playMode = LevelPlayMode(level);
        world().map.playMode = playMode;
        // Saved before the reload: its first step reads the saved game back, which would lock the
        // level just opened again.
        SaveGameSerialize(game);
        const GameValues::PackForkValues& next = gameValues().packForks;
        if (playMode == 1)
            requestLoad(kStatePlay2, kLoadKindMode1);
        else
            requestLoad(next.nextLevelStateAfterLoad, next.nextLevelLoadKind);
    }
}

} // namespace kelvra
