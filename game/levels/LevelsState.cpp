/*
 * Holds the single LevelsStatics object and makes the arrays that its reference fields point at.
 * installGameLevels registers those fields as collector roots and installs the neighbouring
 * subsystems; the two Init functions then allocate the arrays and return false at the first failed
 * allocation, leaving what was already made in place. LevelStatsClear zeroes the used part of the
 * two per-difficulty tables and copes with tables or rows that were not made.
 */
#include "game/levels/LevelsState.h"

#include "classlib/rms/RecordStore.h"
#include "classlib/vm/StaticClass.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/script/DialogueBox.h"
#include "game/world/features/FeatureTables.h"

namespace kelvra {

namespace {

// Registers the address of each field rather than its present array, so an array stored later is
// reached too. A new reference field in LevelsStatics needs its own line here.
void addLevelsRoots(StaticRootTable& table) {
    LevelsStatics& l = levels();
    table.add(&l.progress.levelBestTimes);
    table.add(&l.progress.levelBestPoints);
    table.add(&l.progress.levelStatsBackup);
    table.add(&l.progress.saveStore);
    table.add(&l.progress.saveRecordBytes);
    table.add(&l.upgrades.upgradeThresholds);
    table.add(&l.upgrades.upgradeValues);
}

} // namespace

LevelsStatics& levels() {
    static LevelsStatics statics;
    return statics;
}

void LevelsStaticsReset() {
    // Assigning into the same object keeps the registered field addresses valid.
    levels() = LevelsStatics{};
}

void installGameLevels() {
    addStaticRootSource(addLevelsRoots);
    installLevelLoading();
    installFeatureTables();
    installEntityStandIn();
    installDialogueBox();
}

bool UpgradeConstantsInit() {
    UpgradeState& u = levels().upgrades;
    u.upgradeStartValue = 20;
    u.upgradeLevel1Value = 100;
    u.upgradeLevel2Value = 300;
    u.upgradeMaxValue = 300;
    u.upgradeValues = newIntArray(kUpgradeSlotCount);
    if (!u.upgradeValues) return false;
    for (int32_t i = 0; i < kUpgradeSlotCount; ++i)
        (*u.upgradeValues)[i] = u.upgradeStartValue;
    u.upgradeThresholds = newIntArray(2);
    if (!u.upgradeThresholds) return false;
    (*u.upgradeThresholds)[0] = u.upgradeLevel1Value;
    (*u.upgradeThresholds)[1] = u.upgradeLevel2Value;
    return true;
}

namespace {

// int[3][11], stored in its root field before the rows are made.
bool makeResultsTable(ObjectArray*& field) {
    // The outer array must be reachable through its root before the row allocations, which could
    // otherwise lose it to a collection.
    field = newObjectArray(nullptr, kDifficultyCount);
    if (!field) return false;
    for (int32_t r = 0; r < kDifficultyCount; ++r) {
        IntArray* row = newIntArray(kLevelResultsRowLength);
        if (!row) return false;
        (*field)[r] = row;
    }
    return true;
}

// Columns 7 to 10 keep their values.
void clearUsedColumns(ObjectArray* rows) {
    for (int32_t r = 0; rows && r < rows->length(); ++r)
        if (auto* row = static_cast<IntArray*>((*rows)[r]))
            for (int32_t c = 0; c < kSavedLevelCount && c < row->length(); ++c)
                (*row)[c] = 0;
}

} // namespace

bool ProgressTablesInit() {
    ProgressState& p = levels().progress;
    p.levelBestTimes = newIntArray(kLevelResultsRowLength);
    if (!p.levelBestTimes) return false;
    return makeResultsTable(p.levelBestPoints) && makeResultsTable(p.levelStatsBackup);
}

void LevelStatsClear() {
    clearUsedColumns(levels().progress.levelBestPoints);
    clearUsedColumns(levels().progress.levelStatsBackup);
}

} // namespace kelvra
