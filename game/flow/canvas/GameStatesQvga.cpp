// kelvra_qvga's splash, title, main menu, text dialog, play, level end and upgrade screen handlers, put in
// over kelvra_vga's by state number.
#include "game/flow/canvas/GameStatesQvga.h"

#include "game/flow/QvgaScreens.h"
#include "game/flow/boot/Boot.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/menus/MenuScreens.h"

namespace kelvra {

void GameStatesRegisterQvga() {
    StateHandlerRegister(kStateStartupLoad, State2SplashQvga);
    StateHandlerRegister(kStateTitle, State3TitleQvga);
    StateHandlerRegister(kStateMainMenu, State6MainMenuQvga);
    StateHandlerRegister(14, State14DialogQvga);
    StateHandlerRegister(kStatePlay, State19PlayQvga);
    StateHandlerRegister(kStatePlay2, State21PlayQvga);
    StateHandlerRegister(kStateLevelEnd, State23LevelEndQvga);
    StateHandlerRegister(kStateUpgrades, State24UpgradeQvga);
}

} // namespace kelvra
