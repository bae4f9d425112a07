#pragma once
// The saved game: record 1 of the record store named by pool 94, 147 bytes, little-endian.
//
//   0       language (low byte)            30   levels unlocked, counted from level 0
//   1       master volume (never read)     31   all levels finished
//   2+4i    upgrade value i, i = 0..5      32   difficulty
//           (read back as 16 bits)         33   vibration (0/1)
//   26      banked points, 0..65535        34   control option (0/1)
//   35+4i   best time of level i, i = 0..6
//   63+4(7r+c)  best points of difficulty r, level c
//
// What the store can do to a save:
//   - no store or no record 1 is a first start: the load writes the current (start-up) values;
//   - a record that cannot be read (a store exception, an unreadable file) or whose length is not 147
//     is never written over by the load: the game plays on its defaults in memory, with one diagnostic.
//     The first save then keeps a copy of the damaged record file beside it ("<record file>.bad"; a
//     copy already there is kept), and only then replaces record 1, starting the store afresh when its
//     index is what was damaged;
//   - a write that fails leaves the record in place whole (the store writes crash-safely): one
//     diagnostic, SaveGameSerialize answers false, and the next save tries again.
//
// Game thread only. The store is opened and closed around every read and write.
#include <cstdint>

#include "game/levels/LevelsState.h"
#include "runtime/vm/Array.h"

namespace kelvra {

class String;
class cGame;
class java_io_ByteArrayInputStream;

inline constexpr int32_t kSaveStatsOffset = 35 + 4 * kSavedLevelCount;
inline constexpr int32_t kSaveRecordLength = kSaveStatsOffset + 4 * kDifficultyCount * kSavedLevelCount;
static_assert(kSaveStatsOffset == 63 && kSaveRecordLength == 147);
// The highest banked points the record keeps.
inline constexpr int32_t kBankedPointsMax = 65535;

// ---- The store wrappers (each catches the store's exceptions) ----
// saveStore = the store, created when missing; null when it does not open.
void SaveStoreOpen(String* name);
// Closes saveStore (its index is rewritten) and sets it to null, also when closing fails.
void SaveStoreClose();
// Record 1, or null: no store, no record, or a store exception.
ByteArray* SaveStoreRead(String* name);
// Record 1 replaced (or added to an empty store); false when the store refused anything.
bool SaveStoreWrite(String* name, ByteArray* data, int32_t offset, int32_t length);
// saveRecordBytes = SaveStoreRead(name); a stream over it, or null when there is none.
java_io_ByteArrayInputStream* SaveStoreOpenStream(String* name);

// ---- Progress ----
// Builds the record from the current values and writes it; false when nothing was written.
bool SaveGameSerialize(cGame* game);
// The start-up load: restores the saved values, or writes the defaults on a first start.
void SaveGameLoad(cGame* game);
// Locks every level but the first, clears the best times, turns vibration on and the control option off
// (with fullResetRequested also resets the upgrades, difficulty, best points and banked points), then saves.
void SaveGameReset(cGame* game);

} // namespace kelvra
