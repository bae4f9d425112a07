/*
 * Moves the player's progress between the live tables and one fixed-length record. Loading checks
 * the record's length and spreads its bytes over the level, upgrade, menu and entity values;
 * saving gathers them in the same layout and hands them to the store wrappers. saveRecordDamaged
 * links the two directions: a failed load raises it, and the next save must then have the old file
 * copied aside before it may write. The store reports errors as pending exceptions, which the
 * wrappers clear and turn into a null or false result.
 */
#include "game/levels/progress/SaveGame.h"

#include <algorithm>
#include <array>
#include <string>

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/rms/RecordStore.h"
#include "game/ConstantTables.h"
#include "game/entities/core/EntityConstants.h"
#include "game/flow/canvas/GameCanvas.h"
#include "gamelib/data/LittleEndian.h"
#include "gamelib/sound/SoundChannels.h"
#include "runtime/StringPool.h"
#include "runtime/lang/StringCText.h"
#include "runtime/lang/Throwable.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/DeviceFiles.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/SafeRegion.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

using RecordStore = javax_microedition_rms_RecordStore;
using Record = std::array<uint8_t, kSaveRecordLength>;

// Record stores number their records from 1, so the record added to a fresh store is the one later
// reads and replacements ask for.
constexpr int32_t kSaveRecordId = 1;
// Beside the record file; a record or index name never ends so, and neither does a temporary file.
constexpr const char* kDamagedCopySuffix = ".bad";

String* storeName() {
    return StringLiteralPool(pool::kSaveStoreName);
}

// The store's "catch (RecordStoreException e)": clears such an exception (its message in why) and
// answers true; any other stays pending.
bool catchStoreException(std::string* why = nullptr) {
    // Subclasses of the store exception are caught as well. With nothing pending the answer is
    // false, so a caller can use it both to clean up and to ask whether the last call failed.
    java_lang_Throwable* thrown = pendingException();
    if (!thrown || !instanceOf(thrown, classTable().idOf(Cls::javax_microedition_rms_RecordStoreException)))
        return false;
    if (why) *why = thrown->getMessage() ? toCText(thrown->getMessage()) : std::string("no message");
    clearPendingException();
    return true;
}

// SaveStoreOpen, keeping the reason a store did not open.
void openStore(String* name, std::string* why) {
    ProgressState& p = levels().progress;
    p.saveStore = RecordStore::openRecordStore(name, true);
    // why stays as it was when the exception is of another kind; readRecord1 then fills in a
    // general reason.
    if (!p.saveStore) catchStoreException(why);
}

// SaveGameLoad depends on the difference: NoRecord lets it write a new record at once, while
// Failed must leave the store untouched.
enum class StoreRead { Record, NoRecord, Failed };

// Record 1 into out. NoRecord only for a store that opened and holds no record.
StoreRead readRecord1(String* name, ByteArray*& out, std::string& why) {
    out = nullptr;
    ProgressState& p = levels().progress;
    openStore(name, &why);
    if (!p.saveStore) {
        if (why.empty()) why = "the store did not open";
        return StoreRead::Failed;
    }
    // Opening creates a missing store, so a first start arrives here with an open, empty one
    // rather than with an exception.
    if (p.saveStore->getNumRecords() < 1) {
        SaveStoreClose();
        return StoreRead::NoRecord;
    }
    out = p.saveStore->getRecord(kSaveRecordId);
    // The exception's own message is preferred; the general text is for a null record that came
    // without a store exception.
    if (!out && !catchStoreException(&why) && why.empty()) why = "the record file could not be read";
    SaveStoreClose();
    return out ? StoreRead::Record : StoreRead::Failed;
}

// The copy of a damaged record file, made before the first save replaces it. True when the bytes are
// safe: copied now, a copy already there, or no record file left to keep. A store whose index is what
// was damaged is then emptied, so that the save can start it afresh.
bool keepDamagedCopy(String* name) {
    // Opened without creating, so that looking for a damaged store does not make an empty one.
    RecordStore* store = RecordStore::openRecordStore(name, false);
    bool indexDamaged = false;
    if (!store) {
        java_lang_Throwable* thrown = pendingException();
        // The kind of exception has to be looked at before catchStoreException clears it. A
        // missing store is a store exception too, so the catch below covers both cases.
        const bool missing =
            thrown &&
            instanceOf(thrown, classTable().idOf(Cls::javax_microedition_rms_RecordStoreNotFoundException));
        if (!catchStoreException()) return false;
        if (missing) return true; // nothing there to keep
        // Opened as for deleting, so that a store with a damaged index still names its record files.
        String* empty = StringLiteralPool(pool::kEmpty);
        store = RecordStore::RecordStoreOpen(name, empty, empty, false, true);
        if (!store) {
            catchStoreException();
            return false;
        }
        indexDamaged = true;
    }
    // By now the store is open in one of the two ways, and either can name the file of record 1.
    String* recordPath = store->RecordFilePath(kSaveRecordId);
    if (!recordPath) return false;
    const std::string record = toCText(recordPath);
    const std::string copy = record + kDamagedCopySuffix;
    bool copied;
    {
        SafeRegion blocking;
        copied = deviceFileExists(copy);
    }
    // An earlier copy is left alone, so the bytes kept are those of the first damage, not of a
    // later one.
    if (!copied) {
        std::string bytes;
        const DeviceReadResult read = readDeviceFile(record, bytes);
        // An unreadable file stops the save, because replacing it would lose bytes that were never
        // copied. A missing file counts as copied, as there is nothing to lose.
        if (read == DeviceReadResult::Failed) return false;
        copied = read == DeviceReadResult::Missing || replaceDeviceFile(copy, bytes);
    }
    // Deleting waits until the copy is certain. A store with a sound index is not deleted here;
    // the save simply replaces its record.
    if (copied && indexDamaged) {
        store->deleteRecordStore();
        catchStoreException();
    }
    return copied;
}

// Gives null for a missing table, a row past its end or an empty row entry. r is not checked for
// being negative; the callers count up from 0.
IntArray* intRow(ObjectArray* rows, int32_t r) {
    return rows && r < rows->length() ? static_cast<IntArray*>((*rows)[r]) : nullptr;
}

// A missing or short table reads as 0, so the record has its full length whatever tables exist.
int32_t valueAt(const IntArray* array, int32_t i) {
    return array && i < array->length() ? (*array)[i] : 0;
}

// The record of the current values; sets progressExists when it shows progress.
void buildRecord(cGame* game, Record& b) {
    // This only ever raises progressExists; lowering it is left to the full reset.
    ProgressState& p = levels().progress;
    UpgradeState& u = levels().upgrades;
    b.fill(0);
    b[0] = static_cast<uint8_t>(game ? game->languageIndex : 0);
    b[1] = static_cast<uint8_t>(soundChannels().soundMasterVolume);
    for (int32_t i = 0; i < kUpgradeSlotCount; ++i)
        le::put32(&b[2 + 4 * i], static_cast<uint32_t>(valueAt(u.upgradeValues, i)));
    // Saturated, so that a balance above the old 16-bit limit is kept rather than turned negative.
    le::put32(&b[26], static_cast<uint32_t>(std::clamp(u.bankedPoints, 0, kBankedPointsMax)));
    // Counts the open levels from the start and stops at the first hidden one: open, open, hidden,
    // open is stored as 2, and a load then hides the fourth level as well.
    int32_t unlocked = 0;
    if (const IntArray* list = constantTables().levelList)
        while (unlocked < list->length() && ((*list)[unlocked] & kEntryHidden) == 0)
            ++unlocked;
    // One open level is the state after a reset, so it is no sign of progress; a second one is.
    if (unlocked > 1) p.progressExists = 1;
    b[30] = static_cast<uint8_t>(unlocked);
    b[31] = static_cast<uint8_t>(p.allLevelsFinished);
    b[32] = static_cast<uint8_t>(p.difficulty);
    b[33] = p.vibrationEnabled ? 1 : 0;
    b[34] = p.controlOption ? 1 : 0;
    for (int32_t i = 0; i < kSavedLevelCount; ++i)
        le::put32(&b[35 + 4 * i], static_cast<uint32_t>(valueAt(p.levelBestTimes, i)));
    for (int32_t r = 0; r < kDifficultyCount; ++r)
        for (int32_t c = 0; c < kSavedLevelCount; ++c) {
            // The rows lie one after another: difficulty 1, level 2 is entry 7 + 2 = 9, at byte 63
            // + 36 = 99. The last entry, difficulty 2 and level 6, starts at byte 143 and ends the
            // record at 146.
            const int32_t best = valueAt(intRow(p.levelBestPoints, r), c);
            if (best != 0) p.progressExists = 1;
            le::put32(&b[kSaveStatsOffset + 4 * (kSavedLevelCount * r + c)], static_cast<uint32_t>(best));
        }
}

// The counterpart of buildRecord; an offset changed in one must change in the other. Tables that
// are missing are skipped and short ones filled as far as they go.
void restoreRecord(cGame* game, const Record& b) {
    ProgressState& p = levels().progress;
    UpgradeState& u = levels().upgrades;
    if (game) game->languageIndex = static_cast<int8_t>(b[0]);
    if (u.upgradeValues)
        for (int32_t i = 0; i < kUpgradeSlotCount && i < u.upgradeValues->length(); ++i)
            (*u.upgradeValues)[i] = le::s16(&b[2 + 4 * i]);
    // Read after the loop above, so the respawn delay follows the loaded value. From
    // upgradeLevel1Value up to just below upgradeLevel2Value it is 10000, at exactly
    // upgradeLevel2Value 15000; otherwise the delay stays as it was.
    const int32_t slot2 = valueAt(u.upgradeValues, 2);
    if (slot2 >= u.upgradeLevel1Value && slot2 < u.upgradeLevel2Value)
        entityConstants().respawnDelay = 10000;
    else if (slot2 == u.upgradeLevel2Value)
        entityConstants().respawnDelay = 15000;
    // The points of the level in progress have no place in the record, so they start from zero.
    u.levelPoints = 0;
    u.bankedPoints = le::s32(&b[26]);

    const int32_t unlocked = static_cast<int8_t>(b[30]);
    // Both directions are written, since the list may hold locks from before the load. The entry's
    // other bits are kept.
    if (IntArray* list = constantTables().levelList)
        for (int32_t i = 0; i < list->length(); ++i)
            (*list)[i] = i < unlocked ? (*list)[i] & ~kEntryHidden : (*list)[i] | kEntryHidden;
    // The same test as in buildRecord: with more than one level open the continue item is shown.
    if (unlocked > 1) {
        if (IntArray* menu = constantTables().menuUnlockList; menu && menu->length() > 0)
            (*menu)[0] &= ~kEntryHidden;
        p.progressExists = 1;
    }
    p.allLevelsFinished = static_cast<int8_t>(b[31]);
    p.difficulty = static_cast<int8_t>(b[32]);
    p.controlOption = b[34] != 0 ? 1 : 0;
    p.vibrationEnabled = b[33] != 0 ? 1 : 0;

    if (p.levelBestTimes)
        for (int32_t i = 0; i < kSavedLevelCount && i < p.levelBestTimes->length(); ++i)
            (*p.levelBestTimes)[i] = le::s32(&b[35 + 4 * i]);
    for (int32_t r = 0; r < kDifficultyCount; ++r) {
        IntArray* row = intRow(p.levelBestPoints, r);
        for (int32_t c = 0; row && c < kSavedLevelCount && c < row->length(); ++c) {
            (*row)[c] = le::s32(&b[kSaveStatsOffset + 4 * (kSavedLevelCount * r + c)]);
            // Best points alone are enough to show progress, even when just the first level is
            // open.
            if ((*row)[c] != 0) p.progressExists = 1;
        }
    }
}

} // namespace

void SaveStoreOpen(String* name) {
    openStore(name, nullptr);
}

void SaveStoreClose() {
    ProgressState& p = levels().progress;
    // Callers may close without knowing whether the store opened.
    if (!p.saveStore) return;
    p.saveStore->closeRecordStore();
    // A failed close is dropped here without a word; SaveStoreWrite closes the store itself
    // because it needs that answer.
    catchStoreException();
    p.saveStore = nullptr;
}

// The reason for a failure is thrown away, and an empty store looks the same as a broken one.
// SaveGameLoad uses readRecord1 directly to tell them apart.
ByteArray* SaveStoreRead(String* name) {
    ByteArray* record = nullptr;
    std::string why;
    return readRecord1(name, record, why) == StoreRead::Record ? record : nullptr;
}

bool SaveStoreWrite(String* name, ByteArray* data, int32_t offset, int32_t length) {
    ProgressState& p = levels().progress;
    SaveStoreOpen(name);
    if (!p.saveStore) return false;
    if (p.saveStore->getNumRecords() > 0)
        p.saveStore->setRecord(kSaveRecordId, data, offset, length);
    else
        p.saveStore->addRecord(data, offset, length);
    // Noted before the catch, which would clear the exception that tells of the failure.
    bool written = !pendingException();
    catchStoreException();
    if (!written) {
        // Nothing changed; the close would only rewrite the same index.
        p.saveStore = nullptr;
        return false;
    }
    p.saveStore->closeRecordStore();
    // The close writes the index, so a record that went in still counts as unwritten when the
    // close fails.
    written = !catchStoreException();
    p.saveStore = nullptr;
    return written;
}

java_io_ByteArrayInputStream* SaveStoreOpenStream(String* name) {
    ProgressState& p = levels().progress;
    // The bytes are kept in saveRecordBytes as well as handed to the stream; a failed read leaves
    // null there instead of the previous record.
    p.saveRecordBytes = SaveStoreRead(name);
    return p.saveRecordBytes ? java_io_ByteArrayInputStream::create(p.saveRecordBytes) : nullptr;
}

// The record is built and its array allocated before the store is touched, so running out of
// memory leaves the old save as it was.
bool SaveGameSerialize(cGame* game) {
    ProgressState& p = levels().progress;
    Record bytes;
    buildRecord(game, bytes);
    ByteArray* data = newByteArray(kSaveRecordLength);
    if (!data) {
        DebugPrintf("SaveGameSerialize: out of memory, the game was not saved\n");
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(data->data()));

    String* name = storeName();
    // The copy comes before the first write, as that write may replace the damaged bytes for good.
    if (p.saveRecordDamaged && !keepDamagedCopy(name)) {
        DebugPrintf("SaveGameSerialize: the damaged saved game could not be copied aside; it is kept and "
                    "the game was not saved\n");
        return false;
    }
    bool written = SaveStoreWrite(name, data, 0, kSaveRecordLength);
    // Starting afresh is allowed just in the damaged case, where the copy has been dealt with.
    // After a sound load a failed write must not delete the store, which still holds the previous
    // save.
    if (!written && p.saveRecordDamaged) {
        // The store itself was what could not be read (its index, or no record 1 in it). Its record is
        // safe in the copy: the store starts afresh.
        RecordStore::deleteRecordStore(name);
        catchStoreException();
        written = SaveStoreWrite(name, data, 0, kSaveRecordLength);
    }
    if (!written) {
        DebugPrintf("SaveGameSerialize: the saved game could not be written; the previous one stays\n");
        return false;
    }
    // Lowered only after a successful write, so a failed save leaves the next one to go through
    // the copy step again.
    p.saveRecordDamaged = 0;
    return true;
}

// Leaves the values in memory untouched unless the record has exactly the expected length; no part
// of a shorter or longer one is used.
void SaveGameLoad(cGame* game) {
    ByteArray* data = nullptr;
    std::string why;
    switch (readRecord1(storeName(), data, why)) {
    case StoreRead::NoRecord:
        // A first start: the start-up values become the record. A failure was reported already.
        SaveGameSerialize(game);
        return;
    case StoreRead::Failed:
        break;
    case StoreRead::Record:
        if (data->length() == kSaveRecordLength) {
            Record bytes;
            const auto* from = reinterpret_cast<const uint8_t*>(data->data());
            std::copy(from, from + kSaveRecordLength, bytes.begin());
            restoreRecord(game, bytes);
            return;
        }
        why = "a record of " + std::to_string(data->length()) + " bytes, not " +
              std::to_string(kSaveRecordLength);
        break;
    }
    // Nothing is written here. The flag makes the next SaveGameSerialize keep a copy first.
    levels().progress.saveRecordDamaged = 1;
    DebugPrintf("SaveGameLoad: the saved game cannot be used (%s); playing on defaults, and it is copied "
                "aside before the next save\n",
                why.c_str());
}

// Works on the live tables and then saves them, so the record follows from what is in memory.
// Without fullResetRequested the upgrades, banked points and best points survive, while locks,
// options and best times are reset either way.
void SaveGameReset(cGame* game) {
    ProgressState& p = levels().progress;
    UpgradeState& u = levels().upgrades;
    // 1. The upgrades.
    if (p.fullResetRequested) {
        if (u.upgradeValues)
            for (int32_t i = 0; i < u.upgradeValues->length(); ++i)
                (*u.upgradeValues)[i] = u.upgradeStartValue;
        u.levelPoints = 0;
    }
    // 2. The locks: the first level open, and no continue item.
    if (IntArray* list = constantTables().levelList)
        for (int32_t i = 0; i < list->length(); ++i)
            (*list)[i] = i == 0 ? (*list)[i] & ~kEntryHidden : (*list)[i] | kEntryHidden;
    if (IntArray* menu = constantTables().menuUnlockList; menu && menu->length() > 0)
        (*menu)[0] |= kEntryHidden;
    // 3. The statistics.
    if (p.fullResetRequested) {
        p.allLevelsFinished = 0;
        p.difficulty = 0;
        // Cleared before the save below, because buildRecord raises progressExists again for any
        // best points it still finds.
        if (p.levelBestPoints)
            for (int32_t r = 0; r < p.levelBestPoints->length(); ++r)
                if (IntArray* row = intRow(p.levelBestPoints, r))
                    for (int32_t c = 0; c < row->length(); ++c)
                        (*row)[c] = 0;
        p.progressExists = 0;
        u.bankedPoints = 0;
    }
    // 4. The options.
    p.vibrationEnabled = 1;
    p.controlOption = 0;
    // 5. The best times.
    if (p.levelBestTimes)
        for (int32_t i = 0; i < kSavedLevelCount && i < p.levelBestTimes->length(); ++i)
            (*p.levelBestTimes)[i] = 0;
    // 6.
    SaveGameSerialize(game);
    // The request is used up even when the save fails, so a later ordinary reset does not wipe
    // everything.
    p.fullResetRequested = 0;
}

} // namespace kelvra
