// The per-level data loaders of the world features: each looks up the level's entry of its pack, reads
// it and decodes its fixed-size records into the feature's table and grid.
#include <algorithm>

#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/flow/loading/Transition.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelBytes.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/world/WorldState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/pool/Anchors.h"
#include "game/world/pool/Launchers.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/StringPool.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// The mark in the per-level byte tables for a level that has no such feature.
constexpr int32_t kNoEntry = 255;
constexpr int32_t kPaintSets = 5;
constexpr int32_t kStaticDecoration = 19, kAnimatedDecoration = 20;
constexpr int32_t kAttachZoneKind = 43;
constexpr int32_t kAttachZoneBytes = 16, kAttachPointBytes = 10;
// Durations in the data are multiples of 80 ms: 5 becomes 400. The tables hold 16-bit words, so
// 409 units are the most that fit.
constexpr int32_t kDurationUnitMs = 80;
constexpr int32_t kFixedOne = 256;

int32_t level() {
    return levels().play.currentLevel;
}

// The level's value in a per-level byte table, read unsigned; 255 without one.
int32_t byteEntry(ByteArray* table) {
    // Bytes are signed, so a stored 255 would read as -1 without the mask and miss kNoEntry.
    const int32_t l = level();
    return table && l >= 0 && l < table->length() ? (*table)[l] & 0xFF : kNoEntry;
}

// Reads the level's entry of pack `constant` and closes the pack; null (with the detail) on failure.
ByteArray* readLevelEntry(int32_t constant, int32_t entry) {
    // The pack is closed before the result is looked at, so a failed read does not leave it open.
    if (!LevelPackOpen(constant)) return nullptr;
    ByteArray* data = LevelEntryRead(constant, entry);
    PackStreamClose();
    return data;
}

const GameValues::LevelLoadValues& values() {
    return gameValues().levelLoading;
}

// The attach zones' grid: cells of the program's picture.
ShortArray* screenGrid(int32_t& columns, int32_t& rows) {
    const ScreenStatics& screen = getStaticClass().screen;
    const int32_t cw = values().pictureWidth, ch = values().pictureHeight;
    // A picture size of 0 or less falls back to the view's size, and the floor of 1 keeps the
    // divisions below from dividing by zero.
    const int32_t w = std::max(cw > 0 ? cw : screen.viewWidth, 1),
                  h = std::max(ch > 0 ? ch : screen.viewHeight, 1);
    // The extra column holds the remainder of the division: a map 1000 wide in cells of 240 needs
    // 5 columns, the last for 960 to 999.
    columns = PlayMapWidth() / w + 1;
    rows = PlayMapHeight() / h + 1;
    return GridCreate(columns, rows, w, h);
}

// Narrows to 16 bits; values outside that range would wrap.
void put(ShortArray* table, int32_t i, int32_t v) {
    (*table)[i] = static_cast<int16_t>(v);
}

} // namespace

bool CollisionTableLoad() {
    // Every play-mode-0 level has collision codes; a level without an entry cannot be played.
    const int32_t e = byteEntry(world().tables.levelDataEntries112);
    if (e == kNoEntry) {
        LoadFailureDetail("level " + std::to_string(level()) + " has no collision entry");
        return false;
    }
    ByteArray* data = readLevelEntry(pool::kPackCollision, e);
    if (!data) return false;
    // The entry is kept as it was read; there is no decoding step.
    world().map.collisionCodes = data;
    return true;
}

// Works in two passes over 8-byte records. The first counts static and animated decorations per
// paint set, which fixes the array sizes and where each set begins; the second writes the records
// to those places. Records of one set end up side by side, in file order, whatever their order in
// the entry. A level without an entry succeeds with nothing loaded.
bool DecorationsLoad() {
    const int32_t e = byteEntry(world().tables.decorationEntries);
    if (e == kNoEntry) return true;
    ByteArray* data = readLevelEntry(pool::kPackDecorations, e);
    if (!data) return false;
    // Bytes after the last full record are ignored.
    const int32_t count = data->length() / 8;
    int32_t statics[kPaintSets] = {}, animated[kPaintSets] = {};
    int32_t staticTotal = 0, animatedTotal = 0;
    FeatureTables& f = features();
    for (int32_t r = 0; r < count; ++r) {
        const int32_t type = s8At(data, 8 * r), set = s8At(data, 8 * r + 7);
        if (type != kStaticDecoration && type != kAnimatedDecoration) continue;
        // The second pass indexes the cursors with the set unchecked, so a bad set has to be
        // refused here.
        if (set < 0 || set >= kPaintSets) {
            LoadFailureDetail("decoration record " + std::to_string(r) + " names paint set " +
                              std::to_string(set));
            return false;
        }
        (type == kStaticDecoration ? statics : animated)[set] += 1;
        (type == kStaticDecoration ? staticTotal : animatedTotal) += 1;
    }
    f.decorationBounds = newIntArray(4);
    // The next free place of each set, moved on as the second pass fills it.
    int32_t cursor19[kPaintSets] = {}, cursor20[kPaintSets] = {};
    if (animatedTotal > 0) {
        f.decorationPlayers = newObjectArray(nullptr, animatedTotal);
        f.decorationPositions = newIntArray(2 * animatedTotal);
        f.decorationPlayerStarts = newIntArray(kPaintSets);
        if (!f.decorationPlayers || !f.decorationPositions || !f.decorationPlayerStarts) return false;
        // Running sums: counts of 2, 0, 3, 0, 0 give starts 0, 2, 2, 5, 5. An empty set begins
        // where the next one does. The sum takes animated[g] before g moves on.
        for (int32_t g = 0, sum = 0; g < kPaintSets; sum += animated[g], ++g)
            (*f.decorationPlayerStarts)[g] = cursor20[g] = sum;
    }
    if (staticTotal > 0) {
        f.decorationFrames = newIntArray(4 * staticTotal);
        f.decorationFrameStarts = newIntArray(kPaintSets);
        if (!f.decorationFrames || !f.decorationFrameStarts) return false;
        // Counted in ints, four per decoration, unlike the animated starts: counts of 1 and 2 put
        // the third set at 12.
        for (int32_t g = 0, sum = 0; g < kPaintSets; sum += statics[g], ++g)
            (*f.decorationFrameStarts)[g] = cursor19[g] = 4 * sum;
    }
    ObjectArray* sprites = nullptr;
    for (int32_t r = 0; r < count; ++r) {
        const int32_t o = 8 * r, type = s8At(data, o), set = s8At(data, o + 7);
        const int32_t x = le16At(data, o + 1), y = le16At(data, o + 3), slot = s8At(data, o + 5),
                      look = s8At(data, o + 6);
        // For a static decoration byte 6 is stored with the slot number; for an animated one it
        // chooses the player's animation.
        if (type == kStaticDecoration) {
            const int32_t c = cursor19[set];
            (*f.decorationFrames)[c] = x;
            (*f.decorationFrames)[c + 1] = y;
            (*f.decorationFrames)[c + 2] = slot;
            (*f.decorationFrames)[c + 3] = look;
            cursor19[set] += 4;
        } else if (type == kAnimatedDecoration) {
            const int32_t i = cursor20[set];
            (*f.decorationPositions)[2 * i] = x;
            (*f.decorationPositions)[2 * i + 1] = y;
            sprites = features().decorationSprites;
            // A slot outside the array gives a null sprite, but the player is still made, so the
            // numbering of the set holds.
            auto* sprite = sprites && slot >= 0 && slot < sprites->length()
                               ? static_cast<ASprite*>((*sprites)[slot])
                               : nullptr;
            auto* player = newObject<ZRLibPlayer>();
            if (!player) return false;
            player->init(sprite, 0, 0);
            AnimPlayerSetAnim(player, look, -1);
            (*features().decorationPlayers)[i] = player;
            cursor20[set] += 1;
        }
    }
    return LevelStepClean("the decoration entry " + std::to_string(e));
}

// Turns 12-byte records into zone table rows and enters each row in a grid by its centre. A level
// without an entry has no zones and succeeds.
bool ZonesLoad() {
    const int32_t e = byteEntry(world().tables.levelZoneEntries);
    if (e == kNoEntry) return true;
    ByteArray* data = readLevelEntry(pool::kPackZones, e);
    if (!data) return false;
    FeatureTables& f = features();
    const int32_t cellWidth = values().zoneCellWidth, cellHeight = values().zoneCellHeight;
    // One more than the quotient, so that the part of the map beyond the last full cell has a cell
    // too.
    f.zoneGridColumns = PlayMapWidth() / cellWidth + 1;
    f.zoneGridRows = PlayMapHeight() / cellHeight + 1;
    f.zoneGrid = GridCreate(f.zoneGridColumns, f.zoneGridRows, cellWidth, cellHeight);
    const int32_t count = data->length() / 12;
    f.zoneTable = newShortArray(kZoneWords * count);
    if (!f.zoneGrid || !f.zoneTable) return false;
    for (int32_t r = 0; r < count; ++r) {
        const int32_t o = 12 * r, w = kZoneWords * r;
        const int32_t x = le16At(data, o + 2), y = le16At(data, o + 4), width = le16At(data, o + 6),
                      height = le16At(data, o + 8);
        put(f.zoneTable, w + 3, x);
        put(f.zoneTable, w + 4, y);
        put(f.zoneTable, w + 5, width);
        put(f.zoneTable, w + 6, height);
        // One word packs two bytes, byte 0 low and byte 10 high: 5 and 2 give 517.
        put(f.zoneTable, w + 7, u8At(data, o) | u8At(data, o + 10) << 8);
        // The zone is listed in the cell of its centre alone: x 40 and width 100 are filed under
        // 90. The grid is handed the row's word offset.
        GridInsert(f.zoneGrid, f.zoneTable, w, GridCellAt(f.zoneGrid, x + width / 2, y + height / 2));
    }
    return LevelStepClean("the zone entry " + std::to_string(e));
}

// Reads points that refer to each other by id, then replaces the ids with table offsets. Its entry
// table holds ints, so here -1 and not 255 means no entry.
bool LinkPointsLoad() {
    IntArray* entries = world().tables.levelDataEntries118;
    const int32_t l = level();
    const int32_t e = entries && l >= 0 && l < entries->length() ? (*entries)[l] : -1;
    if (e == -1) return true;
    ByteArray* data = readLevelEntry(pool::kPackLinkPoints, e);
    if (!data) return false;
    const int32_t count = data->length() / 8;
    IntArray* table = newIntArray(kLinkRecordInts * count);
    if (!table) return false;
    // The table has to be in place before the second loop, because LinkTableFind is given just an
    // id and no table.
    effectState().linkTable = table;
    // The file order is id, x, y, partner id; the table order is x, y, id, partner, back link. The
    // back link starts at -1.
    for (int32_t r = 0; r < count; ++r) {
        const int32_t o = 8 * r, p = kLinkRecordInts * r;
        (*table)[p + 2] = le16At(data, o);
        (*table)[p] = le16At(data, o + 2);
        (*table)[p + 1] = le16At(data, o + 4);
        (*table)[p + 3] = le16At(data, o + 6);
        (*table)[p + 4] = -1;
    }
    // A separate pass, because a partner may come later in the entry than the point that names it.
    for (int32_t p = 0; p < table->length(); p += kLinkRecordInts) {
        const int32_t q = LinkTableFind((*table)[p + 3]);
        // A partner that names no point keeps -1, as a missing id resolves everywhere else.
        (*table)[p + 3] = q;
        // When A names B, word 3 of A becomes the offset of B and word 4 of B the offset of A. If
        // several points name B, the last one stays.
        if (q != -1) (*table)[q + 4] = p;
    }
    return LevelStepClean("the linked point entry " + std::to_string(e));
}

bool AnchorPointsLoad() {
    const int32_t e = byteEntry(world().tables.anchorEntries);
    if (e == kNoEntry) return true;
    ByteArray* data = readLevelEntry(pool::kPackAnchors, e);
    if (!data) return false;
    // The record reader runs first; the check for a pending exception follows only if it
    // succeeded.
    return AnchorPointsRead(data) && LevelStepClean("the anchor entry " + std::to_string(e));
}

bool LaunchersLoad() {
    if (!LevelPackOpen(pool::kPackLaunchers)) return false;
    // Done before the entry is looked up, so timers of an earlier level do not run on in one
    // without launchers.
    LauncherTimersReset();
    const int32_t e = byteEntry(world().tables.launcherEntries);
    if (e > 254) return true;
    ByteArray* data = LevelEntryRead(pool::kPackLaunchers, e);
    PackStreamClose();
    if (!data) return false;
    return LaunchersRead(data) && LevelStepClean("the launcher entry " + std::to_string(e));
}

// Finds the attach point with this id in the raw entry and answers its word offset in
// attachPointTable, four words per point. The values -1, -2 and -3 are passed through unchanged.
// In an entry of a zone, point 7 and point 9, id 9 gives 4, since zones are not counted. Unknown
// ids give -1.
int32_t LevelDataRecordFind(ByteArray* entry, int32_t id) {
    if (id == -1 || id == -2 || id == -3) return id;
    if (!entry) return -1;
    int32_t point = 0;
    // Zones and points are mixed and differ in length, so the walk has to look at each record's
    // first word to know how far to step.
    for (int32_t o = 0; o + 2 <= entry->length();) {
        if (le16At(entry, o) == kAttachZoneKind) {
            o += kAttachZoneBytes;
            continue;
        }
        if (le16At(entry, o + 2) == id) return 4 * point;
        point += 1;
        o += kAttachPointBytes;
    }
    return -1;
}

// Loads zones and points from one mixed entry: count both kinds, fill both tables while ids become
// offsets, then place the zones. Placing comes last because a zone's position is that of its first
// point, which may lie anywhere in the entry.
bool AttachZonesLoad() {
    const int32_t e = byteEntry(world().tables.attachZoneLevels);
    if (e == kNoEntry) return true;
    ByteArray* data = readLevelEntry(pool::kPackAttachZones, e);
    if (!data) return false;
    FeatureTables& f = features();
    f.attachZoneGrid = screenGrid(f.attachZoneGridColumns, f.attachZoneGridRows);
    int32_t zones = 0, points = 0;
    for (int32_t o = 0; o + 2 <= data->length();) {
        const bool zone = le16At(data, o) == kAttachZoneKind;
        (zone ? zones : points) += 1;
        o += zone ? kAttachZoneBytes : kAttachPointBytes;
    }
    f.attachZoneTable = newShortArray(kAttachZoneWords * zones);
    f.attachPointTable = newShortArray(kAttachPointWords * points);
    if (!f.attachZoneGrid || !f.attachZoneTable || !f.attachPointTable) return false;
    // Word 2 is the link back to the previous point. It is cleared for the whole table before the
    // fill, since a point may set it on one that comes later.
    for (int32_t q = 0; q < points; ++q)
        put(f.attachPointTable, kAttachPointWords * q + 2, -1);
    int32_t zone = 0, point = 0;
    for (int32_t o = 0; o + 2 <= data->length();) {
        if (le16At(data, o) == kAttachZoneKind) {
            const int32_t r = kAttachZoneWords * zone++;
            ShortArray* t = f.attachZoneTable;
            put(t, r + 6, s8At(data, o + 2));
            put(t, r + 7, le16At(data, o + 3));
            put(t, r + 8, le16At(data, o + 5));
            put(t, r + 9, le16At(data, o + 7));
            // The search runs on the raw entry, so it also finds points whose table rows are not
            // filled yet. Words 10 and 11 start out equal.
            const int32_t first = LevelDataRecordFind(data, le16At(data, o + 9));
            put(t, r + 10, first);
            put(t, r + 11, first);
            put(t, r + 12, 0);
            put(t, r + 13, 3);
            put(t, r + 14, le16At(data, o + 11) * kDurationUnitMs);
            put(t, r + 15, 0);
            put(t, r + 16, le16At(data, o + 13) * kDurationUnitMs);
            put(t, r + 18, s8At(data, o + 15));
            o += kAttachZoneBytes;
        } else {
            const int32_t q = kAttachPointWords * point++;
            ShortArray* t = f.attachPointTable;
            put(t, q, le16At(data, o + 4));
            put(t, q + 1, le16At(data, o + 6));
            // With points at offsets 0 and 4, where the first names the second, word 3 becomes 4
            // and word 6 becomes 0. A negative result is kept in word 3 but sets no back link.
            const int32_t next = LevelDataRecordFind(data, le16At(data, o + 8));
            put(t, q + 3, next);
            if (next >= 0 && next + 2 < t->length()) put(t, next + 2, q);
            o += kAttachPointBytes;
        }
    }
    for (int32_t z = 0; z < zones; ++z) {
        const int32_t r = kAttachZoneWords * z, first = (*f.attachZoneTable)[r + 10];
        // A zone whose first point was not found stays in the table but is not entered in the
        // grid.
        if (first == -1) continue;
        if (first >= 0 && first + 1 < f.attachPointTable->length()) {
            put(f.attachZoneTable, r + 4, (*f.attachPointTable)[first]);
            put(f.attachZoneTable, r + 5, (*f.attachPointTable)[first + 1]);
        }
        GridInsert(f.attachZoneGrid, f.attachZoneTable, r,
                   GridCellAt(f.attachZoneGrid, (*f.attachZoneTable)[r + 4], (*f.attachZoneTable)[r + 5]));
    }
    // An offset from an earlier table would mean nothing in the new one.
    f.currentAttachZone = -1;
    return LevelStepClean("the attach zone entry " + std::to_string(e));
}

// Decodes 12-byte records of a point, six single bytes and a length, and works out the starting
// place of the far end at that distance from the point.
bool PendulumsLoad() {
    if (!LevelPackOpen(pool::kPackPendulums)) return false;
    const int32_t e = byteEntry(world().tables.pendulumEntries);
    if (e > 254) {
        PackStreamClose();
        return true;
    }
    ByteArray* data = LevelEntryRead(pool::kPackPendulums, e);
    PackStreamClose();
    if (!data) return false;
    FeatureTables& f = features();
    const int32_t count = data->length() / 12;
    f.pendulumTable = newShortArray(kPendulumWords * count);
    const int32_t cell = values().pendulumCell;
    f.pendulumGridColumns = PlayMapWidth() / cell + 1;
    f.pendulumGridRows = PlayMapHeight() / cell + 1;
    f.pendulumGrid = GridCreate(f.pendulumGridColumns, f.pendulumGridRows, cell, cell);
    if (!f.pendulumTable || !f.pendulumGrid) return false;
    const int32_t quarter = zrlib().angleQuarter;
    for (int32_t r = 0; r < count; ++r) {
        const int32_t o = 12 * r, w = kPendulumWords * r;
        ShortArray* t = f.pendulumTable;
        const int32_t x = le16At(data, o), y = le16At(data, o + 2), length = le16At(data, o + 10);
        put(t, w + 3, x);
        put(t, w + 4, y);
        // Bytes 4 to 9 of the record go to words 7 to 12 in the same order.
        for (int32_t k = 0; k < 6; ++k)
            put(t, w + 7 + k, s8At(data, o + 4 + k));
        put(t, w + 13, length);
        // The sine is scaled so that 256 is 1, and adding 128 rounds to the nearest pixel: a
        // length of 40 with a sine of 181 gives 7368 >> 8 = 28.
        put(t, w + 5, x + ((length * ZRLib::sin(64) + kFixedOne / 2) >> 8));
        // The sine of a quarter turn less 64 is the cosine of 64, so x and y belong to the same
        // angle.
        put(t, w + 6, y + ((length * ZRLib::sin(quarter - 64) + kFixedOne / 2) >> 8));
        // Filed under the record's own point, not the far end worked out above.
        GridInsert(f.pendulumGrid, t, w, GridCellAt(f.pendulumGrid, x, y));
    }
    // The swing's clock starts from 0 with the new table.
    f.pendulumTickTime = 0;
    f.pendulumTick = 0;
    return LevelStepClean("the pendulum entry " + std::to_string(e));
}

bool LevelObjectsLoad() {
    const int32_t e = byteEntry(world().tables.levelDataEntries111);
    if (e == kNoEntry) return true;
    ByteArray* data = readLevelEntry(pool::kPackLevelObjects, e);
    if (!data) return false;
    LevelObjectRecordsLoad(data);
    return LevelStepClean("the level object entry " + std::to_string(e));
}

// The old objects are destroyed before the records are read again, or they would exist twice. The
// trigger chains are made last, and only if the load succeeded.
bool LevelObjectsReload() {
    LevelObjectsDestroyAll();
    if (!LevelObjectsLoad()) return false;
    TriggerChainsCreate();
    return true;
}

// Unlike the loaders above, it neither opens nor closes the pack: the caller must have the level
// info pack open and close it afterwards. On failure the earlier attributes stay in place.
bool TileNibbleTableLoad(int32_t entry) {
    ByteArray* data = LevelEntryRead(pool::kPackLevelInfo, entry);
    if (!data) return false;
    world().level.tileAttributes = data;
    return true;
}

} // namespace kelvra
