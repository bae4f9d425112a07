#pragma once
// The "level-set" entry kind: every pack of the play-mode-0 levels, written from readable sources.
//
// The set source (JSON, comments allowed; paths relative to the file that names them):
//   { "tileSprites": [ "tiles.json", ... ],         sprite descriptions; tile sprite slot s is entry s + 1
//                                                     of the level info pack
//     "featureSprites": { "12": "goal.json" },       feature slots drawn by a description; every other slot
//                                                     gets a placeholder showing its number; a slot may
//                                                     name one per program: { "kelvra_vga": "a.json",
//                                                     "kelvra_qvga": "b.json" }
//     "cameraPresets": [ [0, 0, 640, 480] ],         the camera preset rectangles (x, y, width, height;
//                                                     halved for kelvra_qvga), or { "kelvra_vga": [...],
//                                                     "kelvra_qvga": [...] } taken as they stand
//     "decorationSprites": [ "tree.json", ... ],     at most 5; decoration slot n is entry n + 1
//     "levels": [ "level1/level.json", ... ] }
// A level source:
//   { "level": 1, "spriteSlots": 2,
//     "layers": [ { "layer": 3, "slot": 0, "wrap": [0, 0], "map": "play.txt",
//                   "legend": { ".": { "tile": -1, "collision": 255 }, "G": { "tile": 4, "collision": 25,
//                               "flip": 0 }, "s": 3 } } ],
//     "collision": { "map": "collision.txt", "legend": { ".": 255, "#": 25 } },   (else layer 3's legend)
//     "tileAttributes": [ 0, 3, ... ],            (layer 4 only: 4 bits per tile)
//     "featureSlots": [ 0, 3, ... ], "decorationSlots": [ 0, 1 ],
//     "decorations": [...], "zones": [...], "linkPoints": [...], "anchors": [...], "launchers": [...],
//     "attachZones": [...], "pendulums": [...], "objects": [...],        (records of LevelRecords.h)
//     "triggers": "triggers.json", "events": "events.json", "entities": "entities.json" }
// A map is a text file, one line a row and one character a cell; every row as long as the first.
// A level source with "playMode": 1 and the set's "mode1Sprites", "mode1Background" and "mode1AimTables"
// are written as tools/lib/Mode1LevelWriter.h describes.
//
// The packs take their names from the string pool (9, 102, 111, 112, 115 to 121, 125 to 128, 130); the
// manifest entry's own "name" only labels it in messages.
//
// For kelvra_qvga the set is written at half size: every length of the level records by the rules of
// tools/lib/LevelScale.h, and the tile, feature and decoration sprites (placeholders too) by
// tools/lib/SpriteHalfScale.h. A play-mode-1 level plays on 16-pixel tiles there: its maps and the tile
// sprites it draws are kelvra_qvga's own (a "tileSprites" element { "kelvra_vga": PATH, "kelvra_qvga":
// PATH } gives each program its own, taken as it stands; a plain path for such a slot is refused), its
// records and the shared play-mode-1 sprites are halved.
//
// Each level's data goes to the entry its level's per-level table names; a pack holds every entry up to
// its highest used one, the entries no level fills empty (0 bytes). A level that gives data its tables
// have no entry for is refused, as is a collision map of another size than layer 3.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/lib/DataSet.h"
#include "tools/lib/LevelRecords.h"

namespace kelvra::tools {

inline constexpr int kLevelCount = 8;
inline constexpr int kTileLayerCount = 5;
inline constexpr int kLevelInfoRowBytes = 16;
inline constexpr int kFeatureSlotCount = 41;
inline constexpr int kDecorationSlotCount = 5;
inline constexpr int kLevelBitCount = 11;
// Entries of the feature sprite pack past the slots: the levels-4-and-5 sprite (39 is also slot 38's)
// and the camera preset sprite.
inline constexpr int kCameraPresetEntry = 42;

// The level bit of a level: 0, 1, 3, 4, 6, 7, 8, 10 for levels 0..7.
int levelBit(int level);

// The first pack entry of tile layer n of a level (its header; cells and flags follow), -1 for none.
int tileLayerEntry(int level, int layer);

// The packs of a level set for a program ("kelvra_vga" or "kelvra_qvga"); `poolTexts` gives the pack names
// (the string pool's texts).
std::vector<BuiltEntry> buildLevelSet(const std::filesystem::path& setFile, const std::string& program,
                                      const std::vector<std::u16string>& poolTexts);

// The "level-set" entry kind.
std::vector<BuiltEntry> levelSetKind(const ManifestEntry& entry);

} // namespace kelvra::tools
