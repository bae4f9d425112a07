// Loading the layout pack into layoutTable, and dropping it again.
#include <string>
#include <vector>

#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/canvas/Velkaroth.h"
#include "game/flow/layout/Layout.h"
#include "game/flow/layout/LayoutPackLoad.h"
#include "game/flow/layout/LayoutQvga.h"
#include "game/flow/loading/Transition.h"
#include "game/levels/LevelsState.h"
#include "gamelib/data/Pack.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringCText.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/Program.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// Turns the layout pack, one entry per screen, into the flat array of shorts that the painters
// read. A first pass checks the entries and counts words, players and ids, which fixes the array
// sizes; a second pass reads them again and writes records, players and touch rectangles. Links
// are ids in the pack and become word positions once the records are in place. The arrays reach
// the shared layout state only after these steps succeed, and the focus update and screen rescans
// follow. A failure clears the layout, and the rules decide whether an unknown record type stops
// the program.
constexpr int32_t kRecordLength[kLayoutTypeCount] = {19, 7, 7, 5, 9, 9, 6, 11, 16, 11};
constexpr int32_t kFormattedText = 157;
// Touch slot numbers on the sound question screen that stand for the softkeys instead of a row of
// its table.
constexpr int32_t kLeftSoftkeySlot = 255, kFirstRightSoftkeySlot = 128;

// A view of one record, with offsets counted from its type byte. It checks no bounds, so the
// record's length has to be tested before its fields are read.
struct Bytes {
    ByteArray* data;
    int32_t at;
    int32_t s8(int32_t i) const { return (*data)[at + i]; }
    int32_t u8(int32_t i) const { return uint8_t((*data)[at + i]); }
    // Low byte first, then sign-extended: 0x2C, 0x01 gives 300 and 0xFF, 0xFF gives -1.
    int32_t s16(int32_t i) const {
        return int16_t(uint8_t((*data)[at + i]) | uint8_t((*data)[at + i + 1]) << 8);
    }
};

// The link bytes of a record in the pack, -1 where the type has fewer.
void linkBytes(int32_t type, int32_t (&at)[2]) {
    // The offsets have to match those fill reads into the link words, or the survey would check
    // other bytes than the ones resolved later.
    at[0] = at[1] = -1;
    switch (type) {
    case kLayoutText:
        at[0] = 14;
        break;
    case kLayoutSelection:
        at[0] = 2;
        break;
    case kLayoutItem:
        at[0] = 9;
        at[1] = 10;
        break;
    case kLayoutNumber:
        at[0] = 11;
        break;
    default:
        break;
    }
}

// The touch table entries a slot of a screen fills, or null when the screen keeps no table for it.
IntArray* touchTable(int32_t screen, int32_t slot, int32_t& first) {
    TouchTables& t = flow().touch;
    // A slot owns four entries and slots count from 1, so slot 3 starts at 8. Slot 0 would give
    // -4, but the range tests below turn it away.
    first = 4 * (slot - 1);
    switch (screen) {
    case kScreenMainList:
        return slot >= 1 && slot <= 11 ? t.touchRectsScreen1 : nullptr;
    case kScreenTextPages:
        return slot >= 1 && slot <= 3 ? t.touchRectsScreen2 : nullptr;
    case kScreenSoundQuestion:
        // The left softkey is tested first because 255 also satisfies the wider test after it;
        // slots 128 to 254 share the right softkey's entries.
        if (slot == kLeftSoftkeySlot) {
            first = 0;
            return t.touchRectsSoftkeys;
        }
        if (slot >= kFirstRightSoftkeySlot) {
            first = 4;
            return t.touchRectsSoftkeys;
        }
        return slot >= 1 && slot <= 3 ? t.touchRectsScreen4 : nullptr;
    case kScreenOptions:
        return slot >= 1 && slot <= 4 ? t.touchRectsScreen6 : nullptr;
    case kScreenDifficulty:
        return slot >= 1 && slot <= 4 ? t.touchRectsScreen11 : nullptr;
    default:
        return nullptr;
    }
}

bool screenHasTouchTable(int32_t screen) {
    return screen == kScreenMainList || screen == kScreenTextPages || screen == kScreenSoundQuestion ||
           screen == kScreenOptions || screen == kScreenDifficulty;
}

// What the first pass learns; the first link byte above M is only known to be bad once M is.
struct Survey {
    const LayoutPackRules* rules = nullptr;
    bool unknownKind = false;
    int32_t screens = 0;
    // The largest id in the whole pack, or -1 when no record has one; it sets the width of the id
    // table.
    int32_t maxId = -1;
    int32_t players = 0;
    // Table words taken by the records alone, without the screen starts and rectangles.
    int32_t words = 0;
    int32_t maxLink = -1, maxLinkScreen = 0, maxLinkOffset = 0;
};

std::string where(int32_t screen, int32_t offset) {
    return "screen " + std::to_string(screen) + ", byte " + std::to_string(offset);
}

// Checks one screen's entry and adds it to the survey; the reason in `why` when it is refused.
bool surveyScreen(ByteArray* entry, int32_t screen, Survey& s, std::string& why) {
    // Walks the entry by record length, testing the type first, then the length, and only then the
    // fields. On failure the counts gathered so far stay in s, and unknownKind tells the caller
    // which sort of failure it was.
    const int32_t length = entry->length();
    for (int32_t at = 0; at < length;) {
        const Bytes b{entry, at};
        const int32_t type = b.s8(0);
        if (type < 0 || type >= s.rules->kinds) {
            s.unknownKind = true;
            why = where(screen, at) + ": record type " + std::to_string(type) + " is unknown";
            return false;
        }
        // This has to come before the field reads below, which could otherwise run past the end of
        // the entry.
        if (at + kRecordLength[type] > length) {
            why = where(screen, at) + ": the entry ends inside a record of type " + std::to_string(type);
            return false;
        }
        if (LayoutKindHasId(type)) {
            // Ids and links are signed bytes, so a value above 127 reads as negative, where -1 is
            // needed to mean none.
            if (b.s8(1) < 0) {
                why = where(screen, at + 1) + ": id " + std::to_string(b.u8(1)) + " is above 127";
                return false;
            }
            s.maxId = std::max(s.maxId, b.s8(1));
        }
        int32_t links[2];
        linkBytes(type, links);
        for (int32_t link : links) {
            if (link < 0) continue;
            if (b.s8(link) < 0) {
                why = where(screen, at + link) + ": link " + std::to_string(b.u8(link)) + " is above 127";
                return false;
            }
            // The strict comparison keeps the place of the first record that has the largest link,
            // for use in the message.
            if (b.s8(link) > s.maxLink) {
                s.maxLink = b.s8(link);
                s.maxLinkScreen = screen;
                s.maxLinkOffset = at + link;
            }
        }
        if (type == kLayoutTouchButton && s.rules->touchTables && screenHasTouchTable(screen)) {
            int32_t first = 0;
            // A slot outside the range is refused, and so is a table that is null.
            if (!touchTable(screen, b.u8(10), first)) {
                why = where(screen, at + 10) + ": touch slot " + std::to_string(b.u8(10)) +
                      " is outside the screen's table";
                return false;
            }
        }
        if (LayoutKindHasPlayer(type)) ++s.players;
        s.words += LayoutRecordWords(type);
        at += kRecordLength[type];
    }
    return true;
}

// A failed read comes back as null with its exception dropped, so callers need to test just the
// result.
ByteArray* readScreen(int32_t screen) {
    ByteArray* entry = PackReadEntry(screen);
    dropPendingException();
    return entry;
}

bool survey(Survey& s, std::string& why) {
    s.screens = PackEntryCount();
    if (s.screens <= 0) {
        why = "the pack holds no screens";
        return false;
    }
    for (int32_t n = 0; n < s.screens; ++n) {
        ByteArray* entry = readScreen(n);
        if (!entry) {
            why = "screen " + std::to_string(n) + " cannot be read";
            return false;
        }
        if (!surveyScreen(entry, n, s, why)) return false;
    }
    // This can be judged only after the last screen, as a later screen may raise the largest id.
    // With a largest id of 20, link 21 is refused, while link 20 passes even on a screen without
    // that id and resolves to -1.
    if (s.maxLink > s.maxId) {
        why = where(s.maxLinkScreen, s.maxLinkOffset) + ": link " + std::to_string(s.maxLink) +
              " is above the largest id " + std::to_string(s.maxId);
        return false;
    }
    return true;
}

// Zeroes the tables in place and keeps the arrays. It runs before a fill, so that buttons of an
// earlier layout do not remain, and after a failed load, because fill writes to these tables
// directly.
void clearTouchTables() {
    TouchTables& t = flow().touch;
    for (IntArray* table :
         {t.touchRectsScreen1, t.touchRectsScreen2, t.touchRectsSoftkeys, t.touchRectsScreen4,
          t.touchRectsScreen6, t.touchRectsScreen11, t.touchCentresScreen1, t.touchCentresScreen2})
        if (table)
            for (int32_t i = 0; i < table->length(); ++i)
                (*table)[i] = 0;
}

void storeCentre(IntArray* centres, int32_t at, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Two entries are written, so both have to fit; x 10 with width 25 gives a centre of 22.
    if (!centres || at + 1 >= centres->length()) return;
    // Halves toward minus infinity: a shift, not a division.
    (*centres)[at] = x + (w >> 1);
    (*centres)[at + 1] = y + (h >> 1);
}

// Stores the rectangle as x, y, width and height at the slot's place. A few slots also get their
// centre stored.
void touchButton(int32_t screen, const Bytes& b) {
    const int32_t slot = b.u8(10), x = b.s16(2), y = b.s16(4), w = b.s16(6), h = b.s16(8);
    int32_t first = 0;
    IntArray* table = touchTable(screen, slot, first);
    if (!table || first + 3 >= table->length()) return;
    (*table)[first] = x;
    (*table)[first + 1] = y;
    (*table)[first + 2] = w;
    (*table)[first + 3] = h;
    TouchTables& t = flow().touch;
    // Slots 10 and 11 put their centres at entries 0 and 2.
    if (screen == kScreenMainList && (slot == 10 || slot == 11))
        storeCentre(t.touchCentresScreen1, 2 * (slot - 10), x, y, w, h);
    if (screen == kScreenTextPages && (slot == 1 || slot == 2))
        storeCentre(t.touchCentresScreen2, 2 * (slot - 1), x, y, w, h);
}

// A player of the element sprite at (x, y) showing the animation from its first frame, endlessly; an
// animation the sprite does not have shows nothing.
ZRLibPlayer* newPlayer(int32_t x, int32_t y, int32_t animation) {
    ASprite* sprite = flow().canvas.layoutElementSprite;
    ZRLibPlayer* player = newObject<ZRLibPlayer>();
    if (!player) return nullptr;
    player->init(sprite, x, y);
    // The number can be checked only against a loaded sprite; without one it is kept as it is.
    if (sprite && (animation < 0 || animation >= sprite->m_animCount)) {
        DebugPrintf("The layout names animation %d, which the element sprite does not have\n", animation);
        animation = -1;
    }
    player->m_animation = animation;
    player->m_aframe = 0;
    player->m_time = 0;
    player->m_loops = -2;
    player->m_finished = 0;
    return player;
}

// The second pass: every record's words, players, rectangles and touch buttons. False when the pool ran
// out or the pack no longer reads as the first pass saw it.
bool fill(const Survey& s, ShortArray* table, ObjectArray* players, std::vector<int16_t>& ids,
          std::string& why) {
    // Ids are local to a screen, so the lookup has a row per screen: with 21 ids, id 5 of screen 2
    // is at 47.
    const int32_t idCount = s.maxId + 1;
    const int32_t level = levels().play.currentLevel;
    // Records begin after the start positions, which have one extra entry so that the start of
    // screen n + 1 is also the end of screen n.
    int32_t q = s.screens + 1, player = 0;
    for (int32_t n = 0; n < s.screens; ++n) {
        (*table)[n] = int16_t(q);
        ByteArray* entry = readScreen(n);
        Survey again;
        again.rules = s.rules;
        // The bytes come from a fresh read, so they are checked again before use, against a new
        // survey that leaves the first totals alone.
        if (!entry || !surveyScreen(entry, n, again, why)) {
            if (why.empty()) why = "screen " + std::to_string(n) + " cannot be read again";
            return false;
        }
        for (int32_t at = 0; at < entry->length();) {
            const Bytes b{entry, at};
            const int32_t type = b.s8(0);
            // Notes where the record begins while q still points there; an id used twice on a
            // screen keeps the later position.
            if (LayoutKindHasId(type)) ids[size_t(n * idCount + b.s8(1))] = int16_t(q);
            auto w = [&](int32_t k, int32_t v) { (*table)[q + k] = int16_t(v); };
            // Types 5 and 9 leave no record: q is already the next record's (or the rectangles') place.
            if (LayoutRecordWords(type) > 0) w(0, type);
            switch (type) {
            case kLayoutText:
                // Read unsigned because text numbers go above 127, such as 157 for the formatted
                // text.
                w(1, b.u8(10));
                w(2, b.s8(14));
                for (int32_t k = 0; k < 4; ++k)
                    w(3 + k, b.s16(2 + 2 * k));
                w(7, b.s8(11));
                w(8, b.s8(12));
                w(9, b.s8(13));
                w(10, b.s8(15));
                w(11, b.s8(16));
                // The same byte fills words 11 and 12: word 11 is the palette in use, which
                // painting may overwrite, and word 12 keeps the original. Word 13 is the
                // alternative for the chosen option value.
                w(12, b.s8(16));
                w(13, b.s8(17));
                w(14, b.s8(18));
                w(15, 0);
                break;
            case kLayoutSpriteFrame:
                w(1, b.s8(6));
                w(2, b.s16(2));
                w(3, b.s16(4));
                break;
            case kLayoutAnim:
            case kLayoutProgress:
            case kLayoutItem: {
                // Fields of a progress record start one byte earlier than those of the other two.
                // An item also has an extra byte at 6, which pushes its animation to 7.
                const int32_t x = b.s16(type == kLayoutProgress ? 1 : 2);
                const int32_t y = b.s16(type == kLayoutProgress ? 3 : 4);
                const int32_t animation = b.s8(type == kLayoutProgress ? 5 : type == kLayoutAnim ? 6 : 7);
                ZRLibPlayer* p = newPlayer(x, y, animation);
                if (!p) {
                    why = "the object pool is full";
                    return false;
                }
                (*players)[player] = p;
                if (type == kLayoutItem) {
                    w(1, b.s8(6));
                    w(2, 0);
                    // The previous item is not in the pack; resolveLinks fills this word from the
                    // other item's next link.
                    w(3, -1);
                    w(4, b.s8(9));
                    // Records hold the player's index in the players array, not the player itself.
                    w(5, player);
                    w(6, b.s8(10));
                } else {
                    w(1, player);
                }
                ++player;
                break;
            }
            case kLayoutSelection:
                // Bytes 1 to 4 map straight onto words 1 to 4; word 2 is a link.
                for (int32_t k = 1; k <= 4; ++k)
                    w(k, b.s8(k));
                break;
            case kLayoutSelector:
                // On the text pages the selector starts at the current level, counted from 0:
                // level 3 gives frame 2, and level 0 or below gives frame 0.
                w(1, n == kScreenTextPages && level > 0 ? level - 1 : 0);
                w(2, b.s16(2));
                w(3, b.s16(4));
                w(4, b.s8(6));
                w(5, b.s8(7));
                w(6, b.s8(8));
                break;
            case kLayoutScreenRect: {
                // The rectangle goes behind the records, at a place fixed by the screen number,
                // and replaces the default written before the fill.
                const int32_t r = s.screens + 1 + s.words + 4 * n;
                for (int32_t k = 0; k < 4; ++k)
                    (*table)[r + k] = int16_t(b.s16(1 + 2 * k));
                break;
            }
            case kLayoutNumber:
                w(1, b.s8(10));
                w(2, b.s8(11));
                for (int32_t k = 0; k < 4; ++k)
                    w(3 + k, b.s16(2 + 2 * k));
                w(7, b.s8(12));
                w(8, b.s8(13));
                w(9, b.s8(14));
                w(10, b.s8(15));
                break;
            case kLayoutTouchButton:
                if (s.rules->touchTables) touchButton(n, b);
                break;
            default:
                break;
            }
            q += LayoutRecordWords(type);
            at += kRecordLength[type];
        }
    }
    (*table)[s.screens] = int16_t(q);
    // The arrays were sized from the first pass, so both totals have to match what was written.
    if (q != s.screens + 1 + s.words || player != s.players) {
        why = "the pack changed between its two readings";
        return false;
    }
    return true;
}

// Runs after the fill because a link may name a record that comes later. It has to run just once,
// since a second run would take word positions for ids. An id that the screen does not have
// becomes -1.
void resolveLinks(const Survey& s, ShortArray* table, const std::vector<int16_t>& ids) {
    const int32_t idCount = s.maxId + 1;
    auto resolve = [&](int32_t n, int32_t id) { return ids[size_t(n * idCount + id)]; };
    for (int32_t n = 0; n < s.screens; ++n) {
        for (int32_t r = (*table)[n]; r < (*table)[n + 1]; r += LayoutRecordWords((*table)[r])) {
            const int32_t type = (*table)[r];
            if (!LayoutKindIs0378(type)) continue;
            (*table)[r + 2] = resolve(n, (*table)[r + 2]);
            if (type != kLayoutItem) continue;
            const int32_t next = resolve(n, (*table)[r + 4]);
            (*table)[r + 4] = int16_t(next);
            // Gives the next item its link back, so the list can be walked both ways. If two items
            // name the same next one, the later in table order is kept.
            if (next >= 0 && (*table)[next] == kLayoutItem) (*table)[next + 3] = int16_t(r);
            (*table)[r + 6] = resolve(n, (*table)[r + 6]);
        }
    }
}

// The three arrays belong to one load, so they are dropped together.
void dropLayout() {
    LayoutState& l = flow().layout;
    l.layoutTable = nullptr;
    l.layoutPlayers = nullptr;
    l.layoutScrollRemainders = nullptr;
}

std::string packName() {
    String* name = StringLiteralPool(pool::kPackLayouts);
    return name ? toCText(name) : "?";
}

} // namespace

// Returns false with the reason in why, which may be null. A failed reload also takes away the
// layout that was there before.
bool LayoutPackLoad(const LayoutPackRules& rules, std::string* why) {
    LayoutState& l = flow().layout;
    std::string reason;
    // The pack stays open through both passes and is closed below whether or not they succeeded.
    PackOpen(StringLiteralPool(pool::kPackLayouts));
    Survey s;
    s.rules = &rules;
    bool ok = survey(s, reason);
    ShortArray* table = nullptr;
    ObjectArray* players = nullptr;
    IntArray* remainders = nullptr;
    if (ok) {
        // Start positions, record words, then four rectangle words per screen: 2 screens with 50
        // words give 3 + 50 + 8 = 61, with the rectangles from 53.
        const int32_t length = s.screens + 1 + s.words + 4 * s.screens;
        table = newShortArray(length);
        // Each allocation is tried only if the one before it worked, so testing the last covers
        // the three.
        players = table ? newObjectArray(nullptr, s.players) : nullptr;
        remainders = players ? newIntArray(length) : nullptr;
        if (!remainders) {
            reason = "the object pool is full";
            ok = false;
        }
    }
    if (ok) {
        const int32_t rects = s.screens + 1 + s.words;
        // Written before the fill so that a screen without a rectangle record keeps the default
        // size.
        for (int32_t n = 0; n < s.screens; ++n) {
            (*table)[rects + 4 * n + 2] = int16_t(rules.defaultWidth);
            (*table)[rects + 4 * n + 3] = int16_t(rules.defaultHeight);
        }
        if (rules.touchTables) clearTouchTables();
        // Starts at -1, which is what a link to an absent id resolves to.
        std::vector<int16_t> ids(size_t(s.screens) * size_t(s.maxId + 1), -1);
        ok = fill(s, table, players, ids, reason);
        if (ok) resolveLinks(s, table, ids);
    }
    PackStreamClose();
    dropPendingException();
    if (!ok) {
        dropLayout();
        if (rules.touchTables) clearTouchTables();
        const std::string what = "pack \"" + packName() + "\" " + reason;
        DebugPrintf("The interface layouts cannot be used: %s\n", what.c_str());
        // Rules that accept unknown types get a false result for that failure alone; the other
        // failures stop the program regardless.
        if (!s.unknownKind || rules.unknownKindStops) stopProgram(EssentialDataMessage(what));
        if (why) *why = what;
        return false;
    }
    l.layoutTable = table;
    l.layoutPlayers = players;
    l.layoutScrollRemainders = remainders;

    // These calls are given no table and work on the shared state, so they have to follow the
    // three assignments above.
    LayoutFocusUpdate();
    for (int32_t n = 0; n < s.screens; ++n)
        LayoutScreenRescan(n);

    String* version = nullptr;
    if (javax_microedition_midlet_MIDlet* midlet = MidletInstanceGet())
        version = midlet->getAppProperty(StringLiteralPool(pool::kVersionProperty));
    // The text painter shows this stored string for text 157, so the version is put in once per
    // load, not at each paint.
    String* text = zrtext::getString(kFormattedText);
    // A program without the property (null) shows text 157 alone.
    l.layoutFormattedText = text && version ? formatTextWithNumber(text, version) : text;
    dropPendingException();
    return true;
}

bool InterfaceLayoutLoad(std::string* why) {
    if (gameValues().interfaceLayouts.qvgaPainters) return InterfaceLayoutLoadQvga(why);
    const CanvasState& c = flow().canvas;
    // The default rectangle is the whole canvas, so the canvas size has to be known before the
    // layout is loaded.
    return LayoutPackLoad({.kinds = kLayoutTypeCount,
                           .touchTables = true,
                           .defaultWidth = c.screenWidth,
                           .defaultHeight = c.screenHeight,
                           .unknownKindStops = true},
                          why);
}

void InterfaceLayoutLoad() {
    InterfaceLayoutLoad(nullptr);
}

void LayoutStateReset() {
    FlowStatics& f = flow();
    LayoutState& l = f.layout;
    l.scanBandPixels = nullptr;
    f.menus.menuPageScreens = nullptr;
    f.canvas.layoutBackgroundSprite = nullptr;
    f.canvas.layoutElementSprite = nullptr;
    // The entries are cleared as well as the array, so a reference to the array held elsewhere no
    // longer keeps the players alive.
    if (ObjectArray* players = l.layoutPlayers)
        for (int32_t i = 0; i < players->length(); ++i)
            (*players)[i] = nullptr;
    dropLayout();
    l.layoutFormattedText = nullptr;
}

} // namespace kelvra
