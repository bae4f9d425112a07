/*
 * Turns the point chains of level objects into line segments and sprite frames.
 * LevelObjectsDrawVisible asks the grid for the objects at the picture's centre and hands them one
 * by one to LevelObjectDraw, which fills the shared pass with offsets before its helpers run.
 * Points are linked through kNext and kPrev in one int array, with positions in 24.8 relative to
 * the object's grid cell. Walks along kNext stop at -1 or after kChainPointCount steps, so a list
 * that loops cannot hang the painter.
 */
#include "game/world/paint/LevelObjectPaint.h"

#include <cstdlib>

#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/objects/ChainSegmentDraw.h"
#include "game/world/objects/LevelObjectsInternal.h"
#include "game/world/paint/PaintState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

namespace {

constexpr int32_t kLinkRunSprite = 16, kHookSprite = 18, kTimedAnchorSprite = 35;
constexpr int32_t kPlainShade = -1;
constexpr int32_t kHookKind = 7, kBlinkKind = 9, kSagKind = 5;
constexpr int32_t kRunLineStyle = 5;
constexpr int32_t kRingColour = 0x00F3FF;
constexpr int32_t kHeroPullState = 45;

// Where the painter is: the view and the offsets of the object being drawn, and the next link frame.
struct Pass {
    int32_t viewX = 0, viewY = 0;
    // The view minus the origin of the object's grid cell: taking it off a cell-relative point
    // gives the screen point.
    int32_t offX = 0, offY = 0;
    int32_t linkFrame = 0;
    bool hasLook = true; // a hook whose look the table holds
};
// Refilled for each object by LevelObjectDraw; a helper called without that would paint with the
// previous object's offsets.
Pass pass;

int32_t screenX(int32_t point, int32_t offX) {
    // Adding 128 rounds to the nearest pixel: 1408, which is 5.5, becomes 6, and with offX 2 the
    // screen x is 4.
    return ((pts()[point + cpt::kX] + 128) >> 8) - offX;
}
int32_t screenY(int32_t point, int32_t offY) {
    return ((pts()[point + cpt::kY] + 128) >> 8) - offY;
}
bool hidden(int32_t point) {
    return (pts()[point + cpt::kFlags] & cpt::kHidden) != 0;
}

int32_t tableValue(const IntArray* table, int32_t i, int32_t absent) {
    return table && i >= 0 && i < table->length() ? (*table)[i] : absent;
}

// The hook's look: false (reported once) when the look table does not hold it.
bool hookLook(int32_t object, int32_t& style, int32_t& frame) {
    // The looks are pairs of style and frame, so look 3 reads entries 6 and 7. For a hook,
    // kAttachPoint holds the look's number.
    const IntArray* looks = world().tables.hookLooks;
    const int32_t look = objWord(object, lobj::kAttachPoint);
    if (looks && look >= 0 && look * 2 + 1 < looks->length()) {
        style = (*looks)[look * 2];
        frame = (*looks)[look * 2 + 1];
        return true;
    }
    LevelObjectStatics& s = levelObjectState();
    if (!s.hookLookReported) {
        s.hookLookReported = 1;
        DebugPrintf("level objects: hook %d has look %d, which the look table does not hold\n", object, look);
    }
    style = 0;
    frame = -1;
    return false;
}

// The link sprite of a style (chainKindSprites holds its slot plus one), or null.
ASprite* linkSprite(int32_t style, int32_t& slot) {
    // Both a stored 0 and an absent entry become slot -1, which means no sprite.
    slot = tableValue(world().tables.chainKindSprites, style, 0) - 1;
    return slot >= 0 ? levelSprite(slot) : nullptr;
}

bool onPicture(int32_t x, int32_t y) {
    return x >= 0 && x < PlayPictureWidth() && y >= 0 && y < PlayPictureHeight();
}

bool pointOnPicture(int32_t point) {
    return onPicture(screenX(point, pass.offX), screenY(point, pass.offY));
}

// Where the program paints only what it can see: an object of kind 1, 5 or 6 needs one of its chain
// points on the picture; any other, the line from its first to its last point touching it.
bool objectVisible(int32_t object, int32_t kind) {
    if (!gameValues().worldView.paintVisibleOnly) return true;
    const int32_t first = objWord(object, lobj::kFirstPoint), last = objWord(object, lobj::kLastPoint);
    if (kind == 1 || kind == 5 || kind == 6) {
        // One point on the picture is enough, so the walk ends at the first it finds.
        for (int32_t p = first, n = 0; p != -1 && n < kChainPointCount; p = pts()[p + cpt::kNext], ++n)
            if (pointOnPicture(p)) return true;
        return false;
    }
    // Without both ends there is no line to test, and the object counts as out of view.
    if (first < 0 || last < 0) return false;
    return SegmentRectTest(0, 0, PlayPictureWidth(), PlayPictureHeight(), screenX(first, pass.offX),
                           screenY(first, pass.offY), screenX(last, pass.offX),
                           screenY(last, pass.offY)) == 1;
}

void pointSegmentDraw(int32_t a, int32_t b, int32_t style, int32_t shade) {
    if (gameValues().worldView.paintVisibleOnly && !pointOnPicture(a) && !pointOnPicture(b)) return;
    ChainSegmentDraw(style, screenX(a, pass.offX), screenY(a, pass.offY), screenX(b, pass.offX),
                     screenY(b, pass.offY), shade);
}

// Frames 1 .. m - 1 over and over after the first point's frame 0; a cut piece goes on where its chain
// stopped because it starts from -paramB.
void pointSpriteDraw(int32_t point, int32_t style) {
    // Returns before linkFrame moves, so the frame pattern carries on unbroken past a hidden
    // point.
    if (hidden(point)) return;
    int32_t slot = 0;
    ASprite* sprite = linkSprite(style, slot);
    if (!sprite) return;
    // Leaves out the sprite's last frame, which endDraw uses as the end piece; slot 6 has a fixed
    // cycle of 5 instead.
    const int32_t m = slot == 6 ? 5 : sprite->getFrameCount() - 1;
    // A sprite with a single frame gives m = 0; leaving here also keeps the modulo below from
    // dividing by zero.
    if (m < 1) {
        CheckedFrameDraw(sprite, 0, screenX(point, pass.offX), screenY(point, pass.offY));
        return;
    }
    // With m = 5 the points take 0, 1, 2, 3, 4, then 5 wraps to 0 and is moved to 1. A piece that
    // starts from 7 begins with 7 % 5 = 2.
    if (pass.linkFrame >= m) {
        pass.linkFrame %= m;
        if (pass.linkFrame == 0) pass.linkFrame = 1;
    }
    CheckedFrameDraw(sprite, pass.linkFrame, screenX(point, pass.offX), screenY(point, pass.offY));
    ++pass.linkFrame;
}

// The anchor animation of a timed chain at its first point.
void timedAnchorDraw(int32_t object) {
    ASprite* sprite = levelSprite(kTimedAnchorSprite);
    if (!sprite) return;
    const int32_t first = objWord(object, lobj::kFirstPoint);
    const int32_t x = screenX(first, pass.offX), y = screenY(first, pass.offY);
    auto count = [&](int32_t anim) { return animExists(sprite, anim) ? sprite->getAFrameCount(anim) : 0; };
    switch (objWord(object, lobj::kParamC)) {
    case lobj::kTimedDown:
        CheckedAnimFrameDraw(sprite, 2, 0, x, y);
        break;
    case lobj::kTimedComingDown: {
        const int32_t c1 = count(1);
        // The further kTimer falls below kParamA * 80, the later the frame. With kParamA 50,
        // kTimer 3500 and 10 frames, (4000 - 3500) * 10 / 1000 gives frame 5; the next line caps
        // it at the last frame.
        const int32_t f = (objWord(object, lobj::kParamA) * 80 - objWord(object, lobj::kTimer)) * c1 / 1000;
        CheckedAnimFrameDraw(sprite, 1, f < c1 - 1 ? f : c1 - 1, x, y);
        break;
    }
    default: {
        // LevelObjectDraw lets only kTimedUp reach this case. ChainShorten's answer for 0 picks
        // the animation, which moves one frame for every two game frames.
        const int32_t anim = ChainShorten(object, 0) ? 0 : 3;
        const int32_t c = count(anim);
        // A missing animation counts 0 frames and must not reach the modulo.
        if (c > 0) CheckedAnimFrameDraw(sprite, anim, (zrlib().frameCount / 2) % c, x, y);
        break;
    }
    }
}

void endDraw(int32_t point, int32_t style, int32_t hookFrame) {
    if (hidden(point)) return;
    const int32_t owner = pts()[point + cpt::kOwner];
    const int32_t sx = screenX(point, pass.offX), sy = screenY(point, pass.offY);
    Graphics* g = zrlib().currentGraphics;
    if (style == 11 || style == 12) {
        const int32_t paramC = objWord(owner, lobj::kParamC);
        // A negative kParamC names an entity: -1 is entity 0 and -4 is entity 3. Other values end
        // the line in a plain disc.
        if (paramC < 0) {
            const ObjectArray* entities = entityTable().entities;
            const int32_t i = -paramC - 1;
            auto* creature =
                entities && i < entities->length() ? static_cast<cEntity*>((*entities)[i]) : nullptr;
            if (!entities || i >= entities->length()) ReportPaintIndex("line creature", i);
            // An empty entity slot draws nothing and is not reported, unlike an index outside the
            // table.
            if (creature) {
                const bool raised =
                    creature->params && creature->params->length() > 0 && (*creature->params)[0] == 4;
                CheckedFrameDraw(creature->sprite, raised ? 24 : 23, sx, sy);
            }
        } else if (g) {
            // The disc is half a tile across and centred on the point: with 24-pixel tiles it is
            // 12 wide and starts 6 left of sx. Its colour is the first of the style's three table
            // entries.
            const int32_t ts = PlayMapTileSize();
            g->setColor(tableValue(world().tables.chainColours, style * 3, 0));
            g->fillArc(sx - ts / 4, sy - ts / 4, ts / 2, ts / 2, 0, 360);
        }
        return;
    }
    if (style == kHookKind) {
        CheckedFrameDraw(levelSprite(kHookSprite), hookFrame, sx, sy);
        const cEntity* hero = entityTable().heroEntity;
        if (!hero || hero->state == kHeroPullState) return;
        // The hero's position needs only the view taken off, while a chain point also needs its
        // cell's origin added; mixing the two offsets would misplace the ring.
        const int32_t hx = ((hero->x + 128) >> 8) - pass.viewX, hy = ((hero->y + 128) >> 8) - pass.viewY;
        // The distance is the sum of both axes: a hero 30 right of and 40 below the hook is 70
        // away. The ring shows from grabRingNear to grabRingFar, both included.
        const int32_t d = std::abs(hx - sx) + std::abs(hy - sy);
        const WorldPaintValues& v = gameValues().worldPaint;
        if (d >= v.grabRingNear && d <= v.grabRingFar) GrabRingDraw(sx, sy);
        return;
    }
    int32_t slot = 0;
    if (ASprite* sprite = linkSprite(style, slot))
        CheckedFrameDraw(sprite, sprite->getFrameCount() - 1, sx, sy);
}

// The divisor is 0 when, for instance, the hero holds a chain of a single point; the frames then
// do not step.
int32_t stepOrZero(int32_t numerator, int32_t divisor) {
    return divisor != 0 ? numerator / divisor : 0;
}

// Kind 5: the frames climb from 0 at both ends toward the point the hero holds.
void sagFramesDraw(int32_t object) {
    const int32_t first = objWord(object, lobj::kFirstPoint);
    const cEntity* hero = entityTable().heroEntity;
    const int32_t h = hero ? hero->heldSegment : -1;
    // heldSegment is an offset into the point array, so it must be a multiple of kChainPointInts,
    // lie inside the array and belong to this object. Otherwise the whole run stays on frame 0.
    const bool held = hero && hero->onLevelObject && h >= 0 && h % kChainPointInts == 0 &&
                      h + kChainPointInts <= pts().length() && pts()[h + cpt::kOwner] == object;
    const int32_t ox = pass.offX, oy = pass.offY;
    if (!held) {
        ChainPointsDraw(first, -1, 0, 0, 0, ox, oy);
        return;
    }
    const ASprite* s16 = levelSprite(kLinkRunSprite);
    const int32_t fc = s16 ? s16->getFrameCount() : 0;
    if (fc < 1) return;
    // k counts the points before the held one and n those after it: holding the fifth of 11 points
    // gives k = 4 and n = 6.
    int32_t k = 0;
    for (int32_t p = first; p != -1 && p != h && k < kChainPointCount; p = pts()[p + cpt::kNext])
        ++k;
    const int32_t n = objWord(object, lobj::kPointCount) - k - 1;
    // The shorter side is in front and has fewer points than the sprite has frames. It climbs a
    // whole frame per point, and the longer side comes down from the same height. With k = 4, n =
    // 6 and 8 frames, the front shows 0, 1, 2, 3, and the held point starts at 4 and falls by 170
    // / 256 per point to 0.
    if (k / fc == 0 && k < n) {
        ChainPointsDraw(first, h, 256, 0, 0, ox, oy);
        ChainPointsDraw(h, -1, -stepOrZero(k * 256, n), -256, k, ox, oy);
    } else if (n / fc == 0) {
        // The mirror image: the side behind the held point falls a whole frame per point from n,
        // and the front climbs to n in smaller steps.
        ChainPointsDraw(h, -1, -256, -stepOrZero(n * 256, k), n, ox, oy);
        ChainPointsDraw(first, h, stepOrZero(n * 256, k), 0, 0, ox, oy);
    } else {
        // Both sides have at least fc points, so the full range of frames is spread over each.
        // With 8 frames and k = 16 the step is 128, half a frame per point, and the held point
        // gets the last frame.
        ChainPointsDraw(first, h, stepOrZero(fc * 256, k), 0, 0, ox, oy);
        ChainPointsDraw(h, -1, -stepOrZero(fc * 256, n), 0, fc - 1, ox, oy);
    }
}

// The frame's first marker, the point a connecting line of the run meets; (0, 0) without one.
void firstMarker(const ASprite* sprite, int32_t frame, int32_t& mx, int32_t& my) {
    mx = my = 0;
    // Asking for the count first keeps a frame without markers from reaching getFrameMarkers.
    if (sprite->countFrameMarkers(frame, -1) <= 0) return;
    if (const IntArray* m = sprite->getFrameMarkers(frame, nullptr, false, -1)) {
        mx = (*m)[0];
        my = (*m)[1];
    }
}

} // namespace

void LevelObjectsDrawVisible(int32_t viewX, int32_t viewY) {
    LevelObjectStatics& s = levelObjectState();
    // The query rectangle is the single point at the picture's centre, so only objects the grid
    // files there are painted.
    const int32_t x = viewX + PlayPictureWidth() / 2, y = viewY + PlayPictureHeight() / 2;
    s.levelObjectListCount =
        s.levelObjectGrid ? GridQueryRect(s.levelObjectGrid, x, y, x, y, s.levelObjects) : 0;
    // The ids are read from the world's shared result list while painting, so nothing in the loop
    // may rewrite it.
    const ShortArray* list = world().grid.gridLinksResult;
    for (int32_t i = 0; list && i < s.levelObjectListCount && i < list->length(); ++i)
        LevelObjectDraw((*list)[i], viewX, viewY);
}

void LevelObjectDraw(int32_t object, int32_t viewX, int32_t viewY) {
    const int32_t cell = objWord(object, lobj::kGridCell);
    pass.viewX = viewX;
    pass.viewY = viewY;
    // Must be set before objectVisible, which already converts points with these offsets.
    pass.offX = viewX - LevelObjectCellOriginX(cell);
    pass.offY = viewY - LevelObjectCellOriginY(cell);
    const int32_t kind = objWord(object, lobj::kKind);
    if (!objectVisible(object, kind)) return;
    int32_t style = kind, hookFrame = -1;
    // hookLook replaces a hook's style with that of its look. Without a look the style is 0, and
    // the segments are still painted.
    pass.hasLook = kind != kHookKind || hookLook(object, style, hookFrame);
    if (kind == kBlinkKind && objWord(object, lobj::kParamA) == 1) return;

    const int32_t first = objWord(object, lobj::kFirstPoint), last = objWord(object, lobj::kLastPoint);
    const int32_t shade = objWord(object, lobj::kDisplayState);
    // Each step draws from p to its successor, so the walk stops at the last point: 5 points make
    // 4 segments.
    for (int32_t p = first, n = 0; p != -1 && p != last && n < kChainPointCount;
         p = pts()[p + cpt::kNext], ++n)
        pointSegmentDraw(p, pts()[p + cpt::kNext], style, shade);

    const int32_t paramB = objWord(object, lobj::kParamB);
    pass.linkFrame = paramB < 0 ? -paramB : 0;
    const int32_t paramC = objWord(object, lobj::kParamC);
    if (paramC == lobj::kTimedDown || paramC == lobj::kTimedUp || paramC == lobj::kTimedComingDown) {
        timedAnchorDraw(object);
    } else {
        const int32_t level = levels().play.currentLevel;
        // On levels 4 and 5 the link sprites are left out; segments and end pieces still show.
        if (level != 4 && level != 5)
            for (int32_t p = first, n = 0; p != -1 && n < kChainPointCount; p = pts()[p + cpt::kNext], ++n)
                pointSpriteDraw(p, style);
    }

    // By now a hook's style is that of its look, so its end piece has to be chosen by kind.
    const int32_t endStyle = kind == kHookKind ? kHookKind : style;
    const bool hasEnd = endStyle == 7 || endStyle == 8 || endStyle == 11 || endStyle == 12;
    // A hook without a look has no end piece and no ring.
    if (hasEnd && last != -1 && pass.hasLook) endDraw(last, endStyle, hookFrame);
    if (kind == kSagKind) sagFramesDraw(object);
}

void ChainPointsDraw(int32_t first, int32_t end, int32_t step, int32_t frameOffset, int32_t startFrame,
                     int32_t offX, int32_t offY) {
    ASprite* s16 = levelSprite(kLinkRunSprite);
    const int32_t fc = s16 ? s16->getFrameCount() : 0;
    if (fc < 1 || first < 0) return;
    const IntArray& c = pts();
    // The frame that the point before `first` was painted with, so a run starting in mid-chain
    // joins its line to the right marker. From startFrame 4 with frameOffset -256 it is frame 3.
    const int32_t startPrevFrame = (startFrame * 256 + 128 + frameOffset) >> 8;
    // Round 0 draws the connecting lines and round 1 the frames, so no line of the run covers a
    // link.
    for (int32_t round = 0; round < 2; ++round) {
        int32_t f = startFrame * 256;
        int32_t prevFrame = startPrevFrame;
        int32_t prev = c[first + cpt::kPrev];
        for (int32_t p = first, n = 0; p != -1 && p != end && n < kChainPointCount;
             p = c[p + cpt::kNext], ++n) {
            // prev and prevFrame stay as they are too, so the next line runs from the last shown
            // point straight across the hidden ones.
            if (hidden(p)) continue;
            const int32_t frame = (f + 128) >> 8;
            const int32_t x = ((c[p + cpt::kX] + 128) >> 8) - offX, y = ((c[p + cpt::kY] + 128) >> 8) - offY;
            if (round == 0 && prev != -1) {
                int32_t pmx = 0, pmy = 0, mx = 0, my = 0;
                if (prevFrame >= 0 && prevFrame < fc) firstMarker(s16, prevFrame, pmx, pmy);
                if (frame >= 0 && frame < fc) firstMarker(s16, frame, mx, my);
                ChainSegmentDraw(kRunLineStyle, ((c[prev + cpt::kX] + 128) >> 8) - offX + pmx,
                                 ((c[prev + cpt::kY] + 128) >> 8) - offY + pmy, x + mx, y + my, kPlainShade);
            } else if (round == 1) {
                CheckedFrameDraw(s16, frame, x, y);
            }
            prevFrame = frame;
            prev = p;
            f += step;
            if (f < 0) f = 0;
            // Holds the rounded frame within the sprite: with 8 frames, f = 1950 would round to 8
            // and is set back to 1792, frame 7.
            if (((f + 128) >> 8) >= fc) f = (fc - 1) * 256;
        }
    }
    if (c[first + cpt::kPrev] != -1)
        CheckedFrameDraw(s16, startPrevFrame, ((c[first + cpt::kX] + 128) >> 8) - offX,
                         ((c[first + cpt::kY] + 128) >> 8) - offY);
}

void GrabRingDraw(int32_t x, int32_t y) {
    Graphics* g = zrlib().currentGraphics;
    if (!g) return;
    // Frames 0 and 1 give 8, frames 6 and 7 give 5, and frame 8 starts again at 8.
    const int32_t r = 8 - ((zrlib().frameCount / 2) & 3);
    g->setColor(kRingColour);
    g->drawArc(x - r, y - r, 2 * r, 2 * r, 0, 360);
}

} // namespace kelvra
