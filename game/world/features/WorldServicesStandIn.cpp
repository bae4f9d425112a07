// Stand-ins until the world features land (see WorldServicesStandIn.h).
#include "game/world/features/WorldServicesStandIn.h"

#include "game/world/features/FeatureTables.h"

namespace kelvra {

void ProceduralRgbImages() {}

void OverlayImagesCreate() {}

void DecorationSpritesRelease() {
    ObjectArray* sprites = features().decorationSprites;
    for (int32_t i = 0; sprites && i < sprites->length(); ++i)
        (*sprites)[i] = nullptr;
    features().decorationSprites = nullptr;
    features().decorationSpriteMasks = nullptr;
}

void DecorationPlayersReset() {
    FeatureTables& f = features();
    f.decorationFrames = nullptr;
    f.decorationFrameStarts = nullptr;
    f.decorationPlayers = nullptr;
    f.decorationPositions = nullptr;
    f.decorationPlayerStarts = nullptr;
    f.decorationBounds = nullptr;
}

} // namespace kelvra
