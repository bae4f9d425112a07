/*
 * Resolves an entity's box against the tile map and answers probes about the cells around it.
 * EntityResolveTileCollision loads the shared tileCollisionBox, runs the sweep and hands the
 * contact code to EntityContactResolve, which picks the floor, ceiling and wall stops; these shift
 * x or y and rebuild the box. EntitySlopeVelocity keeps a standing entity on sloped ground.
 * Positions are 24.8 fixed point while box edges are whole pixels, so corrections are multiplied
 * by 256, and the box has to be refreshed with EntityRectUpdate after a move before it is measured
 * again.
 */
#include "game/entities/core/EntityTileContact.h"

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityMotion.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/hero/Hero.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/features/Pendulums.h"
#include "game/world/map/GroundProbes.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/TileCollision.h"
#include "game/world/objects/LevelObjects.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/StringPool.h"
#include "runtime/lang/StringCText.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

constexpr int32_t kEmpty = 255, kLedge = 24, kNoCarry = 'D';
constexpr int32_t kSlopeFirst = 26, kSlopeSetSplit = 45, kSlopeLast = 65;
constexpr int32_t kCaseCount = 16;
constexpr int32_t kHeroFlagLedgeGrab = 9, kHeroFlagNoSlopeFollow = 26;
constexpr int32_t kHeroStateJump = 7, kHeroStateClimb = 14, kHeroStateCrouch = 17, kHeroStateCrawl = 22;
constexpr int32_t kHeroStandingFrame = 1;
constexpr int32_t kLandingObjectKind = 10;

int32_t tileSize() {
    return EntityTileSize();
}

// The code as stored: the table reads sign-extended.
int32_t codeAt(int32_t column, int32_t row) {
    // A stored -1 becomes 255 and so equals kEmpty; unmasked, no code could reach 255 or the 128
    // to 254 range.
    return TileCodeAt(column, row) & 0xFF;
}

int32_t pixelX(const cEntity* e) {
    return (e->x + 128) >> 8;
}

int32_t pixelY(const cEntity* e) {
    return (e->y + 128) >> 8;
}

// The column of the cell ahead of the box by the facing.
int32_t columnAhead(const cEntity* e) {
    const int32_t t = tileSize();
    return e->facing == 1 ? e->boxLeft / t - 1 : e->boxRight / t + 1;
}

// A string-pool line on standard output.
void printPoolLine(int32_t number) {
    if (String* s = StringLiteralPool(number)) DebugPrintf("%s\n", toCText(s).c_str());
}

struct Box {
    int32_t left, top, right, bottom;
};

Box boxOf(const cEntity* e) {
    return {e->boxLeft, e->boxTop, e->boxRight, e->boxBottom};
}

void loadBox(const Box& box, int32_t prevX, int32_t prevY, int32_t x, int32_t y, int32_t vx, int32_t vy,
             int32_t row) {
    // This one array is both input and output of TileCollideBox, so it is filled whole before a
    // sweep; positions and velocities are 24.8, the edges are pixels.
    IntArray& b = *world().map.tileCollisionBox;
    b[kBoxPrevX] = prevX;
    b[kBoxPrevY] = prevY;
    b[kBoxX] = x;
    b[kBoxY] = y;
    b[kBoxVx] = vx;
    b[kBoxVy] = vy;
    b[kBoxLeft] = box.left;
    b[kBoxTop] = box.top;
    b[kBoxRight] = box.right;
    b[kBoxBottom] = box.bottom;
    b[kBoxContactRow] = row;
}

// Crouching or crawling, the hero asks whether its standing box (sprite frame 1, never mirrored) would
// meet a ceiling: the sweep is made for that answer alone.
void standingBoxCeilingTest(cEntity* hero) {
    EntityTable& t = entityTable();
    t.heroFrame1CeilingHit = 0;
    IntArray* r = entityConstants().sharedRect;
    if (!r || !SpriteHasFrame(hero->sprite, kHeroStandingFrame)) return;
    SpriteFrameBounds(hero->sprite, r, kHeroStandingFrame, pixelX(hero), pixelY(hero), 0);
    loadBox({(*r)[0], (*r)[1], (*r)[2], (*r)[3]}, hero->prevX, hero->prevY, hero->x, hero->y, hero->vx, 0, 0);
    if (TileCollideBox() & kContactCeiling) t.heroFrame1CeilingHit = 1;
}

bool heldObjectIsLanding(const cEntity* e) {
    const IntArray* points = levelObjectState().chainPoints;
    const ShortArray* objects = levelObjectState().levelObjects;
    const int32_t p = e->heldSegment;
    if (!points || !objects || p < 0 || p + cpt::kOwner >= points->length()) return false;
    const int32_t owner = (*points)[p + cpt::kOwner];
    return owner >= 0 && owner + lobj::kKind < objects->length() &&
           (*objects)[owner + lobj::kKind] == kLandingObjectKind;
}

struct GroundSample {
    int32_t height, angle;
};

GroundSample groundAt(int32_t x, int32_t y, int32_t cellY) {
    const int32_t t = tileSize();
    // TileGroundOffset hands the angle over in groundAngle, so it is copied here before the next
    // sample replaces it.
    const int32_t h = TileGroundOffset(x, y, x / t * t, cellY);
    return {h, world().map.groundAngle};
}

// The sample the slope follows: the left one when it lies higher on known ground, else the right one
// unless it has no ground.
GroundSample chooseSample(const cEntity* e, int32_t py, int32_t rowTop) {
    const GroundSample l = groundAt(e->boxLeft, py, rowTop);
    const GroundSample r = groundAt(e->boxRight, py, rowTop);
    // A smaller height is higher on the screen. Left 100 and right 104 give the left sample if its
    // angle is not negative; equal heights go to the right one when it has ground.
    if (l.height < r.height && l.angle >= 0) return l;
    return r.angle < 0 ? l : r;
}

void slopeComponents(cEntity* e, int32_t s) {
    e->slopeVx = (e->speed * ZRLib::sin(s) + 128) >> 8;
    e->slopeVy = (e->speed * ZRLib::sin(zrlib().angleQuarter - s) + 128) >> 8;
}

void followSlope(cEntity* e, bool heroFlagCounts) {
    if (!e->hasFlag(kFlagOnGround) || (e->vx == 0 && e->vy == 0)) return;
    const bool hero = e->type == kHeroType;
    if (hero && e->state == kHeroStateJump) return;
    if (heroFlagCounts && hero && e->hasFlag(kHeroFlagNoSlopeFollow)) return;
    e->vx = e->facing == 1 ? -e->slopeVx : e->slopeVx;
    e->vy = e->facing == 1 ? -e->slopeVy : e->slopeVy;
}

// The held point's crossing with the box's centre line (the hero pushing a chain it stands on). False
// when there is no crossing, also when the point lacks a neighbour.
bool heldPointCrossing(cEntity* e) {
    LevelObjectStatics& lo = levelObjectState();
    IntArray* points = lo.chainPoints;
    const int32_t p = e->heldSegment;
    if (!points || p < 0 || p + kChainPointInts > points->length()) return false;
    IntArray& pts = *points;
    const int32_t prev = pts[p + cpt::kPrev], next = pts[p + cpt::kNext];
    if (prev < 0 || next < 0 || prev + kChainPointInts > pts.length() ||
        next + kChainPointInts > pts.length())
        return false;
    const int32_t owner = pts[p + cpt::kOwner];
    const ShortArray* objects = lo.levelObjects;
    if (!objects || owner < 0 || owner >= objects->length()) return false;
    const int32_t cell = (*objects)[owner + lobj::kGridCell];
    const int32_t ox = LevelObjectCellOriginX(cell), oy = LevelObjectCellOriginY(cell);
    // Chain points are 24.8 offsets from the object's cell origin, so the box is brought into that
    // frame first.
    const int32_t cx = (e->boxLeft + (e->boxRight - e->boxLeft) / 2 - ox) * 256;
    // The bottom end is scaled by 512, the other coordinates by 256: the centre line reaches below the box.
    if (ZRLib::clipSegment(pts[prev + cpt::kX], pts[prev + cpt::kY], pts[next + cpt::kX], pts[next + cpt::kY],
                           cx, (e->boxTop - oy) * 256, cx, (e->boxBottom - oy) * 512) != 1)
        return false;
    const ZRLibStatics& z = zrlib();
    pts[p + cpt::kX] = z.segmentX;
    pts[p + cpt::kY] = z.segmentY;
    const int32_t dx = pts[p + cpt::kX] - pts[prev + cpt::kX], dy = pts[p + cpt::kY] - pts[prev + cpt::kY];
    int32_t d = VectorLength(dx, dy) - pts[p + cpt::kSegmentLength];
    // The stretch is taken from the next segment, at most all of it. Lengths 20 and 4 with a new
    // distance of 26 give d = 6, cut to 4, and end as 24 and 0; the sum stays 24.
    if (d > pts[next + cpt::kSegmentLength]) d = pts[next + cpt::kSegmentLength];
    pts[p + cpt::kSegmentLength] += d;
    pts[next + cpt::kSegmentLength] -= d;
    return true;
}

} // namespace

// kelvra_qvga's entity code keeps its own tile size in both play modes.
int32_t EntityTileSize() {
    const int32_t fixed = gameValues().entityTileSize;
    return fixed > 0 ? fixed : PlayMapTileSize();
}

void EntityResolveTileCollision(cEntity* e) {
    if (!e || !world().map.tileCollisionBox) return;
    if (e->type == kHeroType && (e->state == kHeroStateCrouch || e->state == kHeroStateCrawl))
        standingBoxCeilingTest(e);
    // Loaded after the standing test, which fills and sweeps the same array; in the other order
    // the contact would be that of the standing box.
    loadBox(boxOf(e), e->prevX, e->prevY, e->x, e->y, e->vx, e->vy, 0);
    const int32_t contact = TileCollideBox();
    e->tileContacts = contact;
    const IntArray& b = *world().map.tileCollisionBox;
    if (contact != 0) {
        // The sweep leaves the box in cells; the entity takes the step's position and its own box there.
        e->x = b[kBoxX];
        e->y = b[kBoxY];
        // The stops below measure from the box, so it must match the new position first.
        EntityRectUpdate(e);
        EntityContactResolve(e, contact);
        // Dropped after the stops have run: during a landing EntityNoSupportProbe takes a set
        // triggerIndex as support.
        if (e->triggerIndex != -1) e->triggerIndex = -1;
        const bool pushing =
            (e->facing == 0 && (contact & kContactRight)) || (e->facing == 1 && (contact & kContactLeft));
        if (e->onLevelObject && e->heldSegment != -1 && pushing) {
            if (!heldPointCrossing(e)) return;
            HeroFollowHeldPoint(e);
        }
    }
    const int32_t row = b[kBoxContactRow];
    if (row > 0 && e->type == kHeroType) HeroContactRowLand(e, row);
}

void EntityContactResolve(cEntity* e, int32_t code) {
    static constexpr int8_t kCases[kCaseCount] = {0, 2, 1, 10, 4, 8, 6, 4, 3, 7, 5, 3, 9, 9, 1, 10};
    const ByteArray* table = world().tables.contactResolverByCase;
    const bool diagnostics = gameValues().contactDiagnostics;
    if (code < 0 || code >= kCaseCount) {
        if (diagnostics) printPoolLine(pool::kContactCodeOutOfRange);
        return;
    }
    // A loaded table replaces the built-in one when it has exactly 16 entries. Code 5, for
    // example, picks case 8 in the built-in one: left wall, then ceiling.
    const int32_t c = table && table->length() == kCaseCount ? (*table)[code] : kCases[code];
    switch (c) {
    case 1:
        EntityLandOnFloor(e);
        break;
    case 2:
        EntityStopBelowCeiling(e);
        break;
    case 3:
        EntityWallStopRight(e);
        break;
    case 4:
        EntityWallStopLeft(e);
        break;
    case 5:
        // The wall stop goes first: it moves the box out of the wall's column, which the support
        // probe of the landing could otherwise count as floor.
        EntityWallStopRight(e);
        EntityLandOnFloor(e);
        break;
    case 6:
        EntityWallStopLeft(e);
        EntityLandOnFloor(e);
        break;
    case 7:
        EntityWallStopRight(e);
        EntityStopBelowCeiling(e);
        break;
    case 8:
        EntityWallStopLeft(e);
        EntityStopBelowCeiling(e);
        break;
    case 10:
        if (diagnostics) printPoolLine(pool::kContactFloorAndCeiling);
        break;
    default:
        break;
    }
}

void EntityLandOnFloor(cEntity* e) {
    if (e->onLevelObject && !heldObjectIsLanding(e)) return;
    if (e->vy < 0) return;
    const int32_t y0 = e->y;
    // With tiles of 24 and a bottom edge at 245 the entity rises 245 % 24 + 1 = 6 pixels to 239,
    // just above the row top at 240. The probe then looks at that row; if nothing carries the
    // entity, y goes back and vy is kept.
    e->y -= (e->boxBottom % tileSize() + 1) * 256;
    if (!EntityNoSupportProbe(e)) {
        EntityRectUpdate(e);
        e->setFlag(kFlagOnGround);
        e->vy = 0;
    } else {
        e->y = y0;
        EntityRectUpdate(e);
    }
}

void EntityStopBelowCeiling(cEntity* e) {
    const int32_t t = tileSize();
    const int32_t below = (e->boxTop / t + 1) * t;
    // y is taken as the box bottom. A box from 50 to 80 in tiles of 24 has the next row top at 72,
    // so y becomes 72 + 1 + 30 = 103 and the top edge 73.
    e->y = (below + 1 + e->boxBottom - e->boxTop) * 256;
    e->vy = 0;
    EntityRectUpdate(e);
}

void EntityWallStopRight(cEntity* e) {
    const int32_t t = tileSize();
    const int32_t c = e->boxRight / t, r = e->boxTop / t;
    // A right edge at 125 in tiles of 24 is in column 5: 120 - 125 - 1 moves it 6 pixels back to
    // 119, the last pixel before the wall. vx is not touched.
    e->x += (c * t - e->boxRight - 1) * 256;
    // Flag 9 needs the ledge code in the cell hit and an empty cell on the hero's side of it, both
    // at the height of the box top.
    if (e->type == kHeroType && e->facing == 0 && codeAt(c, r) == kLedge && c - 1 >= 0 &&
        codeAt(c - 1, r) == kEmpty)
        e->setFlag(kHeroFlagLedgeGrab);
    EntityRectUpdate(e);
}

// Pushed off a left wall the box keeps one pixel of gap; the right stop leaves none.
void EntityWallStopLeft(cEntity* e) {
    const int32_t t = tileSize();
    const int32_t c = e->boxLeft / t, r = e->boxTop / t;
    e->x += ((c + 1) * t - e->boxLeft + 1) * 256;
    if (e->type == kHeroType && e->facing == 1 && e->state != kHeroStateClimb && codeAt(c, r) == kLedge &&
        c + 1 < PlayMapColumns() && codeAt(c + 1, r) == kEmpty)
        e->setFlag(kHeroFlagLedgeGrab);
    EntityRectUpdate(e);
}

void EntitySlopeVelocity(cEntity* e) {
    const int32_t t = tileSize();
    const int32_t py = pixelY(e);
    const int32_t r = py / t * t;
    const GroundSample g = chooseSample(e, py, r);
    if (g.angle >= 0) {
        slopeComponents(e, g.angle);
        followSlope(e, true);
        // A surface above the feet puts the entity on the ground; one at or below them leaves the
        // flag as it was. followSlope has already run, so an entity landing here keeps its
        // velocity for this call.
        if (g.height < py) e->setFlag(kFlagOnGround);
        if (e->hasFlag(kFlagOnGround)) {
            e->y = g.height * 256;
            EntityRectUpdate(e);
        }
        return;
    }
    // No ground in the feet's own row: a walker going downhill may have its slope in the row
    // below, while an entity in the air is left to fall.
    if (!e->hasFlag(kFlagOnGround)) return;
    const GroundSample low = chooseSample(e, py, r + t);
    slopeComponents(e, low.angle);
    followSlope(e, false);
    e->y = low.height * 256;
    EntityRectUpdate(e);
    if (e->triggerIndex != -1) e->vy = 0;
}

bool EntityNoSupportProbe(cEntity* e) {
    EntityRectUpdate(e);
    const int32_t t = tileSize();
    // The row under the bottom edge: 239 in tiles of 24 gives 9 + 1 = 10. One carrying cell under
    // the width is enough, and past the last map row nothing carries.
    const int32_t row = e->boxBottom / t + 1;
    if (row >= PlayMapRows()) return true;
    for (int32_t c = e->boxLeft / t; c <= e->boxRight / t; ++c) {
        const int32_t code = codeAt(c, row);
        if (code < kEmpty && code != kNoCarry) return false;
    }
    if (e->hasFlag(kFlagOnPendulum) && e->pathIndex != -1) {
        IntArray* r = entityConstants().sharedRect;
        // A record the table does not hold has no bob to stand on.
        if (!PendulumBobRect(e->pathIndex, r)) return true;
        const int32_t px = pixelX(e);
        // The bob supports by x alone; the height is not compared.
        return px < (*r)[0] || px > (*r)[2];
    }
    if (e->triggerIndex != -1) return false;
    return features().currentAttachZone == -1;
}

void EntityClampToLevelBounds(cEntity* e) {
    const CameraState& c = camera();
    if (c.cameraBoundsLeft == -1 && c.cameraBoundsTop == -1) return;
    EntityRectUpdate(e);
    const int32_t l = e->boxLeft, t = e->boxTop, r = e->boxRight, b = e->boxBottom;
    if (l < c.cameraBoundsLeft) e->x += (c.cameraBoundsLeft - l) * 256;
    if (t < c.cameraBoundsTop) e->y += (c.cameraBoundsTop - t) * 256;
    if (r > c.cameraBoundsRight) e->x += (c.cameraBoundsRight - r) * 256;
    if (b > c.cameraBoundsBottom) e->y += (c.cameraBoundsBottom - b) * 256;
}

// Returns true when the box placed at x, y (24.8) touches nothing, and also when there is no box
// array. The entity is moved for the measurement and put back.
bool EntityBoxHitsTestRectAt(cEntity* e, int32_t x, int32_t y) {
    IntArray* box = world().map.tileCollisionBox;
    if (!box) return true;
    const int32_t x0 = e->x, y0 = e->y;
    e->x = x;
    e->y = y;
    EntityRectUpdate(e);
    // Previous and new position are equal, so the sweep tests the place without travel; the
    // contact row already in the array is passed on unchanged.
    loadBox(boxOf(e), x, y, x, y, 0, 0, (*box)[kBoxContactRow]);
    const int32_t contact = TileCollideBox();
    e->x = x0;
    e->y = y0;
    EntityRectUpdate(e);
    return contact == 0;
}

// Tells whether the hero overlaps an empty cell of the frame's rectangle that no tile hides,
// scanning each row in the facing direction from the side behind the entity.
bool EntityTileCollision(cEntity* e, int32_t frame) {
    const cEntity* hero = entityTable().heroEntity;
    IntArray* r = entityConstants().sharedRect;
    if (!hero || !r || !SpriteHasFrame(e->sprite, frame)) return false;
    const bool flip = e->player && e->player->m_flipFlags == 1;
    SpriteFrameBounds(e->sprite, r, frame, (e->x + 128) >> 8, (e->y + 128) >> 8, flip ? 1 : 0);
    const int32_t c0 = TileColumnAt((*r)[0]), c1 = TileColumnAt((*r)[2]);
    const int32_t r0 = TileRowAt((*r)[1]), r1 = TileRowAt((*r)[3]);
    const int32_t t = tileSize();
    const int32_t step = e->facing == 1 ? -1 : 1;
    for (int32_t row = r0; row <= r1; ++row) {
        for (int32_t c = e->facing == 1 ? c1 : c0; e->facing == 1 ? c >= c0 : c <= c1; c += step) {
            if (codeAt(c, row) < kEmpty) break;
            const int32_t cx = c * t, cy = row * t;
            if (!(hero->boxRight <= cx || hero->boxBottom <= cy || hero->boxLeft >= cx + t ||
                  hero->boxTop >= cy + t))
                return true;
        }
    }
    return false;
}

bool EntityTileProbe(cEntity* e) {
    EntityRectUpdate(e);
    return codeAt(columnAhead(e), e->boxTop / tileSize()) == kLedge;
}

bool EntityTileProbeLow(cEntity* e) {
    EntityRectUpdate(e);
    return codeAt(columnAhead(e), e->boxBottom / tileSize()) == kLedge;
}

namespace {

// The first slope code under the entity (row of py, then the row below inside the map), 0 none.
int32_t firstSlopeBelow(cEntity* e) {
    EntityRectUpdate(e);
    const int32_t t = tileSize();
    const int32_t row = pixelY(e) / t;
    // The nearer row is searched first, from left to right, so a slope at the feet wins over one
    // below.
    for (int32_t r = row; r <= row + 1; ++r) {
        if (r > row && r >= PlayMapRows()) break;
        for (int32_t c = e->boxLeft / t; c <= e->boxRight / t; ++c) {
            const int32_t code = codeAt(c, r);
            if (code >= kSlopeFirst && code <= kSlopeLast) return code;
        }
    }
    return 0;
}

} // namespace

bool EntityOnSlopeProbe(cEntity* e) {
    return firstSlopeBelow(e) != 0;
}

bool EntitySlopeKindProbe(cEntity* e) {
    const int32_t code = firstSlopeBelow(e);
    return code != 0 && code <= kSlopeSetSplit;
}

bool HeroStepUpProbe(cEntity* e) {
    EntityRectUpdate(e);
    const int32_t t = tileSize();
    const int32_t h = e->boxBottom - e->boxTop, row = e->boxTop / t, py = pixelY(e);
    const int32_t ahead = columnAhead(e);
    const int32_t code = codeAt(ahead, row);
    bool moved = false;
    // The code ahead chooses the row for the box top: the current row here, the next one for an
    // empty cell; code 24 fits no branch. With a top at 50, height 30 and tiles of 24, an empty
    // cell gives 30 + 72 = 102, which is below feet at 80, so y becomes 102.
    if (code < kLedge || (code >= 128 && code <= 254)) {
        if (h + row * t >= py) {
            e->y = (h + row * t) * 256;
            moved = true;
        }
    } else if (code == kEmpty) {
        if (h + (row + 1) * t >= py) {
            e->y = (h + (row + 1) * t) * 256;
            moved = true;
        }
    } else if (code >= 25 && code <= 127) {
        if (h + (row + 1) * t >= py) {
            int32_t last = row;
            while (last + 1 < PlayMapRows() && codeAt(ahead, last + 1) == code)
                ++last;
            // Code 60 in rows 2 to 4 ends with last = 4, so the box top goes to the top of row 5.
            e->y = (h + (last + 1) * t) * 256;
        }
    }
    EntityRectUpdate(e);
    return moved;
}

bool HeroLedgeSnapProbe(cEntity* e) {
    EntityRectUpdate(e);
    const int32_t t = tileSize();
    const int32_t row = e->boxBottom / t;
    // The ledge code ahead at foot level is the one case for false; the result is true even when y
    // stays.
    if (codeAt(columnAhead(e), row) == kLedge) return false;
    if (row * t < pixelY(e)) {
        e->y = row * t * 256;
        EntityRectUpdate(e);
    }
    return true;
}

} // namespace kelvra
