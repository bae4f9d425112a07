/*
 * Paints an animation that rises from cells of code 0 whose upper neighbour holds another code.
 * TimedTileOverlayDraw advances the tick kept in FeatureTables, walks the cells in view and asks
 * OverlayCellMotionOf how each match moves. That motion depends only on the cell index and the
 * effect mode, so nothing is stored per cell and a cell keeps its rhythm from frame to frame.
 */
#include "game/world/features/SurfaceOverlay.h"

#include "classlib/util/Random.h"
#include "classlib/vm/StaticClass.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/features/SceneFade.h"
#include "game/world/map/PlayMap.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

// Bit 2 is set in both 30 and 106, so the overlay shows in effect modes 1 and 2 and not in mode 0.
constexpr int32_t kOverlayFlag = 2;

// The shared generator's algorithm on a local state: no object, no monitor, nothing allocated per cell.
class CellRandom {
  public:
    explicit CellRandom(int64_t seed)
        : state_((static_cast<uint64_t>(seed) ^ java_util_Random::kMultiplier) & java_util_Random::kMask) {}
    int32_t range(int32_t a, int32_t b) {
        state_ = java_util_Random::step(state_);
        return RandomInRange(static_cast<int32_t>(static_cast<uint32_t>(state_ >> 16)), a, b);
    }

  private:
    uint64_t state_;
};

} // namespace

OverlayCellMotion OverlayCellMotionOf(int32_t cell, int32_t effectMode) {
    CellRandom random(cell);
    OverlayCellMotion m{};
    // The order of the two draws matters: taking the speed first would change both values for a
    // given cell.
    m.period = random.range(16, 64);
    m.speed = effectMode == 2 ? random.range(4, 8) : random.range(1, 4);
    return m;
}

void TimedTileOverlayDraw() {
    if (!LevelEffectFlag(kOverlayFlag)) return;
    FeatureTables& f = features();
    const int32_t tile = PlayMapTileSize();
    const int32_t columns = PlayMapColumns();
    if (tile <= 0 || columns <= 0) return;
    const int32_t viewX = PlayMapViewX(), viewY = TileLayerOrigin(kPlayMapLayer);
    const int32_t c0 = viewX / tile, r0 = viewY / tile;
    const int32_t cw = PlayPictureWidth() / tile, rows = 2 * PlayPictureHeight() / tile;
    const int32_t first = TileCellIndex(c0, r0);
    const int32_t rowEndStart = TileCellIndex(c0 + cw, r0);
    const int32_t last = TileCellIndex(c0 + cw, r0 + rows);

    f.overlayTimeAccumulator += zrlib().frameDelta;
    // At most one tick passes per call and the rest carries over: 100 ms gives one tick and leaves
    // 60 for the next frame.
    if (f.overlayTimeAccumulator > kOverlayTickMs) {
        f.overlayTimeAccumulator -= kOverlayTickMs;
        ++f.overlayTick;
    }

    const bool mode2 = f.levelEffectMode == 2;
    const int32_t anim = mode2 ? 10 : 0;
    ASprite* sprite = levelSprite(kOverlaySpriteSlot);
    if (!animExists(sprite, anim)) return;
    const int32_t aframes = sprite->getAFrameCount(anim);

    int32_t rowStart = first, rowEnd = rowEndStart;
    for (int32_t cell = first; cell <= last; ++cell) {
        if (TileCodeAtIndex(cell) == 0 && cell - columns >= 0 && TileCodeAtIndex(cell - columns) != 0) {
            const OverlayCellMotion m = OverlayCellMotionOf(cell, f.levelEffectMode);
            // With tick 100, period 40, speed 3 and 8 frames, the phase is 20, the rise 60 pixels
            // and the frame 4.
            const int32_t phase = f.overlayTick % m.period;
            const int32_t rise = phase * m.speed;
            const int32_t aframe = phase * aframes / m.period;
            const int32_t column = cell % columns, row = cell / columns;
            SpriteAnimFrameDraw(sprite, zrlib().drawGraphics, anim, aframe, column * tile - viewX + tile / 2,
                                row * tile - rise - viewY + tile / 2, 0, 0, 0);
        }
        // rowEnd is inclusive. With 100 columns and a first row of 205 to 225, cell becomes 304
        // here and the loop's increment makes it 305.
        if (cell == rowEnd) {
            rowStart += columns;
            rowEnd += columns;
            cell = rowStart - 1;
        }
    }
}

} // namespace kelvra
