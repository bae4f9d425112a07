#pragma once
// A coarse uniform grid of the play map in which everything found by position is filed: one short array
// of a header (cell width, cell height, columns, rows) and four words per cell (origin x, origin y,
// member count, head of the member list, -1 empty). A cell is named by its offset, (row x columns +
// column + 1) x 4. Members are not copied: each cell's doubly linked list runs through the members' own
// link words (word 0 cell, 1 previous, 2 next of an owner short table's record) or through the
// entities' gridCell, gridPrev and gridNext.
//
// Queries list the members around a rectangle with one cell of margin on every side into the world's
// shared result buffers (128 cells, 128 links, 64 entities) and return how many are valid. A query that
// finds more stops at the buffer's size, returns that size and says so once. A caller that walks a result
// and calls code that may query again must query again before going on.
//
// The lists are not checked: filing a member twice, removing one that is not filed or passing another
// owner table corrupts them. Game thread only; nothing is allocated after GridCreate.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class cEntity;

inline constexpr int32_t kGridCellWords = 4;

ShortArray* GridCreate(int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight);
int32_t GridCellAt(ShortArray* grid, int32_t x, int32_t y);
void GridInsert(ShortArray* grid, ShortArray* owner, int32_t link, int32_t cell);
void GridRemove(ShortArray* grid, ShortArray* owner, int32_t link);
void GridInsertEntity(ShortArray* grid, cEntity* entity, int32_t cell);
void GridRemoveEntity(ShortArray* grid, cEntity* entity);
int32_t GridOccupiedCells(ShortArray* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t GridQueryRect(ShortArray* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2, ShortArray* owner);
int32_t GridQueryEntities(ShortArray* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The same query, its entities copied into `found` (at most kGridEntitiesCapacity): for callers whose
// work on an entity may query the grid again and overwrite the shared result. Answers the count copied.
int32_t GridQueryEntitiesCopy(ShortArray* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              cEntity** found);

} // namespace kelvra
