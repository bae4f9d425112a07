#pragma once
// The data set: the archive entries the game reads, made from readable sources under data/.
//
// A manifest (the sample one is data/dataset.json) lists the entries in archive order:
//
//   { "entries": [
//       { "name": "constants.bin", "kind": "string-pool", "source": "string_pool.tsv" },
//       { "name": "app.jad", "kind": "properties", "source": "app.jad" } ] }
//
// "name" is the archive entry name, "kind" says how its bytes are made, "source" is a path
// relative to the manifest's folder. Any further keys are settings of that kind. An object named
// after a program ("kelvra_qvga": { "source": "layouts/qvga/layouts.json", "halfSize": true })
// holds settings (the source among them) that replace the shared ones in that program's set.
// Comments (// and /* */) are allowed.
#include "tools/lib/Archive.h"
#include "tools/lib/StringPoolTable.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvra::tools {

// A malformed manifest or a source that cannot be turned into its entry.
class DataSetError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kArchiveFileName = "data.bar";
// The app.jad key naming the program a data set was made for; the builder writes it.
inline constexpr std::string_view kProgramProperty = "Kelvra-Program";

struct ManifestEntry {
    std::string name;
    std::string kind;
    std::filesystem::path source; // already resolved against the manifest's folder
    nlohmann::json settings;      // the entry's whole object, for settings of its kind
};

struct BuiltEntry {
    std::string name;
    std::vector<uint8_t> data;
};

// Makes the archive entries of one manifest entry: usually one, named as the manifest says;
// a kind may make several (a pack and its sub-files). Throws on a bad source.
using EntryKind = std::function<std::vector<BuiltEntry>(const ManifestEntry&)>;
using EntryKinds = std::map<std::string, EntryKind, std::less<>>;

// "file": the source's bytes as they are.
// Every kind reads the setting "program" ("kelvra_vga", the default, or "kelvra_qvga"), which
// buildSampleDataSet sets on every entry; it picks the numbering the entries follow.
// "string-pool": "/constants.bin" made from a string pool table, numbered for the program.
// "properties": an application property file ("Key: Value" lines), checked, stored with a last line
// naming the program (kProgramProperty); the source must not set that key itself.
// "pack", "text-pack", "byte-strings": resource packs, text packs and byte-string tables from JSON
// sources (tools/lib/PackWriter.h).
// "sprite", "sprite-font": a pack holding a sprite made from a PNG sheet and its JSON description, or
// a sprite font rendered with FreeType and its character map (tools/lib/SpriteWriter.h).
// "font-pack": the game's fonts, a shared character map and fonts of several sizes with the same
// characters and palettes (tools/lib/SpriteFontRender.h).
// "tile-map": a pack of tile layers, three entries each (header, cells, flags), from a JSON map with rows
// of numbers or of legend characters (tools/lib/TileMapWriter.h).
// "sound-pack": a pack whose entry N is the sound of id N, canonical WAVE or OGG made by oggenc, from
// a JSON list of tones and WAVE files (tools/lib/SoundPackWriter.h).
// "layout": the interface layout pack, one entry per screen (tools/lib/LayoutWriter.h).
// "level-set": every pack of the levels, named by the string pool (tools/lib/LevelSetWriter.h; the
// play-mode-1 levels and their shared packs by tools/lib/Mode1LevelWriter.h).
const EntryKinds& builtinEntryKinds();

std::vector<ManifestEntry> parseManifest(std::string_view json, const std::filesystem::path& baseFolder,
                                         std::string_view sourceName = "manifest");
std::vector<ManifestEntry> loadManifest(const std::filesystem::path& manifestFile);

// Parses a property file the way the game reads it (key before the first ':', value after it,
// both trimmed; '\r' before '\n' dropped) and refuses what the game's reader cannot take or
// would take silently wrong: a line without ':', an empty key, a repeated key, bytes other
// than printable ASCII and tab. Returns the pairs in file order.
std::vector<std::pair<std::string, std::string>>
parsePropertyFile(std::string_view text, std::string_view sourceName = "properties");

class DataSet {
  public:
    explicit DataSet(ArchiveWriter::Duplicates duplicates = ArchiveWriter::Duplicates::Refuse)
        : archive_(duplicates) {}

    // An entry made by the caller (test fixtures), after those added before.
    void add(std::string_view name, std::vector<uint8_t> data);
    // Every entry of a manifest, in its order.
    void addManifest(const std::filesystem::path& manifestFile,
                     const EntryKinds& kinds = builtinEntryKinds());
    void addManifestEntries(const std::vector<ManifestEntry>& entries, std::string_view sourceName,
                            const EntryKinds& kinds = builtinEntryKinds());

    const ArchiveWriter& archive() const { return archive_; }
    std::vector<uint8_t> archiveBytes() const { return archive_.bytes(); }
    // Creates the folder when missing and replaces folder/data.bar crash-safely; nothing else in
    // the folder is touched. Returns the archive's path.
    std::filesystem::path writeTo(const std::filesystem::path& folder) const;

  private:
    ArchiveWriter archive_;
};

// The entry as its program builds it: the keys of the entry's object named after its program (for
// example "kelvra_qvga": { "source": "layouts/qvga/layouts.json" }) replace the shared settings, a
// "source" resolved against the manifest's folder as the shared one is. addManifestEntries builds every
// entry so; a caller that runs a kind itself passes the entry through this first. Throws DataSetError
// for a malformed object or one that sets "name", "kind" or "program".
ManifestEntry programEntry(const ManifestEntry& entry);

// sourceTree/data/dataset.json
std::filesystem::path sampleManifestPath(const std::filesystem::path& sourceTree);
// The numbering an entry follows, from its "program" setting; throws on an unknown program.
PoolNumbering programOf(const ManifestEntry& entry);
const char* programName(PoolNumbering program);

// The game's sample data set for one program, from the sources of the given source tree.
DataSet buildSampleDataSet(const std::filesystem::path& sourceTree,
                           PoolNumbering program = PoolNumbering::vga);

} // namespace kelvra::tools
