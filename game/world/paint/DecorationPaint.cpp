/*
 * Paints one layer's decorations per call and steps their animations in a separate call. Both
 * kinds lie in flat tables grouped by layer, and a table of layer starts cuts out the slice to
 * walk. The players are painted first, so the static frames land on top of them. The bounds of the
 * decoration at hand go into one shared array, which is tested against the canvas and then
 * overwritten by the next. A bad entry is skipped and the rest of the layer still paints.
 */
#include "game/world/paint/DecorationPaint.h"

#include <algorithm>
#include <utility>

#include "game/flow/FlowState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/map/PlayMap.h"
#include "game/world/paint/PaintState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

constexpr int32_t kLayers = 5;
constexpr int32_t kMapPlacedSlot = -2;

// Entries [first, end) of layer `layer` in a table whose layer starts are `starts`, `total` in all.
std::pair<int32_t, int32_t> layerRange(const IntArray* starts, int32_t layer, int32_t total) {
    if (!starts || layer < 0 || layer >= starts->length()) return {0, 0};
    const int32_t first = (*starts)[layer];
    // The next layer's start closes this one, and the table's length closes the last: starts {0,
    // 3, 7} with 10 entries give layer 1 the range [3, 7) and layer 2 the range [7, 10).
    const int32_t end = layer + 1 < starts->length() ? (*starts)[layer + 1] : total;
    return {std::max(first, 0), std::min(end, total)};
}

// b holds left, top, right and bottom in screen pixels, in that order.
bool reachesCanvas(const IntArray& b) {
    const CanvasState& canvas = flow().canvas;
    return b[0] <= canvas.screenWidth && b[2] >= 0 && b[1] <= canvas.screenHeight && b[3] >= 0;
}

IntArray* bounds() {
    IntArray* b = features().decorationBounds;
    return b && b->length() >= 4 ? b : PaintBounds();
}

} // namespace

void DecorationsDraw(int32_t layer, int32_t viewX, int32_t viewY) {
    FeatureTables& f = features();
    Graphics* g = zrlib().currentGraphics;
    IntArray* b = bounds();
    if (!g || !b || layer < 0 || layer >= kLayers) return;
    if (ObjectArray* players = f.decorationPlayers) {
        const IntArray* positions = f.decorationPositions;
        const auto [first, end] = layerRange(f.decorationPlayerStarts, layer, players->length());
        for (int32_t k = first; k < end; ++k) {
            auto* player = static_cast<ZRLibPlayer*>((*players)[k]);
            // Player k stands at the pair (2k, 2k + 1) of the positions; one without a full pair
            // is skipped.
            if (!player || !positions || 2 * k + 1 >= positions->length()) continue;
            if (!animShown(player)) continue;
            ASprite* sprite = player->m_sprite;
            const int32_t sx = (*positions)[2 * k] - viewX, sy = (*positions)[2 * k + 1] - viewY;
            SpriteAnimFrameBounds(sprite, b, player->m_animation, player->m_aframe, sx, sy, 0);
            if (!reachesCanvas(*b)) continue;
            // Written only after the canvas test, so a player that is out of view keeps its former
            // point.
            player->m_x = sx;
            player->m_y = sy;
            PlayerRender(player);
        }
    }
    if (const IntArray* frames = f.decorationFrames) {
        const ObjectArray* sprites = f.decorationSprites;
        const auto [first, end] = layerRange(f.decorationFrameStarts, layer, frames->length());
        // A record is four ints: x, y, sprite slot, frame. The starts therefore count ints, not
        // records, and have to be multiples of four. Testing o + 3 drops a record cut short by the
        // table's end.
        for (int32_t o = first; o + 3 < frames->length() && o < end; o += 4) {
            const int32_t slot = (*frames)[o + 2], frame = (*frames)[o + 3];
            int32_t sx = (*frames)[o] - viewX, sy = (*frames)[o + 1] - viewY;
            // Slot -2 places the decoration against the play map whatever its layer.
            if (slot == kMapPlacedSlot) {
                sx = (*frames)[o] - TileLayerViewX(kPlayMapLayer);
                sy = (*frames)[o + 1] - TileLayerOrigin(kPlayMapLayer);
            }
            auto* sprite = sprites && slot >= 0 && slot < sprites->length()
                               ? static_cast<ASprite*>((*sprites)[slot])
                               : nullptr;
            if (!sprite) {
                // No sprite stands behind slot -2 or a slot outside the table: the decoration is absent.
                if (slot < 0 || !sprites || slot >= sprites->length())
                    ReportPaintIndex("decoration slot", slot);
                // An empty sprite inside the table is passed over silently; only a slot outside it
                // is reported.
                continue;
            }
            if (frame < 0 || frame >= sprite->getFrameCount()) {
                ReportPaintIndex("decoration frame", frame);
                continue;
            }
            SpriteFrameBounds(sprite, b, frame, sx, sy, 0);
            if (reachesCanvas(*b)) SpriteFrameDraw(sprite, g, frame, sx, sy, 0, 0, 0);
        }
    }
}

// Runs over the players of every layer, on the canvas or not, so a decoration that scrolls back
// into view has kept its place in time.
void DecorationPlayersUpdate(int32_t milliseconds) {
    const ObjectArray* players = features().decorationPlayers;
    for (int32_t k = 0; players && k < players->length(); ++k)
        if (auto* player = static_cast<ZRLibPlayer*>((*players)[k])) player->update(milliseconds);
}

} // namespace kelvra
