/*
 * Loads a level's anchor points, finds the one the hero should target and paints them.
 * AnchorGridCreate has to run first, because AnchorPointsRead files each record in that grid;
 * AnchorPointNearest and AnchorPointsDraw then query it and read the hits from the shared
 * gridLinksResult. Painting is also what moves a struck anchor through its recovery, so calling
 * the painter more or less often changes how long that takes.
 */
#include "game/world/pool/Anchors.h"

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pool/PoolState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/LittleEndian.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

using namespace anchor;

namespace {

constexpr int32_t kAnchorSprite = 4;
constexpr int32_t kAnimReady = 7, kAnimHeroTarget = 8, kAnimActive = 17, kAnimRecovery = 18;
constexpr int32_t kHeroTargetState = 19;
constexpr int32_t kRingColour = 0x00F3FF;

// Returns a reference into the table, so callers write states through it; the table must exist.
int16_t& word(int32_t offset, int32_t w) {
    return (*effectState().anchorPoints)[offset + w];
}

// The aframe count of the animation, 0 when the sprite lacks it.
int32_t aframes(ASprite* sprite, int32_t anim) {
    return animExists(sprite, anim) ? sprite->getAFrameCount(anim) : 0;
}

// Each frame is held for four counts: with 5 frames, counts 0 to 3 give frame 0, 16 to 19 give
// frame 4, and 20 starts again. A missing animation gives 0.
int32_t cycleFrame(int32_t counter, int32_t count) {
    return count > 0 ? (counter / 4) % count : 0;
}

void draw(ASprite* sprite, int32_t anim, int32_t aframe, int32_t x, int32_t y) {
    if (animExists(sprite, anim, aframe))
        SpriteAnimFrameDraw(sprite, zrlib().currentGraphics, anim, aframe, x, y, 0, 0, 0);
}

} // namespace

bool AnchorGridCreate() {
    // One cell of the program's picture.
    const WorldViewValues& v = gameValues().worldView;
    const int32_t w = v.anchorCellWidth, h = v.anchorCellHeight;
    effectState().anchorGrid = GridCreate(PlayMapWidth() / w + 1, PlayMapHeight() / h + 1, w, h);
    return effectState().anchorGrid != nullptr;
}

bool AnchorPointsRead(ByteArray* entry) {
    PoolStatics& p = effectState();
    p.anchorPoints = nullptr;
    // A level without an entry counts as success and simply has no anchors, while an entry without
    // a grid is a failure.
    if (!entry || !p.anchorGrid) return entry == nullptr;
    const int32_t count = entry->length() / kAnchorRecordBytes;
    p.anchorPoints = newShortArray(count * kAnchorWords);
    if (!p.anchorPoints) return false;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(entry->data());
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* r = b + i * kAnchorRecordBytes;
        const int32_t o = i * kAnchorWords;
        // The record's four shorts go to consecutive words from kX on: x, y, parameter and state.
        for (int32_t w = 0; w < 4; ++w)
            word(o, kX + w) = static_cast<int16_t>(le::s16(r + 2 * w));
        GridInsert(p.anchorGrid, p.anchorPoints, o, GridCellAt(p.anchorGrid, word(o, kX), word(o, kY)));
    }
    return true;
}

int32_t AnchorPointNearest(int32_t x, int32_t y) {
    PoolStatics& p = effectState();
    if (!p.anchorPoints || !p.anchorGrid) return -1;
    const int32_t n = GridQueryRect(p.anchorGrid, x, y, x, y, p.anchorPoints);
    int32_t best = -1, bestD = 0;
    bool bestBelow = false;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t o = (*world().grid.gridLinksResult)[i];
        const int32_t ax = word(o, kX), ay = word(o, kY);
        // The grid works in whole cells and can return anchors outside the picture, so each one is
        // tested against the screen.
        if (!PointOnScreen(ax, ay)) continue;
        const int32_t d = (x - ax) * (x - ax) + (y - ay) * (y - ay);
        // y grows downwards, so a larger y lies below; an anchor at the same height does not count
        // as below.
        const bool below = ay > y;
        if (best == -1 || (!below && (d < bestD || bestBelow))) {
            best = o;
            bestD = d;
            bestBelow = below;
        }
    }
    return best;
}

void AnchorPointsDraw(int32_t viewX, int32_t viewY) {
    PoolStatics& p = effectState();
    ASprite* sprite = levelSprite(kAnchorSprite);
    const int32_t frameCount = zrlib().frameCount;
    const int32_t f7 = cycleFrame(frameCount, aframes(sprite, kAnimReady));
    const int32_t f8 = cycleFrame(frameCount, aframes(sprite, kAnimHeroTarget));
    const int32_t count18 = aframes(sprite, kAnimRecovery);
    // One counter serves all recovering anchors. The frame is taken before the loop, so resetting
    // the counter inside it does not disturb anchors painted later in the same pass.
    const int32_t f18 = cycleFrame(p.anchorAnimCounter, count18);
    const int32_t n = p.anchorPoints && p.anchorGrid
                          ? GridQueryRect(p.anchorGrid, viewX, viewY, viewX, viewY, p.anchorPoints)
                          : 0;
    cEntity* hero = entityTable().heroEntity;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t o = (*world().grid.gridLinksResult)[i];
        const int32_t sx = word(o, kX) - viewX, sy = word(o, kY) - viewY;
        // The anchor the hero is using shows only the target animation. Skipping the switch also
        // leaves its state unchanged for this paint.
        if (o == p.heroAnchor && hero && hero->state == kHeroTargetState) {
            draw(sprite, kAnimHeroTarget, f8, sx, sy);
            continue;
        }
        switch (word(o, kState)) {
        case kReady: {
            draw(sprite, kAnimReady, f7, sx, sy);
            // The ring shrinks from radius 8 to 5, one pixel every two frames, and then jumps back
            // to 8.
            const int32_t r = 8 - ((frameCount / 2) & 3);
            ZRLib::setColor((kRingColour >> 16) & 0xFF, (kRingColour >> 8) & 0xFF, kRingColour & 0xFF);
            ZRLib::drawArc(sx - r, sy - r, 2 * r, 2 * r, 0, 360);
            break;
        }
        case kActive:
            draw(sprite, kAnimActive, f8, sx, sy);
            break;
        case kStruck: {
            // One frame in the struck palette, then the recovery.
            if (sprite) {
                // Levels 4 and 5 use palette 1 and the others palette 3; the count is tested first
                // so that a sprite with fewer palettes keeps its current one.
                const int32_t level = levels().play.currentLevel;
                if (level == 4 || level == 5) {
                    if (sprite->m_paletteCount >= 2) sprite->setPalette(1);
                } else if (sprite->m_paletteCount >= 4) {
                    sprite->setPalette(3);
                }
            }
            draw(sprite, kAnimActive, f8, sx, sy);
            // The other anchors are painted from the same sprite, so the palette has to go back to
            // 0 before the next one.
            if (sprite && sprite->m_paletteCount > 0) sprite->setPalette(0);
            word(o, kState) = kRecovering;
            break;
        }
        case kRecovering:
            draw(sprite, kAnimRecovery, f18, sx, sy);
            // The last recovery frame is painted once and the anchor becomes ready in the same
            // pass, so with 5 frames the change comes as the counter reaches 16.
            if (f18 == count18 - 1) {
                word(o, kState) = kReady;
                p.anchorAnimCounter = 0;
            }
            break;
        default:
            break;
        }
    }
    p.anchorAnimCounter += 1;
}

void AnchorPointsClear() {
    effectState().anchorPoints = nullptr;
    effectState().anchorGrid = nullptr;
}

} // namespace kelvra
