// The saved game over a record store in a fresh data folder: the first start, round trips of the
// values the record keeps, the reset, and what damaged records and failing writes leave on disk.
#include <algorithm>
#include <array>
#include <functional>

#include "game/GameValues.h"
#include "game/ConstantTables.h"
#include "game/entities/core/EntityConstants.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/GameCanvas.h"
#include "game/levels/LevelsState.h"
#include "game/levels/progress/SaveGame.h"
#include "game/levels/progress/Upgrades.h"
#include "gamelib/sound/SoundChannels.h"
#include "runtime/vm/Allocation.h"
#include "tests/classlib/rms/RecordStoreFixture.h"

namespace kelvra::test {
namespace {

// The record as the layout gives it, written out field by field.
struct Saved {
    // The defaults are what a first start writes, so a test names only the fields that differ. The
    // volume is the exception: the fixture sets the master volume to 100, so the expected records
    // give .volume = 100 themselves.
    int8_t language = 0;
    uint8_t volume = 0;
    // 20 is the start value of an upgrade and counts as level 0; levels 1 and 2 begin at 100 and
    // 300.
    std::array<int32_t, 6> upgrades{20, 20, 20, 20, 20, 20};
    int32_t banked = 0;
    // A count, not an index: 1 means that the first level alone is open.
    int8_t unlocked = 1;
    int8_t finished = 0;
    int8_t difficulty = 0;
    int8_t vibration = 1;
    int8_t control = 0;
    std::array<int32_t, 7> times{};
    std::array<std::array<int32_t, 7>, 3> best{};
};

// Builds the expected bytes without the save code, so a change of order or width there shows up as
// a difference. The sizes are 1 + 1 + 24 + 4 + 5 + 28 + 84 = 147 bytes, which puts the banked
// points at offset 26 and the unlocked count at 30.
Bytes recordOf(const Saved& s) {
    Bytes out;
    // Low byte first, the opposite of the store's own index file: 40000 is 0x9C40 and gives 40 9C
    // 00 00. The cast to unsigned lets a negative value shift as a plain bit pattern.
    auto put32 = [&out](int32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
    };
    out.push_back(static_cast<uint8_t>(s.language));
    out.push_back(s.volume);
    for (int32_t v : s.upgrades)
        put32(v);
    put32(s.banked);
    for (int8_t b : {s.unlocked, s.finished, s.difficulty, s.vibration, s.control})
        out.push_back(static_cast<uint8_t>(b));
    for (int32_t v : s.times)
        put32(v);
    for (const auto& row : s.best)
        for (int32_t v : row)
            put32(v);
    return out;
}

// Locked entries of a list as a string of 'o' (open) and 'x' (locked).
std::string locks(const IntArray* list) {
    std::string out;
    for (int32_t i = 0; i < list->length(); ++i)
        out += ((*list)[i] & kEntryHidden) ? 'x' : 'o';
    return out;
}

// The rows are IntArrays held as plain objects, hence the cast; r runs from 0 to 2 and c from 0 to
// 6.
int32_t bestPoints(int32_t r, int32_t c) {
    return (*static_cast<IntArray*>((*levels().progress.levelBestPoints)[r]))[c];
}
void setBestPoints(int32_t r, int32_t c, int32_t v) {
    (*static_cast<IntArray*>((*levels().progress.levelBestPoints)[r]))[c] = v;
}

// Record 1 has a file of its own beside the index, and the copy of a damaged record takes that
// file's name with .bad added.
const char* const kRecordFile = "rms_kelvra.dat_rec1.dat";
const char* const kIndexFile = "rms_kelvra.dat";
const char* const kCopyFile = "rms_kelvra.dat_rec1.dat.bad";

// The store's index file (big-endian): lastId, the count, the ids.
Bytes indexFile(int32_t lastId, const std::vector<int32_t>& ids) {
    // The count comes from the list itself, so it agrees with the ids: indexFile(1, {1}) gives the
    // words 1, 1, 1, which are 12 bytes.
    Bytes out;
    std::vector<int32_t> words{lastId, static_cast<int32_t>(ids.size())};
    words.insert(words.end(), ids.begin(), ids.end());
    for (int32_t v : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
    return out;
}

class SaveGameTest : public RecordStoreFixture {
  protected:
    void afterSetUp() override {
        RecordStoreFixture::afterSetUp();
        installConstantTables();
        installGameLevels();
        freshStart();
        game = newObject<cGame>();
        soundChannels().soundMasterVolume = 100;
    }
    void TearDown() override {
        game = nullptr;
        ConstantTablesReset();
        LevelsStaticsReset();
        flow().menus.menuListSelections = nullptr;
        RecordStoreFixture::TearDown();
    }

    // The statics as a new run has them, before the load.
    static void freshStart() {
        // A failed ASSERT_TRUE ends only this function; the calling test goes on, already marked
        // as failed. The game object is not replaced here, so its language outlives a fresh start.
        LevelsStaticsReset();
        ASSERT_TRUE(cGameConstantTablesInit());
    }

    // Runs f with standard output captured; answers how many lines it printed.
    static int diagnosticLines(const std::function<void()>& f) {
        // The answer of f is lost here, so callers that need it store it in a captured variable.
        // Newline characters are what is counted, so an unfinished last line would not show.
        testing::internal::CaptureStdout();
        f();
        const std::string out = testing::internal::GetCapturedStdout();
        return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
    }

    cGame* game = nullptr;
};

// In an empty folder the load itself creates the record and prints nothing: a missing save is a
// normal start, while a damaged one costs a diagnostic line.
TEST_P(SaveGameTest, AFirstStartWritesTheStartUpValues) {
    EXPECT_EQ(diagnosticLines([this] { SaveGameLoad(game); }), 0);
    EXPECT_EQ(readFile(kRecordFile), recordOf({.volume = 100}));
    // These ten characters say that the last id is 1 and that the first record listed is 1; the
    // record's bytes are compared above.
    EXPECT_EQ(contentOf("kelvra").substr(0, 10), "last=1 [1:");
    EXPECT_EQ(levels().progress.progressExists, 0);
    EXPECT_EQ(locks(constantTables().levelList), "oxxxxxxx");
    EXPECT_EQ(locks(constantTables().menuUnlockList), "xxooooo");
    for (int32_t slot = 0; slot < 6; ++slot)
        EXPECT_EQ(UpgradeSlotLevel(slot), 0) << slot;
    EXPECT_FALSE(fs::exists(dataFolder() / kCopyFile));
}

// Each case sets values, saves, starts afresh, loads, and checks what came back.
TEST_P(SaveGameTest, ValuesSurviveASaveAndALoad) {
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<void()> check;
    };
    // The lambdas hold the state structs, not their arrays. They look the arrays up again at each
    // use, so a check reads whatever arrays the fresh start and the load left behind.
    UpgradeState& u = levels().upgrades;
    ProgressState& p = levels().progress;
    const Case cases[] = {
        {"upgrade 300 and 100",
         [&] {
             (*u.upgradeValues)[2] = 300;
             (*u.upgradeValues)[5] = 100;
         },
         [&] {
             EXPECT_EQ((*u.upgradeValues)[2], 300);
             EXPECT_EQ((*u.upgradeValues)[5], 100);
             EXPECT_EQ(UpgradeSlotLevel(2), 2);
             EXPECT_EQ(UpgradeSlotLevel(5), 1);
             // The load also applies upgrade value 2 to the game: at level 2 it sets this delay to
             // 15000.
             EXPECT_EQ(entityConstants().respawnDelay, 15000);
             // The record has no field for this flag, so the load has to derive it from the other
             // values.
             EXPECT_EQ(p.progressExists, 0) << "upgrades alone are no progress";
         }},
        {"banked 40000", [&] { u.bankedPoints = 40000; },
         [&] {
             // 40000 is above the signed 16-bit range; read back as such a number it would become
             // -25536. The two cases below show the limits of the round trip, 65535 and 0.
             EXPECT_EQ(u.bankedPoints, 40000);
             EXPECT_EQ(readFile(kRecordFile)[26], 0x40);
             EXPECT_EQ(readFile(kRecordFile)[27], 0x9C);
         }},
        {"banked 70000", [&] { u.bankedPoints = 70000; }, [&] { EXPECT_EQ(u.bankedPoints, 65535); }},
        {"banked below 0", [&] { u.bankedPoints = -5; }, [&] { EXPECT_EQ(u.bankedPoints, 0); }},
        {"three levels unlocked",
         [&] {
             // Level 0 is open already, so opening 1 and 2 makes the saved count 3.
             for (int32_t i : {1, 2})
                 (*constantTables().levelList)[i] &= ~kEntryHidden;
         },
         [&] {
             EXPECT_EQ(readFile(kRecordFile)[30], 3);
             EXPECT_EQ(locks(constantTables().levelList), "oooxxxxx");
             // An entry packs its text id and the hidden flag into one number, so unlocking must
             // clear the flag and leave the id bits.
             EXPECT_EQ((*constantTables().levelList)[2] & kEntryTextMask,
                       gameValues().menuTextLists.levelChooser[2])
                 << "text ids stay";
             // With progress, menu entry 0 opens; entry 1 stays locked.
             EXPECT_EQ(locks(constantTables().menuUnlockList), "oxooooo");
             EXPECT_EQ(p.progressExists, 1);
         }},
        {"best points and options",
         [&] {
             setBestPoints(1, 4, 1234);
             (*p.levelBestTimes)[6] = 99;
             p.difficulty = 2;
             p.allLevelsFinished = 1;
             p.vibrationEnabled = 0;
             p.controlOption = 1;
             game->languageIndex = 3;
             u.levelPoints = 17;
         },
         [&] {
             EXPECT_EQ(bestPoints(1, 4), 1234);
             EXPECT_EQ((*p.levelBestTimes)[6], 99);
             EXPECT_EQ(p.difficulty, 2);
             EXPECT_EQ(p.allLevelsFinished, 1);
             EXPECT_EQ(p.vibrationEnabled, 0);
             EXPECT_EQ(p.controlOption, 1);
             EXPECT_EQ(game->languageIndex, 3);
             EXPECT_EQ(u.levelPoints, 0) << "not saved; the load clears it";
             EXPECT_EQ(p.progressExists, 1);
             // The finished flag does not open levels by itself: the saved unlocked count is still
             // 1 here.
             EXPECT_EQ(locks(constantTables().levelList), "oxxxxxxx");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty folder for each case keeps the record of the case before from satisfying its
        // checks.
        emptyDataFolder();
        freshStart();
        game->languageIndex = 0;
        c.set();
        ASSERT_TRUE(SaveGameSerialize(game));
        EXPECT_EQ(readFile(kRecordFile).size(), 147u);
        // Puts the level state back to its start values after the save, so the values that differ
        // from them in the checks come from the record.
        freshStart();
        SaveGameLoad(game);
        c.check();
    }
}

TEST_P(SaveGameTest, UpgradeValueTwoSetsTheWaitOfTypeTwentySixOnlyFromLevelOne) {
    // The pairs sit on both sides of the thresholds 100 and 300. For 20 and 99 the upgrade is at
    // level 0 and the 777 set before the load must remain.
    const std::pair<int32_t, int32_t> cases[] = {
        {20, 777}, {99, 777}, {100, 10000}, {299, 10000}, {300, 15000}};
    for (const auto& [value, wait] : cases) {
        freshStart();
        (*levels().upgrades.upgradeValues)[2] = value;
        ASSERT_TRUE(SaveGameSerialize(game));
        freshStart();
        // A value that no upgrade level gives, set after the fresh start and before the load,
        // tells "left alone" apart from "written again".
        entityConstants().respawnDelay = 777;
        SaveGameLoad(game);
        EXPECT_EQ(entityConstants().respawnDelay, wait) << value;
    }
}

TEST_P(SaveGameTest, TheVolumeByteIsWrittenAndIgnored) {
    soundChannels().soundMasterVolume = 77;
    ASSERT_TRUE(SaveGameSerialize(game));
    EXPECT_EQ(readFile(kRecordFile)[1], 77);
    // Only the record file is replaced; the index from the save above still lists record 1, so the
    // load accepts this record and its volume 5 could reach the mixer if it were used.
    writeFile(kRecordFile, recordOf({.volume = 5}));
    SaveGameLoad(game);
    EXPECT_EQ(soundChannels().soundMasterVolume, 77);
}

TEST_P(SaveGameTest, AResetLocksTheLevelsAndClearsStatisticsOnlyWhenFull) {
    UpgradeState& u = levels().upgrades;
    ProgressState& p = levels().progress;
    // Both passes start from the same changed state and differ in the request flag alone. The
    // plain reset keeps upgrades, points, difficulty and the finished flag, but clears times and
    // options too.
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "plain");
        freshStart();
        for (int32_t i = 0; i < 8; ++i)
            (*constantTables().levelList)[i] &= ~kEntryHidden;
        (*constantTables().menuUnlockList)[0] &= ~kEntryHidden;
        (*u.upgradeValues)[0] = 300;
        u.bankedPoints = 500;
        u.levelPoints = 9;
        setBestPoints(2, 0, 800);
        (*p.levelBestTimes)[3] = 45;
        p.difficulty = 2;
        p.allLevelsFinished = 1;
        p.progressExists = 1;
        p.vibrationEnabled = 0;
        p.controlOption = 1;
        p.fullResetRequested = full;

        // The reset consumes the request flag and also writes the record, which is why the file is
        // compared below without a save in between.
        SaveGameReset(game);

        EXPECT_EQ(p.fullResetRequested, 0);
        EXPECT_EQ(locks(constantTables().levelList), "oxxxxxxx");
        // Entry 0 was opened above and is locked again, even in the plain pass, where
        // progressExists stays 1.
        EXPECT_EQ(locks(constantTables().menuUnlockList), "xxooooo");
        EXPECT_EQ((*p.levelBestTimes)[3], 0);
        EXPECT_EQ(p.vibrationEnabled, 1);
        EXPECT_EQ(p.controlOption, 0);
        EXPECT_EQ((*u.upgradeValues)[0], full ? 20 : 300);
        EXPECT_EQ(u.levelPoints, full ? 0 : 9);
        EXPECT_EQ(u.bankedPoints, full ? 0 : 500);
        EXPECT_EQ(bestPoints(2, 0), full ? 0 : 800);
        EXPECT_EQ(p.difficulty, full ? 0 : 2);
        EXPECT_EQ(p.allLevelsFinished, full ? 0 : 1);
        EXPECT_EQ(p.progressExists, full ? 0 : 1) << "kept best points still show progress";

        // The fields not named here are the ones the reset put back: one open level, vibration on,
        // control 0 and zero times. The 9 level points are missing because the record does not
        // hold them.
        Saved expected{.volume = 100, .finished = 1, .difficulty = 2};
        expected.upgrades[0] = 300;
        expected.banked = 500;
        expected.best[2][0] = 800;
        if (full) expected = Saved{.volume = 100};
        EXPECT_EQ(readFile(kRecordFile), recordOf(expected));
    }
}

// A record the load cannot use: it stays on disk as it was, the game plays on defaults, and the first
// save keeps a copy of it before replacing it.
TEST_P(SaveGameTest, ADamagedRecordIsKeptAndCopiedBeforeTheFirstSave) {
    // Five open levels and an upgrade of 300 differ from the defaults, so a load that took over
    // part of the record would be caught below.
    Saved progressed{.volume = 100, .unlocked = 5};
    progressed.upgrades[1] = 300;
    Bytes shortRecord = recordOf(progressed);
    // The cut from 147 to 100 bytes falls inside the best points, so the upgrades and the unlocked
    // count are still intact and must be refused with the rest.
    shortRecord.resize(100);
    Bytes longRecord = recordOf(progressed);
    // The first 147 bytes are a valid record; the 53 bytes behind them alone make it unusable.
    longRecord.resize(200, 0x5A);
    struct Case {
        const char* name;
        Bytes index;
        Bytes record;
        bool olderCopy;
    };
    // In the third and fourth case the record's bytes are good and the index is at fault: three
    // bytes cannot hold even its first word, or it lists only id 2.
    const Case cases[] = {
        {"short", indexFile(1, {1}), shortRecord, false},
        {"long", indexFile(1, {1}), longRecord, false},
        {"unreadable store", Bytes{0, 0, 1}, recordOf(progressed), false},
        {"no record 1 in the index", indexFile(2, {2}), recordOf(progressed), false},
        {"a copy already there", indexFile(1, {1}), shortRecord, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyDataFolder();
        freshStart();
        writeFile(kIndexFile, c.index);
        writeFile(kRecordFile, c.record);
        const Bytes older = bytes("an older damaged save");
        if (c.olderCopy) writeFile(kCopyFile, older);

        EXPECT_EQ(diagnosticLines([this] { SaveGameLoad(game); }), 1);
        EXPECT_EQ(readFile(kRecordFile), c.record) << "the load never writes over it";
        EXPECT_EQ(readFile(kIndexFile), c.index);
        // Loading makes no copy; that waits for the first save.
        EXPECT_EQ(fs::exists(dataFolder() / kCopyFile), c.olderCopy);
        EXPECT_EQ((*levels().upgrades.upgradeValues)[1], 20) << "defaults in memory";
        EXPECT_EQ(locks(constantTables().levelList), "oxxxxxxx");

        levels().upgrades.bankedPoints = 321;
        ASSERT_TRUE(SaveGameSerialize(game));
        // An existing copy is never overwritten: the older one stays, and the save still goes
        // ahead.
        EXPECT_EQ(readFile(kCopyFile), c.olderCopy ? older : c.record);
        Saved now{.volume = 100};
        now.banked = 321;
        // Defaults plus the 321 points: neither the 300 nor the five open levels have leaked into
        // the new record.
        EXPECT_EQ(readFile(kRecordFile), recordOf(now));
        EXPECT_TRUE(temporaryFiles().empty());

        // Later saves leave the copy alone, and the record loads again.
        levels().upgrades.bankedPoints = 654;
        ASSERT_TRUE(SaveGameSerialize(game));
        EXPECT_EQ(readFile(kCopyFile), c.olderCopy ? older : c.record);
        freshStart();
        EXPECT_EQ(diagnosticLines([this] { SaveGameLoad(game); }), 0);
        EXPECT_EQ(levels().upgrades.bankedPoints, 654);
    }
}

TEST_P(SaveGameTest, AFailedWriteAnswersFalseKeepsTheRecordAndTheNextSaveTriesAgain) {
    levels().upgrades.bankedPoints = 111;
    ASSERT_TRUE(SaveGameSerialize(game));
    const Bytes before = readFile(kRecordFile);
    levels().upgrades.bankedPoints = 222;
    // The injector answers true for every file operation, so each one fails until an empty
    // function removes it.
    host::setFileFaultInjector([](host::FileOp) { return true; });
    // Starts as true, so the false expected below must come from the save.
    bool saved = true;
    EXPECT_EQ(diagnosticLines([&] { saved = SaveGameSerialize(game); }), 1);
    host::setFileFaultInjector({});
    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile(kRecordFile), before);
    EXPECT_TRUE(temporaryFiles().empty());

    // The 222 points are still in memory and are not set again, so a failed save costs nothing but
    // the attempt.
    EXPECT_TRUE(SaveGameSerialize(game));
    freshStart();
    SaveGameLoad(game);
    EXPECT_EQ(levels().upgrades.bankedPoints, 222);
}

// While no copy of a damaged record can be made, nothing replaces it.
TEST_P(SaveGameTest, ADamagedRecordThatCannotBeCopiedIsNotReplaced) {
    const Bytes damaged = bytes("too short");
    writeFile(kIndexFile, indexFile(1, {1}));
    writeFile(kRecordFile, damaged);
    // The load has to come first: it is what meets the damaged record, and the save after it must
    // then make the copy before writing.
    SaveGameLoad(game);
    host::setFileFaultInjector([](host::FileOp) { return true; });
    bool saved = true;
    EXPECT_EQ(diagnosticLines([&] { saved = SaveGameSerialize(game); }), 1);
    host::setFileFaultInjector({});
    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile(kRecordFile), damaged);
    EXPECT_FALSE(fs::exists(dataFolder() / kCopyFile));
    EXPECT_TRUE(temporaryFiles().empty());

    // The refusal is not permanent: once files work again, the same call makes the copy and then
    // writes the full record.
    EXPECT_TRUE(SaveGameSerialize(game));
    EXPECT_EQ(readFile(kCopyFile), damaged);
    EXPECT_EQ(readFile(kRecordFile).size(), 147u);
}

TEST_P(SaveGameTest, TheStartUpClearingEmptiesEveryBestPointsRow) {
    // The last column of each row gets its own value, 10, 11 and 12, so a clear that stops early
    // or misses a row is seen.
    for (int32_t r = 0; r < 3; ++r)
        setBestPoints(r, 6, 10 + r);
    LevelStatsClear();
    for (int32_t r = 0; r < 3; ++r)
        EXPECT_EQ(bestPoints(r, 6), 0) << r;
}

TEST_P(SaveGameTest, TheLevelOfAnUpgradeValue) {
    const std::pair<int32_t, int32_t> cases[] = {{20, 0}, {99, 0}, {100, 1}, {299, 1}, {300, 2}};
    for (const auto& [value, level] : cases)
        EXPECT_EQ(UpgradeLevelOf(value), level) << value;
}

KELVRA_BOTH_VARIANTS(SaveGameTest);

} // namespace
} // namespace kelvra::test
