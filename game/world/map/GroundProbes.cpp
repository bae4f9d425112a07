/*
 * Turns pixel positions and entity boxes into map cells and answers from the collision codes found
 * there. TileGroundOffset reads a code as a surface shape and also leaves the slope angle in
 * world().map.groundAngle, which the next call overwrites, so a caller must use it before probing
 * again. The other probes compare codes and write no angle; the box probes start from box edges
 * clamped to the map and look at the row below, the column beside or the rows above. Every probe
 * divides by the tile size, which must not be 0.
 */
#include "game/world/map/GroundProbes.h"

#include <algorithm>

#include "game/entities/core/Entity.h"
#include "game/world/WorldState.h"
#include "game/world/map/PlayMap.h"
#include "gamelib/core/JavaInt.h"

namespace kelvra {

namespace {

// The surface line of one slope cell: base is its depth below the cell top at the left edge, and g
// the pixels it drops per pixel to the right, in 1/256ths. The angles of a rising and a falling
// shape of equal steepness add up to 256, such as 224 and 32.
struct SlopeShape {
    int32_t baseNum; // base = T - T * baseNum / baseDen when rising, T * baseNum / baseDen when falling
    int32_t baseDen;
    bool fromBottom;
    int32_t g;
    int32_t angle;
};

// Shapes 4 to 23. The base is T - (k*T)/n for the rising shapes and (k*T)/n for the falling ones.
constexpr SlopeShape kShapes[20] = {
    {0, 1, true, -256, 224}, {0, 1, false, 256, 32}, {0, 1, true, -128, 238}, {1, 2, true, -128, 238},
    {0, 1, false, 128, 18},  {1, 2, false, 128, 18}, {0, 1, true, -85, 243},  {1, 3, true, -85, 243},
    {2, 3, true, -85, 243},  {0, 1, false, 85, 13},  {1, 3, false, 85, 13},   {2, 3, false, 85, 13},
    {0, 1, true, -64, 247},  {1, 4, true, -64, 247}, {2, 4, true, -64, 247},  {3, 4, true, -64, 247},
    {0, 1, false, 64, 9},    {1, 4, false, 64, 9},   {2, 4, false, 64, 9},    {3, 4, false, 64, 9},
};

// A stored code's slope shape 4..23, or 0 for a code of no slope set.
int32_t slopeShape(int32_t stored) {
    // Three code ranges share the same twenty shapes: 4, 26 and 46 all give shape 4, and 23, 45
    // and 65 all give shape 23.
    if (stored >= 4 && stored <= 23) return stored;
    if (stored >= 26 && stored <= 45) return stored - 22;
    if (stored >= 46 && stored <= 65) return stored - 42;
    return 0;
}

} // namespace

int32_t TileGroundOffset(int32_t x, int32_t y, int32_t cellX, int32_t cellY) {
    int32_t& angle = world().map.groundAngle;
    const int32_t t = PlayMapTileSize();
    const int32_t width = PlayMapWidth();
    const int32_t height = PlayMapHeight();
    // The index below is built without clamping, so a cell corner outside the map has to leave
    // here.
    if (cellX < 0 || cellX >= width || cellY < 0 || cellY >= height) {
        angle = -1;
        return y;
    }
    // The mask undoes the sign extension, so the empty code compares as 255 rather than -1.
    const int32_t stored = TileCodeAtIndex(cellY / t * PlayMapColumns() + cellX / t) & 0xFF;
    const int32_t dx = x - cellX;
    angle = 0;
    switch (stored) {
    case 255:
    case kCodeBeamD:
        // Codes 255 and 68 return the same y as the flat codes below; only the angle, -1 against
        // 0, tells the caller that there is no ground.
        angle = -1;
        return y;
    case kCodeFloor:
    case kCodeSolid:
    case kCodeB:
    case kCodeBeamC:
        return y;
    case 1:
    case 2:
    case 3:
        // Quarter-height steps: with 16 pixel tiles, code 1 gives cellY + 1 and code 3 gives cellY
        // + 9.
        return cellY + stored * t / 4 - 3;
    default:
        break;
    }
    if (const int32_t s = slopeShape(stored)) {
        const SlopeShape& shape = kShapes[s - 4];
        const int32_t part = shape.baseNum * t / shape.baseDen;
        const int32_t base = shape.fromBottom ? t - part : part;
        angle = shape.angle;
        // Adding 128 before the shift rounds to the nearest pixel. Code 7 with 16 pixel tiles has
        // base 8; at dx 8 the slope term is -896 >> 8 = -4, so the result is cellY + 1.
        return cellY + base + (jint::add(jint::mul(dx, shape.g), 128) >> 8) - 3;
    }
    // Code 24 and codes 69 to 254 end here, as a flat surface at the cell top with angle 0.
    return cellY - 3;
}

bool TileIsCodeCOrDBelow(int32_t x, int32_t y) {
    const int32_t t = PlayMapTileSize();
    // TileCodeAt clamps the row, so a point in the map's last row tests that row itself.
    const int32_t code = TileCodeAt(x / t, y / t + 1);
    return code == kCodeBeamC || code == kCodeBeamD;
}

bool TileSolidBelow(int32_t x, int32_t y) {
    const int32_t t = PlayMapTileSize();
    return TileCodeAt(x / t, y / t + 1) != kCodeEmpty;
}

namespace {

// The row scan under the box: its left to its right column, the row below its bottom.
template <class Visit> bool scanBelowBox(const cEntity* e, Visit visit) {
    const int32_t t = PlayMapTileSize();
    return TileRowScan(TileColumnAt(e->boxLeft), TileColumnAt(e->boxRight), e->boxBottom / t + 1, visit);
}

} // namespace

// Stops at the first cell that is not code 67. The any flag makes a scan that visits no cell
// answer false, whereas BoxFreeOfCodeDBelow answers true for one.
bool BoxOnCodeC(const cEntity* entity) {
    bool any = false;
    const bool other = scanBelowBox(entity, [&](int32_t i) {
        any = true;
        return TileCodeAtIndex(i) != kCodeBeamC;
    });
    return any && !other;
}

bool BoxFreeOfCodeDBelow(const cEntity* entity) {
    return !scanBelowBox(entity, [](int32_t i) { return TileCodeAtIndex(i) == kCodeBeamD; });
}

int32_t BoxFindCodeCOrDRow(const cEntity* entity) {
    const int32_t t = PlayMapTileSize();
    const int32_t cl = TileColumnAt(entity->boxLeft);
    const int32_t cr = TileColumnAt(entity->boxRight);
    const int32_t rb = TileRowAt(entity->boxBottom);
    const int32_t rs = std::max(rb - 8, 0);
    for (int32_t row = rb; row >= rs; --row) {
        // Up to, not including, the right edge's column.
        const int32_t end = TileCellIndex(cr, row);
        // A box from column 5 to 6 reads column 5 only, and a box within a single column reads
        // nothing. Rows go upward from the box bottom, so the nearest beam wins.
        for (int32_t i = TileCellIndex(cl, row); i < end; ++i) {
            const int32_t code = TileCodeAtIndex(i);
            if (code == kCodeBeamC || code == kCodeBeamD) return row * t;
        }
    }
    return -1;
}

int32_t EntityWallBehind(const cEntity* entity) {
    const int32_t rt = TileRowAt(entity->boxTop);
    const int32_t rb = TileRowAt(entity->boxBottom);
    const int32_t column =
        entity->facing == 0 ? TileColumnAt(entity->boxLeft) - 1 : TileColumnAt(entity->boxRight) + 1;
    int32_t found = -1;
    // Skips the box's top row and includes the row under it: a box in rows 3 to 5 reads rows 4 to
    // 6. The scan reports only whether it stopped, so the visitor saves the code in found.
    TileColumnScan(rt + 1, rb + 1, column, [&](int32_t i) {
        const int32_t code = TileCodeAtIndex(i);
        if (code != kCodeWall && code != kCodeB) return false;
        found = code;
        return true;
    });
    return found;
}

bool HeroOpenCellAhead(int32_t) {
    const cEntity* hero = entityTable().heroEntity;
    if (!hero) return false;
    const int32_t column =
        hero->facing == 0 ? TileColumnAt(hero->boxRight) + 1 : TileColumnAt(hero->boxLeft) - 1;
    const int32_t rb = TileRowAt(hero->boxBottom);
    return TileCodeAt(column, rb) == kCodeEmpty || TileCodeAt(column, rb + 1) == kCodeEmpty;
}

int32_t EntityLedgeAhead(const cEntity* entity) {
    const int32_t t = PlayMapTileSize();
    const int32_t columns = PlayMapColumns();
    // Entity positions are in 1/256 pixel; adding 128 rounds to the nearest, so 384 becomes 2.
    const int32_t px = (entity->x + 128) >> 8;
    const int32_t py = (entity->y + 128) >> 8;
    const int32_t ry = TileRowAt(py);
    const int32_t cx = TileColumnAt(px);
    // This exclusive end lies in row ry + 3 at or before both searched columns, so away from the
    // map's edges only rows ry + 1 and ry + 2 are read.
    const int32_t end = TileCellIndex(cx - 1, ry + 3);
    const int32_t below = TileRowAt(entity->boxBottom) + 1;
    int32_t first, d;
    if (entity->facing == 0) {
        // There is a ledge only if the cell diagonally below the leading box edge is already
        // empty. The search then wants a wall cell, code 24, whose neighbour in the facing
        // direction is empty.
        if (TileCodeAt(TileColumnAt(entity->boxRight) + 1, below) != kCodeEmpty) return -1;
        first = cx;
        d = 1;
    } else {
        if (TileCodeAt(TileColumnAt(entity->boxLeft) - 1, below) != kCodeEmpty) return -1;
        first = cx - 1;
        d = -1;
    }
    if (columns < 1) return -1;
    for (int32_t c = first; c <= first + 1; ++c)
        for (int32_t i = TileCellIndex(c, ry + 1); i < end; i += columns)
            if (TileCodeAtIndex(i) == kCodeWall && TileCodeAtIndex(i + d) == kCodeEmpty) return c * t;
    return -1;
}

} // namespace kelvra
