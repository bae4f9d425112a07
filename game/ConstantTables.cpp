/*
 * Builds the managed arrays that hold the game's menu, layout, upgrade and sound constants, and
 * keeps them reachable for the collector. The arrays hang off one static struct whose field
 * addresses are handed to the root table by a registered source. That source has to be installed
 * before the root table is filled, and the init then allocates and fills the arrays in place,
 * stopping at the first failed allocation. Readers go through accessors that choose between two
 * sets of text numbers according to the text pack loaded at that moment, so a pack change needs no
 * rebuilding.
 */
#include "game/ConstantTables.h"

#include <array>
#include <initializer_list>

#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sound/GameSound.h"

namespace kelvra {

namespace {

constexpr int32_t H = kEntryHidden;

// Layout list n; the lists are kept only through the table.
bool fillList(int32_t n, std::initializer_list<int32_t> values) {
    IntArray* list = nullptr;
    if (!fillInts(list, values)) return false;
    (*constantTables().layoutLists)[n] = list;
    return true;
}

// Registers where the fields are, not what they hold, so it works while they are still null. A
// reference field added to ConstantTables has to be added here too, or the collector will not see
// its array through this table.
void addConstantRoots(StaticRootTable& table) {
    ConstantTables& c = constantTables();
    for (IntArray** field :
         {&c.menuItems, &c.menuPauseEntries, &c.menuOptionsEntries, &c.levelList, &c.menuUnlockList,
          &c.layoutRecordLength, &c.layoutRecordWords, &c.baseLivesByDifficulty, &c.upgradeEntryValues,
          &c.levelEndEvents, &c.soundPriorityList, &c.levelEventTextBase, &c.resultStatTextIds})
        table.add(field);
    for (int32_t pack = 0; pack < kTextPackEntries; ++pack) {
        table.add(&c.menuSoundEntries[pack]);
        table.add(&c.packLayoutLists[pack]);
    }
    table.add(&c.layoutLists);
    table.add(&c.upgradeAngles);
    table.add(&c.levelSoundEntry);
}

template <class Array, size_t N, class T>
bool fillFrom(Array*& field, Array* (*make)(int32_t), const std::array<T, N>& values) {
    field = make(static_cast<int32_t>(N));
    if (!field) return false;
    for (size_t i = 0; i < N; ++i)
        (*field)[int32_t(i)] = values[i];
    return true;
}

// The program's list; every entry after the first carries `laterFlags`.
template <size_t N>
bool fillFlagged(IntArray*& field, const std::array<int32_t, N>& values, int32_t laterFlags) {
    if (!fillFrom(field, newIntArray, values)) return false;
    for (int32_t i = 1; i < field->length(); ++i)
        (*field)[i] |= laterFlags;
    return true;
}

// Layout list n from the program's values.
template <size_t N> bool fillListFrom(int32_t n, const std::array<int32_t, N>& values) {
    IntArray* list = nullptr;
    if (!fillFrom(list, newIntArray, values)) return false;
    (*constantTables().layoutLists)[n] = list;
    return true;
}

// The lists of one text pack entry in its own numbers: the sound list and the option value lists.
bool fillPackLists(int32_t pack) {
    ConstantTables& c = constantTables();
    const GameValues::PackForkValues::PackWords& words = gameValues().packForks.byTextPack[pack];
    if (!fillInts(c.menuSoundEntries[pack], {words.sound[0], words.sound[1]})) return false;
    ObjectArray*& lists = c.packLayoutLists[pack];
    // Stored in its field before the inner lists are made, so that once the field is a root, a
    // collection set off by a later allocation still reaches this array and the lists already in
    // it.
    lists = newObjectArray(nullptr, kLayoutListCount);
    if (!lists) return false;
    // Lists 5, 6 and 14 take the sound pair, while 9, 10 and 15 take the on/off pair. Index 15
    // requires kLayoutListCount to be at least 16. Slots not named here stay null, which
    // layoutList reads as "use the shared list".
    for (int32_t n : {5, 6, 14, 9, 10, 15}) {
        const std::array<int32_t, 2>& pair = n == 5 || n == 6 || n == 14 ? words.sound : words.onOff;
        IntArray* list = nullptr;
        if (!fillInts(list, {pair[0], pair[1]})) return false;
        (*lists)[n] = list;
    }
    return true;
}

// The entry whose lists name the texts shown: play's while its texts are in, else the menu's.
int32_t loadedTextPack() {
    // Any value other than 1 counts as pack 0, so the result can index the per-pack arrays without
    // a further check.
    return textStatics().textPackEntry == 1 ? 1 : 0;
}

} // namespace

bool fillInts(IntArray*& field, std::initializer_list<int32_t> values) {
    field = newIntArray(static_cast<int32_t>(values.size()));
    if (!field) return false;
    int32_t i = 0;
    for (int32_t v : values)
        (*field)[i++] = v;
    return true;
}

// Values are given as int32_t and narrowed to a signed byte, so 200 would be stored as -56.
bool fillBytes(ByteArray*& field, std::initializer_list<int32_t> values) {
    field = newByteArray(static_cast<int32_t>(values.size()));
    if (!field) return false;
    int32_t i = 0;
    for (int32_t v : values)
        (*field)[i++] = static_cast<int8_t>(v);
    return true;
}

ConstantTables& constantTables() {
    static ConstantTables tables;
    return tables;
}

// Assigns over the same struct instead of replacing it, so the addresses held by the root table
// stay valid and simply read null until the next init.
void ConstantTablesReset() {
    constantTables() = ConstantTables{};
}

// Only registers the source; the fields become roots at the next fill of the root table. Calling
// it again adds nothing.
void installConstantTables() {
    addStaticRootSource(addConstantRoots);
}

IntArray* layoutList(int32_t list) {
    const ConstantTables& c = constantTables();
    ObjectArray* lists = c.layoutLists;
    // Slot 0 is refused along with numbers past the end, and every list reads as null before the
    // init has run.
    if (!lists || list < 1 || list >= lists->length()) return nullptr;
    // The loaded pack's own list wins over the shared one. The answer can therefore change when
    // the text pack does, so a kept pointer may name the wrong texts.
    if (ObjectArray* own = c.packLayoutLists[loadedTextPack()]; own && (*own)[list])
        return static_cast<IntArray*>((*own)[list]);
    return static_cast<IntArray*>((*lists)[list]);
}

IntArray* menuSoundList() {
    return constantTables().menuSoundEntries[loadedTextPack()];
}

bool cGameConstantTablesInit() {
    ConstantTables& c = constantTables();
    // Starts from nulls, so a repeated init never mixes old arrays with new ones. After a false
    // return the tables are only partly filled.
    c = ConstantTables{};

    // The menu statics.
    c.menuItems = newIntArray(kMenuItemsCapacity);
    if (!c.menuItems) return false;
    MenuState& menus = flow().menus;
    menus.menuListSelections = newIntArray(kMenuListCount);
    if (!menus.menuListSelections) return false;
    flow().softkeys.softkeyLeft = -1;
    flow().softkeys.softkeyRight = -1;
    c.tapConfirmCountdown = -1;
    c.menuConfirmBlink = -1;
    const TextIds& ids = gameValues().texts;
    const GameValues::MenuTextLists& lists = gameValues().menuTextLists;
    // Used twice below, for menuPauseEntries and for layout list 8. Each use makes its own array,
    // so a later write to one does not show in the other.
    const std::initializer_list<int32_t> pauseItems = {ids.resumeItem, ids.pauseOptionsItem, ids.helpItem,
                                                       ids.restartItem, ids.leaveItem};
    if (!fillInts(c.menuPauseEntries, pauseItems) || !fillInts(c.menuOptionsEntries, {14, 21, 79}) ||
        !fillFlagged(c.levelList, lists.levelChooser, H) ||
        !fillInts(c.menuUnlockList, {86 | H, 35 | H, 38, 43, 44, 46, 48}))
        return false;

    // The layout pack's record types 0..9.
    if (!fillInts(c.layoutRecordLength, {19, 7, 7, 5, 9, 9, 6, 11, 16, 11}) ||
        !fillInts(c.layoutRecordWords, {16, 4, 2, 5, 7, 0, 2, 7, 11, 0}))
        return false;
    // Unlike the pause list, the main menu and level lists are shared: their slots point to the
    // same arrays as menuUnlockList and levelList, so clearing a hidden flag through either shows
    // in both. Those two must be filled before this point.
    c.layoutLists = newObjectArray(nullptr, kLayoutListCount);
    if (!c.layoutLists) return false;
    (*c.layoutLists)[kLayoutListMainMenu] = c.menuUnlockList;
    (*c.layoutLists)[kLayoutListLevels] = c.levelList;
    if (!fillListFrom(3, lists.mainSubtitles)) return false;
    if (!fillList(kLayoutListLevelTimes, {162, 164, 165, 167, 168, 169, 171})) return false;
    for (int32_t pack = 0; pack < kTextPackEntries; ++pack)
        if (!fillPackLists(pack)) return false;
    if (!fillListFrom(7, lists.levelNames)) return false;
    if (!fillList(8, pauseItems)) return false;
    for (int32_t n : {11, 12, 13})
        if (!fillList(n, {lists.livesWord})) return false;
    if (!fillInts(c.baseLivesByDifficulty, {12, 8, 5})) return false;

    // The upgrade screen's tables.
    c.upgradeAngles = newByteArray(6);
    if (!c.upgradeAngles) return false;
    int32_t slot = 0;
    // All six angles fit a signed byte, -128 being its lowest value, so the cast changes none of
    // them.
    for (int32_t angle : {86, -128, -86, -42, 0, 42})
        (*c.upgradeAngles)[slot++] = static_cast<int8_t>(angle);
    c.upgradeEntryValues = newIntArray(6);
    if (!c.upgradeEntryValues) return false;
    if (!fillInts(c.levelEndEvents, {-1, 145, 156, -1, -1, -1, -1, -1})) return false;

    // The program's own tables.
    const GameValues& v = gameValues();
    if (!fillFrom(c.levelSoundEntry, newByteArray, v.levelSoundEntry) ||
        !fillFrom(c.soundPriorityList, newIntArray, v.soundPriorityList) ||
        !fillFrom(c.levelEventTextBase, newIntArray, v.levelEventTextBase) ||
        !fillFrom(c.resultStatTextIds, newIntArray, v.resultStatTextIds))
        return false;
    gameSound().prioritySoundList = c.soundPriorityList;

    // ProgressTablesInit runs only if UpgradeConstantsInit succeeded.
    return UpgradeConstantsInit() && ProgressTablesInit();
}

} // namespace kelvra
