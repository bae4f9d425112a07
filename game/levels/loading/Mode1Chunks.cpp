// The world of a play-mode-1 level: its header and interface sprite, the aim tables, the tile sprites of
// layers 1 and 3, the event chunk, the chunks of map read one a step, the map assembled from the
// sections top to bottom, the trigger grid, and each chunk's triggers filed once per section using it.
#include <cstdint>
#include <string>

#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/flow/FlowState.h"
#include "game/flow/loading/Transition.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelBytes.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/loading/Mode1Load.h"
#include "game/levels/loading/Mode1LoadState.h"
#include "game/world/WorldState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pickups/Pickups.h"
#include "game/world/pool/EffectPool.h"
#include "game/world/pool/Emitters.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/StringPool.h"
#include "runtime/lang/System.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

// The single steps of the chunked part: the world assembled, the trigger grid, the entities.
constexpr int32_t kChunkedSingleSteps = 3;
// Width and height in pixels of one cell of the trigger grid.
constexpr int32_t kTriggerCell = 1024;
constexpr int32_t kBackgroundSpriteAlpha = 153;
constexpr int32_t kLayerTopAnchor = 16;

int32_t currentLevel() {
    return levels().play.currentLevel;
}

// The sizes read from here count only when above 0; otherwise the code falls back on the screen's
// or the start-up value.
const GameValues::LevelLoadValues& values() {
    return gameValues().levelLoading;
}

// Returns false so that a check can record its message and leave the load step in one statement.
bool fail(const std::string& what) {
    LoadFailureDetail(what);
    return false;
}

std::string chunkLabel(int32_t k) {
    return LevelPackLabel(Mode1ChunkPack()) + " chunk " + std::to_string(k);
}

// The header must name at least one chunk and one section, and every section a chunk the pack has.
bool worldHeaderUsable(Object* header) {
    const std::string what = LevelPackLabel(Mode1ChunkPack()) + " entry 0";
    // A read that failed arrives here as null, so this test covers both a missing header and one
    // of the wrong type.
    if (!header || !instanceOf(header, Cls::ByteArray)) return fail(what + " holds no world header");
    auto* h = static_cast<ByteArray*>(header);
    // The section list follows the fixed header bytes, one byte a section, so a header of exactly
    // that length has no section.
    if (h->length() <= kMode1HeaderBytes) return fail(what + " names no section");
    if ((*h)[kMode1HeaderSpriteSlots] < 0) return fail(what + " gives a negative tile sprite count");
    const int32_t chunks = (*h)[kMode1HeaderChunkCount];
    if (chunks < 1) return fail(what + " names no chunk");
    for (int32_t s = 0; s + kMode1HeaderBytes < h->length(); ++s) {
        // Each section byte is the index of a chunk, and chunks may repeat. With 2 chunks the list
        // 0, 1, 1 is accepted, while a 2 is refused since only 0 and 1 exist.
        const int32_t c = (*h)[kMode1HeaderBytes + s];
        if (c < 0 || c >= chunks)
            return fail(what + ": section " + std::to_string(s) + " names chunk " + std::to_string(c) +
                        " of " + std::to_string(chunks));
    }
    return true;
}

// Null for a null chunk or an element not read yet. The index itself is not checked, so pass only
// element numbers below kChunkElements.
ByteArray* element(ObjectArray* chunk, int32_t e) {
    return chunk ? static_cast<ByteArray*>((*chunk)[e]) : nullptr;
}

// Null when the table is gone, the index is outside it or the chunk has not been read.
// Mode1WorldAssemble drops the table at its end, so this answers null afterwards.
ObjectArray* chunkOf(int32_t k) {
    ObjectArray* data = mode1Load().mode1ChunkData;
    return data && k >= 0 && k < data->length() ? static_cast<ObjectArray*>((*data)[k]) : nullptr;
}

// A layer header's columns and rows; false when it is too short or names a negative size.
bool layerSize(ByteArray* header, int32_t& columns, int32_t& rows) {
    // The columns and rows are little-endian shorts at bytes 0 and 2: the bytes 16, 0, 40, 0 mean
    // 16 columns and 40 rows.
    if (!header || header->length() < 4) return false;
    columns = zrpack::getShortLE(header, 0);
    rows = zrpack::getShortLE(header, 2);
    return columns >= 0 && rows >= 0;
}

// Every element of a chunk holds exactly the cells its layer headers give, with the columns of the top
// section's chunk: otherwise the concatenated map would be shifted or left half filled.
bool chunkSizesAddUp(int32_t k, int32_t w1, int32_t w3) {
    ObjectArray* chunk = chunkOf(k);
    int32_t c1 = 0, r1 = 0, c3 = 0, r3 = 0;
    if (!chunk || !layerSize(element(chunk, kChunkBackHeader), c1, r1) ||
        !layerSize(element(chunk, kChunkMapHeader), c3, r3))
        return fail(chunkLabel(k) + " has no usable layer headers");
    if (c1 != w1 || c3 != w3)
        return fail(chunkLabel(k) + " has layers of " + std::to_string(c1) + " and " + std::to_string(c3) +
                    " columns where the top section's have " + std::to_string(w1) + " and " +
                    std::to_string(w3));
    // Map cells take two bytes, flags and collision codes one. A map layer of 16 columns and 40
    // rows has 640 cells, so its codes and flags need 640 bytes each and its cells 1280.
    const int64_t back = int64_t(r1) * w1, map = int64_t(r3) * w3;
    const struct {
        int32_t element;
        int64_t cells;
    } expected[] = {{kChunkCodes, map},
                    {kChunkBackMap, 2 * back},
                    {kChunkBackFlags, back},
                    {kChunkMapCells, 2 * map},
                    {kChunkMapFlags, map}};
    for (const auto& e : expected) {
        ByteArray* bytes = element(chunk, e.element);
        // A missing element counts as -1, which matches no size, so it is refused even where the
        // headers give zero cells.
        const int64_t length = bytes ? bytes->length() : -1;
        if (length != e.cells)
            return fail("the chunk sizes do not add up: " + chunkLabel(k) + " element " +
                        std::to_string(e.element) + " holds " + std::to_string(length) +
                        " bytes where its headers give " + std::to_string(e.cells));
    }
    return true;
}

// Writes the layout layerSize reads, columns first. The rows must fit a short, which
// Mode1WorldAssemble checks before it calls this.
ByteArray* layerHeader(int32_t columns, int32_t rows) {
    ByteArray* h = newByteArray(4);
    if (!h) return nullptr;
    zrpack::putShortLE(h, 0, columns);
    zrpack::putShortLE(h, 2, rows);
    return h;
}

// Goes from a header byte to a slot number to the sprite, with null for a header, slot or sprite
// that is not there.
ASprite* levelSpriteSlot(int32_t headerByte) {
    ObjectArray* slots = levelLoad().sprites.levelSprites;
    ByteArray* h = mode1Load().mode1WorldHeader;
    const int32_t s = h && headerByte < h->length() ? (*h)[headerByte] : -1;
    return slots && s >= 0 && s < slots->length() ? static_cast<ASprite*>((*slots)[s]) : nullptr;
}

bool mode1BackgroundLoad() {
    if (!LevelPackOpen(pool::kPackMode1Background)) return false;
    if (PackEntryCount() < 1) {
        // Once the pack is open, the ways out of this function close it, this early one included.
        PackStreamClose();
        return fail(LevelPackLabel(pool::kPackMode1Background) + " entry 0 is missing");
    }
    ASprite* sprite = PackSpriteLoad(0, 1, 0, 0, false, false);
    if (sprite) {
        // The alpha is set before the cache images are built, and the raw data is freed only after
        // them.
        sprite->setPaletteAlphaDefault(0, kBackgroundSpriteAlpha);
        sprite->buildCacheImages(0, 0, -1, -1);
        sprite->freeRawData();
    }
    // Stored even when null: a null sprite alone does not fail the load, only an exception found
    // by the check below does.
    mode1Load().mode1Sprite = sprite;
    PackStreamClose();
    return LevelStepClean(LevelPackLabel(pool::kPackMode1Background) + " entry 0");
}

} // namespace

int32_t Mode1TileSize() {
    return values().mode1TileSize > 0 ? values().mode1TileSize : getStaticClass().screen.tileSize;
}

// The table holds an offset added to the level number: for level 5 a byte of -5 gives pack 0 and
// -4 gives pack 1. Any other sum means the level has no play-mode-1 packs, answered as -1.
int32_t Mode1PackIndex() {
    ByteArray* table = world().tables.mode1LevelSlot;
    const int32_t level = currentLevel();
    if (!table || level < 0 || level >= table->length()) return -1;
    const int32_t index = (*table)[level] + level;
    return index == 0 || index == 1 ? index : -1;
}

// An index of -1 also ends up at the A pack, so Mode1LevelSpritesLoad tests the index before it
// opens anything.
int32_t Mode1ChunkPack() {
    return Mode1PackIndex() == 1 ? pool::kPackMode1ChunksB : pool::kPackMode1ChunksA;
}

// Uses the same index as the chunk pack, so map chunks and objects come from the same pair.
int32_t Mode1ObjectPack() {
    return Mode1PackIndex() == 1 ? pool::kPackMode1ObjectsB : pool::kPackMode1ObjectsA;
}

bool Mode1LevelSpritesLoad() {
    Mode1LoadStatics& m = mode1Load();
    if (Mode1PackIndex() < 0)
        return fail("level " + std::to_string(currentLevel()) + " has no play-mode-1 packs");
    // 1. The world header.
    if (!LevelPackOpen(Mode1ChunkPack())) return false;
    if (PackEntryCount() < 1) {
        PackStreamClose();
        return fail(LevelPackLabel(Mode1ChunkPack()) + " entry 0 is missing");
    }
    Object* header = PackReadEntryArray(0);
    // The header is already in memory, so the pack is closed and any exception dropped before the
    // check. Its failures then need no clean-up of their own.
    PackStreamClose();
    dropPendingException();
    if (!worldHeaderUsable(header)) return false;
    // Stored only after the check, because later steps index the section list and slot bytes
    // without testing their values again.
    m.mode1WorldHeader = static_cast<ByteArray*>(header);

    // 2. The interface sprite, its palette 0 see-through; kelvra_qvga paints none.
    if (!values().qvgaSteps && !mode1BackgroundLoad()) return false;

    // 3. The tables sized by the header; the load's own step count.
    const int32_t chunks = Mode1ChunkCount();
    // The slot count comes from the header, which was refused if negative. The slots start empty
    // and Mode1SpriteSlotLoad fills them.
    levelLoad().sprites.levelSprites =
        newObjectArray(nullptr, (*mode1Load().mode1WorldHeader)[kMode1HeaderSpriteSlots]);
    mode1Load().mode1ChunkCursor = 0;
    mode1Load().mode1ChunkData = newObjectArray(nullptr, chunks);
    if (!levelLoad().sprites.levelSprites || !mode1Load().mode1ChunkData) return false;
    // Each chunk takes two steps, one in Mode1ChunkLoad to read it and one in
    // Mode1ChunkObjectsLoad to file its triggers. With 4 chunks that is 3 + 8 = 11 steps on top of
    // the fixed ones.
    flow().transition.loadStepCount = values().mode1FixedSteps + kChunkedSingleSteps + 2 * chunks;

    // 4. The tile layers with this mode's tile size.
    const int32_t w = values().pictureWidth > 0 ? values().pictureWidth : zrlib().screenWidth.load();
    const int32_t h = values().pictureHeight > 0 ? values().pictureHeight : zrlib().screenHeight.load();
    TileLayerSetup(w, h, Mode1TileSize(), Mode1TileSize());

    // 5. The effect pool and its emitters.
    if (!EmitterTableInit() || !EffectPoolCreate()) return false;
    levelLoad().mode1PickupCounter = 0;
    return LevelStepClean(LevelPackLabel(Mode1ChunkPack()) + " entry 0");
}

bool Mode1PackEntriesLoad() {
    Mode1LoadStatics& m = mode1Load();
    m.mode1AimTables = newObjectArray(nullptr, kMode1AimTableCount);
    if (!m.mode1AimTables) return false;
    if (!LevelPackOpen(pool::kPackMode1AimTables)) return false;
    for (int32_t i = 0; i < kMode1AimTableCount; ++i) {
        // An index past the pack's end is treated as a null table, so a short pack and an
        // unreadable entry fail in the same way.
        Object* table = i < PackEntryCount() ? PackReadEntryArray(i) : nullptr;
        if (!table || exceptionPending(0)) {
            dropPendingException();
            PackStreamClose();
            return fail(LevelPackLabel(pool::kPackMode1AimTables) + " entry " + std::to_string(i) +
                        " holds no table");
        }
        (*mode1Load().mode1AimTables)[i] = table;
    }
    PackStreamClose();
    dropPendingException();
    return true;
}

// n is 0 for layer 1 and 1 for layer 3, whose slot bytes follow each other in the header. The
// level info pack must already be open; this neither opens nor closes it.
bool Mode1SpriteSlotLoad(int32_t n) {
    ByteArray* h = mode1Load().mode1WorldHeader;
    ObjectArray* slots = levelLoad().sprites.levelSprites;
    const int32_t s = h ? (*h)[kMode1HeaderLayer1Slot + n] : -1;
    if (!slots || s < 0 || s >= slots->length())
        return fail(LevelPackLabel(Mode1ChunkPack()) + " entry 0 names tile sprite slot " +
                    std::to_string(s) + " for layer " + std::to_string(n == 0 ? 1 : 3) + ", outside its " +
                    std::to_string(slots ? slots->length() : 0) + " slots");
    // Both layers may name the same slot; the second call then keeps the sprite the first one
    // loaded.
    if ((*slots)[s]) return true;
    if (s + 1 >= PackEntryCount())
        return fail(LevelPackLabel(pool::kPackLevelInfo) + " entry " + std::to_string(s + 1) + " is missing");
    ASprite* sprite = PackSpriteLoad(s + 1, 1, 0, 0, true, true);
    (*levelLoad().sprites.levelSprites)[s] = sprite;
    return LevelStepClean(LevelPackLabel(pool::kPackLevelInfo) + " entry " + std::to_string(s + 1));
}

bool Mode1LevelChunkLoad() {
    const int32_t pack = Mode1ObjectPack();
    if (!LevelPackOpen(pack)) return false;
    ByteArray* chunk = LevelEntryRead(pack, 0);
    // The bytes are held in memory, so the pack is closed before they are parsed and before the
    // failure test, which leaves nothing open either way.
    PackStreamClose();
    if (!chunk) return false;
    LevelChunkLoader(chunk);
    return LevelStepClean(LevelPackLabel(pack) + " entry 0");
}

bool Mode1ChunkLoad() {
    Mode1LoadStatics& m = mode1Load();
    // One call reads one chunk, the one at the cursor. The chunk pack must be open before the
    // first call, as this function only closes it.
    const int32_t k = m.mode1ChunkCursor, chunks = Mode1ChunkCount();
    if (!m.mode1ChunkData || k < 0 || k >= chunks) return fail("no chunk " + std::to_string(k) + " to read");
    ObjectArray* chunk = newObjectArray(nullptr, kChunkElements);
    if (!chunk) return false;
    (*mode1Load().mode1ChunkData)[k] = chunk;
    // Layer 1 is the same behind every chunk: its elements are always entries 2 to 4.
    int32_t entries[kChunkElements] = {1, 2, 3, 4, 5, 6, 7};
    // Chunk 0 uses entries 1 to 7. Later chunks bring only four entries of their own, starting at
    // 4 * (k + 1): chunk 1 has 8 to 11 and chunk 2 has 12 to 15.
    if (k > 0) {
        const int32_t base = 4 * (k + 1);
        entries[kChunkCodes] = base;
        entries[kChunkMapHeader] = base + 1;
        entries[kChunkMapCells] = base + 2;
        entries[kChunkMapFlags] = base + 3;
    }
    const int32_t pack = Mode1ChunkPack();
    for (int32_t e = 0; e < kChunkElements; ++e) {
        ByteArray* bytes = LevelEntryRead(pack, entries[e]);
        if (!bytes) return false;
        (*chunk)[e] = bytes;
    }
    // Moved on only after all elements were read, so a chunk that failed halfway is not counted as
    // done.
    m.mode1ChunkCursor = k + 1;
    // The last chunk closes the pack. The cursor stays at the chunk count, so a further call is
    // refused.
    if (m.mode1ChunkCursor >= chunks) {
        PackStreamClose();
        dropPendingException();
    }
    return true;
}

bool Mode1WorldAssemble() {
    Mode1LoadStatics& m = mode1Load();
    // Sections are places in the map from top to bottom and chunks are the pieces shown there, so
    // one chunk may fill several sections.
    const int32_t sections = Mode1SectionCount();
    // The top section's chunk sets the column counts that the others are measured against.
    ObjectArray* c0 = chunkOf(Mode1SectionChunk(0));
    int32_t w1 = 0, rows1 = 0, w3 = 0, rows3 = 0;
    if (sections < 1 || !layerSize(element(c0, kChunkBackHeader), w1, rows1) ||
        !layerSize(element(c0, kChunkMapHeader), w3, rows3))
        return fail(chunkLabel(Mode1SectionChunk(0)) + " (the top section's) has no usable layer headers");
    // The chunk heights in pixels count rows with the tile size taken at start-up.
    const int32_t startTile =
        values().mode1TileSize > 0 ? values().mode1TileSize : world().tables.tileSizeCopyB;
    // Taken from the top section's chunk alone. The places of the sections do not depend on these
    // heights, as mode1SectionOffsets records the real ones.
    m.mode1BackChunkHeight = rows1 * startTile;
    m.mode1MapChunkHeight = rows3 * startTile;

    // 2. The map heights over all sections; every chunk must fit the top one's columns.
    int64_t a = 0, b = 0;
    // A chunk used by two sections adds its rows twice, since it is copied twice below.
    for (int32_t s = 0; s < sections; ++s) {
        const int32_t k = Mode1SectionChunk(s);
        // This has to pass before the rows are read, because it proves that the chunk and both its
        // headers exist.
        if (!chunkSizesAddUp(k, w1, w3)) return false;
        a += zrpack::getShortLE(element(chunkOf(k), kChunkBackHeader), 2);
        b += zrpack::getShortLE(element(chunkOf(k), kChunkMapHeader), 2);
    }
    // The byte lengths must fit an array index, and the row totals must fit the shorts that
    // layerHeader writes. The sums are 64-bit, so they can be compared before anything is cut
    // down.
    if (2 * a * w1 > INT32_MAX || 2 * b * w3 > INT32_MAX || a > INT16_MAX || b > INT16_MAX)
        return fail("the play-mode-1 map of " + std::to_string(sections) + " sections is too large");
    // One entry a section; tested for null together with the other arrays below.
    m.mode1SectionOffsets = newIntArray(sections);
    // 3. The assembled arrays.
    ByteArray* backMap = newByteArray(a * w1 * 2);
    ByteArray* backFlags = newByteArray(a * w1);
    ByteArray* map = newByteArray(b * w3 * 2);
    ByteArray* mapFlags = newByteArray(b * w3);
    ByteArray* codes = newByteArray(b * w3);
    ByteArray* backHeader = layerHeader(w1, a);
    ByteArray* mapHeader = layerHeader(w3, b);
    // All allocations are tested at once, before the first copy, so no layer is set up from a
    // partial set.
    if (!mode1Load().mode1SectionOffsets || !backMap || !backFlags || !map || !mapFlags || !codes ||
        !backHeader || !mapHeader)
        return false;

    // 4. The sections top to bottom, each array at its own running offset.
    struct Target {
        ByteArray* to;
        int32_t element;
        int32_t offset;
    } targets[] = {{codes, kChunkCodes, 0},
                   {backMap, kChunkBackMap, 0},
                   {backFlags, kChunkBackFlags, 0},
                   {map, kChunkMapCells, 0},
                   {mapFlags, kChunkMapFlags, 0}};
    // The codes hold one byte a cell, so their running offset is also the cell index where a
    // section starts. Sections of 640, 320 and 640 cells start at 0, 640 and 960.
    for (int32_t s = 0; s < sections; ++s) {
        ObjectArray* chunk = chunkOf(Mode1SectionChunk(s));
        (*mode1Load().mode1SectionOffsets)[s] = targets[0].offset;
        for (Target& t : targets) {
            ByteArray* from = element(chunk, t.element);
            // The source is not null and the target is large enough, because chunkSizesAddUp
            // checked each element against the same row counts that sized the arrays.
            java_lang_System::arraycopy(from, 0, t.to, t.offset, from->length());
            t.offset += from->length();
        }
    }
    // A copy that raised is caught here, before the chunks are dropped and the layers take the new
    // map.
    if (!LevelStepClean("the assembled play-mode-1 map")) return false;

    // 5, 6. The chunks are dropped; the two layers take the assembled maps.
    mode1Load().mode1ChunkData = nullptr;
    world().map.collisionCodes = codes;
    // Layer 1 takes the back map and layer 3 the main map, each with the sprite its header byte
    // names. That sprite is null if its slot was never filled.
    TileLayerInit(1, backHeader, backMap, backFlags, levelSpriteSlot(kMode1HeaderLayer1Slot), 1,
                  kLayerTopAnchor, 0, 0);
    TileLayerInit(3, mapHeader, map, mapFlags, levelSpriteSlot(kMode1HeaderLayer3Slot), -1, kLayerTopAnchor,
                  0, 0);
    // 7. The pick-ups over the new map.
    return PickupTableCreate() && LevelStepClean("the play-mode-1 tile layers");
}

// Needs the assembled map, whose size it reads. The extra cell keeps a point on the far edge
// inside: a map 2048 wide gets 2048 / 1024 + 1 = 3 columns, and x = 2048 falls in column 2.
bool TriggerGridCreate() {
    TriggerTables& t = levelLoad().triggers;
    t.triggerGridColumns = PlayMapWidth() / kTriggerCell + 1;
    t.triggerGridRows = PlayMapHeight() / kTriggerCell + 1;
    t.triggerGrid = GridCreate(t.triggerGridColumns, t.triggerGridRows, kTriggerCell, kTriggerCell);
    return t.triggerGrid != nullptr;
}

// Answers 0 for an offset outside the data, an unknown type or a record cut off by the end of the
// data, so a caller must stop on 0 rather than step by it.
int32_t Mode1ObjectRecordLength(ByteArray* data, int32_t offset) {
    if (!data || offset < 0 || offset >= data->length()) return 0;
    const int32_t type = (*data)[offset];
    int32_t length = 0;
    // A trigger record counts only when its second byte is 0, which agrees with
    // Mode1ChunkObjectsLoad comparing the type as a 16-bit value.
    if (type == kMode1TriggerRecord)
        length = offset + 1 < data->length() && (*data)[offset + 1] == 0 ? 18 : 0;
    else if (type == 46)
        length = 17;
    else if (type == 48 || type == 57)
        length = 12;
    else if (type >= 75 && type <= 85)
        length = 14;
    else if (type == 30)
        length = kPickupLevelRecordBytes;
    // The whole record has to fit: type 46 at offset 10 needs at least 27 bytes of data.
    return offset + length <= data->length() ? length : 0;
}

bool Mode1ChunkObjectsLoad() {
    Mode1LoadStatics& m = mode1Load();
    // The cursor must be back at 0 before the first of these calls; the value Mode1ChunkLoad
    // leaves behind, the chunk count, is refused here. The object pack must be open as well.
    const int32_t k = m.mode1ChunkCursor, chunks = Mode1ChunkCount();
    if (k < 0 || k >= chunks) return fail("no chunk " + std::to_string(k) + " to file objects of");
    const int32_t pack = Mode1ObjectPack();
    // Entry 0 of the object pack is the event chunk that Mode1LevelChunkLoad reads, so the objects
    // of chunk k are in entry k + 1.
    ByteArray* data = LevelEntryRead(pack, k + 1);
    if (!data) return false;
    const int32_t t = Mode1TileSize();
    const int32_t columns = t > 0 ? PlayMapWidth() / t : 0;
    // Also stops a tile size of 0, which would otherwise lead to a division by zero below.
    if (columns < 1)
        return fail("the play-mode-1 map has no columns to place chunk " + std::to_string(k) + " in");
    IntArray* offsets = m.mode1SectionOffsets;
    for (int32_t i = 0; i < Mode1SectionCount(); ++i) {
        // A chunk shown in several sections has its triggers filed once for each, with a different
        // top and section number.
        if (Mode1SectionChunk(i) != k) continue;
        // The section's first cell becomes its top in pixels: cell 640 of a map 16 columns wide
        // with tiles of 24 gives 640 * 24 / 16 = 960, which is row 40. Without offsets the top is
        // 0.
        const int32_t top = offsets && i < offsets->length() ? (*offsets)[i] * t / columns : 0;
        // A record the walk refuses was reported when the entities were set up from this entry.
        Mode1ObjectWalk(data, [&](int32_t offset, int32_t) {
            if (le16At(data, offset) != kMode1TriggerRecord) return;
            // The trigger cursor counts words of the table, not records, so it moves on by kWords
            // each time. It runs on across sections and chunks, which keeps one trigger from
            // overwriting another.
            TriggerEntryGridFile(data, offset, mode1Load().mode1TriggerCursor, top, i);
            mode1Load().mode1TriggerCursor += trigger::kWords;
        });
    }
    m.mode1ChunkCursor = k + 1;
    // After the last chunk the pack is closed and both cursors go back to 0.
    if (m.mode1ChunkCursor >= chunks) {
        PackStreamClose();
        dropPendingException();
        m.mode1ChunkCursor = 0;
        m.mode1TriggerCursor = 0;
    }
    return LevelStepClean(LevelPackLabel(pack) + " entry " + std::to_string(k + 1));
}

} // namespace kelvra
