/*
 * Lets an entity act on the chain point it holds and ask about the object that owns it. The held
 * value is a word offset into the shared chain points; it leads to an owner record, which leads to
 * the chain's first and last points. Each lookup is checked, and an entity that holds nothing
 * valid gets a neutral answer or no effect. Two further routines set the camera for a ridden
 * pendulum and place an entity at a corner taken from its params.
 */
#include "game/entities/core/EntityHeld.h"

#include <cstdlib>

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/world/camera/Camera.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/features/Pendulums.h"
#include "game/world/map/PlayMap.h"
#include "game/world/objects/LevelObjects.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

namespace {

constexpr int32_t kCarriedKind = 10;
constexpr int32_t kRidingFlag = 14;
constexpr int32_t kSolidCode = 25;

bool pointValid(int32_t point) {
    const IntArray* points = levelObjectState().chainPoints;
    // An offset must be the start of a record, not a word inside one, and the whole record must
    // fit in the array.
    return points && point >= 0 && point % kChainPointInts == 0 &&
           point + kChainPointInts <= points->length();
}
// There is no check here: callers pass the point through pointValid or heldObject first.
int32_t& pointWord(int32_t point, int32_t w) {
    return (*levelObjectState().chainPoints)[point + w];
}
// The held point's owner, or -1 when nothing valid is held.
int32_t heldObject(const cEntity* e, int32_t& point) {
    // The point is written even when the result is -1, so callers may use it only after testing
    // the object.
    point = e ? e->heldSegment : -1;
    if (!pointValid(point)) return -1;
    const int32_t object = pointWord(point, cpt::kOwner);
    const ShortArray* objects = levelObjectState().levelObjects;
    if (!objects || object < 0 || object + kLevelObjectWords > objects->length()) return -1;
    return object;
}
int32_t objectWord(int32_t object, int32_t w) {
    return (*levelObjectState().levelObjects)[object + w];
}
void push(int32_t point, int32_t a) {
    // Invalid points are ignored, which lets shakeHeldSegment pass the missing neighbour at an end
    // of a chain.
    if (pointValid(point)) pointWord(point, cpt::kPushX) = jint::add(pointWord(point, cpt::kPushX), a);
}
// The end point's cell is free of code 25.
bool endClear(int32_t object, int32_t end) {
    if (!pointValid(end)) return false;
    const int32_t cell = objectWord(object, lobj::kGridCell);
    // Point positions are relative to the object's cell. An x of 5120 is 20 pixels; with a cell
    // origin of 64 that makes 84, which is column 5 for 16-pixel tiles.
    const int32_t x = (jint::add(pointWord(end, cpt::kX), 128) >> 8) + LevelObjectCellOriginX(cell);
    const int32_t y = (jint::add(pointWord(end, cpt::kY), 128) >> 8) + LevelObjectCellOriginY(cell);
    const int32_t tile = PlayMapTileSize();
    if (tile <= 0) return false;
    return TileCodeAtIndex(TileCellIndex(x / tile, y / tile)) != kSolidCode;
}

} // namespace

void pushHeldSegment(cEntity* e, int32_t p) {
    int32_t point = -1;
    const int32_t object = heldObject(e, point);
    if (object < 0 || objectWord(object, lobj::kKind) == kCarriedKind || pointWord(point, cpt::kPrev) == -1)
        return;
    pointWord(point, cpt::kPushX) = jint::add(pointWord(point, cpt::kPushX), p);
    // |MIN| / 2 is taken as 2^30.
    const int32_t half = static_cast<int32_t>(std::llabs(int64_t{p}) / 2);
    // The vertical push is positive whatever the direction: p = -600 adds -600 to x and 300 to y.
    pointWord(point, cpt::kPushY) = jint::add(pointWord(point, cpt::kPushY), half);
}

void shakeHeldSegment(cEntity* e) {
    int32_t point = -1;
    if (heldObject(e, point) < 0) return;
    // The parity of the frame time picks the side, so the shake changes direction as that time
    // varies between odd and even.
    const int32_t s = (zrlib().frameDelta & 1) ? -1 : 1;
    const int32_t a = (s * 10) << 8;
    push(point, a);
    // Both neighbours get the opposite push of 10 pixels, 2560 in fixed point, which bends the
    // chain around the held point.
    push(pointWord(point, cpt::kPrev), -a);
    push(pointWord(point, cpt::kNext), -a);
}

int32_t heldObjectKind(const cEntity* e) {
    int32_t point = -1;
    const int32_t object = heldObject(e, point);
    return object >= 0 ? objectWord(object, lobj::kKind) : -1;
}

bool mapRecordIsKind10(const cEntity* e) {
    return heldObjectKind(e) == kCarriedKind;
}

int32_t mapRecordPosition(const cEntity* e) {
    int32_t point = -1;
    const int32_t object = heldObject(e, point);
    if (object < 0) return e ? e->x : 0;
    const int32_t first = objectWord(object, lobj::kFirstPoint);
    if (!pointValid(first)) return e->x;
    // The cell origin is in pixels and is shifted to fixed point before the sum: 5120 plus an
    // origin of 64 gives 21504.
    return jint::add(pointWord(first, cpt::kX), LevelObjectCellOriginX(objectWord(object, lobj::kGridCell))
                                                    << 8);
}

bool heldAtFirstEndClear(const cEntity* e) {
    int32_t point = -1;
    const int32_t object = heldObject(e, point);
    if (object < 0) return false;
    const int32_t first = objectWord(object, lobj::kFirstPoint);
    // Both end tests read the segment length from the later point of the pair: the held point
    // here, the last point in heldAtLastEndClear.
    return pointWord(point, cpt::kPrev) == first && pointWord(point, cpt::kSegmentLength) == 0 &&
           endClear(object, first);
}

bool heldAtLastEndClear(const cEntity* e) {
    int32_t point = -1;
    const int32_t object = heldObject(e, point);
    if (object < 0) return false;
    const int32_t last = objectWord(object, lobj::kLastPoint);
    return pointWord(point, cpt::kNext) == last && pointValid(last) &&
           pointWord(last, cpt::kSegmentLength) == 0 && endClear(object, last);
}

void pendulumCameraMode(const cEntity* e) {
    if (!e || !EntityHasFlag(e, kRidingFlag) || e->pathIndex == -1) return;
    const ShortArray* table = features().pendulumTable;
    const int32_t p = e->pathIndex;
    if (!table || p < 0 || p + kPendulumWords > table->length()) return;
    CameraSetMode(8, 0, (*table)[p + pendulum::kCameraSide] != 0 ? 7 : 8, 1);
}

void placeAtRecordPoint(cEntity* e, int32_t corner) {
    struct Corner {
        int32_t xEntry, yEntry;
        int8_t atRowB, bits;
    };
    // Corners 0 to 3 go around the rectangle of x entries 8 and 9 and y entries 6 and 7. In bits,
    // 1 and 2 stand for y entries 6 and 7, 4 and 8 for x entries 8 and 9, so corner 2 is 8 + 2 =
    // 10.
    static constexpr Corner kCorners[] = {{8, 6, 1, 5}, {9, 6, 1, 9}, {9, 7, 0, 10}, {8, 7, 0, 6}};
    if (!e || corner < 0 || corner > 3 || !e->params || e->params->length() < 10) return;
    const Corner& c = kCorners[corner];
    e->x = (*e->params)[c.xEntry];
    e->y = (*e->params)[c.yEntry];
    entityConstants().type92AtRowB = c.atRowB;
    entityConstants().type92CornerBits = c.bits;
}

} // namespace kelvra
