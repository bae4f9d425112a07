#pragma once
// Small operations on the current level's tables that the level load and release steps share.
#include <cstdint>

namespace kelvra {

// Drops every sprite slot, then the table and its data; nothing (the data included) when there is no
// table, so a second call is harmless.
void LevelSpritesRelease();
// Fresh, empty records for the five tile layers, with their buffers.
void TileLayersAllocAll();
// Byte n of the current level's row of the level info table, signed; 0 without a table or outside it.
int32_t LevelByteTableGet(int32_t n);
// The 4-bit attribute of a tile image (an even tile in the high nibble of its byte); -1 for the empty
// cell 65535 and for a tile past the table.
int32_t TileAttributeGet(int32_t tile);
void TileAttributesClear();
void PickupsClear();
void HudIndicatorClear();

} // namespace kelvra
