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

void DecorationPlayersUpdate(int32_t) {}
void PlayMode1AreaUpdate() {}
void LevelObjectsDrawVisible(int32_t, int32_t) {}
void PoolRecordsDraw() {}
void ScreenParticlesDraw(int32_t, int32_t, int32_t, int32_t) {}
void BackgroundBandsTopDraw() {}
void BackgroundBandsDraw() {}
void ParallaxLayerDraw() {}
void LevelTimerStart(int32_t, int32_t) {}

void BackgroundLayerUpdate() {
    playStatics().backgroundLayersOn = 0;
}

namespace {

constexpr int32_t kPaintSets = 5;
constexpr int32_t kPlatformBarHeight = 8, kPlatformColour = 0x8B5A2B;

// Entries [first, end) of paint set `set` in a table whose set starts are `starts`, `total` in all.
std::pair<int32_t, int32_t> setRange(IntArray* starts, int32_t set, int32_t total) {
    if (!starts || set < 0 || set >= starts->length()) return {0, 0};
    const int32_t first = (*starts)[set];
    const int32_t end = set + 1 < starts->length() ? (*starts)[set + 1] : total;
    return {std::max(first, 0), std::min(end, total)};
}

} // namespace

void DecorationsDraw(int32_t pass, int32_t x, int32_t y) {
    FeatureTables& f = features();
    Graphics* g = zrlib().currentGraphics;
    if (!g || pass < 0 || pass >= kPaintSets) return;
    if (IntArray* frames = f.decorationFrames) {
        const auto [first, end] = setRange(f.decorationFrameStarts, pass, frames->length());
        ObjectArray* sprites = f.decorationSprites;
        for (int32_t c = first; c + 3 < frames->length() && c < end; c += 4) {
            const int32_t slot = (*frames)[c + 2];
            auto* sprite = sprites && slot >= 0 && slot < sprites->length()
                               ? static_cast<ASprite*>((*sprites)[slot])
                               : nullptr;
            if (sprite && (*frames)[c + 3] >= 0 && (*frames)[c + 3] < sprite->getFrameCount())
                SpriteFrameDraw(sprite, g, (*frames)[c + 3], (*frames)[c] - x, (*frames)[c + 1] - y, 0, 0, 0);
        }
    }
    if (ObjectArray* players = f.decorationPlayers) {
        IntArray* positions = f.decorationPositions;
        const auto [first, end] = setRange(f.decorationPlayerStarts, pass, players->length());
        for (int32_t i = first; i < end; ++i) {
            auto* player = static_cast<ZRLibPlayer*>((*players)[i]);
            if (!player || !positions || 2 * i + 1 >= positions->length()) continue;
            player->m_x = (*positions)[2 * i] - x;
            player->m_y = (*positions)[2 * i + 1] - y;
            PlayerRender(player);
            player->update(zrlib().frameDelta);
        }
    }
}

void TriggerObjectsDraw() {
    ShortArray* table = levelLoad().triggers.triggerTable;
    Graphics* g = zrlib().currentGraphics;
    if (!table || !g) return;
    const int32_t viewX = TileLayerViewX(3), viewY = TileLayerOrigin(3);
    g->setColor(kPlatformColour);
    for (int32_t n = 0; n + trigger::kWords <= table->length(); n += trigger::kWords) {
        const int32_t kind = (*table)[n + trigger::kKind];
        if (kind != 5 && kind != 8) continue;
        g->fillRect((*table)[n + trigger::kX] - viewX, (*table)[n + trigger::kY] - viewY,
                    (*table)[n + trigger::kWidth], kPlatformBarHeight);
    }
}

} // namespace kelvra
