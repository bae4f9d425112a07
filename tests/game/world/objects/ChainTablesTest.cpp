/*
 * Checks the tables that hold level objects and chain points, and the list operations on them.
 * ChainPointAdd links a point before a given one, or at the end for -1, and ChainPointFree takes
 * it out; inserting and unlinking shift rest length between neighbours so that the chain's total
 * holds. A request the tables cannot meet returns -1. LevelObjectsCreate rebuilds the tables, so
 * each list case starts from the same state.
 */
#include <functional>

#include "game/world/map/SpatialGrid.h"

#include "tests/game/world/objects/ObjectsFixture.h"

namespace kelvra::test {
namespace {

using ChainTablesTest = ObjectsFixture;

// A kind-2 object whose only point is freed again: an empty chain to build on.
int32_t emptyObject() {
    // Creation refuses a count of 0, so the object is made with one point, which is then freed.
    const int32_t o = LevelObjectCreate(2, 100, 100, 1, 4, 0, 0, 5, -1, 0);
    ChainPointFree((*levelObjectState().levelObjects)[o + lobj::kFirstPoint]);
    return o;
}

TEST_F(ChainTablesTest, ListOperations) {
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Case> cases{
        {"first point of an empty chain",
         [] {
             const int32_t o = emptyObject();
             // A first point has no segment before it, so its rest length is 0 wherever it is
             // placed.
             const int32_t p = ChainPointAdd(o, -1, 5 << 8, 7 << 8);
             EXPECT_EQ(word(o, lobj::kFirstPoint), p);
             EXPECT_EQ(word(o, lobj::kLastPoint), p);
             EXPECT_EQ(word(o, lobj::kPointCount), 1);
             EXPECT_EQ(pt(p, cpt::kSegmentLength), 0);
         }},
        {"inserting farther than the split segment takes all of it",
         [] {
             const int32_t o = emptyObject();
             ChainPointAdd(o, -1, 0, 0);
             const int32_t b = ChainPointAdd(o, -1, 10 << 8, 0);
             ASSERT_EQ(pt(b, cpt::kSegmentLength), 10 << 8);
             // The new point is 20 px from the first, but the segment it splits is only 10 px
             // long. It takes all 10 and leaves b with 0, so the total stays 10.
             const int32_t p = ChainPointAdd(o, b, 20 << 8, 0);
             EXPECT_EQ(pt(p, cpt::kSegmentLength), 10 << 8);
             EXPECT_EQ(pt(b, cpt::kSegmentLength), 0);
             EXPECT_EQ(chain(o), (std::vector<int32_t>{word(o, lobj::kFirstPoint), p, b}));
         }},
        {"inserting nearer splits the segment",
         [] {
             const int32_t o = emptyObject();
             ChainPointAdd(o, -1, 0, 0);
             const int32_t b = ChainPointAdd(o, -1, 10 << 8, 0);
             // The new point takes 4 of the 10 px, and the other 6 stay with b.
             const int32_t p = ChainPointAdd(o, b, 4 << 8, 0);
             EXPECT_EQ(pt(p, cpt::kSegmentLength), 4 << 8);
             EXPECT_EQ(pt(b, cpt::kSegmentLength), 6 << 8);
         }},
        {"unlinking keeps the total rest length",
         [] {
             const int32_t o = emptyObject();
             const int32_t a = ChainPointAdd(o, -1, 0, 0);
             const int32_t b = ChainPointAdd(o, -1, 3 << 8, 0);
             const int32_t c = ChainPointAdd(o, -1, 8 << 8, 0);
             // The last point was 5 px from b and takes over b's 3, which makes 8.
             ChainPointFree(b);
             EXPECT_EQ(pt(c, cpt::kSegmentLength), 8 << 8);
             EXPECT_EQ(pt(c, cpt::kPrev), a);
             // The next point moves up to first and keeps its 8 px, unlike a point added to an
             // empty chain, which gets 0.
             ChainPointFree(a);
             EXPECT_EQ(word(o, lobj::kFirstPoint), c);
             EXPECT_EQ(pt(c, cpt::kPrev), -1);
             EXPECT_EQ(pt(c, cpt::kSegmentLength), 8 << 8);
             EXPECT_EQ(word(o, lobj::kPointCount), 1);
         }},
        {"unlinking the only point empties the chain",
         [] {
             const int32_t o = emptyObject();
             const int32_t p = ChainPointAdd(o, -1, 0, 0);
             // Both end links must go back to -1, or a later append would link to a freed point.
             ChainPointFree(p);
             EXPECT_EQ(word(o, lobj::kFirstPoint), -1);
             EXPECT_EQ(word(o, lobj::kLastPoint), -1);
             EXPECT_EQ(word(o, lobj::kPointCount), 0);
         }},
        {"freeing -1 does nothing, a freed point comes back first",
         [] {
             const int32_t o = emptyObject();
             const int32_t head = levelObjectState().chainPointFreeHead;
             ChainPointFree(-1);
             EXPECT_EQ(levelObjectState().chainPointFreeHead, head);
             ChainPointAdd(o, -1, 0, 0);
             const int32_t p = ChainPointAdd(o, -1, 0, 0);
             // The free list works last in, first out, so the next add gets this same point back.
             ChainPointFree(p);
             EXPECT_EQ(ChainPointAdd(o, -1, 0, 0), p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases read free heads and offsets, so none may start from the lists another has
        // left.
        ASSERT_TRUE(LevelObjectsCreate());
        c.run();
        expectIntact();
    }
}

TEST_F(ChainTablesTest, FreshTablesHandOutInIndexOrderOverTheMapsCells) {
    EXPECT_EQ(levelObjectState().levelObjectGridColumns, 4); // 3072 / 1024 + 1
    EXPECT_EQ(levelObjectState().levelObjectGridRows, 3);
    // Indices are word offsets: an object record is 15 words and a point 11. The first object's
    // two points take 0 and 11, so the second object's point gets 22.
    EXPECT_EQ(LevelObjectCreate(2, 10, 10, 2, 4, 0, 0, 5, -1, 0), 0);
    EXPECT_EQ(LevelObjectCreate(2, 10, 10, 1, 4, 0, 0, 5, -1, 0), 15);
    EXPECT_EQ(chain(0), (std::vector<int32_t>{0, 11}));
    EXPECT_EQ(chain(15), (std::vector<int32_t>{22}));
    // The + 1 of the header cell, as the grid names it.
    EXPECT_EQ(LevelObjectGridCell(2100, 1100), (1 * 4 + 2 + 1) * 4);
    // x 2100 falls in column 2 and y 1100 in row 1. With 4 columns that is cell 1 x 4 + 2, plus 1
    // for the header, so 7, and at 4 words a cell the offset is 28.
    EXPECT_EQ(LevelObjectGridCell(2100, 1100), GridCellAt(levelObjectState().levelObjectGrid, 2100, 1100));
    EXPECT_FALSE(LevelObjectKindIs6or7(0));
    // The answer follows paramC, not kKind: this object stays kind 2. Record 0 starts at offset 0,
    // so the field offset alone reaches its word.
    objects()[lobj::kParamC] = 7;
    EXPECT_TRUE(LevelObjectKindIs6or7(0));
}

TEST_F(ChainTablesTest, ExhaustedTablesRefuseWholeObjectsAndStayIntact) {
    for (int32_t i = 0; i < kLevelObjectCount; ++i)
        ASSERT_NE(LevelObjectCreate(2, 50 + i, 50, 1, 4, 0, 0, 5, -1, 0), -1) << i;
    EXPECT_EQ(LevelObjectCreate(2, 50, 50, 1, 4, 0, 0, 5, -1, 0), -1);
    expectIntact();

    // The object table is full at this point, so it is rebuilt before the points are used up.
    ASSERT_TRUE(LevelObjectsCreate());
    // Every point in three objects; then two more points and one more are refused.
    ASSERT_NE(LevelObjectCreate(0, 100, 100, 255, 2, 0, 0, 5, -1, 0), -1);
    const int32_t b = LevelObjectCreate(0, 200, 100, 255, 2, 0, 0, 5, -1, 0);
    ASSERT_NE(b, -1);
    ASSERT_NE(LevelObjectCreate(0, 300, 100, 2, 2, 0, 0, 5, -1, 0), -1);
    // 255 + 255 + 2 = 512 points are now in use, and -1 as the free head marks an empty list.
    EXPECT_EQ(levelObjectState().chainPointFreeHead, -1);
    EXPECT_EQ(LevelObjectCreate(0, 300, 100, 2, 2, 0, 0, 5, -1, 0), -1);
    EXPECT_EQ(ChainPointAdd(b, -1, 0, 0), -1);
    // The refused add must not have counted a point that was never linked.
    EXPECT_EQ(word(b, lobj::kPointCount), 255);
    EXPECT_EQ(LevelObjectCreate(0, 300, 100, 0, 2, 0, 0, 5, -1, 0), -1); // no points at all
    expectIntact();
}

} // namespace
} // namespace kelvra::test
