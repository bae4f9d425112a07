// The level trigger table: the loader that builds it and its companion tables from the level's trigger
// data, the record-id resolution, the checkpoint copies and the small operations on the entries.
#include "game/GameValues.h"
#include "game/flow/loading/Transition.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelBytes.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/script/TriggerDetect.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/objects/LevelObjects.h"
#include "gamelib/data/Pack.h"
#include "runtime/StringPool.h"
#include "runtime/lang/System.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

// Record types; a camera zone is type 33, and every type not named here reads as one.
constexpr int32_t kTypeTrigger = 31, kTypeBounds = 52, kTypeEvent = 69, kTypeAux = 70;
// Used when a kind 5 record stores -1 in its arm or reset delay word.
constexpr int32_t kDefaultArmDelay = 1200, kDefaultResetDelay = 2000;

// Bytes of a record by its type; every unknown type reads as a camera zone record.
int32_t recordLength(int32_t type) {
    // The lengths include the type and id words. A trigger has seven more words, 4 + 14 = 18;
    // bounds have four more, 4 + 8 = 12; an event has two words and four bytes, also 12; an aux
    // record has four bytes, 4 + 4 = 8; a zone has seven words, 18 again.
    switch (type) {
    case kTypeTrigger:
        return 18;
    case kTypeBounds:
    case kTypeEvent:
        return 12;
    case kTypeAux:
        return 8;
    default:
        return 18;
    }
}

// Words of an entry in its own table.
int32_t recordStride(int32_t type) {
    // These strides must match the words the loader writes per record and the array sizes it
    // allocates; otherwise the offsets from TriggerRecordParse point into the wrong entry.
    switch (type) {
    case kTypeTrigger:
        return trigger::kWords;
    case kTypeBounds:
        return 4;
    case kTypeEvent:
        return 6;
    case kTypeAux:
        return 4;
    default:
        return 7;
    }
}

// Index of the running offset kept for the record's table in TriggerRecordParse; types that share
// a table must share a slot.
int32_t tableSlot(int32_t type) {
    switch (type) {
    case kTypeTrigger:
        return 0;
    case kTypeBounds:
        return 2;
    case kTypeEvent:
        return 3;
    case kTypeAux:
        return 4;
    default:
        return 1;
    }
}

// Keeps the low 16 bits only, so a value outside -32768 to 32767 wraps.
void put(ShortArray* t, int32_t i, int32_t v) {
    (*t)[i] = static_cast<int16_t>(v);
}

// Copies a whole short array into another of the same length; an exception is printed and play goes on.
void copyAll(ShortArray* from, ShortArray* to) {
    if (!from || !to) return;
    java_lang_System::arraycopy(from, 0, to, 0, from->length());
    if (exceptionPending(0)) {
        printStackTrace();
        dropPendingException();
    }
}

// The record walk stops at the end of the data or before a record that does not fit.
bool recordFits(ByteArray* data, int32_t p) {
    // The first test makes sure the type word can be read before the length is looked up from it.
    // With 20 bytes of data, an aux record at byte 12 fits, since 12 + 8 = 20; a bounds record
    // there does not.
    return p + 2 <= data->length() && p + recordLength(zrpack::getShortLE(data, p)) <= data->length();
}

} // namespace

// Turns a record id into the word offset of that record's entry in its own table, by adding up the
// strides of the earlier records of the same table. For a bounds record followed by two triggers,
// the second trigger's id gives trigger::kWords. The result does not tell which table it belongs
// to, the first match wins when an id repeats, and -1 means no data or no such record.
int32_t TriggerRecordParse(ByteArray* data, int32_t id) {
    if (!data) return -1;
    int32_t running[5] = {};
    for (int32_t p = 0; recordFits(data, p);) {
        const int32_t type = le16At(data, p);
        const int32_t slot = tableSlot(type);
        // Compared before the counter advances, so the offset is that of the record's first word.
        if (le16At(data, p + 2) == id) return running[slot];
        running[slot] += recordStride(type);
        p += recordLength(type);
    }
    return -1;
}

bool LevelTriggersLoad() {
    ByteArray* entries = world().tables.levelTriggerEntries;
    const int32_t level = levels().play.currentLevel;
    // The mask reads the signed byte as 0 to 255, so a stored -1 becomes 255, the mark for a level
    // without triggers. A missing table or a level out of range gives the same mark.
    const int32_t e = entries && level >= 0 && level < entries->length() ? (*entries)[level] & 0xFF : 255;
    // Having no triggers counts as success, and the current tables are left as they are.
    if (e == 255) return true;
    if (!LevelPackOpen(pool::kPackTriggers)) return false;
    ByteArray* data = LevelEntryRead(pool::kPackTriggers, static_cast<int8_t>(e));
    // Closed before the null test so that a failed read closes the stream too.
    PackStreamClose();
    if (!data) return false;
    TriggerTables& t = levelLoad().triggers;
    const int32_t cell = gameValues().levelLoading.triggerCell;
    // The extra column and row cover the remainder the division drops: a map 1000 wide with cells
    // of 300 gets 3 + 1 = 4 columns.
    t.triggerGridColumns = PlayMapWidth() / cell + 1;
    t.triggerGridRows = PlayMapHeight() / cell + 1;
    t.triggerGrid = GridCreate(t.triggerGridColumns, t.triggerGridRows, cell, cell);
    if (!t.triggerGrid) return false;
    HudPlayersCreate();

    // The first pass only counts, because the tables have a fixed length and must be sized before
    // the second pass fills them.
    int32_t triggers = 0, falling = 0, bounds = 0, zones = 0, events = 0, aux = 0;
    int32_t p = 0;
    for (; recordFits(data, p); p += recordLength(le16At(data, p))) {
        switch (le16At(data, p)) {
        case kTypeTrigger:
            triggers += 1;
            // A kind 5 trigger needs a state block besides its table entry, so it is counted
            // twice.
            if (le16At(data, p + 12) == 5) falling += 1;
            break;
        case kTypeBounds:
            bounds += 1;
            break;
        case kTypeEvent:
            events += 1;
            break;
        case kTypeAux:
            aux += 1;
            break;
        default:
            zones += 1;
        }
    }
    // The walk must end exactly at the end of the data. The second pass relies on this and walks
    // without testing whether each record fits.
    if (p != data->length()) {
        LoadFailureDetail("the trigger entry " + std::to_string(e) + " ends inside a record at byte " +
                          std::to_string(p));
        return false;
    }
    t.triggerTable = newShortArray(trigger::kWords * triggers);
    t.triggerTableCopy = newShortArray(trigger::kWords * triggers);
    CameraState& c = camera();
    c.cameraBoundsTable = newShortArray(4 * bounds);
    c.cameraZones = newShortArray(7 * zones);
    t.scriptedEventTable = newShortArray(6 * events);
    t.auxRecordTable = newShortArray(4 * aux);
    t.fallingPlatformStates = newIntArray(falling::kInts * falling);
    if (!t.triggerTable || !t.triggerTableCopy || !c.cameraBoundsTable || !c.cameraZones ||
        !t.scriptedEventTable || !t.auxRecordTable || !t.fallingPlatformStates)
        return false;

    // Write positions, in words for the tables and in ints for s. They advance in record order,
    // the same order TriggerRecordParse counts in, so its offsets hold for the filled tables.
    int32_t n = 0, s = 0, b = 0, z = 0, ev = 0, a = 0;
    for (p = 0; p < data->length(); p += recordLength(le16At(data, p))) {
        const int32_t type = le16At(data, p);
        if (type == kTypeBounds) {
            for (int32_t k = 0; k < 4; ++k)
                put(camera().cameraBoundsTable, b++, le16At(data, p + 4 + 2 * k));
        } else if (type == kTypeEvent) {
            // Six words per event: two copied as they are, then four signed bytes each widened to
            // a word.
            put(t.scriptedEventTable, ev++, le16At(data, p + 4));
            put(t.scriptedEventTable, ev++, le16At(data, p + 6));
            for (int32_t k = 0; k < 4; ++k)
                put(t.scriptedEventTable, ev++, s8At(data, p + 8 + k));
        } else if (type == kTypeAux) {
            for (int32_t k = 0; k < 4; ++k)
                put(t.auxRecordTable, a++, s8At(data, p + 4 + k));
        } else if (type != kTypeTrigger) {
            for (int32_t k = 0; k < 7; ++k)
                put(camera().cameraZones, z++, le16At(data, p + 4 + 2 * k));
        } else {
            ShortArray* tt = t.triggerTable;
            const int32_t x = le16At(data, p + 4), y = le16At(data, p + 6), width = le16At(data, p + 8),
                          height = le16At(data, p + 10), kind = le16At(data, p + 12);
            int32_t param = le16At(data, p + 14), aux = 0;
            switch (kind) {
            // For these kinds the stored parameter is a record id and is replaced by an offset
            // into the target's table, or -1 if no record has it. The lookup walks the raw data,
            // so the target may come later than this record.
            case 2:
            case 26:
            case 11:
            case 17:
            case 18:
            case 19:
            case 6:
                param = TriggerRecordParse(data, param);
                break;
            case 8:
                param = y;
                break;
            // Kind 4 keeps its record id here, because TriggerKind4Disable finds the entry by it;
            // the other kinds get 0.
            case 4:
                aux = le16At(data, p + 2);
                break;
            // The state block and the entry point at each other: kEntry holds the entry's offset
            // and the entry's parameter holds the block's. A stored delay of -1 takes the default,
            // so -1 and 500 give 1200 and 500. The fall position has 8 fraction bits: y 40 is kept
            // as 10240.
            case 5: {
                IntArray* states = t.fallingPlatformStates;
                const int32_t stored = param, extra = le16At(data, p + 16);
                (*states)[s + falling::kEntry] = n;
                (*states)[s + falling::kAnimTime] = 0;
                (*states)[s + falling::kPhase] = 0;
                (*states)[s + falling::kArmDelay] = stored != -1 ? stored : kDefaultArmDelay;
                (*states)[s + falling::kResetDelay] = extra != -1 ? extra : kDefaultResetDelay;
                (*states)[s + falling::kTimer] = 0;
                (*states)[s + falling::kHomeY] = y;
                (*states)[s + falling::kFallY] = y << 8;
                (*states)[s + falling::kFallStartY] = 0;
                // Taken before s moves on to the next block.
                param = s;
                s += falling::kInts;
                break;
            }
            default:
                break;
            }
            put(tt, n + trigger::kX, x);
            put(tt, n + trigger::kY, y);
            put(tt, n + trigger::kWidth, width);
            put(tt, n + trigger::kHeight, height);
            put(tt, n + trigger::kKind, kind);
            put(tt, n + trigger::kParam, param);
            put(tt, n + trigger::kAux, aux);
            // An entry is filed by its centre, not its corner: x 100 with width 50 is looked up at
            // 125.
            GridInsert(t.triggerGrid, tt, n, GridCellAt(t.triggerGrid, x + width / 2, y + height / 2));
            n += trigger::kWords;
        }
    }
    // Sized in words of the table, not in entries, so an entry's word offset is a valid index.
    t.triggerTouchCount = newByteArray(t.triggerTable->length());
    t.triggerTouchedNow = newByteArray(t.triggerTable->length());
    t.triggerGridCopy = newShortArray(t.triggerGrid->length());
    if (!t.triggerTouchCount || !t.triggerTouchedNow || !t.triggerGridCopy) return false;
    // This first backup lets a restore before any checkpoint return to the level as loaded.
    copyAll(t.triggerTable, t.triggerTableCopy);
    copyAll(t.triggerGrid, t.triggerGridCopy);
    // The level objects' chains read the entries through their own fields until they read these.
    levelObjectState().levelTriggers = t.triggerTable;
    // The same arrays are shared, not copied. Backup and restore write into them in place, so
    // these references stay valid; replacing an array would leave the level objects on the old
    // one.
    levelObjectState().levelTriggerGrid = t.triggerGrid;
    // A hook that reaches an objective entry fires it as the hero's touch would.
    levelObjectState().triggerObjectiveCheck = TriggerObjectiveCheck;
    return LevelStepClean("the trigger entry " + std::to_string(e));
}

// Overwrites the previous checkpoint. Only the table and the grid are saved; the touch bytes and
// the falling platform states are not.
void TriggerTableBackup() {
    TriggerTables& t = levelLoad().triggers;
    copyAll(t.triggerTable, t.triggerTableCopy);
    if (t.triggerGrid && t.triggerGridCopy) copyAll(t.triggerGrid, t.triggerGridCopy);
}

void TriggerTableRestore() {
    TriggerTables& t = levelLoad().triggers;
    copyAll(t.triggerTableCopy, t.triggerTable);
    if (t.triggerGrid && t.triggerGridCopy) copyAll(t.triggerGridCopy, t.triggerGrid);
}

// s is the int offset of a state block, as held in a kind 5 entry's parameter, not a platform
// number. Both delays and the home position are kept, and an offset without a whole block behind
// it is ignored.
void TriggerStateClear(int32_t s) {
    TriggerTables& t = levelLoad().triggers;
    IntArray* states = t.fallingPlatformStates;
    if (!states || s < 0 || s + falling::kInts > states->length()) return;
    (*states)[s + falling::kAnimTime] = 0;
    (*states)[s + falling::kTimer] = 0;
    (*states)[s + falling::kPhase] = 0;
    (*states)[s + falling::kFallY] = (*states)[s + falling::kHomeY] << 8;
    // The table's y is put back as well, so that the entry agrees with the reset fall position.
    const int32_t entry = (*states)[s + falling::kEntry];
    if (t.triggerTable && entry >= 0 && entry + trigger::kWords <= t.triggerTable->length())
        put(t.triggerTable, entry + trigger::kY, (*states)[s + falling::kHomeY]);
}

// Stops at the first match. The entry keeps its place and its id and only its kind becomes 0, so
// offsets to other entries stay valid, and a restore brings kind 4 back if the backup was taken
// earlier.
void TriggerKind4Disable(int32_t id) {
    ShortArray* table = levelLoad().triggers.triggerTable;
    if (!table) return;
    for (int32_t n = 0; n + trigger::kWords <= table->length(); n += trigger::kWords)
        if ((*table)[n + trigger::kKind] == 4 && (*table)[n + trigger::kAux] == id) {
            put(table, n + trigger::kKind, 0);
            return;
        }
}

// Rewrites the existing entry at word offset n from a trigger record whose type word is at offset,
// moved down by dy. Unlike the loader, it stores the record id in kAux for every kind and does not
// resolve ids in the parameter.
void TriggerEntryGridFile(ByteArray* data, int32_t offset, int32_t n, int32_t dy, int32_t param) {
    TriggerTables& t = levelLoad().triggers;
    ShortArray* table = t.triggerTable;
    if (!table || n < 0 || n + trigger::kWords > table->length()) return;
    const int32_t x = le16At(data, offset + 4), y = le16At(data, offset + 6),
                  width = le16At(data, offset + 8), height = le16At(data, offset + 10),
                  kind = le16At(data, offset + 12);
    put(table, n + trigger::kX, x);
    put(table, n + trigger::kY, y + dy);
    put(table, n + trigger::kWidth, width);
    put(table, n + trigger::kHeight, height);
    put(table, n + trigger::kKind, kind);
    put(table, n + trigger::kAux, le16At(data, offset + 2));
    // Kind 10 takes the caller's parameter; the others take the record's raw word.
    put(table, n + trigger::kParam, kind == 10 ? param : le16At(data, offset + 14));
    // The cell is chosen from the moved position: y 40, height 20 and dy 100 look up row position
    // 150.
    if (t.triggerGrid)
        GridInsert(t.triggerGrid, table, n, GridCellAt(t.triggerGrid, x + width / 2, y + height / 2 + dy));
}

// n is an entry's word offset. An offset outside the table gives 0, the same as an entry switched
// off by TriggerKind4Disable.
int32_t TriggerKindGet(int32_t n) {
    ShortArray* table = levelLoad().triggers.triggerTable;
    return table && n >= 0 && n + trigger::kKind < table->length() ? (*table)[n + trigger::kKind] : 0;
}

// The fallback 0 can also be a real parameter, such as the offset of the first state block, so it
// does not prove a bad offset.
int32_t TriggerParamGet(int32_t n) {
    ShortArray* table = levelLoad().triggers.triggerTable;
    return table && n >= 0 && n + trigger::kParam < table->length() ? (*table)[n + trigger::kParam] : 0;
}

// Afterwards the clear functions do nothing until a level load builds new states.
void FallingPlatformStatesDrop() {
    levelLoad().triggers.fallingPlatformStates = nullptr;
}

// Steps by whole blocks, so each s is a valid block start; without states the loop does not run.
void TriggerStatesClearAll() {
    IntArray* states = levelLoad().triggers.fallingPlatformStates;
    for (int32_t s = 0; states && s + falling::kInts <= states->length(); s += falling::kInts)
        TriggerStateClear(s);
}

} // namespace kelvra
