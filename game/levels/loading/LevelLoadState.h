#pragma once
// The tables the play-mode-0 level load fills that no other subsystem keeps yet: the level's tile
// sprites and the sprite masks, the trigger table with its companions, the event tables of the level
// chunk, and the HUD players and pins. Every reference is a collector root from installLevelLoading on;
// the release steps drop them all. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class ASprite;
class ZRLibPlayer;

inline constexpr int32_t kFeatureSlotCount = 41;
inline constexpr int32_t kDecorationSlotCount = 5;
inline constexpr int32_t kLevelInfoRowBytes = 16;
inline constexpr int32_t kTileLayers = 5;

struct LevelSpriteTables {
    ObjectArray* levelSprites = nullptr;      // the level's tile sprites, slot s from entry s + 1
    ShortArray* featureSpriteMasks = nullptr; // one level-bit mask per feature slot
};

// Words of a trigger entry (10 shorts; entry k is named by its first word, 10k).
namespace trigger {
inline constexpr int32_t kWords = 10;
inline constexpr int32_t kX = 3, kY = 4, kWidth = 5, kHeight = 6, kKind = 7, kParam = 8, kAux = 9;
} // namespace trigger

// Ints of a falling platform's state record.
namespace falling {
inline constexpr int32_t kInts = 9;
inline constexpr int32_t kEntry = 0, kPhase = 1, kArmDelay = 2, kTimer = 3, kHomeY = 4, kFallY = 5,
                         kFallStartY = 6, kResetDelay = 7, kAnimTime = 8;
} // namespace falling

struct TriggerTables {
    ShortArray* triggerTable = nullptr;
    ShortArray* triggerTableCopy = nullptr;
    ByteArray* triggerTouchCount = nullptr;
    ByteArray* triggerTouchedNow = nullptr;
    ShortArray* triggerGrid = nullptr;
    ShortArray* triggerGridCopy = nullptr;
    int32_t triggerGridColumns = 0, triggerGridRows = 0;
    IntArray* fallingPlatformStates = nullptr;
    ShortArray* scriptedEventTable = nullptr; // 6 words an entry
    ShortArray* auxRecordTable = nullptr;     // 4 words an entry
};

struct EventTables {
    ObjectArray* eventTracks = nullptr; // Object[N] of Object[R] of byte[]
    ShortArray* eventIds = nullptr;
    ObjectArray* eventTrackPositions = nullptr; // Object[N] of int[R]
    ShortArray* eventStates = nullptr;
    ObjectArray* eventPlayers = nullptr; // Object[10]
    IntArray* eventPlayerIds = nullptr;
    IntArray* eventPlayerFlags = nullptr;
    IntArray* eventValuePairs = nullptr;
    int8_t cutsceneFlag = 0;
    // The four event flag bytes the level events keep.
    int8_t eventFlags[4] = {};
};

struct HudTables {
    ObjectArray* hudSlotPlayers = nullptr; // ZRLibPlayer[5]
    IntArray* hudSlotEntries = nullptr;
    IntArray* hudSlotStates = nullptr;
    IntArray* hudSlotAnims = nullptr;
    ObjectArray* worldAnimPlayers = nullptr; // ZRLibPlayer[4]
    IntArray* worldAnimSlots = nullptr;      // three ints a player
    int32_t worldAnimFollowMask = 0;
    int32_t followAnimId = -1; // the world animation shown beside the hero, -1 none
    int32_t hudIndicatorAnim = -1;
    int32_t hudCounter = 0;
    int32_t hudStagesLeft = 3;
    IntArray* hudPinTable = nullptr; // six pins of five ints, x = -1 free
};

struct LevelLoadStatics {
    LevelSpriteTables sprites;
    TriggerTables triggers;
    EventTables events;
    HudTables hud;
    int8_t sectionReady = 0;
    int8_t levelStartPending = 0;
    int32_t gameSoundDelay = 0;
    int8_t entityLayerSkipOnce = 0;
    // The interface and scene statics load step 3 clears.
    int32_t featureTimers[2] = {};
    int32_t screenParticleCounters[2] = {};
    IntArray* screenParticleSeeds = nullptr; // int[3]
    int32_t mode1PickupCounter = 0;
    int32_t levelPlayTime = 0;
    int32_t moverCounter = 0;
    int32_t pickupSpawnCounter = 0;
};

LevelLoadStatics& levelLoad();
// Every field back to its start value.
void LevelLoadStaticsReset();
// Makes the reference fields collector roots. Part of installGameLevels.
void installLevelLoading();

} // namespace kelvra
