#pragma once
// The statics of a play-mode-1 level's load: the world header of its chunk pack, the chunks read so far,
// the stage and cursors of the chunked load steps, where each section starts in the assembled map, the
// chunk heights the play state wraps at, the interface sprite and the aim tables. The reference fields
// are collector roots from installLevelLoading on. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class ASprite;

// Bytes of the world header before the section list: [0] tile sprite slots, [1] chunk count, [3] and
// [4] the sprite slots of tile layers 1 and 3.
inline constexpr int32_t kMode1HeaderBytes = 6;
inline constexpr int32_t kMode1HeaderSpriteSlots = 0, kMode1HeaderChunkCount = 1, kMode1HeaderLayer1Slot = 3,
                         kMode1HeaderLayer3Slot = 4;
// Elements of a chunk: its collision codes, then header, map and second map of layer 1 and of layer 3.
inline constexpr int32_t kChunkElements = 7;
inline constexpr int32_t kChunkCodes = 0, kChunkBackHeader = 1, kChunkBackMap = 2, kChunkBackFlags = 3,
                         kChunkMapHeader = 4, kChunkMapCells = 5, kChunkMapFlags = 6;
inline constexpr int32_t kMode1AimTableCount = 6;
inline constexpr int32_t kMode1FeatureSlotCount = 18;
// The chunked load steps: chunks, the trigger grid, the entities, the chunk objects.
inline constexpr int32_t kMode1StageChunks = 0, kMode1StageTriggerGrid = 1, kMode1StageEntities = 2,
                         kMode1StageObjects = 3;

struct Mode1LoadStatics {
    ASprite* mode1Sprite = nullptr;
    ByteArray* mode1WorldHeader = nullptr;
    ObjectArray* mode1ChunkData = nullptr; // Object[C] of Object[7], dropped once the world is assembled
    int32_t mode1ChunkCursor = 0;
    int32_t mode1Stage = kMode1StageChunks;
    IntArray* mode1SectionOffsets = nullptr; // per section, its first cell in the collision codes
    int32_t mode1TriggerCursor = 0;          // next free short of the trigger table while filing
    int32_t mode1BackChunkHeight = 0, mode1MapChunkHeight = 0;
    ObjectArray* mode1AimTables = nullptr; // the six arrays of the aim pack
};

Mode1LoadStatics& mode1Load();
void Mode1LoadStaticsReset();
// Makes the reference fields collector roots. Part of installLevelLoading.
void installMode1Loading();

// The level's chunk count and section count from the world header; 0 without a header.
int32_t Mode1ChunkCount();
int32_t Mode1SectionCount();
// The chunk of section s (header byte 6 + s).
int32_t Mode1SectionChunk(int32_t s);

} // namespace kelvra
