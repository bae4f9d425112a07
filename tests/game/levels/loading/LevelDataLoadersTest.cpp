// The per-level loaders of the world features: each record to its table words, the links between
// records resolved by id, the grids the records are filed in, and the levels that have no entry.
#include "game/world/map/SpatialGrid.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/levels/loading/LevelLoadFixture.h"

namespace kelvra::test {
namespace {

// Feeds hand-built records to the world feature loaders and checks the tables that come out word
// by word. A test serves a pack from memory, runs the loader for the current level, then reads the
// shared feature or effect state through the helpers below. Expected offsets follow from the row
// size of each table, so a change of row layout shows up as shifted words. Levels without an entry
// must load successfully, whereas an entry that is named but absent must fail.
class LevelDataLoadersTest : public LevelLoadFixture {
  protected:
    void SetUp() override {
        LevelLoadFixture::SetUp();
        // 60 x 30 tiles of 32: 1920 x 960 pixels.
        installMap(std::vector<std::string>(30, std::string(60, '.')));
    }
    static std::vector<int> words(ShortArray* a, int from, int count) {
        std::vector<int> out;
        for (int i = from; i < from + count; ++i)
            out.push_back(at(a, i));
        return out;
    }
    // A null array gives an empty list, so a table that was not built fails the comparison instead
    // of being dereferenced.
    static std::vector<int> ints(IntArray* a) {
        std::vector<int> out;
        for (int i = 0; a && i < a->length(); ++i)
            out.push_back(at(a, i));
        return out;
    }
};

// A zone record is 12 bytes and becomes 8 table words, so two whole records give 16 words and the
// 3 trailing bytes give none.
TEST_F(LevelDataLoadersTest, ZonesAreFiledAtTheirCentre) {
    servePack("/zones", {{1, join({record({{7, 1}, {0, 1}, {100}, {200}, {50}, {40}, {3, 1}, {0, 1}}),
                                   record({{250, 1}, {0, 1}, {1800}, {900}, {100}, {50}, {9, 1}, {0, 1}}),
                                   Bytes{1, 2, 3}})}});
    ASSERT_TRUE(ZonesLoad());
    FeatureTables& f = features();
    ASSERT_EQ(f.zoneTable->length(), 16) << "the partial record is not read";
    // The last word packs two record bytes, the first one low and the seventh field high: 7 + 3 *
    // 256 = 775.
    EXPECT_EQ(words(f.zoneTable, 3, 5), (std::vector<int>{100, 200, 50, 40, 7 | 3 << 8}));
    EXPECT_EQ(words(f.zoneTable, 11, 5), (std::vector<int>{1800, 900, 100, 50, int16_t(250 | 9 << 8)}));
    // Word 0 holds the grid cell of the centre, not of the corner: 100 + 50 / 2 = 125 and 200 + 40
    // / 2 = 220.
    EXPECT_EQ(at(f.zoneTable, 0), GridCellAt(f.zoneGrid, 125, 220));
    EXPECT_EQ(f.zoneGridColumns, 1);
    EXPECT_EQ(f.zoneGridRows, 1);
}

// Rows are 5 words: x, y, id, then the word offset of the partner's row, twice. Point 1 names
// point 2, whose row starts at word 5; point 2 names point 1 at word 0. Point 3 names id 9, which
// no record has, and gets -1.
TEST_F(LevelDataLoadersTest, LinkedPointsPointAtTheirPartners) {
    servePack("/linkpoints", {{1, join({record({{1}, {10}, {20}, {2}}), record({{2}, {30}, {40}, {1}}),
                                        record({{3}, {50}, {60}, {9}})})}});
    ASSERT_TRUE(LinkPointsLoad());
    EXPECT_EQ(ints(effectState().linkTable),
              (std::vector<int>{10, 20, 1, 5, 5, 30, 40, 2, 0, 0, 50, 60, 3, -1, -1}));
}

// Points and zones are mixed in one entry, and each kind goes to its own table. The zone stands
// between the two points, so links have to be resolved by id and not by position in the entry.
TEST_F(LevelDataLoadersTest, AttachZonesFollowTheirPathPoints) {
    const Bytes pointA = record({{1}, {10}, {100}, {200}, {11}});
    const Bytes zone = record({{43}, {5, 1}, {6}, {7}, {8}, {10}, {2}, {3}, {-1, 1}});
    const Bytes pointB = record({{1}, {11}, {300}, {220}, {-2}});
    const Bytes lonely = record({{43}, {0, 1}, {0}, {0}, {0}, {77}, {0}, {0}, {0, 1}});
    servePack("/attachzones", {{1, join({pointA, zone, pointB, lonely})}});
    ASSERT_TRUE(AttachZonesLoad());
    FeatureTables& f = features();
    // Point rows are 4 words: x, y, the offset of the point before and the offset of the point
    // after. Point 10 leads to word 4, point 11 leads back to word 0, and the -2 in point 11's
    // record is kept as it is.
    EXPECT_EQ(words(f.attachPointTable, 0, 8), (std::vector<int>{100, 200, -1, 4, 300, 220, 0, -2}));
    EXPECT_EQ(words(f.attachZoneTable, 4, 15),
              (std::vector<int>{100, 200, 5, 6, 7, 8, 0, 0, 0, 3, 160, 0, 240, 0, -1}));
    EXPECT_EQ(at(f.attachZoneTable, 0), GridCellAt(f.attachZoneGrid, 100, 200));
    EXPECT_EQ(at(f.attachZoneTable, 19 + 10), -1) << "a first point that names nothing";
    EXPECT_EQ(at(f.attachZoneTable, 19), 0) << "and the zone is not filed";
    EXPECT_EQ(f.currentAttachZone, -1);
    // A negative id is handed back unchanged, which is how the -2 above reaches the table.
    EXPECT_EQ(LevelDataRecordFind(byteArray(join({pointA, zone, pointB})), -3), -3);
}

// Types 19 and 20 go to separate tables, both ordered by set, and the type 7 record is left out of
// both.
TEST_F(LevelDataLoadersTest, DecorationsGroupByPaintSet) {
    auto deco = [](int type, int x, int y, int slot, int look, int set) {
        return record({{type, 1}, {x}, {y}, {slot, 1}, {look, 1}, {set, 1}});
    };
    servePack("/decorations",
              {{1, join({deco(19, 1, 2, 0, 3, 1), deco(20, 5, 6, 1, 2, 0), deco(7, 0, 0, 0, 0, 0),
                         deco(19, 7, 8, 1, 4, 0), deco(20, 9, 10, 0, 1, 2)})}});
    ASSERT_TRUE(DecorationsLoad());
    FeatureTables& f = features();
    // Set n owns the words from starts[n] up to starts[n + 1]. Set 0 has one 4-word frame (0 to
    // 4), set 1 has one (4 to 8), and sets 2 and 3 are empty. The set 0 frame comes first although
    // its record comes later.
    EXPECT_EQ(ints(f.decorationFrameStarts), (std::vector<int>{0, 4, 8, 8, 8}));
    EXPECT_EQ(ints(f.decorationFrames), (std::vector<int>{7, 8, 1, 4, 1, 2, 0, 3}));
    EXPECT_EQ(ints(f.decorationPlayerStarts), (std::vector<int>{0, 1, 1, 2, 2}));
    EXPECT_EQ(ints(f.decorationPositions), (std::vector<int>{5, 6, 9, 10}));
    ASSERT_EQ(f.decorationPlayers->length(), 2);
    auto* player = static_cast<ZRLibPlayer*>((*f.decorationPlayers)[1]);
    EXPECT_EQ(player->m_animation, 1);
    EXPECT_EQ(player->m_loops, -2) << "loops without end";
    EXPECT_EQ(f.decorationBounds->length(), 4);
}

// The level is 2 because level 1 has no pendulums. At rest the end point lies the full length
// below the pivot: x stays 500 and y is 100 + 96 = 196.
TEST_F(LevelDataLoadersTest, PendulumsRestStraightDown) {
    IntArray* trig = newIntArray(65);
    for (int i = 0; i <= 64; ++i)
        (*trig)[i] = 256 - 4 * i;
    zrlib().trigTable = trig;
    levels().play.currentLevel = 2;
    servePack("/pendulums",
              {{2, record({{500}, {100}, {1, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {96}})}});
    ASSERT_TRUE(PendulumsLoad());
    FeatureTables& f = features();
    EXPECT_EQ(words(f.pendulumTable, 3, 11), (std::vector<int>{500, 100, 500, 196, 1, 1, 2, 3, 4, 5, 96}));
    EXPECT_EQ(at(f.pendulumTable, 0), GridCellAt(f.pendulumGrid, 500, 100));
    zrlib().trigTable = nullptr;
}

TEST_F(LevelDataLoadersTest, LevelsWithoutAnEntryKeepTheirTablesNull) {
    // Level 1 has no pendulums, level 4 no attach zones and no linked points.
    servePack("/pendulums", {{0, {}}});
    ASSERT_TRUE(PendulumsLoad());
    EXPECT_EQ(features().pendulumTable, nullptr);
    levels().play.currentLevel = 4;
    ASSERT_TRUE(AttachZonesLoad());
    ASSERT_TRUE(LinkPointsLoad());
    EXPECT_EQ(features().attachZoneTable, nullptr);
    EXPECT_EQ(effectState().linkTable, nullptr);
}

// Level 1 reads entry 2, whose 60 * 30 bytes match the map's cells. Both failures are reported by
// the return value alone and leave no exception pending.
TEST_F(LevelDataLoadersTest, CollisionCodesAreReadForEveryLevelAndAMissingEntryFails) {
    servePack("/collision", {{2, Bytes(60 * 30, 25)}});
    ASSERT_TRUE(CollisionTableLoad());
    EXPECT_EQ(world().map.collisionCodes->length(), 1800);
    levels().play.currentLevel = 2;
    EXPECT_FALSE(CollisionTableLoad()) << "entry 3 is not in the pack";
    levels().play.currentLevel = 0;
    EXPECT_FALSE(CollisionTableLoad()) << "level 0 has no entry: -1 is never read";
    EXPECT_EQ(pendingException(), nullptr);
}

} // namespace
} // namespace kelvra::test
