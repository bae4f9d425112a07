/*
 * Looks up and releases the current level's tables in world().level. The lookups test the table
 * and the index first and return a fixed value when either fails, while the release functions let
 * go by nulling references.
 */
#include "game/world/LevelTables.h"

#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

namespace {

constexpr int32_t kLevelInfoBytes = 16;

} // namespace

void LevelSpritesRelease() {
    LevelData& l = world().level;
    if (!l.featureSprites) return;
    // The slots are emptied first, so an array still held elsewhere does not keep the sprites.
    for (int32_t i = 0; i < l.featureSprites->length(); ++i)
        (*l.featureSprites)[i] = nullptr;
    l.featureSprites = nullptr;
    l.gameSpriteData = nullptr;
}

void TileLayersAllocAll() {
    for (int32_t layer = 0; layer < kTileLayerCount; ++layer)
        TileLayerAlloc(layer, true);
}

int32_t LevelByteTableGet(int32_t n) {
    ByteArray* table = world().level.levelInfoTable;
    // Level 3 with n = 5 reads byte 53.
    const int32_t i = levels().play.currentLevel * kLevelInfoBytes + n;
    if (!table || i < 0 || i >= table->length()) return 0;
    return (*table)[i];
}

int32_t TileAttributeGet(int32_t tile) {
    if (tile == kTileEmptyCell) return -1;
    ByteArray* table = world().level.tileAttributes;
    if (!table || tile < 0 || tile / 2 >= table->length()) return -1;
    // With byte 2 equal to 0xA3, tile 4 gives 10 and tile 5 gives 3. The mask also removes the
    // sign bits that shifting a negative byte brings in.
    return ((*table)[tile / 2] >> (tile % 2 == 0 ? 4 : 0)) & 15;
}

void TileAttributesClear() {
    world().level.tileAttributes = nullptr;
}

void PickupsClear() {
    world().level.pickups = nullptr;
    world().level.pickupGrid = nullptr;
}

void HudIndicatorClear() {
    world().level.hudIndicatorPlayer = nullptr;
}

} // namespace kelvra
