/*
 * Owns the level object state and the storage under it: the object table, the chain point table
 * and the grid that files objects by place. Both tables keep their unused records in a free list
 * threaded through a link word that live records use for their own lists. Points are taken from
 * that list, linked into an owner's doubly linked chain and given a rest length to their
 * predecessor; freeing one runs the same steps backwards. The tables must be created before
 * objects or points are made.
 */
#include "classlib/vm/StaticClass.h"
#include "game/world/WorldLengths.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/objects/LevelObjectsInternal.h"
#include "gamelib/core/FixedMath.h"

namespace kelvra {

LevelObjectStatics& levelObjectState() {
    static LevelObjectStatics statics;
    return statics;
}

void LevelObjectStaticsReset() {
    // Assigns into the same static struct, so the field addresses given to the collector stay
    // valid. Both free lists are empty afterwards, and the once-only report flags are cleared.
    levelObjectState() = LevelObjectStatics{};
}

namespace {

void addLevelObjectRoots(StaticRootTable& table) {
    LevelObjectStatics& s = levelObjectState();
    table.add(&s.levelObjects);
    table.add(&s.chainPoints);
    table.add(&s.levelObjectGrid);
    table.add(&s.levelTriggers);
    table.add(&s.levelTriggerGrid);
}

} // namespace

void installLevelObjects() {
    addStaticRootSource(addLevelObjectRoots);
}

bool LevelObjectTableCreate() {
    LevelObjectStatics& s = levelObjectState();
    s.levelObjects = newShortArray(kLevelObjectCount * kLevelObjectWords);
    if (!s.levelObjects) return false;
    // Links name a record's first word, not its number: record 0 links to 15, record 1 to 30, and
    // the last one holds -1.
    for (int32_t r = 0; r < kLevelObjectCount; ++r)
        (*s.levelObjects)[r * kLevelObjectWords + lobj::kGridNext] =
            r + 1 < kLevelObjectCount ? asShort((r + 1) * kLevelObjectWords) : int16_t{-1};
    s.levelObjectFreeHead = 0;
    s.levelObjectFreeCount = kLevelObjectCount;
    return true;
}

bool ChainPointTableCreate() {
    LevelObjectStatics& s = levelObjectState();
    s.chainPoints = newIntArray(kChainPointCount * kChainPointInts);
    if (!s.chainPoints) return false;
    for (int32_t p = 0; p < kChainPointCount; ++p)
        (*s.chainPoints)[p * kChainPointInts + cpt::kNext] =
            p + 1 < kChainPointCount ? (p + 1) * kChainPointInts : -1;
    s.chainPointFreeHead = 0;
    s.chainPointFreeCount = kChainPointCount;
    return true;
}

bool LevelObjectGridCreate() {
    LevelObjectStatics& s = levelObjectState();
    const int32_t cell = worldLengths().levelObjectCell;
    // The extra column and row take in the remainder and the far edge: with 1024-pixel cells a map
    // 3000 wide gets 3000 / 1024 + 1 = 3 columns.
    s.levelObjectGridColumns = PlayMapWidth() / cell + 1;
    s.levelObjectGridRows = PlayMapHeight() / cell + 1;
    s.levelObjectGrid = GridCreate(s.levelObjectGridColumns, s.levelObjectGridRows, cell, cell);
    return s.levelObjectGrid != nullptr;
}

bool LevelObjectsCreate() {
    // Stops at the first failure and leaves the earlier tables in place; LevelObjectCreate refuses
    // while one of the three is missing.
    return LevelObjectTableCreate() && ChainPointTableCreate() && LevelObjectGridCreate();
}

void LevelObjectTablesDrop() {
    LevelObjectStatics& s = levelObjectState();
    s.levelObjects = nullptr;
    s.chainPoints = nullptr;
    s.levelObjectGrid = nullptr;
    // With an empty list ChainPointAlloc returns -1 before it touches the dropped table.
    s.levelObjectFreeHead = s.chainPointFreeHead = -1;
    s.levelObjectFreeCount = s.chainPointFreeCount = 0;
}

// Takes map pixels and returns the cell. The object's points are not rebased here, though their
// coordinates are relative to the cell's origin.
int32_t LevelObjectFile(int32_t object, int32_t x, int32_t y) {
    LevelObjectStatics& s = levelObjectState();
    const int32_t cell = GridCellAt(s.levelObjectGrid, x, y);
    GridInsert(s.levelObjectGrid, s.levelObjects, object, cell);
    return cell;
}

void LevelObjectUnfile(int32_t object) {
    LevelObjectStatics& s = levelObjectState();
    GridRemove(s.levelObjectGrid, s.levelObjects, object);
}

int32_t LevelObjectGridCell(int32_t x, int32_t y) {
    const LevelObjectStatics& s = levelObjectState();
    const int32_t cell = worldLengths().levelObjectCell;
    // Cells are numbered from 1, row by row. With 1024-pixel cells and 3 columns, (1500, 2100)
    // gives (2 * 3 + 1 + 1) = cell 8, times the words of a cell. Nothing is clamped, so the
    // position must lie on the map.
    return ((y / cell) * s.levelObjectGridColumns + x / cell + 1) * kGridCellWords;
}

int32_t LevelObjectCellOriginX(int32_t cell) {
    return (*levelObjectState().levelObjectGrid)[cell];
}

int32_t LevelObjectCellOriginY(int32_t cell) {
    return (*levelObjectState().levelObjectGrid)[cell + 1];
}

int32_t ChainPointAlloc(int32_t object, int32_t before, int32_t x, int32_t y, int32_t flags) {
    LevelObjectStatics& s = levelObjectState();
    const int32_t p = s.chainPointFreeHead;
    if (p < 0) {
        ReportTablesFull("no chain point is free");
        return -1;
    }
    IntArray& c = *s.chainPoints;
    // The free link must be read before ChainPointLink overwrites the same word.
    s.chainPointFreeHead = c[p + cpt::kNext];
    --s.chainPointFreeCount;
    c[p + cpt::kOwner] = object;
    // The position has to be set before linking, because ChainPointLink measures the new segment
    // from it.
    c[p + cpt::kX] = c[p + cpt::kOldX] = x;
    c[p + cpt::kY] = c[p + cpt::kOldY] = y;
    c[p + cpt::kPushX] = c[p + cpt::kPushY] = 0;
    c[p + cpt::kFlags] = flags;
    ChainPointLink(p, object, before);
    return p;
}

int32_t ChainPointAdd(int32_t object, int32_t before, int32_t x, int32_t y) {
    return ChainPointAlloc(object, before, x, y, 0);
}

void ChainPointFree(int32_t point) {
    if (point == -1) return;
    LevelObjectStatics& s = levelObjectState();
    // Unlinking comes first: it needs the point's own kNext, which the free list then reuses.
    ChainPointUnlink(point);
    (*s.chainPoints)[point + cpt::kNext] = s.chainPointFreeHead;
    s.chainPointFreeHead = point;
    ++s.chainPointFreeCount;
}

// Appends when before is -1, otherwise inserts ahead of that point. The owner word is not written
// here, yet ChainPointUnlink relies on it, so the caller sets it.
void ChainPointLink(int32_t p, int32_t object, int32_t before) {
    IntArray& c = pts();
    ShortArray& o = objs();
    if (before == -1) {
        const int32_t last = o[object + lobj::kLastPoint];
        if (last == -1)
            o[object + lobj::kFirstPoint] = asShort(p);
        else
            c[last + cpt::kNext] = p;
        c[p + cpt::kPrev] = last;
        c[p + cpt::kNext] = -1;
        o[object + lobj::kLastPoint] = asShort(p);
    } else {
        const int32_t b = c[before + cpt::kPrev];
        if (b == -1)
            o[object + lobj::kFirstPoint] = asShort(p);
        else
            c[b + cpt::kNext] = p;
        c[before + cpt::kPrev] = p;
        c[p + cpt::kPrev] = b;
        c[p + cpt::kNext] = before;
    }
    c[p + cpt::kSegmentLength] = ChainSegmentLength(p);
    // The new point splits its successor's segment; the chain's total rest length stays.
    if (const int32_t n = c[p + cpt::kNext]; n != -1) {
        // A successor segment of 1000 and a measured 300 become 300 and 700. If the new one
        // measures 1200, it is cut to 1000 and the successor gets 0, so no length turns negative.
        if (c[n + cpt::kSegmentLength] < c[p + cpt::kSegmentLength]) {
            c[p + cpt::kSegmentLength] = c[n + cpt::kSegmentLength];
            c[n + cpt::kSegmentLength] = 0;
        } else {
            c[n + cpt::kSegmentLength] -= c[p + cpt::kSegmentLength];
        }
    }
    o[object + lobj::kPointCount] = asShort(o[object + lobj::kPointCount] + 1);
}

void ChainPointUnlink(int32_t p) {
    IntArray& c = pts();
    ShortArray& o = objs();
    const int32_t owner = c[p + cpt::kOwner];
    const int32_t b = c[p + cpt::kPrev];
    const int32_t n = c[p + cpt::kNext];
    // The successor takes over the removed segment, 300 + 700 = 1000, so the chain keeps its rest
    // length. Removing the last point shortens the chain by that point's segment.
    if (n != -1) c[n + cpt::kSegmentLength] += c[p + cpt::kSegmentLength];
    if (b == -1)
        o[owner + lobj::kFirstPoint] = asShort(n);
    else
        c[b + cpt::kNext] = n;
    if (n == -1)
        o[owner + lobj::kLastPoint] = asShort(b);
    else
        c[n + cpt::kPrev] = b;
    o[owner + lobj::kPointCount] = asShort(o[owner + lobj::kPointCount] - 1);
}

// The approximate distance to the predecessor at the current positions, in 24.8 units; a first
// point has no segment and gives 0.
int32_t ChainSegmentLength(int32_t p) {
    const IntArray& c = pts();
    const int32_t b = c[p + cpt::kPrev];
    if (b == -1) return 0;
    return ApproxDistance(c[b + cpt::kX] - c[p + cpt::kX], c[b + cpt::kY] - c[p + cpt::kY]);
}

bool LevelObjectKindIs6or7(int32_t object) {
    // Tests the paramC word, not the kind word.
    const int32_t c = objs()[object + lobj::kParamC];
    return c == 6 || c == 7;
}

void ReportTablesFull(const char* what) {
    LevelObjectStatics& s = levelObjectState();
    // One flag serves every message, so after the first report other reasons stay silent too,
    // until the statics are reset.
    if (s.tablesFullReported) return;
    s.tablesFullReported = 1;
    DebugPrintf("level objects: %s; the object is not made\n", what);
}

} // namespace kelvra
