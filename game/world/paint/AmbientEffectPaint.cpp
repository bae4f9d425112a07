/*
 * Draws the pool records of one kind through their animation players. Each matching record's
 * fixed-point map position is rounded to pixels, shifted by the layer's view origin and written
 * into its player just before rendering.
 */
#include "game/world/paint/AmbientEffectPaint.h"

#include "game/world/camera/Parallax.h"
#include "game/world/map/PlayMap.h"
#include "game/world/pool/AmbientEffects.h"
#include "game/world/pool/EffectPool.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

void PoolKind11RecordsDrawQvga() {
    const IntArray* pool = effectState().effectPool;
    if (!pool || !effectState().effectPlayers || !zrlib().currentGraphics) return;
    const int32_t viewX = TileLayerViewX(kPlayMapLayer), viewY = TileLayerOrigin(kPlayMapLayer);
    for (int32_t i = 0; i < kPoolRecordCount && (i + 1) * kPoolRecordInts <= pool->length(); ++i) {
        const int32_t r = i * kPoolRecordInts;
        if ((*pool)[r + poolrec::kKind] != kAmbientEffectKind) continue;
        // Players are indexed by record number, not by the record's first word.
        ZRLibPlayer* player = poolPlayer(i);
        if (!animShown(player)) continue;
        // Adding 128 rounds to the nearest pixel: 640 is 2.5 pixels and gives 3.
        player->m_x = (((*pool)[r + poolrec::kX] + 128) >> 8) - viewX;
        player->m_y = (((*pool)[r + poolrec::kY] + 128) >> 8) - viewY;
        PlayerRender(player);
    }
}

} // namespace kelvra
