/*
 * Sorts members into map cells so that a rectangle query visits only nearby ones. The grid is one
 * short array: a header block, then one block per cell with its origin, member count and list
 * head. Lists are doubly linked and end in -1; members are either link records in an owner array
 * or pool entities, and each kind has its own insert, remove and query. Queries first collect
 * occupied cells through GridOccupiedCells and then walk their lists, writing to buffers in
 * world().grid that the next query overwrites.
 */
#include "game/world/map/SpatialGrid.h"

#include <algorithm>

#include "game/entities/core/Entity.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

namespace {

// Word offsets, in this order, within the header block, within a cell block and within a link
// record of an owner array.
constexpr int32_t kCellWidth = 0, kCellHeight = 1, kColumns = 2, kRows = 3;
constexpr int32_t kOriginX = 0, kOriginY = 1, kCount = 2, kHead = 3;
constexpr int32_t kLinkCell = 0, kLinkPrev = 1, kLinkNext = 2;
// The level whose boss, once met in state 9, every entity query lists.
constexpr int32_t kAlwaysListedLevel = 2;
constexpr int32_t kAlwaysListedType = 37;
constexpr int32_t kAlwaysListedState = 9;

// Grid words hold 16 bits, so cell offsets, link offsets and pool indices must stay at or below
// 32767 to read back unchanged.
int16_t s16(int32_t v) {
    return static_cast<int16_t>(v);
}

// Room for one more result; the first time a query overflows its buffer it says so.
bool roomFor(int32_t n, int32_t capacity, const char* what) {
    if (n < capacity) return true;
    // All queries share this flag, so an overflow of one kind silences later reports of the
    // others.
    GridState& g = world().grid;
    if (!g.overflowReported) {
        g.overflowReported = 1;
        DebugPrintf("grid query: more %s than the %d the result holds; the rest are left out\n", what,
                    capacity);
    }
    return false;
}

} // namespace

ShortArray* GridCreate(int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight) {
    // The extra block is the header. It shifts every cell by one, so in a grid of 10 columns the
    // cell at row 1, column 2 is block 13.
    ShortArray* grid = newShortArray((columns * rows + 1) * kGridCellWords);
    if (!grid) return nullptr;
    ShortArray& g = *grid;
    g[kCellWidth] = s16(cellWidth);
    g[kCellHeight] = s16(cellHeight);
    g[kColumns] = s16(columns);
    g[kRows] = s16(rows);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t cell = (r * columns + c + 1) * kGridCellWords;
            g[cell + kOriginX] = s16(c * cellWidth);
            g[cell + kOriginY] = s16(r * cellHeight);
            g[cell + kCount] = 0;
            // Index 0 can be a real member, so an empty list needs -1 here rather than 0.
            g[cell + kHead] = -1;
        }
    return grid;
}

// Returns the word offset of the cell's block, not a cell number; the insert functions take it as
// it is. Positions outside the grid fall into its border cells.
int32_t GridCellAt(ShortArray* grid, int32_t x, int32_t y) {
    const ShortArray& g = *grid;
    const int32_t columns = g[kColumns];
    const int32_t row = std::clamp(y / g[kCellHeight], 0, std::max(g[kRows] - 1, 0));
    const int32_t column = std::clamp(x / g[kCellWidth], 0, std::max(columns - 1, 0));
    return (row * columns + column + 1) * kGridCellWords;
}

// Pushes the link record at offset link in owner to the front of the cell's list. It does not look
// for an earlier membership, so a record must be removed before it is inserted again, or its old
// neighbours keep pointing at it.
void GridInsert(ShortArray* grid, ShortArray* owner, int32_t link, int32_t cell) {
    ShortArray& g = *grid;
    ShortArray& o = *owner;
    const int32_t head = g[cell + kHead];
    o[link + kLinkCell] = s16(cell);
    o[link + kLinkPrev] = -1;
    o[link + kLinkNext] = s16(head);
    if (head != -1) o[head + kLinkPrev] = s16(link);
    g[cell + kHead] = s16(link);
    g[cell + kCount] = s16(g[cell + kCount] + 1);
}

void GridRemove(ShortArray* grid, ShortArray* owner, int32_t link) {
    ShortArray& g = *grid;
    ShortArray& o = *owner;
    // The cell comes from the record, not from a position, so removal works after the member has
    // moved. The record's own words stay as they were; a second removal would lower the count
    // again.
    const int32_t cell = o[link + kLinkCell];
    const int32_t prev = o[link + kLinkPrev];
    const int32_t next = o[link + kLinkNext];
    if (prev == -1)
        g[cell + kHead] = s16(next);
    else
        o[prev + kLinkNext] = s16(next);
    if (next != -1) o[next + kLinkPrev] = s16(prev);
    g[cell + kCount] = s16(g[cell + kCount] - 1);
}

// The same list as GridInsert, but the links live in the entity and the list holds pool indices,
// resolved through entityAt.
void GridInsertEntity(ShortArray* grid, cEntity* entity, int32_t cell) {
    ShortArray& g = *grid;
    const int32_t head = g[cell + kHead];
    entity->gridCell = cell;
    entity->gridPrev = -1;
    entity->gridNext = head;
    if (head != -1)
        if (cEntity* old = entityAt(head)) old->gridPrev = entity->poolIndex;
    g[cell + kHead] = s16(entity->poolIndex);
    g[cell + kCount] = s16(g[cell + kCount] + 1);
}

void GridRemoveEntity(ShortArray* grid, cEntity* entity) {
    ShortArray& g = *grid;
    const int32_t cell = entity->gridCell;
    const int32_t prev = entity->gridPrev;
    const int32_t next = entity->gridNext;
    if (prev == -1)
        g[cell + kHead] = s16(next);
    else if (cEntity* p = entityAt(prev))
        p->gridNext = next;
    if (next != -1)
        if (cEntity* n = entityAt(next)) n->gridPrev = prev;
    g[cell + kCount] = s16(g[cell + kCount] - 1);
}

int32_t GridOccupiedCells(ShortArray* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const ShortArray& g = *grid;
    ShortArray* result = world().grid.gridCellsResult;
    if (!result) return 0;
    const int32_t w = g[kCellWidth], h = g[kCellHeight], columns = g[kColumns], rows = g[kRows];
    // The corners may come in either order, and the range grows by one cell on each side. With
    // cells 64 wide, x 130 to 200 covers columns 1 to 4, c1 being exclusive. The result is
    // therefore a list of candidates, which a caller wanting an exact hit must test itself.
    const int32_t c0 = std::clamp(std::min(x1, x2) / w - 1, 0, std::max(columns - 1, 0));
    const int32_t r0 = std::clamp(std::min(y1, y2) / h - 1, 0, std::max(rows - 1, 0));
    const int32_t c1 = std::clamp(std::max(x1, x2) / w + 2, 0, columns);
    const int32_t r1 = std::clamp(std::max(y1, y2) / h + 2, 0, rows);
    // A rectangle far enough above the grid clamps both rows to 0 and finds nothing.
    if (r0 == r1) return 0;
    int32_t n = 0;
    for (int32_t r = r0; r < r1; ++r)
        for (int32_t c = c0; c < c1; ++c) {
            const int32_t cell = (r * columns + c + 1) * kGridCellWords;
            if (g[cell + kCount] <= 0) continue;
            if (!roomFor(n, result->length(), "cells")) return n;
            (*result)[n++] = s16(cell);
        }
    return n;
}

// Fills gridLinksResult with link offsets into owner, cell by cell in row order and newest member
// first within a cell. The grid must hold links of this owner, as the offsets mean nothing in
// another array.
int32_t GridQueryRect(ShortArray* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ShortArray* owner) {
    ShortArray* result = world().grid.gridLinksResult;
    if (!result) return 0;
    const int32_t cells = GridOccupiedCells(grid, x1, y1, x2, y2);
    const ShortArray& cellList = *world().grid.gridCellsResult;
    int32_t n = 0;
    for (int32_t k = 0; k < cells; ++k)
        for (int32_t m = (*grid)[cellList[k] + kHead]; m != -1; m = (*owner)[m + kLinkNext]) {
            if (!roomFor(n, result->length(), "members")) return n;
            (*result)[n++] = s16(m);
        }
    return n;
}

int32_t GridQueryEntities(ShortArray* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    GridState& state = world().grid;
    ObjectArray* result = state.gridEntitiesResult;
    if (!result) return 0;
    const int32_t cells = GridOccupiedCells(grid, x1, y1, x2, y2);
    const ShortArray& cellList = *state.gridCellsResult;
    const bool bossLevel = levels().play.currentLevel == kAlwaysListedLevel;
    int32_t n = 0;
    bool full = false;
    for (int32_t k = 0; k < cells && !full; ++k)
        for (int32_t m = (*grid)[cellList[k] + kHead]; m != -1;) {
            cEntity* e = entityAt(m);
            // An index that no longer resolves ends this cell's list only; the next cells are
            // still walked.
            if (!e) break;
            if (!roomFor(n, result->length(), "entities")) {
                full = true;
                break;
            }
            // Remembers the first match only. Once set, the pointer is not replaced here.
            if (bossLevel && e->type == kAlwaysListedType && !state.alwaysListedEntity &&
                e->state == kAlwaysListedState)
                state.alwaysListedEntity = e;
            (*result)[n++] = e;
            m = e->gridNext;
        }
    // The level is not tested again: while the pointer stays set, each query adds this entity
    // wherever its rectangle lies. The search avoids a duplicate when the entity was also found
    // normally, and a full buffer leaves it out.
    if (cEntity* always = state.alwaysListedEntity) {
        bool listed = false;
        for (int32_t i = 0; i < n && !listed; ++i)
            listed = (*result)[i] == always;
        if (!listed && roomFor(n, result->length(), "entities")) (*result)[n++] = always;
    }
    return n;
}

// Copies the hits into the caller's array, so they survive a further query made while looping over
// them. found needs room for kGridEntitiesCapacity pointers, since the copy stops only at that
// count or at the end of the results.
int32_t GridQueryEntitiesCopy(ShortArray* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              cEntity** found) {
    const int32_t n = GridQueryEntities(grid, x1, y1, x2, y2);
    ObjectArray* result = world().grid.gridEntitiesResult;
    int32_t count = 0;
    for (int32_t i = 0; i < n && result && i < result->length() && count < kGridEntitiesCapacity; ++i)
        found[count++] = static_cast<cEntity*>((*result)[i]);
    return count;
}

} // namespace kelvra
