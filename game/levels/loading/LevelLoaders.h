#pragma once
// The routines the play-mode-0 load steps run: the level's sprites and tile layers, the per-level data
// loaders of the world features, the trigger table, the level chunk, the HUD players and the entity
// layer. Every routine that reads a pack entry the level's tables name answers false, with
// LoadFailureDetail naming the pack and the entry, when that entry is missing or cannot be read, or
// when decoding it left an exception pending; the load step then fails instead of going on with a half
// level. Game thread only.
#include <cstdint>
#include <string>

#include "runtime/vm/Array.h"

namespace kelvra {

class ASprite;
class cEntity;

// The level bit of a level: 0, 1, 3, 4, 6, 7, 8, 10 for levels 0..7.
int32_t LevelBitOf(int32_t level);
// Opens the pack of string constant `constant`; false (with the detail) when it cannot be opened.
bool LevelPackOpen(int32_t constant);
// Entry `entry` of the open pack, or null with the failure detail naming pack `constant` and the entry.
ByteArray* LevelEntryRead(int32_t constant, int32_t entry);
// False with the failure detail when an exception is pending (it is dropped and named).
bool LevelStepClean(const std::string& what);
// "pack \"<name>\"" for the pack of string constant `constant`, as the failure details name it.
std::string LevelPackLabel(int32_t constant);

// The interface sprites and layout players dropped and made again from the interface pack, then the
// interface layouts.
bool InterfaceSpritesRebuild();

// Level sprites and tile layers.
bool LevelInfoLoad();
bool LevelResourceLoadStep(int32_t layer);
void SpriteSlotLoad(int32_t slot);
bool FeatureSpriteTablesCreate();
bool FeatureSpriteLoadStep(int32_t slot);
bool DecorationSpriteTablesCreate();
bool DecorationSpriteLoadStep(int32_t slot);
bool TileLayerLoad(int32_t layer);
// Palette 0's colours copied into palette p; false when the copy raised (a palette missing or of
// another size), which is printed and dropped.
bool LevelSpritePaletteCopy(ASprite* sprite, int32_t p);

// Per-level world feature data.
bool CollisionTableLoad();
bool DecorationsLoad();
bool ZonesLoad();
bool LinkPointsLoad();
bool AnchorPointsLoad();
bool LaunchersLoad();
bool AttachZonesLoad();
bool PendulumsLoad();
bool LevelObjectsLoad();
// The section restart's objects: every filed object destroyed, the level's objects made again and the
// trigger chains rebuilt.
bool LevelObjectsReload();
// Entry `entry` of the open level info pack as the tile attribute table.
bool TileNibbleTableLoad(int32_t entry);
// -1, -2, -3 for those ids; else the short index of the first path point whose id is `id`, -1 none.
int32_t LevelDataRecordFind(ByteArray* entry, int32_t id);

// The trigger table and its companions.
bool LevelTriggersLoad();
int32_t TriggerRecordParse(ByteArray* data, int32_t id);
void TriggerTableBackup();
void TriggerTableRestore();
void TriggerStateClear(int32_t s);
void TriggerKind4Disable(int32_t id);
// Play mode 1: entry n from the trigger record at `offset`, moved down by dy, filed in the grid.
void TriggerEntryGridFile(ByteArray* data, int32_t offset, int32_t n, int32_t dy, int32_t param);
int32_t TriggerKindGet(int32_t n);
int32_t TriggerParamGet(int32_t n);
void FallingPlatformStatesDrop();
void TriggerStatesClearAll();

// The event tables of the level chunk.
void LevelChunkLoader(ByteArray* chunk);
// Operand bytes that follow a command code in a chunk step.
int32_t ChunkOperandLength(int32_t code);
// The index of the sequence with this id, -1 none.
int32_t EventIdFind(int32_t id);

// HUD players and pins.
void HudPlayersCreate();
void ActiveSlotsInit();
void HudIndicatorInit();
void HudPinTableCreate();

// After a failed load step: the pack the load held is closed and every release step runs, so nothing
// the load made is kept.
void LevelLoadReleaseAll(void (*releaseStep)(int32_t), int32_t steps);

// Entities.
int32_t LevelEntitySpawn(ByteArray* data, int32_t offset);
int32_t LevelEntityRecordParse(cEntity* entity, ByteArray* data, int32_t offset);
bool LevelEntityLayerLoad();
bool EntityLayerReload();
void SpawnerEntitiesCreate();

} // namespace kelvra
