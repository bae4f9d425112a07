// The small operations on the level's tables.
#include "game/world/LevelTables.h"
#include "tests/game/world/WorldFixture.h"

namespace kelvra::test {
namespace {

using LevelTablesTest = WorldFixture;

// Checks the level-table helpers on small hand-made tables: packed tile attributes, the clearing
// of the level statistics, signed reads from the current level's row, and the release of the
// sprite tables. Each test puts its own arrays into the world or progress state, calls the helper
// and reads the same state back.
TEST_F(LevelTablesTest, TileAttributesByNibble) {
    ByteArray* table = newByteArray(2);
    (*table)[0] = int8_t(0xA5);
    (*table)[1] = int8_t(0x3C);
    world().level.tileAttributes = table;
    // Two attributes share a byte, the even index in the high nibble: indices 0 and 1 read 0xA and
    // 5 from 0xA5.
    EXPECT_EQ(TileAttributeGet(0), 0xA);
    EXPECT_EQ(TileAttributeGet(1), 0x5);
    EXPECT_EQ(TileAttributeGet(2), 0x3);
    EXPECT_EQ(TileAttributeGet(3), 0xC);
    EXPECT_EQ(TileAttributeGet(65535), -1);
    // Index 4 would need byte 2 of a two-byte table.
    EXPECT_EQ(TileAttributeGet(4), -1); // past the table
    TileAttributesClear();
    EXPECT_EQ(TileAttributeGet(65535), -1);
    EXPECT_EQ(world().level.tileAttributes, nullptr);
}

TEST_F(LevelTablesTest, StatsClearLeavesTheUnusedColumns) {
    ProgressState& p = levels().progress;
    for (ObjectArray* rows : {p.levelBestPoints, p.levelStatsBackup})
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 11; ++c)
                (*static_cast<IntArray*>((*rows)[r]))[c] = 100 + c;
    LevelStatsClear();
    for (ObjectArray* rows : {p.levelBestPoints, p.levelStatsBackup})
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 11; ++c)
                EXPECT_EQ((*static_cast<IntArray*>((*rows)[r]))[c], c < 7 ? 0 : 100 + c) << r << " " << c;
}

TEST_F(LevelTablesTest, LevelByteTableReadsSigned) {
    world().level.levelInfoTable = newByteArray(8 * 16);
    (*world().level.levelInfoTable)[3 * 16 + 5] = int8_t(0xFF);
    (*world().level.levelInfoTable)[3 * 16 + 6] = int8_t(0x80);
    levels().play.currentLevel = 3;
    // Rows are 16 bytes long, so level 3 and column 5 read byte 53.
    EXPECT_EQ(LevelByteTableGet(5), -1);
    EXPECT_EQ(LevelByteTableGet(6), -128);
}

TEST_F(LevelTablesTest, SpritesReleaseTwice) {
    LevelData& l = world().level;
    l.featureSprites = newObjectArray(nullptr, 41);
    // The release nulls the field, so the array is held here to show that its slots were emptied
    // as well.
    ObjectArray* slots = l.featureSprites;
    (*slots)[3] = newIntArray(1);
    l.gameSpriteData = newObjectArray(nullptr, 1);
    LevelSpritesRelease();
    EXPECT_EQ((*slots)[3], nullptr);
    EXPECT_EQ(l.featureSprites, nullptr);
    EXPECT_EQ(l.gameSpriteData, nullptr);
    // Without a table the data is left alone.
    l.gameSpriteData = newObjectArray(nullptr, 1);
    LevelSpritesRelease();
    EXPECT_NE(l.gameSpriteData, nullptr);
}

} // namespace
} // namespace kelvra::test
