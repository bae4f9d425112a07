#include "game/flow/GameServices.h"

#include "classlib/vm/LibraryServices.h"
#include "game/flow/TestMidlet.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sound/SoundChannels.h"
#include "gamelib/sprite/ASprite.h"

namespace kelvra {

ProgramServices gameServices() {
    ProgramServices services = libraryServices();
    // The game library's statics join the static block before it is initialised.
    installGameLibrary();
    registerSpriteCreators();
    installSoundChannels();
    // Until the game's own MIDlet exists, a small test MIDlet keeps its contract.
    services.createMidlet = &createTestMidlet;
    return services;
}

} // namespace kelvra
