/*
 * Runs the triggers in view instead of those the hero touches. The grid is asked for the single
 * centre point of the view, and a candidate counts when its rectangle overlaps the view of tile
 * layer 3. Each hit goes to LevelTriggerRun. Without a trigger table or grid the pass does
 * nothing.
 */
#include "game/levels/script/Mode1TriggerCheck.h"

#include <cstdint>

#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/script/TriggerDetect.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/map/SpatialGrid.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

// Bounded by the grid's result list, which a query fills up to its length.
constexpr int32_t kCandidatesMax = 256;

// A word past the table's end, or of a negative entry, reads as 0.
int32_t word(ShortArray* t, int32_t n, int32_t w) {
    return n >= 0 && n + w < t->length() ? (*t)[n + w] : 0;
}

} // namespace

void Mode1TriggerCheck() {
    TriggerTables& t = levelLoad().triggers;
    if (!t.triggerTable || !t.triggerGrid) return;
    const CanvasState& canvas = flow().canvas;
    const GameValues::TriggerPlayValues& v = gameValues().triggerPlay;
    // A program value of 0 or less falls back to the canvas size, for each axis on its own.
    const int32_t sw = v.mode1TriggerWidth > 0 ? v.mode1TriggerWidth : canvas.screenWidth;
    const int32_t sh = v.mode1TriggerHeight > 0 ? v.mode1TriggerHeight : canvas.screenHeight;
    const int32_t vx = TileLayerViewX(3), vy = TileLayerOrigin(3);
    const int32_t cx = vx + sw / 2, cy = vy + sh / 2;
    const int32_t count = GridQueryRect(t.triggerGrid, cx, cy, cx, cy, t.triggerTable);
    // A run may query the grid again or take its entry out of it: keep this pass's candidates.
    int16_t candidates[kCandidatesMax];
    int32_t n = 0;
    ShortArray* list = world().grid.gridLinksResult;
    for (int32_t i = 0; list && i < count && i < list->length() && n < kCandidatesMax; ++i)
        candidates[n++] = (*list)[i];
    for (int32_t i = 0; i < n; ++i) {
        const int32_t e = candidates[i];
        // The table is fetched anew for each candidate, so one that a run has dropped ends the
        // pass.
        ShortArray* table = t.triggerTable;
        if (!table) return;
        if (RectsOverlap(word(table, e, trigger::kX), word(table, e, trigger::kY),
                         word(table, e, trigger::kWidth), word(table, e, trigger::kHeight), vx, vy, sw, sh))
            LevelTriggerRun(e);
    }
}

} // namespace kelvra
