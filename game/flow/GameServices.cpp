#include "game/flow/GameServices.h"

#include "classlib/vm/LibraryServices.h"
#include "game/ConstantTables.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/flow/FlowState.h"
#include "game/flow/QvgaScreens.h"
#include "game/flow/SceneMidlet.h"
#include "game/flow/boot/Boot.h"
#include "game/flow/canvas/Velkaroth.h"
#include "game/flow/loading/Transition.h"
#include "game/flow/menus/LevelResults.h"
#include "game/flow/menus/MenuScreens.h"
#include "game/flow/popup/Popup.h"
#include "game/flow/upgrade/UpgradeScreen.h"
#include "game/levels/LevelsState.h"
#include "game/levels/play/Mode1Play.h"
#include "game/levels/play/PlayState.h"
#include "game/world/WorldState.h"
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
    // The scene test program runs a scene from the data set.
    services.createMidlet = &createSceneMidlet;
    return services;
}

ProgramServices gameMidletServices() {
    ProgramServices services = gameServices();
    installGameFlow();
    installGameLevels();
    installConstantTables();
    installGameWorld();
    installGameEntities();
    installHeroStatics();
    services.initialiseStatics = [initialise = services.initialiseStatics](std::string& why) {
        FlowStaticsReset();
        LevelsStaticsReset();
        ConstantTablesReset();
        WorldStaticsReset();
        EntityTableReset();
        EntityConstantsReset();
        PlayStaticsReset();
        HeroStaticsReset();
        // The game's tables are made by the static initialiser's world and entity steps.
        if (!initialise(why)) return false;
        if (!GameTablesMade()) {
            why = "the game's constant tables could not be made: the object pool is full";
            return false;
        }
        return true;
    };
    services.releaseStatics = [release = services.releaseStatics] {
        release();
        // No root of the game's may point at objects freed with the pools.
        FlowStaticsReset();
        LevelsStaticsReset();
        ConstantTablesReset();
        WorldStaticsReset();
        EntityTableReset();
        EntityConstantsReset();
        PlayStaticsReset();
        HeroStaticsReset();
    };
    services.createMidlet = &createGameMidlet;
    return services;
}

void GameScreensRegister() {
    BootRegister();
    MenuScreensRegister();
    LoadingScreenRegister();
    PopupRegister();
    LevelResultsRegister();
    UpgradeScreenRegister();
    PlayStateRegister();
    Mode1PlayStateRegister();
}

void GameScreensRegisterQvga() {
    GameScreensRegister();
    LoadingScreenRegisterQvga();
    MenuScreensRegisterQvga();
    GameStatesRegisterQvga();
}

} // namespace kelvra
