/*
 * Turns a move of the box in the world's tileCollisionBox record into contact flags.
 * TileCollideBox fixes the box's edges relative to its end position, steps along the longer axis
 * and has BoxTileContacts judge each step. That counts the wall or floor cells along the sides the
 * velocity allows and decides which side a lone corner cell belongs to. The record is both input
 * and output: a contact replaces the pixel edges with cells, so they must be loaded again before
 * the next move.
 */
#include "game/world/map/TileCollision.h"

#include "game/world/WorldState.h"
#include "game/world/map/PlayMap.h"
#include "gamelib/core/JavaInt.h"

namespace kelvra {

namespace {

bool isWallCode(int32_t code) {
    return code == kCodeWall || code == kCodeSolid;
}

// Wider than the wall test: kCodeB and kCodeBeamC count under a box but add nothing to its ceiling
// or side counts.
bool isFloorCode(int32_t code) {
    return code == kCodeFloor || code == kCodeSolid || code == kCodeB || code == kCodeBeamC;
}

bool blockingCorner(int32_t column, int32_t row) {
    return CellInMap(column, row) && IsBlockingCode(TileCodeAt(column, row));
}

} // namespace

int32_t TileRunCountCode24Or25(int32_t colFrom, int32_t colTo, int32_t row) {
    int32_t n = 0;
    TileRowScan(colFrom, colTo, row, [&](int32_t i) {
        n += isWallCode(TileCodeAtIndex(i));
        return false;
    });
    return n;
}

int32_t TileRowRunCount(int32_t colFrom, int32_t colTo, int32_t row) {
    int32_t n = 0;
    TileRowScan(colFrom, colTo, row, [&](int32_t i) {
        n += isFloorCode(TileCodeAtIndex(i));
        return false;
    });
    // The scan stops before the last column; in play mode 1 a box reaching one past it counts its left
    // cell once more, as the scrolling levels were laid out against.
    if (world().map.playMode == 1 && colTo == PlayMapColumns() && isFloorCode(TileCodeAt(colFrom, row))) ++n;
    return n;
}

int32_t TileColumnRunCount(int32_t rowFrom, int32_t rowTo, int32_t column) {
    int32_t n = 0;
    TileColumnScan(rowFrom, rowTo, column, [&](int32_t i) {
        n += isWallCode(TileCodeAtIndex(i));
        return false;
    });
    return n;
}

void TileRunFindCodeCOrD(int32_t colFrom, int32_t colTo, int32_t row) {
    IntArray* box = world().map.tileCollisionBox;
    if (!box) return;
    const bool found = TileRowScan(colFrom, colTo, row, [](int32_t i) {
        const int32_t code = TileCodeAtIndex(i);
        return code == kCodeBeamC || code == kCodeBeamD;
    });
    // The row is set here but not reset, so one found at an early step of the walk stays when
    // later steps find none. The caller has to clear it before each move.
    if (found) (*box)[kBoxContactRow] = row;
}

int32_t BoxTileContacts(int32_t leftOff, int32_t topOff, int32_t rightOff, int32_t bottomOff) {
    IntArray* boxArray = world().map.tileCollisionBox;
    if (!boxArray) return 0;
    IntArray& box = *boxArray;
    const int32_t t = PlayMapTileSize();
    // Rounds 24.8 to the nearest pixel: 1000 gives 1128 >> 8 = 4. The divisions by the tile size
    // below truncate toward zero, so a pixel just left of the map still lands in column 0.
    const int32_t px = jint::add(box[kBoxX], 128) >> 8;
    const int32_t py = jint::add(box[kBoxY], 128) >> 8;
    const int32_t cx = px / t;
    const int32_t cl = (leftOff + px) / t;
    const int32_t rt = (topOff + py) / t;
    const int32_t cr = (rightOff + px) / t;
    const int32_t rb = (bottomOff + py) / t;
    const int32_t vx = box[kBoxVx];
    const int32_t vy = box[kBoxVy];

    // A velocity of 0 checks both sides of its axis, so a resting box still reports what it
    // touches. Play mode 1 looks for a floor even while the box rises.
    const int32_t top = vy <= 0 ? TileRunCountCode24Or25(cl, cr, rt) : 0;
    const int32_t bottom = vy >= 0 || world().map.playMode == 1 ? TileRowRunCount(cl, cr, rb) : 0;
    const int32_t left = vx <= 0 ? TileColumnRunCount(rt, rb, cl) : 0;
    const int32_t right = vx >= 0 ? TileColumnRunCount(rt, rb, cr) : 0;
    TileRunFindCodeCOrD(cl, cr, rt);

    int32_t flags = (top > 0 ? kContactCeiling : 0) | (bottom > 0 ? kContactFloor : 0) |
                    (left > 0 ? kContactLeft : 0) | (right > 0 ? kContactRight : 0);
    const bool tl = blockingCorner(cl, rt);
    const bool tr = blockingCorner(cr, rt);
    const bool bl = blockingCorner(cl, rb);
    const bool br = blockingCorner(cr, rb);
    // The cell of the top row at the box's own x. When it blocks, a one-cell ceiling stays,
    // whatever the side counts say.
    const bool above = IsBlockingCode(TileCodeAt(cx, rt));

    // A single cell at a corner belongs to the wall or floor that the longer run makes; every rule reads
    // the counts, not the bits an earlier rule cleared.
    if (top == 1) {
        if (tl && !above) {
            if (left > 1) flags &= ~kContactCeiling;
        } else if (tr && !above) {
            if (right > 1) flags &= ~kContactCeiling;
        }
    }
    // With left = 3 and bottom = 1 from the shared corner cell, the floor flag goes and the wall
    // stays, so the box does not stand on the side of a wall. If left is also 1, moving left (vx <
    // 0) settles the tie for the wall.
    if (bottom == 1) {
        if (bl) {
            if (left > 1 || (left == 1 && vx < 0)) flags &= ~kContactFloor;
        } else if (br) {
            if (right > 1 || (right == 1 && vx > 0)) flags &= ~kContactFloor;
        }
    }
    if (left == 1) {
        if (tl) {
            if (top > 1) flags &= ~kContactLeft;
        } else if (bl) {
            if (bottom > 1) flags &= ~kContactLeft;
        }
    }
    if (right == 1) {
        if (tr) {
            if (top > 1) flags &= ~kContactRight;
        } else if (br) {
            if (bottom > 1) flags &= ~kContactRight;
        }
    }
    if (flags != 0) {
        box[kBoxLeft] = cl;
        box[kBoxTop] = rt;
        box[kBoxRight] = cr;
        box[kBoxBottom] = rb;
    }
    return flags;
}

int32_t TileCollideBox() {
    IntArray* boxArray = world().map.tileCollisionBox;
    if (!boxArray) return 0;
    IntArray& box = *boxArray;
    const int32_t t = PlayMapTileSize();
    const int32_t s = t << 8;
    // Cuts the start down to a multiple of t in 1/256 pixel, not to a tile edge: with t = 16, 1000
    // becomes 992. Steps of s = 4096 then fall at 5088 and 9184 on the way to 10000.
    const int32_t qx = box[kBoxPrevX] / t * t;
    const int32_t qy = box[kBoxPrevY] / t * t;
    const int32_t x = box[kBoxX];
    const int32_t y = box[kBoxY];
    const int32_t px1 = jint::add(x, 128) >> 8;
    const int32_t py1 = jint::add(y, 128) >> 8;
    // Taken before the first step, because a contact overwrites these four elements and every test
    // of the move needs the same offsets.
    const int32_t lo = box[kBoxLeft] - px1;
    const int32_t to = box[kBoxTop] - py1;
    const int32_t ro = box[kBoxRight] - px1;
    const int32_t bo = box[kBoxBottom] - py1;
    const int32_t dx = jint::sub(x, qx);
    const int32_t dy = jint::sub(y, qy);

    // One step: the walked coordinate c, the other interpolated in 32 bits, truncating.
    auto step = [&](int32_t walked, int32_t c, int32_t q, int32_t d, int32_t oq, int32_t od) {
        box[walked] = c;
        box[walked == kBoxX ? kBoxY : kBoxX] = jint::add(oq, jint::div(jint::mul(jint::sub(c, q), od), d));
        return BoxTileContacts(lo, to, ro, bo);
    };
    // Begins one tile beyond q and leaves out the end. When d is 0, q equals end and neither loop
    // runs, so step does not divide by zero.
    auto walk = [&](int32_t walked, int32_t q, int32_t end, int32_t d, int32_t oq, int32_t od) {
        if (q < end) {
            for (int32_t c = q + s; c < end; c += s)
                if (const int32_t f = step(walked, c, q, d, oq, od)) return f;
        } else {
            for (int32_t c = q - s; c > end; c -= s)
                if (const int32_t f = step(walked, c, q, d, oq, od)) return f;
        }
        return 0;
    };
    const int32_t found =
        jint::abs(dx) > jint::abs(dy) ? walk(kBoxX, qx, x, dx, qy, dy) : walk(kBoxY, qy, y, dy, qx, dx);
    if (found) return found;
    // The steps left interpolated positions in the record, so the exact end is put back before its
    // own test.
    box[kBoxX] = x;
    box[kBoxY] = y;
    return BoxTileContacts(lo, to, ro, bo);
}

} // namespace kelvra
