/*
 * Applies the level's kill and bounds zones to the hero and paints its feature zones. Both paths
 * query the grid at a single point, then turn the links left in the shared world().grid result
 * into record offsets, so those links must be read before another grid query replaces them. The
 * hero pass rebuilds the bounds union from empty and then steps the animation phase, which the
 * frame and column painters read through a Painter built on each call.
 */
#include "game/world/features/LevelZones.h"

#include <algorithm>

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/world/WorldLengths.h"
#include "game/world/WorldState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

using namespace zone;

constexpr int32_t kBoundsFlag = 12;
constexpr int32_t kDeadState = 4;
constexpr int32_t kPassThroughState = 34;

int32_t word(int32_t z, int32_t w) {
    return (*features().zoneTable)[z + w];
}
// A found zone, or -1 when the link does not name a whole record.
int32_t found(int32_t i) {
    // A record must start on a multiple of 8 and fit in the table: with 24 shorts, 16 is accepted,
    // while 20 and 24 give -1.
    const int32_t z = (*world().grid.gridLinksResult)[i];
    const ShortArray* table = features().zoneTable;
    return z >= 0 && z % kZoneWords == 0 && z + kZoneWords <= table->length() ? z : -1;
}
int32_t queryAt(int32_t x, int32_t y) {
    FeatureTables& f = features();
    return f.zoneGrid ? GridQueryRect(f.zoneGrid, x, y, x, y, f.zoneTable) : 0;
}

// The painters' common state: the feature sprite, the graphics, the view and canvas sizes and the phase.
struct Painter {
    ASprite* sprite = levelSprite(kZoneFeatureSpriteSlot);
    Graphics* g = zrlib().currentGraphics;
    int32_t canvasW = zrlib().screenWidth, canvasH = zrlib().screenHeight;
    int32_t viewW = PlayPictureWidth(), viewH = PlayPictureHeight();
    int32_t c = world().tables.zoneAnimCounter & 3;

    // has() and the size helpers dereference the sprite, so each painter returns on a false result
    // here before calling them.
    bool ready() const { return sprite && g; }
    bool has(int32_t frame) const { return frame >= 0 && frame < sprite->m_frameCount; }
    int32_t width(int32_t frame) const { return has(frame) ? sprite->getFrameWidth(frame) : 0; }
    int32_t height(int32_t frame) const { return has(frame) ? sprite->getFrameHeight(frame) : 0; }
    void draw(int32_t frame, int32_t x, int32_t y, bool mirrored = false) const {
        if (has(frame)) SpriteFrameDraw(sprite, g, frame, x, y, mirrored ? 1 : 0, 0, 0);
    }
    // Clamping keeps the clip height within the canvas; a zone ending above the screen gets height
    // 0.
    void clipToBottom(int32_t bottom) const { g->setClip(0, 0, canvasW, std::clamp(bottom, 0, canvasH)); }
    void restoreClip() const { g->setClip(0, 0, canvasW, canvasH); }
    // Rows from `row` that lie wholly above the screen are skipped, each stepping the phase as if drawn.
    static void skipRowsAbove(int32_t& row, int32_t& phase, int32_t step, int32_t bottom) {
        // Stepping the phase along with the row keeps the pattern fixed to the zone while it
        // scrolls. With step 16, row -50 and phase 1 become row -2 and phase 0 after three steps.
        // The step must be positive or the loop may not end.
        while (row < bottom && row + step <= 0) {
            phase = (phase + 1) & 3;
            row += step;
        }
    }
    // The last row drawn is at most one step below the screen's bottom.
    int32_t stopLimit(int32_t bottom, int32_t step) const {
        // Shortens the run by whole steps: bottom 500, step 16 and a view height of 320 give 324.
        // Callers pass a positive step, since zero would loop forever on a tall zone.
        int32_t stop = bottom;
        while (stop - step > viewH)
            stop -= step;
        return stop;
    }
};

} // namespace

// The extremes are set the wrong way round so that the first zone's min and max take over its own
// edges. The hero's flag is dropped too, and returns only if a bounds zone applies again.
void ZoneBoundsReset() {
    if (cEntity* hero = entityTable().heroEntity) EntityClearFlag(hero, kBoundsFlag);
    FeatureTables& f = features();
    f.zoneBoundsLeft = PlayMapWidth();
    f.zoneBoundsRight = 0;
    f.zoneBoundsTop = PlayMapHeight();
    f.zoneBoundsBottom = 0;
}

void HeroZoneChecks() {
    if (!features().zoneTable) return;
    ZoneBoundsReset();
    if (const cEntity* hero = entityTable().heroEntity) {
        const int32_t left = hero->boxLeft, top = hero->boxTop;
        const int32_t width = hero->boxRight - left, height = hero->boxBottom - top;
        const int32_t n = queryAt(left, top);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t z = found(i);
            if (z >= 0 && RectsOverlap(word(z, kX), word(z, kY), word(z, kWidth), word(z, kHeight), left, top,
                                       width, height))
                ZoneAttributeApply(z);
        }
    }
    // Reached without a hero as well, so the feature zones keep animating.
    ZoneAnimCounterStep();
}

void ZoneAttributeApply(int32_t z) {
    cEntity* hero = entityTable().heroEntity;
    if (!hero || !features().zoneTable) return;
    switch (ZoneAttributeGet(z)) {
    case kKill:
        // A hero already in the dead state is not asked to enter it again on every frame it stays
        // in the zone.
        if (hero->state != kPassThroughState && hero->state != kDeadState)
            EntityRequestState(hero, kDeadState);
        break;
    case kBounds:
        HeroZoneBoundsApply(z);
        break;
    default:
        break;
    }
}

void HeroZoneBoundsApply(int32_t z) {
    cEntity* hero = entityTable().heroEntity;
    if (!hero || !features().zoneTable) return;
    // Hero positions carry 8 fraction bits; adding 128 first rounds to the nearest pixel, so 1000
    // becomes 4 rather than 3.
    const int32_t heroY = jint::add(hero->y, 128) >> 8;
    const int32_t x = word(z, kX), y = word(z, kY);
    // With a reach of 128 and the hero at y 300, a zone whose top is below 172 on the screen, say
    // 200, is skipped and leaves both flag and union as they were.
    if (y > heroY - worldLengths().zoneBoundsReach && hero->state != 15 && hero->state != 16) return;
    EntitySetFlag(hero, kBoundsFlag);
    FeatureTables& f = features();
    // Overlapping zones widen the limits instead of replacing them: x 100 width 50 and x 130 width
    // 80 together give left 100 and right 210.
    f.zoneBoundsLeft = std::min(f.zoneBoundsLeft, x);
    f.zoneBoundsTop = std::min(f.zoneBoundsTop, y);
    f.zoneBoundsRight = std::max(f.zoneBoundsRight, x + word(z, kWidth));
    f.zoneBoundsBottom = std::max(f.zoneBoundsBottom, y + word(z, kHeight));
}

int32_t ZoneAttributeGet(int32_t z) {
    return word(z, kCode) & 0xFF;
}

int32_t ZoneFeatureKindGet(int32_t z) {
    // The word is a signed short, so the mask removes sign bits dragged in by the shift. A word of
    // 1293 (0x050D) splits into code 13 and kind 5.
    return (word(z, kCode) >> 8) & 0xFF;
}

void ZoneAnimCounterStep() {
    int32_t& counter = world().tables.zoneAnimCounter;
    counter = (counter + 1) & 3;
}

void ZonesClear() {
    features().zoneTable = nullptr;
    features().zoneGrid = nullptr;
}

int32_t ZonesQueryAt(int32_t x, int32_t y) {
    return features().zoneTable ? queryAt(x, y) : 0;
}

int32_t ZoneFoundAt(int32_t i) {
    return features().zoneTable ? found(i) : -1;
}

void ZoneFeaturesDraw(int32_t layer) {
    if (!features().zoneTable || layer < 2 || layer > 4) return;
    const int32_t viewX = PlayMapViewX(), viewY = TileLayerOrigin(kPlayMapLayer);
    const int32_t n = queryAt(viewX, viewY);
    // Layer 2 paints its tiled fills under its columns and framed areas.
    const int32_t passes = layer == 2 ? 2 : 1;
    // Links come in grid order, so a single pass could lay a fill over a column or frame painted
    // earlier.
    for (int32_t pass = 0; pass < passes; ++pass) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t z = found(i);
            if (z < 0 || ZoneAttributeGet(z) != kFeature) continue;
            const int32_t x = word(z, kX) - viewX, y = word(z, kY) - viewY;
            const int32_t w = word(z, kWidth), h = word(z, kHeight);
            const int32_t kind = ZoneFeatureKindGet(z);
            if (layer == 2 && pass == 0) {
                if (kind == 3) FeatureAreaTileDraw(x, y, w, h);
            } else if (layer == 2) {
                if (kind == 5 || kind == 6) ZoneColumnDraw(x, y, w, h, kind == 5);
                if (kind == 0) ZoneFramedAreaDraw(x, y, w, h);
            } else if (layer == 3 && kind == 2) {
                FeatureAreaTileDraw(x, y, w, h);
            } else if (layer == 4 && kind == 1) {
                ZoneFramedAreaDraw(x, y, w, h);
            }
        }
    }
}

void ZoneColumnDraw(int32_t x, int32_t y, int32_t width, int32_t height, bool mirrored) {
    const Painter p;
    if (!p.ready()) return;
    // The mirrored column hangs from the zone's right edge, the plain one from its left.
    const int32_t cx = mirrored ? x + width : x, bottom = y + height;
    p.clipToBottom(bottom);
    p.draw(26 + p.c, cx, y, mirrored);
    const int32_t step = p.height(34);
    if (step > 0) {
        // Body rows begin under the top piece, and each row shows the next frame: phase 2 gives
        // 36, 37, 34, 35 and round again.
        int32_t row = y + p.height(26), phase = p.c;
        Painter::skipRowsAbove(row, phase, step, bottom);
        const int32_t stop = p.stopLimit(bottom, step);
        for (; row < stop; row += step, phase = (phase + 1) & 3)
            p.draw(34 + phase, cx, row, mirrored);
    }
    // The bottom piece starts exactly at the clipped edge, so it would be cut away if the clip
    // were not lifted first.
    p.restoreClip();
    p.draw(30 + p.c, cx, bottom, mirrored);
}

void ZoneFramedAreaDraw(int32_t x, int32_t y, int32_t width, int32_t height) {
    const Painter p;
    if (!p.ready()) return;
    // Sizes are measured on the first frame of a group and used for all four phases, so the frames
    // of a group are expected to match in size.
    const int32_t tw = p.width(0), rh = p.height(0), th = p.height(12);
    const int32_t right = x + width, bottom = y + height, c = p.c;
    p.clipToBottom(bottom);
    if (y < p.viewH && y + th >= 0) {
        p.draw(12 + c, x, y);
        p.draw(12 + c, right, y, true);
        for (int32_t cx = x + tw; tw > 0 && cx < right - tw; cx += tw)
            if (cx <= p.viewW && cx + tw >= 0) p.draw(8 + c, cx, y);
    }
    if (rh > 0) {
        // rowPhase belongs to the first visible row and is kept apart from the running phase,
        // because the sides and every inner column restart from it.
        int32_t firstRow = y + th, rowPhase = c;
        Painter::skipRowsAbove(firstRow, rowPhase, rh, bottom);
        const int32_t stop = p.stopLimit(bottom, rh);
        int32_t phase = rowPhase;
        for (int32_t row = firstRow; row < stop; row += rh) {
            p.draw(4 + phase, x, row);
            p.draw(4 + phase, right, row, true);
            phase = (phase + 1) & 3;
        }
        if (tw > 0) {
            // Columns wholly left of the screen are skipped in whole tiles: x -100 with 24 pixel
            // tiles starts at -76 and ends up at -4. No phase moves, as it depends on the row
            // alone.
            int32_t firstColumn = x + tw;
            while (firstColumn + tw < 0)
                firstColumn += tw;
            int32_t columnStop = right - tw;
            while (columnStop - tw > p.viewW)
                columnStop -= tw;
            for (int32_t cx = firstColumn; cx < columnStop; cx += tw) {
                // Restarting here gives all tiles of one row the same phase as the side pieces
                // beside them.
                phase = rowPhase;
                for (int32_t row = firstRow; row < stop; row += rh, phase = (phase + 1) & 3)
                    p.draw(phase, cx, row);
            }
        }
    }
    p.restoreClip();
    if (bottom >= 0 && bottom <= p.viewH) {
        p.draw(20 + c, x + tw, bottom, true);
        p.draw(20 + c, right - tw, bottom);
        int32_t phase = c;
        // The phase advances even for pieces that are not drawn, so scrolling does not shift the
        // pattern along the edge.
        for (int32_t cx = x + tw; tw > 0 && cx < right - tw; cx += tw, phase = (phase + 1) & 3)
            if (cx <= p.viewW && cx + tw >= 0) p.draw(16 + phase, cx, bottom);
    }
}

void FeatureAreaTileDraw(int32_t x, int32_t y, int32_t width, int32_t height) {
    const Painter p;
    if (!p.ready() || !RectsOverlap(x, y, width, height, 0, 0, p.canvasW, p.canvasH)) return;
    const int32_t tw = p.width(0), th = p.height(0), frames = p.sprite->getFrameCount();
    if (frames <= 0) return;
    // The second remainder keeps the index in range for a negative counter: -1 with 4 frames gives
    // 3.
    const int32_t frame = ((zrlib().frameCount % frames) + frames) % frames;
    // Tiles are laid whole from the top-left corner, and this clip trims those that stick out at
    // the right and bottom.
    p.g->setClip(x, y, width, height);
    // The size tests stop a zero-sized frame from looping without end.
    for (int32_t tx = x; tw > 0 && th > 0 && tx < x + width; tx += tw) {
        if (tx > p.viewW || tx + tw < 0) continue;
        for (int32_t ty = y; ty < y + height; ty += th)
            if (ty <= p.viewH && ty + th >= 0) p.draw(frame, tx, ty);
    }
    p.restoreClip();
}

} // namespace kelvra
