// kelvra_qvga's title (state 3) and main menu (state 6): no stylus on the title, its picture from the
// top-left corner, and a main menu that keeps the interface layouts for the in-game layout screens.
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameStatesQvga.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/menus/TitleMenuSteps.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sound/GameSound.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"

namespace kelvra {

namespace {

constexpr int32_t kAnchorTopLeft = 20;

void titleUpdate() {
    FlowStatics& f = flow();
    if (f.layout.soundQuestionActive) MenuScreenLogic();
    const int32_t key = ZRLib::getFirstKeyPressed();
    if (f.layout.soundQuestionActive) return;
    if (key != kKeyFire && key != kKeyCentre) return;
    if (gameSound().gameSoundEnabled) GameSoundPlay(kGameSoundMenuMusic);
    StateRequest(kStateMainMenu);
}

// The picture covers the screen, so nothing is filled under it.
void titlePaint() {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    if (Image* title = TitlePicture()) g->drawImage(title, 0, 0, kAnchorTopLeft);
    TitleTextsDraw();
}

} // namespace

void State3TitleQvga(cGame*, int32_t message) {
    TitleStateRun(message, TitleScreenEnter, titleUpdate, titlePaint);
}

// The pause menu, its options and the text page are layout screens here, so leaving keeps the interface
// sprites, the layout records and their players.
void State6MainMenuQvga(cGame* game, int32_t message) {
    if (message == kMsgLeave) {
        MainMenuLeaveTexts();
        return;
    }
    State6MainMenu(game, message);
}

} // namespace kelvra
