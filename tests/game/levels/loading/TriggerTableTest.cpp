// The trigger loader: every record type to its table, the parameter of each kind after resolution, the
// falling-platform states, the grid filing, the checkpoint copies, and the operations on the entries.
#include "game/flow/loading/Transition.h"
#include "game/world/camera/CameraState.h"
#include "game/world/map/SpatialGrid.h"
#include "tests/game/levels/loading/LevelLoadFixture.h"

namespace kelvra::test {
namespace {

// The pack entry that serveTriggers files its records under; in the last test, level 1 looks for
// its triggers under this same number.
constexpr int kTriggerEntry = 1;

// Nine fields of two bytes each, so one record takes 18 bytes; the play mode 1 test counts on this
// to find its second record at byte 18. Only the falling platforms (kind 5) here pass `extra`, as
// their second delay.
Bytes trig(int id, int x, int y, int w, int h, int kind, int param, int extra = 0) {
    return record({{31}, {id}, {x}, {y}, {w}, {h}, {kind}, {param}, {extra}});
}
// The seven values count up from `first`, so a swapped word or a mixed-up zone shows in the table:
// zone(101, 20) must read back as 20 to 26.
Bytes zone(int id, int first) {
    return record(
        {{33}, {id}, {first}, {first + 1}, {first + 2}, {first + 3}, {first + 4}, {first + 5}, {first + 6}});
}
Bytes bounds(int id, int left) {
    return record({{52}, {id}, {left}, {20}, {300}, {200}});
}
// The last fields mix signs so that a lost sign shows after the load.
Bytes event(int id, int x, int y, int action) {
    return record({{69}, {id}, {x}, {y}, {action, 1}, {-1, 1}, {2, 1}, {-3, 1}});
}
Bytes aux(int id) {
    return record({{70}, {id}, {1, 1}, {-2, 1}, {3, 1}, {-4, 1}});
}

// Each test serves or builds records, runs the loader or an entry operation, and reads the result
// through word(). The accessors look the table up on each call, so they must not be used before
// one exists.
class TriggerTableTest : public LevelLoadFixture {
  protected:
    void SetUp() override {
        LevelLoadFixture::SetUp();
        // 80 x 40 tiles of 32: 2560 x 1280 pixels, a trigger grid of 3 x 2 cells.
        installMap(std::vector<std::string>(40, std::string(80, '.')));
    }
    void serveTriggers(const Bytes& entry) { servePack("/triggers", {{kTriggerEntry, entry}}); }
    static ShortArray* table() { return levelLoad().triggers.triggerTable; }
    // An entry is ten words: 0 is its grid cell, 3 to 6 are x, y, width and height, 7 is the kind,
    // 8 the parameter and 9 the aux word. `entry` is an index, whereas the loader's own references
    // are word offsets, ten times as large.
    static int16_t word(int entry, int w) { return at(table(), 10 * entry + w); }
};

// A parameter that names a record by id becomes the offset of that record in its own table. Zone
// 101 is the second zone of seven words, so it resolves to 7; trigger 5 is the fifth entry of ten
// words, so it resolves to 40.
TEST_F(TriggerTableTest, EachKindGetsItsParameterAndAuxAfterResolution) {
    // Ids: zones 100, 101; bounds 200; event 300; aux 400; the triggers 1..12.
    serveTriggers(join(
        {zone(100, 10), zone(101, 20), bounds(200, 5), event(300, 40, 50, 7), aux(400),
         trig(1, 100, 200, 64, 32, 2, 101), trig(2, 0, 0, 10, 10, 26, 100), trig(3, 0, 0, 10, 10, 11, 200),
         trig(4, 0, 0, 10, 10, 17, 300), trig(5, 0, 0, 10, 10, 18, 400), trig(6, 0, 0, 10, 10, 6, 1),
         trig(7, 50, 333, 10, 10, 8, 77), trig(8, 0, 0, 10, 10, 4, 12), trig(9, 0, 0, 10, 10, 3, 55),
         trig(10, 0, 0, 10, 10, 2, 999), trig(11, 0, 0, 10, 10, 21, 2), trig(12, 0, 0, 10, 10, 19, 5)}));
    ASSERT_TRUE(LevelTriggersLoad());
    // Only the twelve trigger records get entries here; the zones, bounds, event and aux record go
    // to tables of their own.
    ASSERT_EQ(table()->length(), 12 * 10);
    struct Case {
        const char* what;
        // `entry` is the position among the triggers, one less than the id: the kind 4 trigger
        // with id 8 is entry 7.
        int entry, param, aux;
    } cases[] = {
        {"kind 2 names the second zone", 0, 7, 0},
        {"kind 26 names the first zone", 1, 0, 0},
        {"kind 11 names the bounds", 2, 0, 0},
        {"kind 17 names the scripted event", 3, 0, 0},
        {"kind 18 names the auxiliary record by its own table", 4, 0, 0},
        {"kind 6 names trigger 1, the first entry", 5, 0, 0},
        {"kind 8 takes its own y", 6, 333, 0},
        {"kind 4 keeps its sequence id and carries its record id", 7, 12, 8},
        {"any other kind keeps the stored value", 8, 55, 0},
        {"an id that names no record gives -1", 9, -1, 0},
        {"a spawner keeps its count until the spawners are made", 10, 2, 0},
        {"kind 19 names trigger 5, the fifth entry", 11, 40, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(word(c.entry, 8), c.param) << c.what;
        EXPECT_EQ(word(c.entry, 9), c.aux) << c.what;
    }
    EXPECT_EQ(word(0, 3), 100);
    EXPECT_EQ(word(0, 4), 200);
    EXPECT_EQ(word(0, 5), 64);
    EXPECT_EQ(word(0, 6), 32);
    EXPECT_EQ(word(0, 7), 2);

    ShortArray* zones = camera().cameraZones;
    // Two zones of seven words; neither the record type nor the id is stored.
    ASSERT_EQ(zones->length(), 14);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(at(zones, i), 10 + i);
        EXPECT_EQ(at(zones, 7 + i), 20 + i);
    }
    ShortArray* b = camera().cameraBoundsTable;
    ASSERT_EQ(b->length(), 4);
    EXPECT_EQ(at(b, 0), 5);
    EXPECT_EQ(at(b, 3), 200);
    ShortArray* e = levelLoad().triggers.scriptedEventTable;
    ASSERT_EQ(e->length(), 6);
    EXPECT_EQ((std::vector<int>{at(e, 0), at(e, 1), at(e, 2), at(e, 3), at(e, 4), at(e, 5)}),
              (std::vector<int>{40, 50, 7, -1, 2, -3}));
    ShortArray* a = levelLoad().triggers.auxRecordTable;
    ASSERT_EQ(a->length(), 4);
    EXPECT_EQ((std::vector<int>{at(a, 0), at(a, 1), at(a, 2), at(a, 3)}), (std::vector<int>{1, -2, 3, -4}));
    EXPECT_NE(levelLoad().hud.hudSlotPlayers, nullptr) << "the HUD players come with the triggers";
}

TEST_F(TriggerTableTest, FallingPlatformsTakeTheirDelaysOrTheDefaults) {
    serveTriggers(join({trig(1, 0, 0, 10, 10, 1, 0), trig(2, 96, 400, 64, 16, 5, -1, -1),
                        trig(3, 32, 300, 64, 16, 5, 700, 900)}));
    ASSERT_TRUE(LevelTriggersLoad());
    IntArray* s = levelLoad().triggers.fallingPlatformStates;
    ASSERT_EQ(s->length(), 18);
    // The stored parameter, -1 or 700, gives way to the offset of the platform's nine-int state
    // record: 0 for the first platform, 9 for the second.
    EXPECT_EQ(word(1, 8), 0);
    EXPECT_EQ(word(2, 8), 9);
    // Int 0 is the offset of the platform's trigger entry, ints 2 and 7 are the two delays (-1
    // becomes 1200 and 2000), int 4 is the home y, and int 5 is the same y in 8.8 fixed point.
    const std::vector<int> first{10, 0, 1200, 0, 400, 400 << 8, 0, 2000, 0};
    const std::vector<int> second{20, 0, 700, 0, 300, 300 << 8, 0, 900, 0};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(at(s, i), first[size_t(i)]) << "int " << i;
        EXPECT_EQ(at(s, 9 + i), second[size_t(i)]) << "int " << i;
    }
    // A fallen platform comes back to its home.
    (*table())[20 + 4] = 900;
    (*s)[9 + 1] = 3;
    (*s)[9 + 5] = 1234;
    // The argument is an offset into the states, not into the trigger table. The entry's y returns
    // to 300 from the home y in int 4, which the fall leaves alone.
    TriggerStateClear(9);
    EXPECT_EQ(word(2, 4), 300);
    EXPECT_EQ(at(s, 9 + 1), 0);
    EXPECT_EQ(at(s, 9 + 5), 300 << 8);
}

TEST_F(TriggerTableTest, EntriesAreFiledByTheirCentreAndCopiedForTheCheckpoint) {
    // Centres (1040, 16) and (16, 1040): the second and the fourth cell; two entries share the first.
    serveTriggers(join({trig(1, 1000, 0, 80, 32, 1, 0), trig(2, 0, 1000, 32, 80, 1, 0),
                        trig(3, 0, 0, 8, 8, 1, 0), trig(4, 100, 100, 8, 8, 1, 0)}));
    ASSERT_TRUE(LevelTriggersLoad());
    TriggerTables& t = levelLoad().triggers;
    ASSERT_NE(t.triggerGrid, nullptr);
    EXPECT_EQ(t.triggerGridColumns, 3);
    EXPECT_EQ(t.triggerGridRows, 2);
    // The centre is 1000 + 80 / 2 = 1040 across and 32 / 2 = 16 down. The left edge at 1000 still
    // lies in the first 1024-pixel cell, so filing by the corner would fail here.
    EXPECT_EQ(word(0, 0), GridCellAt(t.triggerGrid, 1040, 16));
    EXPECT_EQ(word(1, 0), GridCellAt(t.triggerGrid, 16, 1040));
    EXPECT_EQ(word(2, 0), word(3, 0));
    EXPECT_EQ(GridQueryRect(t.triggerGrid, 0, 0, 10, 10, t.triggerTable), 4)
        << "the 3 x 3 cells around the first";
    // The touch arrays are as long as the trigger table, four entries of ten words, so one offset
    // serves for all of them.
    ASSERT_EQ(t.triggerTouchCount->length(), 40);
    ASSERT_EQ(t.triggerTouchedNow->length(), 40);
    ASSERT_EQ(t.triggerGridCopy->length(), t.triggerGrid->length());
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(at(t.triggerTableCopy, i), at(t.triggerTable, i));
    for (int i = 0; i < t.triggerGrid->length(); ++i)
        EXPECT_EQ(at(t.triggerGridCopy, i), at(t.triggerGrid, i));

    // A checkpoint keeps kinds and heights as they were at the backup.
    (*t.triggerTable)[7] = -1;
    // Taken after entry 0's kind became -1, so the copy holds that change but not the two made to
    // entry 1 below.
    TriggerTableBackup();
    (*t.triggerTable)[17] = 0;
    (*t.triggerTable)[14] = 555;
    // Entry 1 gets back its kind 1 and its y of 1000, while entry 0 keeps -1 because the backup
    // already had it.
    TriggerTableRestore();
    EXPECT_EQ(word(0, 7), -1);
    EXPECT_EQ(word(1, 7), 1);
    EXPECT_EQ(word(1, 4), 1000);
}

TEST_F(TriggerTableTest, APlayMode1EntryIsMovedDownAndFiledWhereItNowLies) {
    TriggerTables& t = levelLoad().triggers;
    // TriggerEntryGridFile writes into a table and grid that already exist, so the test makes
    // both, with room for two entries.
    t.triggerTable = newShortArray(20);
    t.triggerGrid = GridCreate(3, 2, 1024, 1024);
    ByteArray* data = byteArray(join({trig(40, 100, 50, 20, 10, 10, 3), trig(41, 200, 60, 20, 10, 7, 9)}));
    // The arguments after the data are the record's byte offset, the entry's word offset, the
    // distance to move it down, and the parameter for kind 10. Here y becomes 50 + 1000 = 1050.
    TriggerEntryGridFile(data, 0, 0, 1000, 77);
    TriggerEntryGridFile(data, 18, 10, 0, 77);
    EXPECT_EQ((std::vector<int>{word(0, 3), word(0, 4), word(0, 7), word(0, 8), word(0, 9)}),
              (std::vector<int>{100, 1050, 10, 77, 40}))
        << "kind 10 takes the caller's parameter";
    // Kind 7 ignores the 77 and keeps its stored 9; both entries carry their record id in the aux
    // word.
    EXPECT_EQ((std::vector<int>{word(1, 4), word(1, 8), word(1, 9)}), (std::vector<int>{60, 9, 41}));
    // The centre is taken after the move: 1050 + 10 / 2 = 1055 lies in the second row, where the
    // unmoved 55 would be in the first.
    EXPECT_EQ(word(0, 0), GridCellAt(t.triggerGrid, 110, 1055));
    // Both getters take a word offset, so 10 means the second entry.
    EXPECT_EQ(TriggerKindGet(10), 7);
    EXPECT_EQ(TriggerParamGet(0), 77);
}

// The first and third triggers share id 7 and differ only in position, so the result shows that
// the search stops at the first match. Disabling sets the kind to 0, and an unknown id such as 99
// changes nothing.
TEST_F(TriggerTableTest, Kind4DisableTurnsOffOnlyTheFirstMatch) {
    serveTriggers(join({trig(7, 0, 0, 8, 8, 4, 1), trig(8, 0, 0, 8, 8, 4, 1), trig(7, 0, 0, 8, 8, 4, 1)}));
    ASSERT_TRUE(LevelTriggersLoad());
    TriggerKind4Disable(99);
    EXPECT_EQ((std::vector<int>{word(0, 7), word(1, 7), word(2, 7)}), (std::vector<int>{4, 4, 4}));
    TriggerKind4Disable(7);
    EXPECT_EQ((std::vector<int>{word(0, 7), word(1, 7), word(2, 7)}), (std::vector<int>{0, 4, 4}));
}

TEST_F(TriggerTableTest, LevelsWithoutTriggersAndDamagedEntries) {
    struct Case {
        const char* what;
        int level;
        std::map<int, Bytes> pack;
        // `loads` and `table` are separate because a level without triggers succeeds and still has
        // no table.
        bool loads;
        bool table;
    } cases[] = {
        {"a level whose entry is 255 loads nothing", 0, {{1, trig(1, 0, 0, 8, 8, 1, 0)}}, true, false},
        {"an empty entry gives empty tables", 1, {{1, {}}}, true, true},
        {"an entry missing from the pack fails", 1, {{0, {}}}, false, false},
        {"an entry ending inside a record fails",
         1,
         {{1, join({trig(1, 0, 0, 8, 8, 1, 0), Bytes{31, 0, 1}})}},
         false,
         false},
    };
    for (const Case& c : cases) {
        // The empty-entry case leaves tables behind, and the failing cases after it expect none,
        // so the loader's state and the packs are cleared before the next level is chosen and
        // served.
        LevelLoadStaticsReset();
        resetPacks();
        g_packFiles().clear();
        levels().play.currentLevel = c.level;
        servePack("/triggers", c.pack);
        EXPECT_EQ(LevelTriggersLoad(), c.loads) << c.what;
        // A failed load leaves no table, even when a whole record came before the damaged one.
        EXPECT_EQ(levelLoad().triggers.triggerTable != nullptr, c.table) << c.what;
        if (c.table) {
            EXPECT_EQ(table()->length(), 0) << c.what;
            EXPECT_EQ(levelLoad().triggers.triggerTouchCount->length(), 0) << c.what;
        }
        // Failure is reported by the return value alone, with no exception left pending.
        EXPECT_EQ(pendingException(), nullptr) << c.what;
    }
}

} // namespace
} // namespace kelvra::test
