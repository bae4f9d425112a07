#pragma once
// The background tile layers placed behind map layer 3 from the camera (parallax), the view buffers of
// the tile layers, and the procedural sky bands: their sideways drift, how far they sink where the map
// fills the view, and whether the upper bands show at all. The band painters read what is computed here.
//
// Layers that are not allocated, and a level without a row in the level info table, are skipped. Game
// thread only; nothing is allocated.
#include <cstdint>

namespace kelvra {

// The view of a tile layer: its view x, its width and height in pixels, its columns and rows; 0 for a
// layer that has no info record.
int32_t TileLayerViewX(int32_t layer);
int32_t TileLayerPixelWidth(int32_t layer);
int32_t TileLayerPixelHeight(int32_t layer);
int32_t TileLayerColumnCount(int32_t layer);
int32_t TileLayerRowCount(int32_t layer);
// Byte k of the current level's row of the level info table; -1 when there is no such byte.
int32_t LevelInfoByte(int32_t k);

void LayerParallaxScroll(int32_t layer, int32_t rangeX, int32_t rangeY);
void LayerParallaxApply(int32_t n);
void ViewTileLayerSetup();
void ProceduralBackgroundUpdate();
void BackgroundGapCheck();

} // namespace kelvra
