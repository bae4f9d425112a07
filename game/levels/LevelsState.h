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
// A row of the per-difficulty level tables is 11 wide; only its first kSavedLevelCount values are used.
inline constexpr int32_t kLevelResultsRowLength = 11;

struct ProgressState {
    int8_t allLevelsFinished = 0;
    int32_t difficulty = 0; // 0..2
    int8_t vibrationEnabled = 1;
    int8_t controlOption = 0;
    // int[11]: the best time of each level in seconds, 0 none yet; the record keeps the first
    // kSavedLevelCount, so a later level's time lasts until the program ends.
    IntArray* levelBestTimes = nullptr;
    // int[3][11]: best points per difficulty and level (the level results, one table for the world and
    // the screens); the record keeps the first kSavedLevelCount of each row.
    ObjectArray* levelBestPoints = nullptr;
    ObjectArray* levelStatsBackup = nullptr; // int[3][11], cleared with the best points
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
};

// What the play states share with the screens around them.
struct PlayState {
    int8_t pauseRequested = 0; // the play state asked for the pause state; cleared on each entry to play
    // Read by the touch layer and the popup; the play states, the hero and the scripts own them.
    int32_t currentLevel = 0;      // the level being played or chosen, from 1; 0 before any
    int8_t abilityFlag = 0;        // the hero's ability is on (from level 3, or a level-2 action)
    int8_t levelTextActive = 0;    // the level text page shows
    int8_t cutsceneTextActive = 0; // the cutscene text shows
    int32_t cutsceneTextStart = 0; // when it started (ms)
    int8_t cutsceneTextReady = 0;  // the text has taken input for 3000 ms: its continue arrow shows
    int8_t mode1Active = 0;        // a play-mode-1 level is loaded
    int8_t sequenceActive = 0;     // a scripted sequence runs
    int8_t inPlay = 0;
    int8_t hudHidden = 0;
    int32_t darkPhaseLength = 0;
    int32_t sceneFadeState = 0;
    int32_t sceneFadeAlpha = 0;
    // The level is over: its finished wait runs (without the countdown when the second flag is set).
    int8_t levelFinished = 0;
    int8_t levelFinishedNoCountdown = 0;
    // Pickups: how long the HUD highlights the counter (ms), the health shown before the last change (-1
    // none), the screen clears in stock and the hero's weapon level (play mode 1).
    int32_t hudBannerTimer = 0;
    int32_t heroHealthBefore = -1;
    int32_t screenClearStock = 0;
    int32_t heroBaseAnim = 0;
    int32_t livesLeft = 0;    // tries left in the level
    int32_t levelRetries = 0; // the level's retry counter
    // Where the pad points the hero in its state 32: the offset from the hero, in 1/256 pixel.
    int32_t heroTargetOffsetX = 0, heroTargetOffsetY = 0;
    // The next play update runs one more step of the menu transition (the question after an intro).
    int8_t transitionStepPending = 0;
    int8_t carriedItemFlag = 0; // the hero carries the level's item (hides an upgrade slot in level 1)
    // heroBaseAnim kept while an event or a hero state sets it for a while.
    int32_t savedHeroBaseAnim = 0;
    // The play-mode-1 hero's action key was taken.
    int8_t actionKeyLatch = 0;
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
// The start-up block's clearing of the per-difficulty level tables before the save is loaded: the first
// kSavedLevelCount values of every row of the best points and of their backup.
void LevelStatsClear();

} // namespace kelvra
