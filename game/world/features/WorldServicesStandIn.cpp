// Stand-ins until the world features land (see WorldServicesStandIn.h).
#include "game/world/features/WorldServicesStandIn.h"

#include <algorithm>
#include <utility>

#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/play/PlayState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/features/FeatureTables.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

// Empties each slot before dropping the array, so that another holder of the same array no longer
// reaches the sprites through it. Without an array the loop is skipped, so a repeated call does
// nothing more.
void DecorationSpritesRelease() {
    ObjectArray* sprites = features().decorationSprites;
    for (int32_t i = 0; sprites && i < sprites->length(); ++i)
        (*sprites)[i] = nullptr;
    features().decorationSprites = nullptr;
    features().decorationSpriteMasks = nullptr;
}

// Drops only the references to the six tables; unlike DecorationSpritesRelease it leaves their
// contents untouched.
void DecorationPlayersReset() {
    FeatureTables& f = features();
    f.decorationFrames = nullptr;
    f.decorationFrameStarts = nullptr;
    f.decorationPlayers = nullptr;
    f.decorationPositions = nullptr;
    f.decorationPlayerStarts = nullptr;
    f.decorationBounds = nullptr;
}

void PlayMode1AreaUpdate() {}

} // namespace kelvra
