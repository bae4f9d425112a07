#pragma once
// The play-mode-1 levels of the "level-set" kind: a level made of chunks of map stacked in sections, and
// the packs every such level shares.
//
// A level source with "playMode": 1 (paths relative to it):
//   { "level": 3, "playMode": 1, "spriteSlots": 4,
//     "background": { "slot": 2, "map": "shaft.txt", "legend": { ".": 0, "|": { "tile": 1, "flip": 1 } } },
//     "chunks": { "slot": 3,
//                 "legend": { ".": { "tile": -1, "collision": 255 }, "#": { "tile": 0, "collision": 25 } },
//                 "list": [ { "map": "chunk0.txt", "objects": "chunk0.json" }, ... ] },
//     "sections": [ 0, 1, 0, 1 ],
//     "events": "events.json",
//     "kelvra_qvga": { "background": "qvga/shaft.txt", "chunks": [ "qvga/chunk0.txt", ... ] } }
// "background" is tile layer 1, the same behind every section; each chunk map is tile layer 3 of one
// chunk, its legend giving every character a collision code. Sections name chunks top to bottom; a chunk
// may serve several sections. Slots are tile sprite slots of the set ("tileSprites"): slot s is entry
// s + 1 of the level info pack.
// A chunk's objects are a JSON array of trigger records ("type": "trigger", as in the play-mode-0 trigger
// data; a kind-26 zone's "param" is a number) and records of types 46, 48, 57, 75 to 85 and 30 (the
// entity layer's fields). A mover's "section" keeps it to one section; left out it is -1, every section.
//
// "kelvra_qvga" gives that program's maps of the background and of each chunk, in the legends above: it
// plays the level on 16-pixel cells over its 320 x 240 picture, which halving the 20-pixel cells across
// 640 cannot give. Its objects and events are these, at half size.
//
// The set source gives the shared packs once:
//   "mode1Sprites": { "3": "sprite.json" },   entries of the play-mode-1 sprite pack; every entry the load
//                                               reads that no description draws is a placeholder. Or
//                                               { "kelvra_vga": {...}, "kelvra_qvga": {...} }, each in
//                                               its program's entries (kelvra_qvga's at half size)
//   "mode1Background": "band.json",           the background sprite (frame 0 a vertical band)
//   "mode1AimTables": [ ARRAY x 6 ]           ARRAY: { "bytes": [...] } | { "shorts": [...] } | { "ints":
//   [...] }
//
// Written: the chunk pack (entry 0 the world header, then the chunks' layers), the object pack (entry 0 the
// event chunk, entry k + 1 chunk k's objects), and the shared packs. Refused with a message naming the
// file: anything the game's load would misread or stop at (a level that is no play-mode-1 level, counts
// that do not fit the header's bytes, chunks of other widths, maps too tall, a section naming no chunk, a
// record type the object walk does not know, a section filter naming a section that does not use the chunk,
// a mover drawn from a sprite slot this mode does not load).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/lib/LevelRecords.h"

namespace kelvra::tools {

struct Mode1PackEntry {
    int pool = 0; // the string pool entry naming the pack
    int entry = 0;
    std::vector<uint8_t> bytes;
    std::string where;
};

// Pool entries of the play-mode-1 packs.
inline constexpr int kPoolMode1Sprites = 137, kPoolMode1Background = 138, kPoolMode1ObjectsB = 139,
                     kPoolMode1ObjectsA = 140, kPoolMode1AimTables = 141, kPoolMode1ChunksA = 143,
                     kPoolMode1ChunksB = 144;
inline constexpr int kMode1AimTables = 6;

// True for a level source that asks for play mode 1.
bool isMode1LevelSource(const nlohmann::json& source);

// The chunk and object pack entries of one play-mode-1 level. tileCounts: per tile sprite slot of the
// set, the tiles a cell may name. ownMaps: kelvra_qvga's level, whose maps are the source's own
// "kelvra_qvga" ones (refused without them); its records are scaled as the current scale says.
std::vector<Mode1PackEntry> mode1LevelEntries(const nlohmann::json& source, const std::filesystem::path& file,
                                              const std::vector<int>& tileCounts, bool ownMaps = false);

// The shared packs from the set's keys (read through `set`) for a program ("kelvra_vga" or
// "kelvra_qvga"); nothing when the set gives none and no play-mode-1 level needs them. withLevel6: the
// level-6 sprite entry is written too.
std::vector<Mode1PackEntry>
mode1SharedEntries(RecordFields& set, const std::filesystem::path& folder, bool anyMode1Level,
                   bool withLevel6, const std::string& program,
                   const std::function<std::vector<uint8_t>(int slot)>& placeholder);

} // namespace kelvra::tools
