// The layout accessors: the table, screens and records, item chains, key triggers, selectors, focus and
// the page strip operations.
#include "game/ConstantTables.h"
#include "game/flow/FlowState.h"
#include "game/flow/layout/Layout.h"
#include "game/levels/LevelsState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

// Words per record, indexed by type: an item (7) at 40 has its follower at 47. Types 5 and 9 have
// none and must not stand among the records, since a walk could never step past one.
constexpr int32_t kRecordWords[kLayoutTypeCount] = {16, 4, 2, 5, 7, 0, 2, 7, 11, 0};
constexpr int32_t kListLevelNames = 7;
constexpr int32_t kPageGap = 11;

ShortArray* table() {
    return flow().layout.layoutTable;
}

// Links can form a loop in a damaged pack; no walk takes more steps than the table has records.
int32_t walkLimit() {
    ShortArray* t = table();
    return t ? t->length() : 0;
}

bool isType(int32_t r, int32_t type) {
    return LayoutRecordType(r) == type;
}

IntArray* pageScreens() {
    return flow().menus.menuPageScreens;
}

// Fires when the first released key, or the first pressed one with released false, is among the
// keys.
struct KeyTrigger {
    int32_t code;
    bool released;
    int32_t keys[3];
};

// Game keys: 1/8 up, 2/14 down, 3/10 left, 4/12 right, 5, 11 and 18 confirm, 19 back. -1 ends a list.
constexpr KeyTrigger kTriggers[] = {
    {0, false, {5, -1, -1}},   {1, false, {18, 5, 11}},   {2, false, {19, -1, -1}},
    {3, false, {8, 1, -1}},    {9, false, {8, 1, -1}},    {4, false, {14, 2, -1}},
    {15, false, {14, 2, -1}},  {5, false, {10, 3, -1}},   {11, false, {10, 3, -1}},
    {6, false, {12, 4, -1}},   {13, false, {12, 4, -1}},  {7, false, {6, -1, -1}},
    {8, false, {7, -1, -1}},   {10, false, {9, -1, -1}},  {12, false, {11, -1, -1}},
    {14, false, {13, -1, -1}}, {16, false, {15, -1, -1}}, {17, false, {16, -1, -1}},
    {18, false, {17, -1, -1}}, {19, true, {5, -1, -1}},   {20, true, {18, -1, -1}},
    {21, true, {19, -1, -1}},  {22, true, {8, 1, -1}},    {28, true, {8, 1, -1}},
    {23, true, {14, 2, -1}},   {35, true, {14, 2, -1}},   {24, true, {10, 3, -1}},
    {31, true, {10, 3, -1}},   {25, true, {12, 4, -1}},   {33, true, {12, 4, -1}},
    {26, true, {6, -1, -1}},   {27, true, {7, -1, -1}},   {30, true, {9, -1, -1}},
    {32, true, {11, -1, -1}},  {34, true, {13, -1, -1}},  {36, true, {15, -1, -1}},
    {37, true, {16, -1, -1}},  {38, true, {17, -1, -1}},
};

} // namespace

bool LayoutKindHasId(int32_t type) {
    // Anything but the three types passes, even -1, so the caller must already hold a valid type.
    return type != kLayoutSelection && type != kLayoutScreenRect && type != kLayoutProgress;
}

bool LayoutKindIs0378(int32_t type) {
    return type == kLayoutText || type == kLayoutSelection || type == kLayoutItem || type == kLayoutNumber;
}

bool LayoutKindHasPlayer(int32_t type) {
    return type == kLayoutAnim || type == kLayoutProgress || type == kLayoutItem;
}

int32_t LayoutRecordWords(int32_t type) {
    return type >= 0 && type < kLayoutTypeCount ? kRecordWords[type] : 0;
}

int32_t LayoutScreenCount() {
    ShortArray* t = table();
    // Word 0 is where screen 0's records begin, just after the S + 1 leading words: 13 there means
    // 12 screens.
    return t ? (*t)[0] - 1 : 0;
}

int32_t LayoutWord(int32_t r, int32_t k) {
    return (*table())[r + k];
}

// Kept in 16 bits, so a value outside -32768..32767 wraps.
void LayoutWordSet(int32_t r, int32_t k, int32_t value) {
    (*table())[r + k] = int16_t(value);
}

int32_t LayoutRecordType(int32_t r) {
    ShortArray* t = table();
    if (!t || r < 0) return -1;
    const int32_t screens = (*t)[0] - 1;
    // With 12 screens, positions 0..12 are the leading words and are refused, as is everything
    // from the end of the records on. A position in the middle of a record passes, and its word is
    // returned as if it were a type.
    if (r <= screens || r >= (*t)[screens]) return -1;
    return (*t)[r];
}

bool LayoutScreenRecords(int32_t screen, int32_t& first, int32_t& end) {
    first = end = 0;
    if (screen < 0 || screen >= LayoutScreenCount()) return false;
    first = (*table())[screen];
    // For the last screen this reads word S, the end of the records, so it needs no special case.
    end = (*table())[screen + 1];
    return true;
}

ZRLibPlayer* LayoutPlayer(int32_t index) {
    ObjectArray* players = flow().layout.layoutPlayers;
    if (!players || index < 0 || index >= players->length()) return nullptr;
    return static_cast<ZRLibPlayer*>((*players)[index]);
}

namespace {

// Word k of the screen's rectangle; 0 for a screen that is not loaded.
int32_t rectWord(int32_t screen, int32_t k) {
    const int32_t screens = LayoutScreenCount();
    if (screen < 0 || screen >= screens) return 0;
    // With the rectangles starting at 500, the width (k = 2) of screen 3 is word 500 + 12 + 2 =
    // 514.
    return (*table())[(*table())[screens] + 4 * screen + k];
}

} // namespace

int32_t LayoutItemOffset(int32_t screen) {
    return rectWord(screen, 0);
}

int32_t LayoutScreenWidth(int32_t screen) {
    return rectWord(screen, 2);
}

// Word 1 of the record that word 2 links to, such as the position of a selector; 0 when the link
// leads to no record.
int32_t LayoutItemField(int32_t r) {
    if (LayoutRecordType(r) < 0) return 0;
    const int32_t link = LayoutWord(r, 2);
    return LayoutRecordType(link) >= 0 ? LayoutWord(link, 1) : 0;
}

int32_t LayoutItemTextId(int32_t r) {
    // The -1 is caught before a selector's position is added; otherwise -1 with a selector at 1
    // would become entry 0.
    if (!isType(r, kLayoutText) || LayoutWord(r, 1) == -1) return -1;
    int32_t i = LayoutWord(r, 1);
    // A text with 20 in word 1 and a selector at 2 gives 22, which is an index into its list or,
    // without a list, the text id itself.
    if (isType(LayoutWord(r, 2), kLayoutSelector)) i += LayoutItemField(r);
    const int32_t listId = LayoutWord(r, 10);
    if (IntArray* list = listId != 0 ? layoutList(listId) : nullptr) {
        if (listId == kListLevelNames) {
            // Levels count from 1 and entries from 0: level 3 takes entry 2, and level 0 falls
            // back to entry 0. The text's own index plays no part in this list.
            const int32_t level = levels().play.currentLevel - 1;
            // A level past the list has no name to show.
            i = level < 0 ? (*list)[0] : level < list->length() ? (*list)[level] : -1;
        } else if (i >= 0 && i < list->length()) {
            i = (*list)[i];
        }
    }
    return i < 0 ? -1 : i;
}

// The same sum as in LayoutItemTextId, but for any record type and without the list lookup.
int32_t LayoutItemCheck(int32_t r) {
    if (LayoutRecordType(r) < 0) return 0;
    int32_t v = LayoutWord(r, 1);
    if (isType(LayoutWord(r, 2), kLayoutSelector)) v += LayoutItemField(r);
    return v;
}

int32_t LayoutRecordSelectionKind(int32_t r) {
    return isType(r, kLayoutSelection) ? LayoutWord(r, 1) : -1;
}

// More than a query: the item found also becomes menuListTopItem. When none is found the earlier
// top item stays.
int32_t LayoutFirstSelectable(int32_t screen) {
    int32_t first = 0, end = 0;
    LayoutScreenRecords(screen, first, end);
    for (int32_t r = first; r < end; r += LayoutRecordWords(LayoutWord(r, 0))) {
        if (LayoutWord(r, 0) != kLayoutSelection || LayoutWord(r, 1) != kSelectionChoose) continue;
        const int32_t item = LayoutWord(r, 2);
        if (!isType(item, kLayoutItem)) continue;
        flow().layout.menuListTopItem = item;
        return item;
    }
    return -1;
}

// Follows the next links (word 4) from the given item on, so items before it in the chain are not
// seen.
int32_t LayoutFindKind1(int32_t item) {
    for (int32_t steps = walkLimit(); isType(item, kLayoutItem) && steps > 0; --steps) {
        if (LayoutWord(item, 1) == 1) return item;
        item = LayoutWord(item, 4);
    }
    return -1;
}

int32_t LayoutChainFindKind(int32_t item, int32_t textId) {
    for (int32_t steps = walkLimit(); isType(item, kLayoutItem) && steps > 0; --steps) {
        int32_t c = LayoutWord(item, 6);
        for (int32_t inner = walkLimit(); isType(c, kLayoutText) && inner > 0; --inner) {
            // Compared after selector and list are applied, so the match is on the text as shown.
            // A textId of -1 finds the first item with a text that has none.
            if (LayoutItemTextId(c) == textId) return item;
            c = LayoutWord(c, 2);
        }
        item = LayoutWord(item, 4);
    }
    return -1;
}

// Deals the list entries that are not hidden out to the rows in order. With four entries and entry
// 1 hidden, the rows get 0, 2 and 3, and further rows get -1, which LayoutItemTextId reads as no
// text.
void LayoutChildScan(int32_t item) {
    int32_t k = 0;
    int32_t r = item;
    for (int32_t steps = walkLimit(); isType(r, kLayoutItem) && steps > 0; --steps) {
        bool again = false;
        int32_t c = LayoutWord(r, 6);
        for (int32_t inner = walkLimit(); isType(c, kLayoutText) && inner > 0; --inner) {
            IntArray* list = layoutList(LayoutWord(c, 10));
            if (!list) return;
            if (k >= list->length()) {
                LayoutWordSet(c, 1, -1);
            } else if ((*list)[k] & kEntryHidden) {
                ++k;
                // The same row is tried again with the next entry from its first text on, so the
                // texts of one row end up with the same index.
                again = true;
                break;
            } else {
                LayoutWordSet(c, 1, k);
            }
            c = LayoutWord(c, 2);
        }
        if (again) continue;
        r = LayoutWord(r, 4);
        ++k;
    }
}

void LayoutScreenRescan(int32_t screen) {
    const int32_t item = LayoutFirstSelectable(screen);
    // The lookup also renews menuListTopItem.
    if (item != -1) LayoutChildScan(item);
}

bool LayoutAction(int32_t code) {
    // With menuConfirmBlink at 0 this answers before any key is read, even for a code that is not
    // in the table.
    if (constantTables().menuConfirmBlink == 0) return true;
    for (const KeyTrigger& t : kTriggers) {
        if (t.code != code) continue;
        const int32_t key = t.released ? ZRLib::getFirstKeyReleased() : ZRLib::getFirstKeyPressed();
        // The test for k >= 0 keeps the -1 padding from matching a key value of -1.
        for (int32_t k : t.keys)
            if (k >= 0 && k == key) return true;
        // Each code has a single row, so there is nothing further to search.
        return false;
    }
    return false;
}

void LayoutItemActivate(int32_t r) {
    if (!isType(r, kLayoutSelector)) return;
    ASprite* sprite = flow().canvas.layoutElementSprite;
    const int32_t animation = LayoutWord(r, 4);
    if (!sprite || animation < 0 || animation >= sprite->m_animCount) return;
    // The frames of the animation are the selector's positions: with n = 4, back from 0 gives 3
    // and forward from 3 gives 0.
    const int32_t n = sprite->getAFrameCount(animation);
    LayoutState& l = flow().layout;
    int32_t v = LayoutWord(r, 1);
    if (LayoutAction(LayoutWord(r, 5))) {
        v = v - 1 == -1 ? n - 1 : v - 1;
        l.layoutSelectorStep = -1;
    }
    if (LayoutAction(LayoutWord(r, 6))) {
        v = v + 1 == n ? 0 : v + 1;
        l.layoutSelectorStep = 1;
    }
    // Compared with the stored word, so a selector with one position, which wraps onto itself,
    // does not restart the texts.
    if (v != LayoutWord(r, 1)) l.layoutTextRestart = 1;
    LayoutWordSet(r, 1, v);
}

void LayoutScrollSet(int32_t r, int32_t offset) {
    LayoutWordSet(r, 15, offset);
    // Remainders are indexed by record position, like the table; one left over would carry into
    // the new scroll.
    IntArray* remainders = flow().layout.layoutScrollRemainders;
    if (remainders && r >= 0 && r < remainders->length()) (*remainders)[r] = 0;
}

void LayoutSelectRange(int32_t screen) {
    int32_t first = 0, end = 0;
    LayoutScreenRecords(screen, first, end);
    for (int32_t r = first; r < end; r += LayoutRecordWords(LayoutWord(r, 0))) {
        if (LayoutWord(r, 0) != kLayoutText) continue;
        // With bit 2 set the text starts at the offset in its word 6 and keeps word 14; otherwise
        // both words 14 and 15 go to 0.
        if (LayoutWord(r, 9) & 2) {
            LayoutScrollSet(r, LayoutWord(r, 6));
        } else {
            LayoutWordSet(r, 14, 0);
            LayoutScrollSet(r, 0);
        }
    }
}

void LayoutFocusUpdate() {
    FlowStatics& f = flow();
    const int32_t page = f.menus.menuPage;
    IntArray* screens = pageScreens();
    if (page == -1 || !screens || page < 0 || page >= screens->length()) return;
    int32_t first = 0, end = 0;
    LayoutScreenRecords((*screens)[page], first, end);
    // Cleared only once the page is known to be valid: a page without a highlighted item ends with
    // -1, while an invalid page leaves the old focus alone.
    f.layout.menuFocusItem = -1;
    for (int32_t r = first; r < end; r += LayoutRecordWords(LayoutWord(r, 0)))
        if (LayoutWord(r, 0) == kLayoutItem && LayoutWord(r, 1) == 1) {
            f.layout.menuFocusItem = r;
            return;
        }
}

// The field is a word number, not a value: each text in the chain copies that word of its own into
// word 11.
void LayoutFirstSet(int32_t text, int32_t field) {
    for (int32_t steps = walkLimit(); isType(text, kLayoutText) && steps > 0; --steps) {
        LayoutWordSet(text, 11, LayoutWord(text, field));
        text = LayoutWord(text, 2);
    }
}

void LayoutTextRestart() {
    flow().layout.layoutTextRestart = 1;
}

void LayoutAnimAdvance() {
    FlowStatics& f = flow();
    IntArray* screens = pageScreens();
    if (!screens || f.menus.menuPage + 1 >= screens->length()) return;
    // menuReturnToScreen7 picks the screen but stays set, because LayoutAnimStep still needs it
    // for the new page.
    f.menus.menuPage += 1;
    (*screens)[f.menus.menuPage] = f.layout.menuReturnToScreen7 ? kScreenEnd : kScreenTextPages;
}

void LayoutAnimStep() {
    FlowStatics& f = flow();
    LayoutState& l = f.layout;
    const int32_t page = f.menus.menuPage;
    IntArray* screens = pageScreens();
    // Page 0 has no page to its left to be placed against.
    if (page < 1 || !screens || !l.menuPageOffsets || page >= screens->length()) return;
    if (l.menuReturnToScreen7) {
        LayoutSelectRange((*screens)[page]);
        // Used up here, so the page's texts start over once; clearing it before LayoutAnimAdvance
        // would open the other screen.
        l.menuReturnToScreen7 = 0;
    }
    const int32_t previous = (*screens)[page - 1];
    // The page goes to the right of the previous screen's rectangle: x 10 and width 220 put it at
    // 10 + 220 + 11 = 241.
    const int32_t offset = LayoutItemOffset(previous) + LayoutScreenWidth(previous) + kPageGap;
    (*l.menuPageOffsets)[page] = int16_t(offset);
    l.menuScrollX = offset;
}

} // namespace kelvra
