#pragma once
// The routines the play-mode-1 load steps run (kind 5): the world header and interface sprite, the aim
// tables, the tile sprites of layers 1 and 3, the event chunk, the chunks of the level's map, the world
// assembled section by section, the trigger grid, the entities and the triggers of each chunk. Like the
// play-mode-0 loaders, each answers false with LoadFailureDetail when the data it needs is missing or
// does not fit together, and the load then stops. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class ASprite;

// The pack index of the current level (0 for levels 0 and 3, 1 for level 6); -1 when the level has none.
int32_t Mode1PackIndex();
// String constants of the current level's chunk pack and object pack.
int32_t Mode1ChunkPack();
int32_t Mode1ObjectPack();
// The tile size of the play-mode-1 layers and chunk offsets: the program's own, else the tile static.
int32_t Mode1TileSize();

// Step 1's world header, tables, step count, tile layers and effect pool (and kelvra_vga's background
// sprite).
bool Mode1LevelSpritesLoad();
// Entry `entry` of the open pack (string constant `pack`) into feature slot `slot`, through
// PackSpriteLoadDefault(entry, mask, cache, cache); false (with the detail) when the pack has no such
// entry. An entry that gives no sprite leaves the slot null, and the caller skips its work on it.
bool Mode1FeatureLoad(int32_t pack, int32_t slot, int32_t entry, int32_t mask, bool cache,
                      ASprite** out = nullptr);
bool Mode1PackEntriesLoad();
bool Mode1SpriteSlotLoad(int32_t n);
bool Mode1LevelChunkLoad();
bool Mode1ChunkLoad();
bool Mode1WorldAssemble();
bool TriggerGridCreate();
bool Mode1ChunkObjectsLoad();
bool Mode1LevelEntitiesSetup();

// Chunk object records: a trigger (LE16 31, 18 bytes), movers of types 46 (17), 48 (12), 57 (12) and
// 75-85 (14), and pick-ups (type 30, 6).
inline constexpr int32_t kMode1TriggerRecord = 31;
// The size of the record at data[offset] by its first bytes; 0 for a type no record has, or a record
// that does not fit in the data.
int32_t Mode1ObjectRecordLength(ByteArray* data, int32_t offset);
// Walks a chunk object entry, calling visit(offset, length) for each record, and stops at a record
// Mode1ObjectRecordLength refuses; answers where the walk ended (the entry's length when it went through).
// Both walks of an entry (the entities and the triggers) stop at the same record, so the trigger count
// sized from one matches the triggers the other files.
template <class Visit> int32_t Mode1ObjectWalk(ByteArray* data, Visit visit) {
    int32_t offset = 0;
    while (data && offset < data->length()) {
        const int32_t length = Mode1ObjectRecordLength(data, offset);
        if (length <= 0) break;
        visit(offset, length);
        offset += length;
    }
    return offset;
}

} // namespace kelvra
