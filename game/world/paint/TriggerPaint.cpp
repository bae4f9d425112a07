/*
 * Looks up the trigger records at the middle of the view and draws each according to its kind.
 * Record positions are map pixels, and the painters subtract the view's corner; the markers stand
 * on the bottom centre of their rectangle. Kinds 1, 20 and -20 share one marker sprite whose
 * palette persists between draws, so each sets it before drawing. Kind 5 is more than a picture:
 * painting it advances the platform record's counter and can end its state, so it should be
 * painted once a frame.
 */
#include "game/world/paint/TriggerPaint.h"

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/script/WorldAnims.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/features/AttachZones.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/paint/PaintState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

constexpr int32_t kMarkerSprite = 12, kPlatformSprite = 14, kBarrierSprite = 27, kEntrySprite = 30;
constexpr int32_t kHoldAnim = 17, kHoldLabel = 6, kHeroHoldState = 48;
constexpr int32_t kPlatformState = 1, kPlatformY = 6, kPlatformCounter = 8, kPlatformInts = 9;

void setPalette(ASprite* sprite, int32_t p) {
    // A sprite without that palette keeps its present one.
    if (sprite && sprite->m_paletteCount > p) sprite->setPalette(p);
}

int32_t aframes(ASprite* sprite, int32_t anim) {
    return animExists(sprite, anim) ? sprite->getAFrameCount(anim) : 0;
}

bool touchesHero(int32_t x, int32_t y, int32_t width, int32_t height) {
    const cEntity* h = entityTable().heroEntity;
    // The hero's box is stored as edges, so width and height are taken as differences. True
    // implies that there is a hero.
    return h && RectsOverlap(x, y, width, height, h->boxLeft, h->boxTop, h->boxRight - h->boxLeft,
                             h->boxBottom - h->boxTop) != 0;
}

} // namespace

void TriggerObjectsDraw() {
    TriggerTables& t = levelLoad().triggers;
    ShortArray* table = t.triggerTable;
    if (!table || !t.triggerGrid) return;
    const int32_t viewX = TileLayerViewX(kPlayMapLayer), viewY = TileLayerOrigin(kPlayMapLayer);
    const int32_t cx = viewX + PlayPictureWidth() / 2, cy = viewY + PlayPictureHeight() / 2;
    // Both corners are the same point, so the query asks about the view's centre and not the whole
    // picture. The hits are read from the world's grid result, of which only the first n entries
    // count.
    const int32_t n = GridQueryRect(t.triggerGrid, cx, cy, cx, cy, table);
    const ShortArray* list = world().grid.gridLinksResult;
    for (int32_t i = 0; list && i < n && i < list->length(); ++i) {
        const int32_t e = (*list)[i];
        // Each hit is the word offset of a record in the table; one that would run past the end is
        // passed over.
        if (e < 0 || e + trigger::kWords > table->length()) continue;
        const int32_t x = (*table)[e + trigger::kX], y = (*table)[e + trigger::kY];
        const int32_t w = (*table)[e + trigger::kWidth], h = (*table)[e + trigger::kHeight];
        switch ((*table)[e + trigger::kKind]) {
        case 5:
            // This painter takes map coordinates and fetches the view itself.
            TriggerKind5Draw(e, x, y);
            break;
        case 8:
            AnimLoopDraw(levelSprite(kEntrySprite), 0, x, y);
            break;
        case 20:
            TriggerKind20Draw(x, y, w, h, viewX, viewY);
            break;
        case 4:
            TriggerKind4Draw(x, y, w, h, viewX, viewY);
            break;
        case -20:
            TriggerKindNeg20Draw(x, y, w, h, viewX, viewY);
            break;
        case 1:
        case -1:
            TriggerKind1Draw(x, y, w, h, viewX, viewY);
            break;
        default:
            break;
        }
    }
}

void TriggerKind1Draw(int32_t x, int32_t y, int32_t width, int32_t height, int32_t viewX, int32_t viewY) {
    ASprite* sprite = levelSprite(kMarkerSprite);
    // Undoes the palette left by an earlier marker.
    setPalette(sprite, 0);
    const EntityTable& e = entityTable();
    // Only the restart point the hero would come back to lights up; the palette stays for what follows.
    if (touchesHero(x, y, width, height) && e.checkpointX == (x + width / 2) << 8 &&
        e.checkpointY == (y + height) << 8)
        setPalette(sprite, 1);
    // The anchor is the middle of the rectangle's bottom edge. The checkpoint test above compares
    // this same point, before the view is subtracted, in 1/256 pixel: x = 96 and width 32 need a
    // checkpointX of 112 * 256 = 28672, exactly.
    CheckedFrameDraw(sprite, 0, x + width / 2 - viewX, y + height - viewY);
}

void TriggerKind4Draw(int32_t x, int32_t y, int32_t width, int32_t height, int32_t viewX, int32_t viewY) {
    const ObjectArray* sprites = world().level.featureSprites;
    // Without feature sprites the barrier is not drawn at all.
    if (!sprites || sprites->length() < 1) return;
    ASprite* sprite = levelSprite(kBarrierSprite);
    // The barrier waits until its images are built.
    if (!sprite || !sprite->m_moduleImageCache || sprite->m_moduleImageCache->length() == 0) return;
    CheckedFrameDraw(sprite, 0, x + width / 2 - viewX, y + height - viewY);
}

void TriggerKind20Draw(int32_t x, int32_t y, int32_t width, int32_t height, int32_t viewX, int32_t viewY) {
    ASprite* sprite = levelSprite(kMarkerSprite);
    setPalette(sprite, 0);
    const int32_t bx = x + width / 2 - viewX, by = y + height - viewY;
    if (touchesHero(x, y, width, height)) {
        setPalette(sprite, 1);
        // The hold count is used directly as the frame, so the marker follows the progress of the
        // hold; a count the animation has no frame for draws nothing.
        CheckedAnimFrameDraw(sprite, 2, world().tables.holdActionCount, bx, by);
        const cEntity* hero = entityTable().heroEntity;
        // hero needs no null check here, since touchesHero has just found it. The prompt stays
        // away once the hold has begun or while a sequence runs, and it is placed in map pixels at
        // the top of the rectangle, not at bx, by.
        if (hero->state != kHeroHoldState && !levels().play.sequenceActive)
            WorldAnimShow(kHoldAnim, kHoldLabel, x + width / 2, y, false);
        return;
    }
    CheckedAnimFrameDraw(sprite, 1, 0, bx, by);
    WorldAnimFind(kHoldAnim);
}

void TriggerKindNeg20Draw(int32_t x, int32_t y, int32_t width, int32_t height, int32_t viewX, int32_t viewY) {
    ASprite* sprite = levelSprite(kMarkerSprite);
    // Always the second palette, with no test for the hero.
    setPalette(sprite, 1);
    CheckedAnimFrameDraw(sprite, 4, 0, x + width / 2 - viewX, y + height - viewY);
}

void TriggerKind5Draw(int32_t entry, int32_t x, int32_t y) {
    const ShortArray* table = levelLoad().triggers.triggerTable;
    IntArray* records = levelLoad().triggers.fallingPlatformStates;
    const int32_t p = table ? (*table)[entry + trigger::kParam] : -1;
    // The whole record has to fit, because its state, height and counter are used below.
    if (!records || p < 0 || p + kPlatformInts > records->length()) {
        ReportPaintIndex("platform record", p);
        return;
    }
    IntArray& r = *records;
    ASprite* sprite = levelSprite(kPlatformSprite);
    // The record's height is in 1/256 pixel, rounded to the nearest. States 2, 3 and 4 draw there;
    // state 1 and the default use the trigger's own y.
    const int32_t recordY = (r[p + kPlatformY] + 128) >> 8;
    int32_t anim = 0, drawY = y, second = -1;
    switch (r[p + kPlatformState]) {
    case 1:
        anim = 2;
        break;
    case 2:
        // Two pictures at once: animation 3 travels with the record while animation 4 stays at the
        // trigger's y.
        anim = 3, drawY = recordY, second = 4;
        break;
    case 3:
        anim = 1, drawY = recordY;
        break;
    case 4:
        anim = 5, drawY = recordY;
        break;
    default:
        break;
    }
    const int32_t counter = ++r[p + kPlatformCounter];
    const int32_t count = aframes(sprite, anim);
    if (count < 1) return;
    // Halving the counter holds each frame for two draws: counters 6 and 7 both show frame 3.
    const int32_t aframe = (counter >> 1) % count;
    // Animation 5 ends on its last frame, and the platform returns to state 0. With 4 frames,
    // counter 6 gives frame 3 and triggers this. The frame is still drawn, as anim and aframe are
    // already set.
    if (r[p + kPlatformState] == 4 && aframe == count - 1) {
        r[p + kPlatformCounter] = 0;
        r[p + kPlatformState] = 0;
    }
    const int32_t viewX = TileLayerViewX(kPlayMapLayer), viewY = TileLayerOrigin(kPlayMapLayer);
    CheckedAnimFrameDraw(sprite, anim, aframe, x - viewX, drawY - viewY);
    // Runs on the same counter but wraps at its own frame count, so the two animations may differ
    // in length.
    if (const int32_t c2 = aframes(sprite, second); second >= 0 && c2 > 0)
        CheckedAnimFrameDraw(sprite, second, (counter >> 1) % c2, x - viewX, y - viewY);
}

} // namespace kelvra
