#pragma once
// Tile maps for the data builder: the level pack entries the game's tile layers are made from.
//
// A tile map is a pack with three stored entries per layer, in layer order:
//   header  4 bytes: columns and rows, each little-endian 16-bit (1..32767, the high byte is read signed)
//   cells   2 bytes per cell, little-endian, row-major; 0xFFFF (-1) is the empty cell, any other value
//           a module of a frameless tile sprite or a frame of one with frames
//   flags   1 byte per cell, the cell's flip flags (1 horizontal, 2 vertical); an empty entry when the
//           layer has no flag map, which the game reads as flags 0 everywhere
//
// Source (JSON, comments allowed):
//   { "layers": [ LAYER, ... ] }
//   LAYER: { "columns": C, "rows": R, "cells": [ [ cell, ... ], ... ] }        (R rows of C cells)
//        | { "columns": C, "rows": [ "..##..", ... ], "legend": { ".": -1, "#": 3 } }
//     with an optional "flags": [ [ 0, 1, 2, 3, ... ], ... ] or [ "..12.3", ... ] (digits 0..3, '.' 0).
//   Cells are -1 (empty) or 0..65534. In the legend form each character of a row is one cell.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/lib/DataSet.h"

namespace kelvra::tools {

class PackWriter;

// A tile map source the game's tile layers would misread.
class TileMapError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kTileEmptyCell = -1;
inline constexpr int kTileMaxCell = 0xFFFE;
inline constexpr int kTileMaxSide = 0x7FFF;
inline constexpr int kTileMaxFlags = 3;

struct TileLayerSource {
    int columns = 0;
    int rows = 0;
    std::vector<int> cells; // row-major, columns x rows values
    std::vector<int> flags; // empty: no flag map; otherwise one value per cell
};

// Throws TileMapError for a size outside 1..32767, a cell or flag count that is not columns x rows, a cell
// outside -1..65534 or a flag outside 0..3.
void checkTileLayer(const TileLayerSource& layer);

std::vector<uint8_t> encodeTileLayerHeader(const TileLayerSource& layer);
std::vector<uint8_t> encodeTileCells(const TileLayerSource& layer);
// Empty when the layer has no flag map.
std::vector<uint8_t> encodeTileFlags(const TileLayerSource& layer);

// Checks the layer and appends its three entries.
void addTileLayer(PackWriter& writer, const TileLayerSource& layer);

// The layers of a source document; `where` names it in errors.
std::vector<TileLayerSource> parseTileMap(const nlohmann::json& source, const std::string& where);

// The "tile-map" entry kind.
std::vector<BuiltEntry> tileMapKind(const ManifestEntry& entry);

} // namespace kelvra::tools
