// kelvra_qvga's play states 19 and 21: their entries and frames are the play states' own (the softkeys and
// the objective start take the program's values); leaving clears nothing, as there are no touch controls.
// State 21 entered from the main menu plays its start sound.
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/levels/play/Mode1Play.h"
#include "game/levels/play/PlayState.h"
#include "gamelib/sound/GameSound.h"

namespace kelvra {

namespace {

constexpr int32_t kMode1StartSound = 24;

} // namespace

void State19PlayQvga(cGame* game, int32_t message) {
    if (message == kMsgLeave) return;
    State19Play(game, message);
}

void State21PlayQvga(cGame* game, int32_t message) {
    if (message == kMsgLeave) return;
    State21Play(game, message);
    if (message == kMsgEnter && flow().machine.previousState == kStateMainMenu &&
        gameSound().gameSoundEnabled)
        GameSoundPlay(kMode1StartSound);
}

} // namespace kelvra
