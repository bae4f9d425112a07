#include "game/flow/GameServices.h"

#include "classlib/vm/LibraryServices.h"
#include "game/flow/FlowState.h"
#include "game/flow/SceneMidlet.h"
#include "game/flow/boot/Boot.h"
#include "game/flow/canvas/Velkaroth.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/menus/TitleScreen.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sound/SoundChannels.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

ProgramServices gameServices() {
    ProgramServices services = libraryServices();
    // The game library's statics join the static block before it is initialised.
    installGameLibrary();
    registerSpriteCreators();
    installTileLayers();
    installSoundChannels();
    registerAnimationPlayerCreators();
    // A ZRLibPlayer's own run is the sound channels' worker loop.
    animationPlayerStatics().worker = [](ZRLibPlayer*) { SoundWorkerRun(); };
    // Until the game's own MIDlet exists, a scene from the data set keeps its contract.
    services.createMidlet = &createSceneMidlet;
    return services;
}

ProgramServices gameMidletServices() {
    ProgramServices services = gameServices();
    installGameFlow();
    services.initialiseStatics = [initialise = services.initialiseStatics](std::string& why) {
        FlowStaticsReset();
        return initialise(why);
    };
    services.createMidlet = &createGameMidlet;
    return services;
}

void GameScreensRegister() {
    BootRegister();
    TitleScreenRegister();
    LoadingScreenRegister();
}

} // namespace kelvra
