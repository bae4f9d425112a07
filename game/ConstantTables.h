#pragma once
// The game's constant tables, made once by the static block (cGameConstantTablesInit): the menu lists,
// the layout pack's record sizes and text-id lists, the lives per difficulty, and the upgrade screen's
// tables. Some of these arrays also carry progress: bit 31 of a list entry hides (locks) it, and the
// saved game clears those bits as levels open (levelList, menuUnlockList).
//
// The initialiser also gives the menus their remembered selections (flow) and the upgrade constants and
// start values (levels); those stay in their own subsystem's statics.
#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>

#include "runtime/vm/Array.h"

namespace kelvra {

// An entry of a menu or layout list: the text id in bits 0-27, bit 31 set when hidden or locked.
inline constexpr int32_t kEntryHidden = INT32_MIN;
inline constexpr int32_t kEntryTextMask = 0x0FFFFFFF;
// Layout list ids are 0..15; list 0 is none.
inline constexpr int32_t kLayoutListCount = 16;
inline constexpr int32_t kLayoutListMainMenu = 1;
inline constexpr int32_t kLayoutListLevels = 2;
inline constexpr int32_t kLayoutListLevelTimes = 4;
inline constexpr int32_t kMenuItemsCapacity = 20;
inline constexpr int32_t kMenuListCount = 7;
// The text pack's entries: 0 the menu texts, 1 play's.
inline constexpr int32_t kTextPackEntries = 2;

struct ConstantTables {
    // The menu lists.
    IntArray* menuItems = nullptr;        // int[20]: the entries of the current list
    IntArray* menuPauseEntries = nullptr; // the program's pause items: resume, options, help, restart, leave
    // The sound list (on, off), one per text pack entry in that entry's numbers: menuSoundList() hands
    // out the loaded pack's.
    std::array<IntArray*, kTextPackEntries> menuSoundEntries{};
    IntArray* menuOptionsEntries = nullptr; // 14, 21, 79
    // The eight levels (one array, also layout list 2 and the level-select list): all but the first
    // start locked.
    IntArray* levelList = nullptr;
    // The main menu's items (layout list 1): entry 0 (continue) shows once a game has progressed.
    IntArray* menuUnlockList = nullptr;
    int32_t tapConfirmCountdown = -1;
    int32_t menuConfirmBlink = -1;
    // The layout pack: bytes of each record type in the pack, and the int words it takes once loaded.
    IntArray* layoutRecordLength = nullptr;
    IntArray* layoutRecordWords = nullptr;
    ObjectArray* layoutLists = nullptr; // 16 int arrays of text ids by list id; entry 0 is null
    // The option value lists (5, 6, 14 and 9, 10, 15) by list id, one table per text pack entry, since
    // they name texts by the pack's numbers; their entries in layoutLists stay null.
    std::array<ObjectArray*, kTextPackEntries> packLayoutLists{};
    IntArray* baseLivesByDifficulty = nullptr;
    // The upgrade screen: each slot's axis angle (256ths of a turn, read unsigned), the values the
    // screen started from, and the event each level's end raises (-1 none).
    ByteArray* upgradeAngles = nullptr;
    IntArray* upgradeEntryValues = nullptr;
    IntArray* levelEndEvents = nullptr;
    // The program's own tables (GameValues): per-level extra sound entry, the priority sounds (also the
    // sound manager's list), per-level timed-event text base and the results screen's statistic texts.
    ByteArray* levelSoundEntry = nullptr;
    IntArray* soundPriorityList = nullptr;
    IntArray* levelEventTextBase = nullptr;
    IntArray* resultStatTextIds = nullptr;
};

ConstantTables& constantTables();
// A new array of the values, stored in its root field before the next allocation so that a collection in
// between keeps it; false when the object pool ran out.
bool fillInts(IntArray*& field, std::initializer_list<int32_t> values);
bool fillBytes(ByteArray*& field, std::initializer_list<int32_t> values);
// Builds every table; false when the object pool ran out (what was made so far stays).
bool cGameConstantTablesInit();
// Every table back to none.
void ConstantTablesReset();
// Makes the tables' reference fields collector roots. The program calls it before start-up.
void installConstantTables();

// Entry n of layout list `list`, as an int array (an option value list as the loaded text pack numbers
// it); null for list 0, an id out of range, or before the tables exist.
IntArray* layoutList(int32_t list);
// The sound list in the loaded text pack's numbers: entry 0 turns the sound on, entry 1 off.
IntArray* menuSoundList();

} // namespace kelvra
