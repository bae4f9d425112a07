/*
 * Turns packed level records into live chain objects and takes them down again. A record is
 * decoded and passed to the creation routine, which checks both free lists, takes an object
 * record, files it in the grid, lays its points in a line and pins the ends its kind needs.
 * Destruction returns the points first, then unfiles the record and puts it back at the head of
 * the free list.
 */
#include "game/world/map/SpatialGrid.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/objects/LevelObjectsInternal.h"

namespace kelvra {

namespace {

// Little-endian 16-bit value whose high byte is signed.
int32_t le16(const ByteArray& d, int32_t at) {
    // The low byte is masked so that its sign does not spill upwards: bytes F0 FF give 240 | -256
    // = -16.
    return (d[at] & 0xFF) | (d[at + 1] << 8);
}

// Kinds that start pinned at both ends; the others start with just the first point pinned.
bool pinsLastPoint(int32_t kind) {
    return kind == 1 || kind == 5 || kind == 6 || kind == 10 || kind == 13;
}

} // namespace

int32_t LevelObjectRecordLoad(ByteArray* data, int32_t offset) {
    LevelObjectStatics& s = levelObjectState();
    if (!data || offset < 0 || offset > data->length() - kLevelObjectRecordBytes) {
        if (!s.badRecordReported) {
            s.badRecordReported = 1;
            DebugPrintf("level objects: the record at %d runs past the data's end; it is left out\n", offset);
        }
        return -1;
    }
    const ByteArray& d = *data;
    // Bytes: 0 x, 2 y, 4 kind, 5 count, 6 half spacing, 7 paramA, 9 paramB, 10 paramC less 5, 11
    // attach index, 12 value. A stored 3 in byte 10 thus gives paramC 8, the timed-down state.
    return LevelObjectCreate(d[offset + 4], le16(d, offset), le16(d, offset + 2), d[offset + 5] & 0xFF,
                             d[offset + 6] & 0xFF, le16(d, offset + 7), d[offset + 9] & 0xFF,
                             (d[offset + 10] & 0xFF) + 5, d[offset + 11], le16(d, offset + 12));
}

int32_t LevelObjectCreate(int32_t kind, int32_t x, int32_t y, int32_t count, int32_t halfSpacing,
                          int32_t paramA, int32_t paramB, int32_t paramC, int32_t attachIndex,
                          int32_t value) {
    LevelObjectStatics& s = levelObjectState();
    if (!s.levelObjects || !s.chainPoints || !s.levelObjectGrid) return -1;
    // The whole chain or nothing: a half-made object would break the chain invariants.
    if (count < 1) {
        ReportTablesFull("a chain needs at least one point");
        return -1;
    }
    // Checked before anything is taken, so the point allocations in the loop below cannot run
    // short.
    if (s.levelObjectFreeHead < 0 || s.chainPointFreeCount < count) {
        ReportTablesFull("no level object record or not enough chain points are free");
        return -1;
    }
    const int32_t r = s.levelObjectFreeHead;
    ShortArray& o = objs();
    s.levelObjectFreeHead = o[r + lobj::kGridNext];
    --s.levelObjectFreeCount;
    setObjWord(r, lobj::kKind, kind);
    setObjWord(r, lobj::kPointCount, 0);
    setObjWord(r, lobj::kParamA, paramA);
    setObjWord(r, lobj::kParamB, paramB);
    setObjWord(r, lobj::kParamC, paramC);
    setObjWord(r, lobj::kValue, value);
    setObjWord(r, lobj::kDisplayState, -1);
    setObjWord(r, lobj::kTimer, 0);
    // Both ends must be -1 before the first ChainPointAlloc, which appends after kLastPoint.
    setObjWord(r, lobj::kFirstPoint, -1);
    setObjWord(r, lobj::kLastPoint, -1);
    const int32_t spacing = 2 * halfSpacing;
    // Kinds 1 and 5 are filed by their middle: 5 points with half spacing 8 span 64 pixels, so the
    // cell is that of x + 32. The first point can then lie left of the cell's origin and have a
    // negative relative x.
    const int32_t fileX = (kind == 1 || kind == 5) ? x + ((count - 1) * spacing) / 2 : x;
    const int32_t cell = GridCellAt(s.levelObjectGrid, fileX, y);
    GridInsert(s.levelObjectGrid, s.levelObjects, r, cell);
    const int32_t rx = x - LevelObjectCellOriginX(cell);
    const int32_t ry = y - LevelObjectCellOriginY(cell);
    const int32_t length = (count - 1) * spacing;
    setObjWord(r, lobj::kLength, length);

    const int32_t step = spacing * 256;
    int32_t sx = step, sy = 0;
    switch (kind) {
    case 0:
        sx = 0, sy = step;
        if (paramC == lobj::kTimedDown) {
            setObjWord(r, lobj::kTimer, (paramA + paramB) * 80);
            setObjWord(r, lobj::kDisplayState, -2);
        }
        break;
    case 4:
    case 7:
    case 8:
    case 10:
    case 13:
        sx = 0, sy = step;
        break;
    case 3:
        sx = -step;
        break;
    case 6:
        // A spacing of 16 is laid as 18. Rest lengths are measured while the points are linked, so
        // they keep the wider spacing when the end is moved back below.
        sx = step + step / 8;
        break;
    default:
        break;
    }
    setObjWord(r, lobj::kAttachPoint, -1);
    int32_t px = rx * 256, py = ry * 256;
    bool attached = false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = ChainPointAlloc(r, -1, px, py, 0);
        if (i == attachIndex && !attached) {
            attached = true;
            // For kind 7 the word holds the record's value instead of a point. An attach index
            // outside the chain leaves it at -1.
            setObjWord(r, lobj::kAttachPoint, kind == 7 ? value : p);
        }
        px += sx;
        py += sy;
    }
    IntArray& c = pts();
    const int32_t first = objWord(r, lobj::kFirstPoint);
    const int32_t last = objWord(r, lobj::kLastPoint);
    c[first + cpt::kFlags] = cpt::kPinned;
    if (pinsLastPoint(kind)) {
        // Laid 9/8 apart, the slack chain's end comes back to the nominal span and the chain sags.
        if (kind == 6) c[last + cpt::kX] = c[first + cpt::kX] + length * 256;
        c[last + cpt::kFlags] = cpt::kPinned;
    }
    return r;
}

int32_t LevelObjectRecordsLoad(ByteArray* data) {
    if (!data) return 0;
    int32_t made = 0;
    // A tail shorter than a record is refused by LevelObjectRecordLoad and not counted.
    for (int32_t offset = 0; offset < data->length(); offset += kLevelObjectRecordBytes)
        if (LevelObjectRecordLoad(data, offset) != -1) ++made;
    return made;
}

void LevelObjectsDestroyAll() {
    LevelObjectStatics& s = levelObjectState();
    if (!s.levelObjectGrid || !s.levelObjects) return;
    ShortArray& grid = *s.levelObjectGrid;
    const int32_t cells = s.levelObjectGridColumns * s.levelObjectGridRows;
    for (int32_t k = 1; k <= cells; ++k)
        while (grid[k * kGridCellWords + 3] != -1)
            LevelObjectDestroy(grid[k * kGridCellWords + 3]);
}

int32_t LevelObjectCreateDefault(int32_t kind, int32_t x, int32_t y, int32_t count, int32_t halfSpacing) {
    // Attach index 2 means the third point; shorter chains get no attach point.
    return LevelObjectCreate(kind, x, y, count, halfSpacing, 0, 0, 0, 2, 0);
}

void LevelObjectDestroy(int32_t object) {
    LevelObjectStatics& s = levelObjectState();
    // Each free moves kFirstPoint on to the next point, and the last one leaves -1.
    while (objWord(object, lobj::kFirstPoint) != -1)
        ChainPointFree(objWord(object, lobj::kFirstPoint));
    GridRemove(s.levelObjectGrid, s.levelObjects, object);
    // This word is also the grid link, so it may change only after GridRemove.
    setObjWord(object, lobj::kGridNext, s.levelObjectFreeHead);
    s.levelObjectFreeHead = object;
    ++s.levelObjectFreeCount;
}

} // namespace kelvra
