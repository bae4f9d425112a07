#include "game/levels/LevelsState.h"

#include "classlib/rms/RecordStore.h"
#include "classlib/vm/StaticClass.h"

namespace kelvra {

namespace {

void addLevelsRoots(StaticRootTable& table) {
    LevelsStatics& l = levels();
    table.add(&l.progress.levelBestTimes);
    table.add(&l.progress.levelBestPoints);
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
    levels() = LevelsStatics{};
}

void installGameLevels() {
    addStaticRootSource(addLevelsRoots);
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

bool ProgressTablesInit() {
    ProgressState& p = levels().progress;
    p.levelBestTimes = newIntArray(kSavedLevelCount);
    if (!p.levelBestTimes) return false;
    p.levelBestPoints = newObjectArray(nullptr, kDifficultyCount);
    if (!p.levelBestPoints) return false;
    for (int32_t r = 0; r < kDifficultyCount; ++r) {
        IntArray* row = newIntArray(kSavedLevelCount);
        if (!row) return false;
        (*p.levelBestPoints)[r] = row;
    }
    return true;
}

void LevelStatsClear() {
    ObjectArray* rows = levels().progress.levelBestPoints;
    for (int32_t r = 0; rows && r < rows->length(); ++r)
        if (auto* row = static_cast<IntArray*>((*rows)[r]))
            for (int32_t c = 0; c < row->length(); ++c)
                (*row)[c] = 0;
}

} // namespace kelvra
