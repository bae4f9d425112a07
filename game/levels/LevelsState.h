#pragma once
// The statics of the levels subsystem: the saved progress and the upgrade values and points. One struct
// per concern, reached through levels(); the reference fields are collector roots from
// installGameLevels on. Everything is written on the game thread.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class javax_microedition_rms_RecordStore;

// Levels that keep a best time and a best score per difficulty (the length of layout list 4).
inline constexpr int32_t kSavedLevelCount = 7;
inline constexpr int32_t kDifficultyCount = 3;
inline constexpr int32_t kUpgradeSlotCount = 6;

struct ProgressState {
    int8_t allLevelsFinished = 0;
    int32_t difficulty = 0; // 0..2
    int8_t vibrationEnabled = 1;
    int8_t controlOption = 0;
    IntArray* levelBestTimes = nullptr;     // int[7]: what the results screen keeps per level
    ObjectArray* levelBestPoints = nullptr; // int[3][7]: best points per difficulty and level
    // Not saved.
    int8_t progressExists = 0;     // the loaded or saved record shows progress
    int8_t fullResetRequested = 0; // SaveGameReset also clears upgrades and statistics
    javax_microedition_rms_RecordStore* saveStore = nullptr; // open only inside a read or a write
    ByteArray* saveRecordBytes = nullptr;                    // the record SaveStoreOpenStream last read
    // The record found at start-up could not be used: the first save keeps a copy of it before
    // replacing it.
    int8_t saveRecordDamaged = 0;
};

struct UpgradeState {
    int32_t upgradeStartValue = 20;
    int32_t upgradeLevel1Value = 100;
    int32_t upgradeLevel2Value = 300;
    int32_t upgradeMaxValue = 300;
    IntArray* upgradeThresholds = nullptr; // {level 1 value, level 2 value}
    IntArray* upgradeValues = nullptr;     // int[6], 20..300
    int32_t levelPoints = 0;               // collected in the current level; the upgrade screen's balance
    int32_t bankedPoints = 0;              // kept between levels
    int32_t levelPickupCount = 0;
    // How long type-26 entities wait, in ms; set from upgrade slot 2 by the save loader and the upgrade
    // screen, read by entity code.
    int32_t entityType26Wait = 0;
};

// What the play states share with the screens around them.
struct PlayState {
    int8_t pauseRequested = 0; // the play state asked for the pause state; cleared on each entry to play
};

struct LevelsStatics {
    ProgressState progress;
    UpgradeState upgrades;
    PlayState play;
};

LevelsStatics& levels();
// Every field back to its start value (arrays none until the constant tables are made).
void LevelsStaticsReset();
// Makes the levels' reference fields collector roots. The program calls it before start-up.
void installGameLevels();

// Parts of the game's constant tables that belong here: the upgrade constants with every slot at its
// start value, and the empty best-time and best-points tables. False when the object pool ran out.
bool UpgradeConstantsInit();
bool ProgressTablesInit();
// The start-up block's clearing of the per-difficulty level tables (the best points) before the save is
// loaded; the level subsystem's own tables of that shape join it when they land.
void LevelStatsClear();

} // namespace kelvra
