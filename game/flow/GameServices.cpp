#include "game/flow/GameServices.h"

#include "classlib/vm/LibraryServices.h"
#include "game/flow/TestMidlet.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sound/SoundChannels.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

ProgramServices gameServices() {
    ProgramServices services = libraryServices();
    // The game library's statics join the static block before it is initialised.
    installGameLibrary();
    registerSpriteCreators();
    installSoundChannels();
    registerAnimationPlayerCreators();
    // A ZRLibPlayer's own run is the sound channels' worker loop.
    animationPlayerStatics().worker = [](ZRLibPlayer*) { SoundWorkerRun(); };
    // Until the game's own MIDlet exists, a small test MIDlet keeps its contract.
    services.createMidlet = &createTestMidlet;
    return services;
}

} // namespace kelvra
