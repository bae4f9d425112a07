/*
 * Loads level objects from byte records and checks the chains they make: which points are pinned,
 * which way and how far apart they are laid, and what becomes of the parameters.
 * LevelObjectRecordLoad reads one record at a byte offset, and LevelObjectRecordsLoad reads them
 * all. Points are stored in 1/256 px from the origin of the object's grid cell, so mapX and mapY
 * are used to compare map positions. The later tests destroy chains and check that their records
 * and points return to the free lists and can be loaded into again.
 */
#include <algorithm>

#include "tests/game/world/objects/ObjectsFixture.h"

namespace kelvra::test {
namespace {

using LevelObjectRecordsTest = ObjectsFixture;

TEST_F(LevelObjectRecordsTest, RecordsFromLevelData) {
    struct Case {
        const char* name;
        tools::LevelObjectRecordSource record;
        std::function<void(int32_t)> check;
    };
    const std::vector<Case> cases{
        {"kind 1 filed at mid-span, both ends pinned",
         {.x = 1000, .y = 300, .kind = 1, .count = 5, .halfSpacing = 8},
         [](int32_t o) {
             // Filed at x 1032: the next cell, so the start lies left of the cell's origin.
             EXPECT_EQ(word(o, lobj::kGridCell), LevelObjectGridCell(1032, 300));
             // Five points leave four gaps of 2 x 8 = 16 px, so the length is 64 and the middle of
             // the span lies at 1000 + 32 = 1032.
             EXPECT_EQ(word(o, lobj::kLength), 64);
             const std::vector<int32_t> c = chain(o);
             ASSERT_EQ(c.size(), 5u);
             EXPECT_EQ(pt(c[0], cpt::kX), (1000 - 1024) * 256);
             for (int32_t i = 0; i < 5; ++i) {
                 EXPECT_EQ(mapX(o, c[i]), 1000 + 16 * i);
                 EXPECT_EQ(mapY(o, c[i]), 300);
                 EXPECT_EQ(pt(c[i], cpt::kFlags), i == 0 || i == 4 ? cpt::kPinned : 0);
             }
         }},
        {"kind 6 laid 9/8 apart, last point pulled back",
         {.x = 100, .y = 200, .kind = 6, .count = 9, .halfSpacing = 8},
         [](int32_t o) {
             const std::vector<int32_t> c = chain(o);
             // The spacing is 16 x 9 / 8 = 18 px, so the eighth point lies at 100 + 126 = 226.
             EXPECT_EQ(mapX(o, c[7]), 100 + 7 * 18);
             // Another step of 18 would reach 244, but the last point is put at 8 x 16 = 128 from
             // the start. The rest lengths stay at 18, so 144 px of chain span 128 px and have
             // slack.
             EXPECT_EQ(mapX(o, c[8]), 100 + 128);
             for (int32_t i = 1; i < 9; ++i)
                 EXPECT_EQ(pt(c[i], cpt::kSegmentLength), 18 * 256);
             EXPECT_EQ(pt(c[8], cpt::kFlags), cpt::kPinned);
         }},
        {"kind 7 keeps its value as its look",
         {.x = 100, .y = 200, .kind = 7, .count = 4, .halfSpacing = 4, .attachIndex = 1, .value = 1},
         [](int32_t o) {
             // This is a plain 1 and not a point's offset: in fresh tables the second point would
             // be at 11, which is what kind 0 would store.
             EXPECT_EQ(word(o, lobj::kAttachPoint), 1);
             EXPECT_EQ(mapY(o, chain(o)[3]), 200 + 24);
         }},
        {"an attach index names a point",
         {.x = 100, .y = 200, .kind = 0, .count = 4, .halfSpacing = 4, .attachIndex = 2},
         [](int32_t o) { EXPECT_EQ(word(o, lobj::kAttachPoint), chain(o)[2]); }},
        {"attach index -1",
         {.x = 100, .y = 200, .kind = 0, .count = 4, .halfSpacing = 4, .attachIndex = -1},
         [](int32_t o) { EXPECT_EQ(word(o, lobj::kAttachPoint), -1); }},
        {"attach index past the chain",
         {.x = 100, .y = 200, .kind = 0, .count = 4, .halfSpacing = 4, .attachIndex = 4},
         [](int32_t o) { EXPECT_EQ(word(o, lobj::kAttachPoint), -1); }},
        {"timed kind 0 from a paramC byte of 3, signed fields",
         {.x = -5,
          .y = 200,
          .kind = 0,
          .count = 3,
          .halfSpacing = 4,
          .paramA = 10,
          .paramB = 200,
          .paramC = 8,
          .value = -300},
         [](int32_t o) {
             EXPECT_EQ(word(o, lobj::kParamC), 8);
             EXPECT_EQ(word(o, lobj::kParamB), 200);
             // Both parameters count towards the first timer: (10 + 200) x 80 = 16800.
             EXPECT_EQ(word(o, lobj::kTimer), 210 * 80);
             EXPECT_EQ(word(o, lobj::kDisplayState), -2);
             EXPECT_EQ(word(o, lobj::kValue), -300);
             // An x left of the map is still measured from the first column's origin at 0, so it
             // is stored as -5 px.
             EXPECT_EQ(pt(chain(o)[0], cpt::kX), -5 * 256);
             EXPECT_EQ(pt(chain(o)[0], cpt::kFlags), cpt::kPinned);
             EXPECT_EQ(pt(chain(o)[2], cpt::kFlags), 0);
         }},
        {"kind 3 laid leftward",
         {.x = 500, .y = 200, .kind = 3, .count = 3, .halfSpacing = 5},
         [](int32_t o) { EXPECT_EQ(mapX(o, chain(o)[2]), 480); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LevelObjectsCreate());
        const int32_t o = load(c.record);
        // The checks below use the index as an offset into the table, so a failed load with -1 has
        // to stop the test here.
        ASSERT_NE(o, -1);
        EXPECT_EQ(word(o, lobj::kKind), c.record.kind);
        // Among these cases the timed kind 0 alone starts at -2; the others start at -1.
        EXPECT_EQ(word(o, lobj::kDisplayState), c.record.kind == 0 && c.record.paramC == 8 ? -2 : -1);
        c.check(o);
        expectIntact();
    }
}

TEST_F(LevelObjectRecordsTest, RecordsFollowEachOtherAndATruncatedOneIsLeftOut) {
    ByteArray* data = recordBytes({{.x = 10, .y = 10, .kind = 0, .count = 2, .halfSpacing = 2},
                                   {.x = 20, .y = 10, .kind = 2, .count = 3, .halfSpacing = 2}});
    EXPECT_EQ(LevelObjectRecordLoad(data, 0), 0);
    // A record takes 14 bytes, so the second starts at 14. It becomes the second object, whose
    // record starts at word 15.
    EXPECT_EQ(LevelObjectRecordLoad(data, 14), 15);
    // From byte 20 only 8 of the 28 bytes remain, less than one record, so no object is made.
    EXPECT_EQ(LevelObjectRecordLoad(data, 20), -1);
    // A paramC of 4 is refused while the bytes are being written, before there is anything to
    // load.
    EXPECT_THROW(tools::levelObjectRecordBytes({{.paramC = 4}}), tools::LevelObjectRecordError);
    expectIntact();
}

TEST_F(LevelObjectRecordsTest, ARestartBringsBackTheLevelsChainsAsLaidOut) {
    ByteArray* data = recordBytes({{.x = 100, .y = 100, .kind = 0, .count = 4, .halfSpacing = 8},
                                   {.x = 1500, .y = 100, .kind = 1, .count = 5, .halfSpacing = 8},
                                   {.x = 300, .y = 100, .kind = 6, .count = 3, .halfSpacing = 8}});
    ASSERT_EQ(LevelObjectRecordsLoad(data), 3);
    std::vector<int32_t> laidOut;
    // Each position is packed into one number: (1516, 100) becomes 1001516. This keeps points
    // distinct because x stays below 10000 on a map 3072 px wide.
    for (int32_t o : {0, 15, 30})
        for (int32_t p : chain(o))
            laidOut.push_back(mapY(o, p) * 10000 + mapX(o, p));
    zrlib().frameDelta = 40;
    for (int32_t i = 0; i < 5; ++i)
        LevelObjectsUpdateAll(32);
    ChainCut(0, chain(0)[2]); // and one made while playing
    // The piece made by the cut has no record in the level data, but it must be freed too for both
    // counts below to be full.
    LevelObjectsDestroyAll();
    EXPECT_EQ(levelObjectState().levelObjectFreeCount, kLevelObjectCount);
    EXPECT_EQ(levelObjectState().chainPointFreeCount, kChainPointCount);
    expectIntact();
    ASSERT_EQ(LevelObjectRecordsLoad(data), 3);
    // The free lists are now in another order, so the chains may come back at offsets other than
    // 0, 15 and 30. They are found through the grid instead: 4 x 3 = 12 cells, numbered from 1
    // after the header, with the list head in the fourth word.
    std::vector<int32_t> again;
    for (int32_t k = 1; k <= 12; ++k)
        for (int32_t o = (*levelObjectState().levelObjectGrid)[k * 4 + 3]; o != -1;
             o = word(o, lobj::kGridNext))
            for (int32_t p : chain(o))
                again.push_back(mapY(o, p) * 10000 + mapX(o, p));
    // The cell walk need not follow the load order, so both lists are sorted and only the
    // positions are compared.
    std::sort(laidOut.begin(), laidOut.end());
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, laidOut);
    expectIntact();
}

TEST_F(LevelObjectRecordsTest, DestroyingFreesThePointsInChainOrder) {
    const int32_t o = LevelObjectCreate(0, 100, 100, 3, 4, 0, 0, 5, -1, 0);
    const std::vector<int32_t> c = chain(o);
    LevelObjectDestroy(o);
    EXPECT_EQ(levelObjectState().levelObjectFreeHead, o);
    // Points are freed from first to last and each goes to the head of the free list, so the last
    // one ends up on top. kNext serves as the free list's link as well, giving c[2], c[1], c[0].
    EXPECT_EQ(levelObjectState().chainPointFreeHead, c[2]);
    EXPECT_EQ(pt(c[2], cpt::kNext), c[1]);
    EXPECT_EQ(pt(c[1], cpt::kNext), c[0]);
    expectIntact();
}

} // namespace
} // namespace kelvra::test
