// The grid: its lists, the cells a query looks at, full result buffers and the always-listed boss.
#include <set>

#include "game/world/map/SpatialGrid.h"
#include "tests/game/world/WorldFixture.h"

namespace kelvra::test {
namespace {

constexpr int32_t kRecord = 4; // words of an owner table record: the link and one more

class SpatialGridTest : public WorldFixture {
  protected:
    std::vector<int32_t> links(int32_t n) {
        const ShortArray& r = *world().grid.gridLinksResult;
        return std::vector<int32_t>(r.data(), r.data() + n);
    }
    // The (column, row) pairs of the listed cells, in list order.
    std::vector<std::pair<int32_t, int32_t>> cells(ShortArray* grid, int32_t n) {
        std::vector<std::pair<int32_t, int32_t>> out;
        const int32_t columns = (*grid)[2];
        for (int32_t i = 0; i < n; ++i) {
            const int32_t k = (*world().grid.gridCellsResult)[i] / kGridCellWords - 1;
            out.emplace_back(k % columns, k / columns);
        }
        return out;
    }
    // The cells of the inclusive column and row ranges, row by row.
    static std::vector<std::pair<int32_t, int32_t>> block(int32_t c0, int32_t c1, int32_t r0, int32_t r1) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t r = r0; r <= r1; ++r)
            for (int32_t c = c0; c <= c1; ++c)
                out.emplace_back(c, r);
        return out;
    }
};

TEST_F(SpatialGridTest, ListsInsertRemoveAndOrder) {
    ShortArray* grid = GridCreate(4, 3, 100, 100);
    ShortArray* owner = newShortArray(10 * kRecord);
    const int32_t cell = GridCellAt(grid, 250, 150);
    EXPECT_EQ(cell, (1 * 4 + 2 + 1) * 4);
    EXPECT_EQ((*grid)[cell], 200);
    EXPECT_EQ((*grid)[cell + 1], 100);
    EXPECT_EQ(GridCellAt(grid, -50, 9999), (2 * 4 + 0 + 1) * 4);
    for (int32_t m : {0, 4, 8})
        GridInsert(grid, owner, m, cell);
    GridInsert(grid, owner, 12, GridCellAt(grid, 150, 50));
    EXPECT_EQ(GridQueryRect(grid, 250, 150, 250, 150, owner), 4);
    EXPECT_EQ(links(4), (std::vector<int32_t>{12, 8, 4, 0}));
    GridRemove(grid, owner, 4);
    EXPECT_EQ(GridQueryRect(grid, 250, 150, 250, 150, owner), 3);
    EXPECT_EQ(links(3), (std::vector<int32_t>{12, 8, 0}));
    EXPECT_EQ((*grid)[cell + 2], 2);
    // The removed member keeps its own words.
    EXPECT_EQ((std::vector<int32_t>{(*owner)[4], (*owner)[5], (*owner)[6]}),
              (std::vector<int32_t>{cell, 8, 0}));
    GridRemove(grid, owner, 8);
    GridRemove(grid, owner, 0);
    EXPECT_EQ((*grid)[cell + 3], -1);
    EXPECT_EQ(GridQueryRect(grid, 250, 150, 250, 150, owner), 1);
}

TEST_F(SpatialGridTest, QueriesLookOneCellAround) {
    ShortArray* grid = GridCreate(8, 6, 100, 100);
    ShortArray* owner = newShortArray(48 * kRecord);
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t c = 0; c < 8; ++c)
            GridInsert(grid, owner, (r * 8 + c) * kRecord, GridCellAt(grid, c * 100 + 50, r * 100 + 50));
    struct Case {
        const char* what;
        int32_t x1, y1, x2, y2;
        std::vector<std::pair<int32_t, int32_t>> want;
    } cases[] = {
        {"the top-left point", 0, 0, 0, 0, block(0, 1, 0, 1)},
        {"a point in the middle", 450, 350, 450, 350, block(3, 5, 2, 4)},
        {"corners swapped", 650, 350, 450, 250, block(3, 7, 1, 4)},
        {"corners in order", 450, 250, 650, 350, block(3, 7, 1, 4)},
        {"x far left", -200, 300, -200, 300, {}},
        {"y far above", 300, -200, 300, -200, {}},
        {"just inside the far-left margin", -150, 300, -150, 300, block(0, 0, 2, 4)},
        {"beyond the bottom-right corner", 5000, 5000, 5000, 5000, block(7, 7, 5, 5)},
    };
    for (const Case& c : cases) {
        const int32_t n = GridOccupiedCells(grid, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(cells(grid, n), c.want) << c.what;
    }
    // Empty cells are left out, and an empty result leaves the buffer as it was.
    ShortArray* sparse = GridCreate(8, 6, 100, 100);
    GridInsert(sparse, owner, 0, GridCellAt(sparse, 350, 250));
    EXPECT_EQ(cells(sparse, GridOccupiedCells(sparse, 450, 350, 450, 350)), block(3, 3, 2, 2));
    (*world().grid.gridCellsResult)[1] = 77;
    EXPECT_EQ(GridOccupiedCells(sparse, 0, 500, 0, 500), 0);
    EXPECT_EQ((*world().grid.gridCellsResult)[1], 77);
}

// A query that finds more than its buffer holds lists as many as fit and says so once.
TEST_F(SpatialGridTest, FullBuffersStopAtTheirSize) {
    ShortArray* grid = GridCreate(2, 2, 100, 100);
    ShortArray* owner = newShortArray(130 * kRecord);
    const int32_t cell = GridCellAt(grid, 50, 50);
    for (int32_t m = 0; m < 129; ++m)
        GridInsert(grid, owner, m * kRecord, cell);
    testing::internal::CaptureStdout();
    EXPECT_EQ(GridQueryRect(grid, 50, 50, 50, 50, owner), kGridLinksCapacity);
    EXPECT_EQ((*world().grid.gridLinksResult)[0], 128 * kRecord);
    EXPECT_EQ((*world().grid.gridLinksResult)[127], 1 * kRecord);
    EXPECT_EQ(GridQueryRect(grid, 50, 50, 50, 50, owner), kGridLinksCapacity);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;

    // 65 entities in one cell: 64 listed; the always-listed boss is not added to a full result.
    ShortArray* entityGrid = GridCreate(2, 2, 100, 100);
    levels().play.currentLevel = 2;
    for (int32_t i = 0; i < 65; ++i)
        GridInsertEntity(entityGrid, entityWithBox(i, 0, 0, 0, 0), cell);
    cEntity* boss = entityWithBox(200, 0, 0, 0, 0);
    world().grid.alwaysListedEntity = boss;
    testing::internal::CaptureStdout();
    EXPECT_EQ(GridQueryEntities(entityGrid, 50, 50, 50, 50), kGridEntitiesCapacity);
    testing::internal::GetCapturedStdout();
    for (int32_t i = 0; i < kGridEntitiesCapacity; ++i)
        EXPECT_NE((*world().grid.gridEntitiesResult)[i], boss);
}

TEST_F(SpatialGridTest, EntityListsAndTheAlwaysListedBoss) {
    ShortArray* grid = GridCreate(10, 2, 100, 100);
    levels().play.currentLevel = 2;
    cEntity* a = entityWithBox(0, 0, 0, 0, 0);
    cEntity* boss = entityWithBox(1, 0, 0, 0, 0);
    cEntity* c = entityWithBox(2, 0, 0, 0, 0);
    boss->type = 37;
    boss->state = 9;
    GridInsertEntity(grid, a, GridCellAt(grid, 50, 50));
    GridInsertEntity(grid, boss, GridCellAt(grid, 50, 50));
    GridInsertEntity(grid, c, GridCellAt(grid, 950, 50));
    ObjectArray& result = *world().grid.gridEntitiesResult;

    // Far from the boss, before any query met it: only c.
    EXPECT_EQ(GridQueryEntities(grid, 950, 50, 950, 50), 1);
    EXPECT_EQ(world().grid.alwaysListedEntity, nullptr);
    // Met once, newest first...
    EXPECT_EQ(GridQueryEntities(grid, 50, 50, 50, 50), 2);
    EXPECT_EQ(result[0], boss);
    EXPECT_EQ(result[1], a);
    EXPECT_EQ(world().grid.alwaysListedEntity, boss);
    // ...then listed by every query, once.
    EXPECT_EQ(GridQueryEntities(grid, 950, 50, 950, 50), 2);
    EXPECT_EQ(result[0], c);
    EXPECT_EQ(result[1], boss);
    EXPECT_EQ(GridQueryEntities(grid, 0, 0, 0, 0), 2);
    EXPECT_EQ(GridQueryEntities(grid, 500, -9999, 500, -9999), 1);
    EXPECT_EQ(result[0], boss);

    // Removal relinks the neighbours through the table.
    GridRemoveEntity(grid, boss);
    EXPECT_EQ(a->gridPrev, -1);
    EXPECT_EQ(boss->gridCell, GridCellAt(grid, 50, 50));
    world().grid.alwaysListedEntity = nullptr;
    EXPECT_EQ(GridQueryEntities(grid, 50, 50, 50, 50), 1);
    EXPECT_EQ(result[0], a);
}

} // namespace
} // namespace kelvra::test
