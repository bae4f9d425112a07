/*
 * Finds the ground under an entity and lays a two-part shadow on it. HeroShadowHalfDraw first
 * settles the cases where the entity stands on something other than map tiles, then walks down one
 * column, turns each collision code into a CodePiece and scales its fractions to pixels. The flat,
 * slope or step painter then picks an image by depth and places it through piece, which mirrors it
 * for the right half. The images are read from PaintStatics, and while they are missing nothing is
 * drawn. Callers pass map pixels to the Hero functions, but screen pixels to the three shape
 * painters.
 */
#include "game/world/paint/Shadows.h"

#include <algorithm>

#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/hero/Hero.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/features/Pendulums.h"
#include "game/world/map/PlayMap.h"
#include "game/world/paint/PaintState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Image.h"

namespace kelvra {

namespace {

// Values of the MIDP drawing interface: TOP | LEFT, and below it the TRANS_MIRROR transform.
constexpr int32_t kAnchorTopLeft = 20;
constexpr int32_t kMirror = 2;
constexpr int32_t kFlagGrounded = 1, kFlagOnPendulum = 14;
constexpr int32_t kCodeStop = 68, kFirstEmptyCode = 69;

Image* shadowImage(int32_t depth) {
    const ObjectArray* images = paintState().shadowImages;
    // With a divisor of 100, depths up to 49 take image 0, 50 to 99 image 1 and deeper ones image
    // 2. Negative depths, as in the feet's own row, clamp to image 0. The divisor must not be 0.
    const int32_t i = std::clamp(depth * 2 / gameValues().worldPaint.shadowDepthDivisor, 0, 2);
    return images && i < images->length() ? static_cast<Image*>((*images)[i]) : nullptr;
}

// The image holds the left half of a shadow. srcX counts in the unmirrored image, so its right
// edge is the side at the entity's centre for both halves.
void piece(Image* image, int32_t srcX, int32_t width, int32_t x, int32_t top, int32_t half) {
    ZRLib::drawRegionClipped(image, srcX, 0, width, image->getHeight(), half == 0 ? 0 : kMirror, x, top,
                             kAnchorTopLeft);
}

// The piece a collision code stands for: kind 0 none (go on), 1 level, 2 slope, 3 step, 4 stop.
struct CodePiece {
    int32_t kind = 0;
    int32_t a = 0, b = 0, direction = 0; // in units of ts / denominator
    int32_t denominator = 1;
};

CodePiece codePiece(int32_t code) {
    // Codes whose surface is the top of the cell. Codes 1 to 3 are level too, but lie that many
    // quarters of a tile lower.
    if (code == 0 || code == 24 || code == 25 || code == 66 || code == 67) return {1, 0, 0, 0, 4};
    if (code >= 1 && code <= 3) return {1, code, 0, 0, 4};
    // Ends the search without a shadow, whereas an empty code lets it go on to the cell below.
    if (code == kCodeStop) return {4};
    if (code >= kFirstEmptyCode || code < 0) return {};
    // Slopes and steps repeat their set at +22 and +42.
    int32_t c = code;
    // 46 to 65 and 26 to 45 both come down to 4 to 23, so 47 and 27 each act as 5. The level codes
    // 24, 25, 66 and 67 have already returned.
    if (c >= 46)
        c -= 42;
    else if (c >= 26)
        c -= 22;
    switch (c) {
    case 4:
        return {2, 1, 1, 1, 2};
    case 5:
        return {2, 1, 1, 0, 2};
    case 6:
        return {2, 2, 1, 1, 3};
    case 7:
        return {2, 1, 1, 1, 3};
    case 8:
        return {2, 1, 1, 0, 3};
    case 9:
        return {2, 2, 1, 0, 3};
    case 10:
        return {3, 3, 1, 1, 4};
    case 11:
        return {3, 2, 1, 1, 4};
    case 12:
        return {3, 1, 1, 1, 4};
    case 13:
        return {3, 1, 1, 0, 4};
    case 14:
        return {3, 2, 1, 0, 4};
    case 15:
        return {3, 3, 1, 0, 4};
    case 16:
        return {3, 4, 1, 1, 5};
    case 17:
        return {3, 3, 1, 1, 5};
    case 18:
        return {3, 2, 1, 1, 5};
    case 19:
        return {3, 1, 1, 1, 5};
    case 20:
        return {3, 1, 1, 0, 5};
    case 21:
        return {3, 2, 1, 0, 5};
    case 22:
        return {3, 3, 1, 0, 5};
    case 23:
        return {3, 4, 1, 0, 5};
    default:
        return {};
    }
}

// Whether column x lies over the ridden pendulum's bob frame.
bool overBob(const cEntity* entity, int32_t columnX) {
    const ShortArray* table = features().pendulumTable;
    const int32_t p = entity->pathIndex;
    if (!table || p < 0 || p + pendulum::kAnim >= table->length()) return false;
    ASprite* sprite = levelSprite(kPendulumSpriteSlot);
    const int32_t anim = (*table)[p + pendulum::kAnim];
    if (!animExists(sprite, anim)) return false;
    // The shared scratch rectangle; it is read right after it is filled.
    IntArray* bounds = PaintBounds();
    if (!bounds) return false;
    SpriteAnimFrameBounds(sprite, bounds, anim, 0, (*table)[p + pendulum::kBobX],
                          (*table)[p + pendulum::kBobY], 0);
    // Elements 0 and 2 are the left and right edges; both count as over the bob.
    return columnX >= (*bounds)[0] && columnX <= (*bounds)[2];
}

} // namespace

// The two columns are one tile apart, so the halves look at neighbouring columns and can land at
// different depths. With tiles of 32 and x = 100 they are columns 84 / 32 = 2 and 116 / 32 = 3.
// Both halves still meet at x.
void HeroShadowDraw(int32_t x, int32_t y, cEntity* entity) {
    const int32_t ts = PlayMapTileSize();
    HeroShadowHalfDraw(x, x - ts / 2, y, entity, ShadowHalf::kLeft);
    HeroShadowHalfDraw(x, x + ts / 2, y, entity, ShadowHalf::kRight);
}

// The hero painter's name for its shadow.
void HeroSideStripsDraw(int32_t x, int32_t bottom, cEntity* hero) {
    HeroShadowDraw(x, bottom, hero);
}

void HeroShadowHalfDraw(int32_t x, int32_t columnX, int32_t y, cEntity* entity, ShadowHalf half) {
    if (!entity) return;
    const int32_t ts = PlayMapTileSize();
    if (ts < 1) return;
    const int32_t column = columnX / ts;
    const int32_t start = TileCellIndex(column, y / ts);
    // One picture height below the feet, exclusive: ground further down gets no shadow.
    const int32_t end = TileCellIndex(column, (PlayPictureHeight() + y) / ts);
    // Only the hero can be grounded, and not while on a level object. The painters then hold the
    // shadow at the feet instead of at the computed surface.
    const int32_t grounded =
        entity == entityTable().heroEntity && entity->hasFlag(kFlagGrounded) && !entity->onLevelObject ? 1
                                                                                                       : 0;
    const int32_t sx = x - TileLayerViewX(kPlayMapLayer), sy = y - TileLayerOrigin(kPlayMapLayer);
    const int32_t h = static_cast<int32_t>(half);
    // Such an entity gets a level shadow directly at its feet, whatever the map holds below.
    if (entity->triggerIndex != -1) {
        ShadowFlatDraw(0, 0, sx, sy, h, grounded);
        return;
    }
    const int32_t columns = PlayMapColumns();
    if (start >= columns * PlayMapRows()) return;
    // Decided per half: a half whose column hangs past the bob's edge goes on to search the map.
    if (entity->hasFlag(kFlagOnPendulum) && entity->pathIndex != -1 && overBob(entity, columnX)) {
        ShadowFlatDraw(0, 0, sx, sy, h, grounded);
        return;
    }
    // The loop below advances by columns and would never end with 0.
    if (columns < 1) return;
    // Top of the feet's cell relative to the feet: with y = 100 and tiles of 32 it is -4, then 28,
    // then 60 for the cells below. d and cell must advance together.
    int32_t d = (y / ts) * ts - y;
    for (int32_t cell = start; cell < end; cell += columns, d += ts) {
        const CodePiece p = codePiece(TileCodeAtIndex(cell));
        // Multiplied before dividing to keep the fraction: two thirds of a 32-pixel tile is 21,
        // where 2 / 3 first would give 0.
        const int32_t a = p.a * ts / p.denominator, b = p.b * ts / p.denominator;
        switch (p.kind) {
        case 0:
            // Continues the for loop, so the next cell down is tried.
            continue;
        case 1:
            ShadowFlatDraw(a, d, sx, sy, h, grounded);
            return;
        case 2:
            ShadowSlopeDraw(a, b, d, sx, sy, h, p.direction, grounded);
            return;
        case 3:
            ShadowStepDraw(a, b, d, sx, sy, h, p.direction, grounded);
            return;
        default:
            return;
        }
    }
}

void ShadowFlatDraw(int32_t a, int32_t d, int32_t x, int32_t y, int32_t half, int32_t grounded) {
    Image* image = shadowImage(a + d);
    if (!image) return;
    const int32_t w = image->getWidth(), h = image->getHeight();
    int32_t top = y + d + a - h / 2;
    // Ground less than a tile below the feet gets its shadow at the feet. Over a deeper drop the
    // half lies at the top of the found cell, without a. The image was still chosen by a + d.
    if (grounded) {
        top = y + d - h / 2;
        if (d < PlayMapTileSize()) top = y - h / 2;
    }
    piece(image, 0, w, half == 0 ? x - w : x, top, half);
}

void ShadowSlopeDraw(int32_t a, int32_t b, int32_t d, int32_t x, int32_t y, int32_t half, int32_t direction,
                     int32_t grounded) {
    // Flattens the slope before the image is chosen, so all three slices lie level with the feet.
    if (grounded) a = b = 0;
    Image* image = shadowImage(a + d);
    if (!image) return;
    const int32_t w = image->getWidth(), h = image->getHeight();
    const int32_t y0 = grounded ? y - h / 2 : y + d - h / 2;
    const int32_t q = w / 4, s = b / 2;
    int32_t top = 0, step = 0;
    if (direction == 1) {
        // Direction 1 climbs to the right. With a = b = 16, s is 8: the left slices lie 4, 8 and
        // 12 below y0 going outwards, the right ones 32, 28 and 24. Each half measures from its
        // own column's cell.
        top = half == 0 ? y0 + a - 3 * s / 2 : y0 + a + 2 * s;
        step = half == 0 ? s / 2 : -(s / 2);
    } else {
        top = half == 0 ? y0 + a + 3 * s / 2 : y0 + a - 5 * s / 2;
        step = half == 0 ? -(s / 2) : s / 2;
    }
    // Slices from the centre line outwards: q, q and 2q wide.
    const int32_t src[3] = {w - q, w - 2 * q, 0}, width[3] = {q, q, 2 * q};
    const int32_t left[3] = {x - q, x - 2 * q, x - 4 * q}, right[3] = {x, x + q, x + 2 * q};
    for (int32_t n = 0; n < 3; ++n, top += step)
        piece(image, src[n], width[n], half == 0 ? left[n] : right[n], top, half);
}

void ShadowStepDraw(int32_t a, int32_t b, int32_t d, int32_t x, int32_t y, int32_t half, int32_t direction,
                    int32_t grounded) {
    Image* image = shadowImage(a + d);
    if (!image) return;
    // Done after the image is chosen, so depth still counts in its size. b is kept, so even a
    // grounded shadow shows the step.
    if (grounded) a = 0;
    const int32_t w = image->getWidth(), h = image->getHeight();
    const int32_t y0 = grounded ? y - h / 2 : y + d - h / 2;
    const int32_t hw = w / 2;
    // Direction 0 raises the outer half on the left, direction 1 on the right.
    const bool outerRaised = (direction == 0) == (half == 0);
    // The raised part goes up by half the rise: b = 8 lifts it 4 pixels.
    const int32_t outerTop = y0 + a - (outerRaised ? b / 2 : 0),
                  innerTop = y0 + a - (outerRaised ? 0 : b / 2);
    piece(image, 0, hw, half == 0 ? x - w : x + hw, outerTop, half);
    piece(image, hw, hw, half == 0 ? x - w + hw : x, innerTop, half);
}

} // namespace kelvra
