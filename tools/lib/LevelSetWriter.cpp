/*
 * Builds the packs of a level set from JSON sources and map text files. buildLevelSet encodes the
 * set's sprites first, because the tile count of each tile sprite is what the levels' map legends
 * are checked against. Each play-mode-0 level then goes through a LevelWriter, and each
 * play-mode-1 level through mode1LevelEntries. All encoded bytes meet in one Packs object, which
 * refuses to write an entry twice and produces the output files once everything has been added.
 * The level info table and the two slot mask tables are encoded last, since they collect values
 * from the levels as those are written.
 */
#include "tools/lib/LevelSetWriter.h"

#include "tools/lib/JsonText.h"
#include "tools/lib/LevelScale.h"
#include "tools/lib/Mode1LevelWriter.h"

#include "tools/lib/CameraFixtures.h"
#include "tools/lib/ModifiedUtf8.h"
#include "tools/lib/PackWriter.h"
#include "tools/lib/PictureRender.h"
#include "tools/lib/SpriteHalfScale.h"
#include "tools/lib/SpriteWriter.h"
#include "tools/lib/TileMapWriter.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

namespace kelvra::tools {

namespace {

using Json = nlohmann::json;
using LevelEntries = std::array<int, kLevelCount>;

// Pool entries naming the packs.
constexpr int kPoolEntities = 9;
constexpr int kPoolFeatureSprites = 102;
constexpr int kPoolObjects = 111;
constexpr int kPoolCollision = 112;
constexpr int kPoolDecorations = 115;
constexpr int kPoolZones = 116;
constexpr int kPoolTriggers = 117;
constexpr int kPoolLinkPoints = 118;
constexpr int kPoolAnchors = 119;
constexpr int kPoolLaunchers = 120;
constexpr int kPoolAttachZones = 121;
constexpr int kPoolLevelInfo = 125;
constexpr int kPoolDecorationSprites = 126;
constexpr int kPoolTileLayers = 127;
constexpr int kPoolEvents = 128;
constexpr int kPoolPendulums = 130;

// Packs::build emits these packs in this order even when nothing was put into them; a pool number
// missing here gets a pack only if some entry was put for it.
constexpr std::array<int, 16> kLevelPacks{
    kPoolEntities,          kPoolFeatureSprites, kPoolObjects,     kPoolCollision,
    kPoolDecorations,       kPoolZones,          kPoolTriggers,    kPoolLinkPoints,
    kPoolAnchors,           kPoolLaunchers,      kPoolAttachZones, kPoolLevelInfo,
    kPoolDecorationSprites, kPoolTileLayers,     kPoolEvents,      kPoolPendulums};

// The game's per-level entry tables (-1: the level has none); levels 0, 3 and 6 are play-mode-1 levels.
struct FeaturePack {
    // Both the key looked up in the level's JSON and the kind name handed to featureRecordBytes.
    const char* list;
    int pool;
    // Indexed by level number; the value is the entry's position in the pack. For zones, level 4
    // writes entry 3.
    LevelEntries entries;
};
// A -1 here means more than an absent entry: a level source that gives the list anyway is refused.
// Only level 1 may have "linkPoints", so the key in level 4's source is an error.
const std::array<FeaturePack, 8> kFeaturePacks{{
    {"decorations", kPoolDecorations, {-1, 1, -1, -1, 3, 4, -1, 5}},
    {"zones", kPoolZones, {-1, 1, 2, -1, 3, 4, -1, 5}},
    {"linkPoints", kPoolLinkPoints, {-1, 1, -1, -1, -1, -1, -1, -1}},
    {"anchors", kPoolAnchors, {-1, 1, 2, -1, 3, 4, -1, 5}},
    {"launchers", kPoolLaunchers, {-1, 1, -1, -1, 3, 4, -1, 5}},
    {"attachZones", kPoolAttachZones, {-1, 1, 2, -1, -1, 4, -1, 5}},
    {"pendulums", kPoolPendulums, {-1, -1, 2, -1, 3, 4, -1, 5}},
    {"objects", kPoolObjects, {-1, 1, 2, -1, 3, 4, -1, 5}},
}};
// These numbers run one higher than the zone, trigger and entity entries: level 1 writes entry 2
// here, not 1. Do not derive one table from another.
constexpr LevelEntries kCollisionEntries{-1, 2, 3, -1, 4, 5, -1, 6};
// Doubles as the test for a play-mode-0 level: LevelWriter::write refuses a level whose value here
// is negative.
constexpr LevelEntries kTriggerEntries{-1, 1, 2, -1, 3, 4, -1, 5};
constexpr LevelEntries kChunkEntries{-1, 1, 2, -1, 3, 4, -1, 5};
constexpr LevelEntries kEntityEntries{-1, 1, 2, -1, 3, 4, -1, 5};
// Each number is the first of three consecutive entries: header, cells, flip flags. Level 1's
// layer 0 takes 15, 16 and 17, and its layer 2 takes 21, 22 and 23, so numbers here must stay at
// least three apart.
constexpr std::array<std::array<int, kTileLayerCount>, kLevelCount> kTileLayerEntries{{
    {-1, -1, -1, -1, -1},
    {15, -1, 21, 24, -1},
    {-1, -1, 36, 39, -1},
    {-1, -1, -1, -1, -1},
    {45, -1, 51, 54, -1},
    {60, -1, 66, 69, -1},
    {-1, -1, -1, -1, -1},
    {75, -1, 81, 84, -1},
}};
// The layer whose size and cell order the collision codes follow. writeCollision refuses a level
// without it.
constexpr int kPlayLayer = 3;
constexpr int kAttributeLayer = 4;
// The tile attribute table of a layer-4 sprite slot s is entry s + 16 of the level info pack.
constexpr int kTileAttributeEntryOffset = 16;
constexpr int kPlaceholderSize = 32;
// Spawner triggers and the creatures they make.
constexpr int kSpawnerKind = 21;
// Passed to entitySpriteSlot to find the feature slot that a level with spawner triggers must
// load.
constexpr int kSpawnedType = 90;

std::vector<uint8_t> spriteBytes(const std::filesystem::path& description, bool halfSize) {
    return encodeSprite(loadSpriteDescription(description, halfSize));
}

// A feature slot nobody has drawn yet: a 32 x 32 square showing its number (16 x 16 at half size).
std::vector<uint8_t> drawPlaceholderSprite(int slot, bool halfSize) {
    // The picture is drawn at full size in both cases; the half-size version is made further down
    // by halving the finished sheet together with its description.
    const int s = kPlaceholderSize;
    // Each colour channel falls between 40 and 199, so the white number stays readable, and the
    // different multipliers keep neighbouring slots apart. Slot 3 gives red 159 + 40 = 199, green
    // 131 + 40 = 171 and blue 93 + 40 = 133.
    const uint32_t hue = 0xFF000000u | (uint32_t((slot * 53) % 160 + 40) << 16) |
                         (uint32_t((slot * 97) % 160 + 40) << 8) | uint32_t((slot * 31) % 160 + 40);
    const Json picture = {
        {"width", s},
        {"height", s},
        {"background", "0xFF202020"},
        {"shapes",
         {{{"rect", {2, 2, s - 4, s - 4}}, {"colour", hue}},
          {{"text", std::to_string(slot)},
           {"x", s / 2},
           {"y", 7},
           {"size", 14},
           {"colour", "0xFFFFFFFF"},
           {"align", "centre"}}}},
    };
    const std::string where = "feature slot " + std::to_string(slot) + " placeholder";
    SheetImage sheet = renderPicture(picture, ".", where);
    // The smallest description that covers the picture: one module over the whole sheet, one frame
    // holding it, and one animation showing that frame.
    const Json description = {
        {"modules", {{{"x", 0}, {"y", 0}, {"width", s}, {"height", s}}}},
        {"frames", {{{"modules", {{{"module", 0}}}}, {"rect", {0, 0, s, s}}}}},
        {"animations", {{{{"frame", 0}, {"time", 1}}}}},
    };
    SpriteSource parsed = parseSpriteDescription(description, where);
    // Description and sheet have to be halved together. With only the sheet halved, the 32 x 32
    // module would reach past a 16 x 16 picture.
    if (halfSize) {
        halveSpriteDescription(parsed);
        sheet = halveSheet(sheet);
    }
    SpriteSource sprite = buildSpriteFromSheet(sheet, std::move(parsed));
    // Two palettes: the loads of slots 0 and 4 copy palette 0 and take alpha from palette 1.
    sprite.palettes.push_back(sprite.palettes.at(0));
    return encodeSprite(sprite);
}

// Placeholders are the same in every set: drawn once (text rendering is the slow part of a build).
std::vector<uint8_t> placeholderSprite(int slot, bool halfSize) {
    // The cache lives as long as the process and is shared by all builds in it. The lock is held
    // while a sprite is drawn, so a second thread asking for the same slot waits instead of
    // drawing it again.
    static std::mutex lock;
    static std::map<std::pair<int, bool>, std::vector<uint8_t>> drawn;
    const std::lock_guard<std::mutex> guard(lock);
    // The size is part of the key, so a process that builds both programs' sets keeps the two
    // versions apart.
    auto it = drawn.find({slot, halfSize});
    if (it == drawn.end())
        it = drawn.emplace(std::pair{slot, halfSize}, drawPlaceholderSprite(slot, halfSize)).first;
    // Returns a copy, made while the lock is still held; the caller may move or change it without
    // touching the cache.
    return it->second;
}

// The tile sprite slots the play-mode-1 levels draw their background and chunks with.
std::set<int> mode1TileSlots(const std::vector<std::filesystem::path>& levels) {
    std::set<int> slots;
    for (const auto& file : levels) {
        const Json source = ReadLevelSourceJson(file);
        // Only play-mode-1 sources count. Values of an unexpected type are passed over below,
        // because this pass only collects slots and the level files are read again when the levels
        // are written.
        if (!isMode1LevelSource(source)) continue;
        for (const char* key : {"background", "chunks"})
            if (const auto it = source.find(key); it != source.end() && it->is_object())
                if (const auto slot = it->find("slot"); slot != it->end() && slot->is_number_integer())
                    slots.insert(slot->get<int>());
    }
    return slots;
}

// The pack entries of a level set, by pool number of the pack's name.
class Packs {
  public:
    // Takes ownership of the bytes. An empty vector still claims its entry, so a later put for the
    // same number is refused; `where` names the second writer in the message.
    void put(int pool, int entry, std::vector<uint8_t> bytes, const std::string& where) {
        if (!entries_[pool].emplace(entry, std::move(bytes)).second)
            throw LevelSetError(where + ": entry " + std::to_string(entry) + " is written twice");
    }

    // Turns the collected entries into files, fixed packs first and the others after them in
    // ascending pool number. Nothing is consumed, as the method is const and the bytes stay in
    // entries_.
    std::vector<BuiltEntry> build(const std::vector<std::u16string>& pool) const {
        std::vector<BuiltEntry> out;
        // The play-mode-1 packs exist only when a level or the set gives them entries.
        std::vector<int> numbers(kLevelPacks.begin(), kLevelPacks.end());
        for (const auto& [number, pack] : entries_)
            if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) numbers.push_back(number);
        for (int number : numbers) {
            // Pool numbers index the string pool that holds the pack names, so a pool too short
            // for one of them stops the build here instead of reading past its end.
            if (size_t(number) >= pool.size())
                throw LevelSetError("the string pool has no entry " + std::to_string(number));
            PackWriter writer;
            const auto it = entries_.find(number);
            // Null when no entry was put for this pack; it then gets a single empty entry.
            const std::map<int, std::vector<uint8_t>>* pack = it == entries_.end() ? nullptr : &it->second;
            // A pack every level lacks is still opened by the game: one empty entry.
            const int last = !pack || pack->empty() ? 0 : pack->rbegin()->first;
            // An entry is found by its position, so gaps have to be filled. If only entry 2 was
            // put, entries 0 and 1 are added empty before it and the pack has three entries.
            for (int e = 0; e <= last; ++e) {
                const auto found =
                    pack ? pack->find(e) : std::map<int, std::vector<uint8_t>>::const_iterator{};
                if (!pack || found == pack->end() || found->second.empty())
                    writer.addEmpty();
                else
                    writer.addStored(found->second);
            }
            // One pack may come out as several files, and all of them are appended in the order
            // the writer gives them.
            for (auto& file : writer.build(utf16ToUtf8(pool[size_t(number)]), u""))
                out.push_back(std::move(file));
        }
        return out;
    }

  private:
    // Pool number, then entry number, then bytes. The ordering of the inner map matters: build
    // takes the last key as the pack's highest entry.
    std::map<int, std::map<int, std::vector<uint8_t>>> entries_;
};

// After readMap there is at least one row, and all rows are exactly `columns` characters wide.
struct MapArt {
    std::vector<std::string> rows;
    int columns = 0;
};

// Reads a map drawn as text, one byte per cell. A character that UTF-8 encodes in several bytes
// would count as several cells, so maps need single-byte characters.
MapArt readMap(const std::filesystem::path& file) {
    const std::string text = ReadLevelSourceText(file);
    MapArt map;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        // The last line may lack its newline; its end is then the end of the text.
        if (eol == std::string::npos) eol = text.size();
        std::string row = text.substr(pos, eol - pos);
        // Drops the carriage return of files saved with Windows line endings, which would
        // otherwise count as one more cell per row.
        if (!row.empty() && row.back() == '\r') row.pop_back();
        map.rows.push_back(std::move(row));
        pos = eol + 1;
    }
    // Only blank lines at the end are dropped. One in the middle stays as a row of zero cells and
    // fails the width check below; one at the top is reported as a map without cells.
    while (!map.rows.empty() && map.rows.back().empty())
        map.rows.pop_back();
    if (map.rows.empty() || map.rows[0].empty())
        throw LevelSetError(file.string() + ": the map has no cells");
    map.columns = int(map.rows[0].size());
    // The first row sets the width and the others must match it. Row numbers in the message count
    // from 0.
    for (size_t r = 0; r < map.rows.size(); ++r)
        if (int(map.rows[r].size()) != map.columns)
            throw LevelSetError(file.string() + ": row " + std::to_string(r) + " has " +
                                std::to_string(map.rows[r].size()) + " cells, not " +
                                std::to_string(map.columns));
    return map;
}

// One legend character's cell: a tile (-1 empty), its flip flags and (layer 3) its collision code.
struct LegendCell {
    int tile = -1;
    int flip = 0;
    // Left unset when the legend gives no code, which is different from code 0: writeLayers uses a
    // legend's codes only if each cell of the map has one.
    std::optional<int> collision;
};

// Reads either kind of legend. With `tiles` true a value is a tile number or an object with
// "tile", "flip" and "collision"; with it false a value is a plain collision code, and the
// returned cells all have `collision` set.
std::map<char, LegendCell> readLegend(const Json& legend, const std::string& where, bool tiles) {
    // Callers pass a null value when "legend" is left out, and null is not an object, so a missing
    // legend ends here too.
    if (!legend.is_object()) throw LevelSetError(where + ": \"legend\" must be an object");
    std::map<char, LegendCell> cells;
    for (const auto& [key, value] : legend.items()) {
        if (key.size() != 1) throw LevelSetError(where + ": legend key \"" + key + "\" is not one character");
        const std::string at = where + ": legend '" + key + "'";
        LegendCell cell;
        if (value.is_number_integer() || !tiles) {
            // The bare number is wrapped as a one-field record so that it gets the same range
            // checks and messages as fields of real records.
            RecordFields fields(Json{{"v", value}}, at);
            if (tiles)
                cell.tile = fields.value("v", kTileEmptyCell, kTileMaxCell, std::nullopt);
            else
                cell.collision = fields.value("v", FieldType::u8, std::nullopt);
        } else {
            RecordFields fields(value, at);
            cell.tile = fields.value("tile", kTileEmptyCell, kTileMaxCell, std::nullopt);
            cell.flip = fields.value("flip", 0, kTileMaxFlags);
            if (fields.raw("collision")) cell.collision = fields.value("collision", FieldType::u8);
            fields.done();
        }
        cells[key[0]] = cell;
    }
    return cells;
}

// No character has a built-in meaning: even a space needs a legend entry. The result refers into
// `legend`, which must outlive it.
const LegendCell& legendCell(const std::map<char, LegendCell>& legend, char c, const std::string& where,
                             size_t row) {
    const auto it = legend.find(c);
    if (it == legend.end())
        throw LevelSetError(where + ": the legend has no '" + std::string(1, c) + "' (row " +
                            std::to_string(row) + ")");
    return it->second;
}

// Writes one play-mode-0 level. Make one per level and call write() once; the accessors give the
// level's values only after it returns. Pack entries go straight into the shared Packs, while the
// info row and slot lists are kept for buildLevelSet to merge into the set's tables.
class LevelWriter {
  public:
    LevelWriter(Packs& packs, const Json& source, std::filesystem::path file, std::vector<int> tileCounts,
                int decorationSpriteCount, std::set<int> fullSizeSlots)
        : packs_(packs), fields_(source, file.string()), folder_(file.parent_path()), file_(file.string()),
          tileCounts_(std::move(tileCounts)), decorationSpriteCount_(decorationSpriteCount),
          fullSizeSlots_(std::move(fullSizeSlots)) {}

    int level() const { return level_; }
    const std::array<uint8_t, kLevelInfoRowBytes>& infoRow() const { return row_; }
    const std::vector<int>& featureSlots() const { return featureSlots_; }
    const std::vector<int>& decorationSlots() const { return decorationSlots_; }

    // The order of the calls matters. writeLayers leaves the play map's size and codes for
    // writeCollision, and the slot lists must be read before writeFeature and writeScript check
    // records against them.
    void write() {
        // Read first because the entry tables are indexed by the level; the range given here keeps
        // those lookups in bounds.
        level_ = fields_.value("level", 0, kLevelCount - 1, std::nullopt);
        if (kTriggerEntries[size_t(level_)] < 0)
            fields_.fail("level " + std::to_string(level_) + " is not a play-mode-0 level");
        // Row layout: byte 0 is the sprite slot count, bytes 1 to 5 are the tile sprite slots of
        // layers 0 to 4, and bytes 6 to 15 are two wrap codes per layer.
        row_.fill(0);
        row_[0] = uint8_t(fields_.value("spriteSlots", 0, 127, std::nullopt));
        // 0xFF stands for no layer. writeLayers also relies on it to notice a layer given twice,
        // which works because a real slot is at most 254.
        for (int n = 0; n < kTileLayerCount; ++n)
            row_[size_t(1 + n)] = 0xFF;
        writeLayers();
        writeCollision();
        featureSlots_ = slotList("featureSlots", kFeatureSlotCount);
        decorationSlots_ = slotList("decorationSlots", decorationSpriteCount_);
        for (const FeaturePack& pack : kFeaturePacks)
            writeFeature(pack);
        writeScript();
        fields_.done();
    }

  private:
    std::string at(const std::string& what) const { return file_ + ": " + what; }

    // An optional file named by a key: its JSON, or null when the key is left out.
    std::pair<Json, std::string> namedFile(const char* key) {
        // The name is taken relative to the level file's folder. The second part of the result is
        // the text used in messages: the file's path, or the key when no file is named.
        const auto name = fields_.text(key);
        if (!name) return {Json(), at(key)};
        const std::filesystem::path path = folder_ / *name;
        return {ReadLevelSourceJson(path), path.string()};
    }

    void writeLayers() {
        const Json* list = fields_.raw("layers");
        // A level without "layers" passes here but fails in writeCollision, which needs the play
        // map.
        if (!list) return;
        const Json& layers = recordList(*list, at("\"layers\""));
        for (size_t i = 0; i < layers.size(); ++i) {
            const std::string where = file_ + ": layer record " + std::to_string(i);
            RecordFields f(layers[i], where);
            const int n = f.value("layer", 0, kTileLayerCount - 1, std::nullopt);
            const int entry = kTileLayerEntries[size_t(level_)][size_t(n)];
            if (entry < 0)
                f.fail("level " + std::to_string(level_) + " has no tile layer " + std::to_string(n));
            if (row_[size_t(1 + n)] != 0xFF) f.fail("tile layer " + std::to_string(n) + " is given twice");
            const int slot = f.value("slot", 0, 254, std::nullopt);
            // The slot has to be below both limits. With "spriteSlots" at 3 and five tile sprites
            // in the set, slot 3 is refused. The second test also keeps the tileCounts_ lookups
            // below in range.
            if (slot >= row_[0] || slot >= int(tileCounts_.size()))
                f.fail("sprite slot " + std::to_string(slot) + " is not below the level's " +
                       std::to_string(row_[0]) + " slots and the set's " +
                       std::to_string(tileCounts_.size()) + " tile sprites");
            // The set of slots is empty unless kelvra_qvga's set is being built, so this refuses
            // nothing for kelvra_vga.
            if (fullSizeSlots_.count(slot))
                f.fail("tile sprite slot " + std::to_string(slot) +
                       " is a play-mode-1 level's too: kelvra_qvga's set draws it from its own 16-pixel "
                       "tiles there and would need this level's at half size here");
            row_[size_t(1 + n)] = uint8_t(slot);
            if (const Json* wrap = f.raw("wrap")) {
                if (!wrap->is_array() || wrap->size() != 2) f.fail("\"wrap\" is two codes");
                RecordFields codes(Json{{"first", (*wrap)[0]}, {"second", (*wrap)[1]}}, where + ": \"wrap\"");
                // Layer 3's codes go to bytes 12 and 13. When "wrap" is left out, both bytes keep
                // the 0 they were filled with.
                row_[size_t(6 + 2 * n)] = uint8_t(codes.value("first", FieldType::u8));
                row_[size_t(7 + 2 * n)] = uint8_t(codes.value("second", FieldType::u8));
            }
            const std::filesystem::path mapFile = folder_ / *f.text("map", true);
            const MapArt map = readMap(mapFile);
            // The whole legend is checked against the tile count afterwards, including characters
            // the map does not use. An empty cell, -1, passes that test.
            const auto legend = readLegend(f.raw("legend") ? *f.raw("legend") : Json(), where, true);
            // A cell names a module of a frameless tile sprite, else a frame: one past them would be
            // read outside the sprite.
            for (const auto& [c, cell] : legend)
                if (cell.tile >= tileCounts_[size_t(slot)])
                    f.fail("legend '" + std::string(1, c) + "' names tile " + std::to_string(cell.tile) +
                           ", but the tile sprite of slot " + std::to_string(slot) + " has " +
                           std::to_string(tileCounts_[size_t(slot)]));
            TileLayerSource layer;
            layer.columns = map.columns;
            layer.rows = int(map.rows.size());
            std::vector<int> flags;
            std::vector<uint8_t> codes;
            // Stays true only while each cell met so far has a collision code. It follows the map,
            // not the legend, so a legend character without a code does no harm if the map never
            // uses it.
            bool allCodes = true;
            for (size_t r = 0; r < map.rows.size(); ++r)
                for (char c : map.rows[r]) {
                    const LegendCell& cell = legendCell(legend, c, mapFile.string(), r);
                    layer.cells.push_back(cell.tile);
                    flags.push_back(cell.flip);
                    allCodes = allCodes && cell.collision.has_value();
                    // The 0 for a missing code only keeps the list in step with the cells; the
                    // codes are dropped later if any was missing.
                    codes.push_back(uint8_t(cell.collision.value_or(0)));
                }
            // One flag byte per cell even when none is flipped: the game reads the map by its size.
            layer.flags = flags;
            // checkTileLayer knows nothing of the level file, so its error is raised again through
            // the record, which adds the layer's name to the message.
            try {
                checkTileLayer(layer);
            } catch (const TileMapError& error) {
                f.fail(error.what());
            }
            packs_.put(kPoolTileLayers, entry, encodeTileLayerHeader(layer), where);
            packs_.put(kPoolTileLayers, entry + 1, encodeTileCells(layer), where);
            packs_.put(kPoolTileLayers, entry + 2, encodeTileFlags(layer), where);
            // readMap refuses empty maps, so playColumns_ is above 0 once this has run, and
            // writeCollision can take 0 to mean that layer 3 was not given.
            if (n == kPlayLayer) {
                playColumns_ = layer.columns;
                playRows_ = layer.rows;
                if (allCodes) playCodes_ = codes;
            }
            if (n == kAttributeLayer) writeTileAttributes(slot);
            f.done();
        }
    }

    void writeTileAttributes(int slot) {
        const Json* list = fields_.raw("tileAttributes");
        if (!list || !list->is_array())
            fields_.fail("tile layer 4 needs \"tileAttributes\", 4 bits per tile");
        std::vector<uint8_t> bytes((list->size() + 1) / 2, 0);
        for (size_t i = 0; i < list->size(); ++i) {
            RecordFields f(Json{{"value", (*list)[i]}}, at("tile attribute " + std::to_string(i)));
            const int v = f.value("value", 0, 15, std::nullopt);
            bytes[i / 2] |= uint8_t(i % 2 == 0 ? v << 4 : v);
        }
        packs_.put(kPoolLevelInfo, slot + kTileAttributeEntryOffset, std::move(bytes),
                   at("\"tileAttributes\""));
    }

    // Writes one collision code per cell of the play map, row by row. The codes come from a
    // separate "collision" map if there is one, otherwise from layer 3's legend.
    void writeCollision() {
        const int entry = kCollisionEntries[size_t(level_)];
        if (const Json* source = fields_.raw("collision")) {
            RecordFields f(*source, at("\"collision\""));
            const std::filesystem::path mapFile = folder_ / *f.text("map", true);
            const MapArt map = readMap(mapFile);
            const auto legend = readLegend(f.raw("legend") ? *f.raw("legend") : Json(), f.where(), false);
            f.done();
            if (playColumns_ == 0) fields_.fail("a collision map needs tile layer 3, the play map");
            // The entry holds only codes and no size, so a map of another shape would put codes on
            // the wrong cells.
            if (map.columns != playColumns_ || int(map.rows.size()) != playRows_)
                throw LevelSetError(mapFile.string() + ": the collision map is " +
                                    std::to_string(map.columns) + " x " + std::to_string(map.rows.size()) +
                                    " cells, tile layer 3 " + std::to_string(playColumns_) + " x " +
                                    std::to_string(playRows_));
            // The separate map replaces the legend's codes completely; without the clear, the new
            // ones would be appended after them.
            playCodes_.clear();
            // Dereferencing `collision` is valid here because readLegend was called with `tiles`
            // false and so set it in each cell.
            for (size_t r = 0; r < map.rows.size(); ++r)
                for (char c : map.rows[r])
                    playCodes_.push_back(uint8_t(*legendCell(legend, c, mapFile.string(), r).collision));
        }
        if (playColumns_ == 0) fields_.fail("the level needs tile layer 3, the play map");
        // A play map has at least one cell, so an empty list can only mean that no full set of
        // codes was found.
        if (playCodes_.empty())
            fields_.fail("tile layer 3's legend gives no collision code to every character, and no "
                         "\"collision\" map is given");
        packs_.put(kPoolCollision, entry, playCodes_, at("collision"));
    }

    // Reads a list of slots from 0 to count - 1. A key left out gives an empty list. Repeated
    // slots are kept; they change nothing, since the lists only set mask bits and answer
    // membership tests.
    std::vector<int> slotList(const char* key, int count) {
        std::vector<int> slots;
        const Json* list = fields_.raw(key);
        if (!list) return slots;
        if (!list->is_array()) fields_.fail(std::string("\"") + key + "\" must be an array of slots");
        for (size_t i = 0; i < list->size(); ++i) {
            RecordFields f(Json{{"slot", (*list)[i]}}, at(std::string(key) + " " + std::to_string(i)));
            // Tested before the range, which would otherwise run from 0 to -1 and give a
            // misleading message.
            if (count == 0) f.fail("the set has no sprite for this slot");
            slots.push_back(f.value("slot", 0, count - 1, std::nullopt));
        }
        return slots;
    }

    // Writes one feature list of the level. A list the level has no entry for is an error and is
    // not dropped silently, so the source cannot hold records that never reach a pack.
    void writeFeature(const FeaturePack& pack) {
        const int entry = pack.entries[size_t(level_)];
        const Json* list = fields_.raw(pack.list);
        if (entry < 0) {
            if (list)
                fields_.fail(std::string("level ") + std::to_string(level_) + " has no entry for \"" +
                             pack.list + "\"");
            return;
        }
        const std::string where = file_ + ": \"" + pack.list + "\"";
        // Compared as a std::string because `list` is a character pointer, and == on two pointers
        // would compare addresses instead of text.
        if (list && std::string(pack.list) == "decorations") checkDecorationSlots(*list, where);
        // A level the table gives an entry always has one, if only an empty one.
        packs_.put(pack.pool, entry,
                   list ? featureRecordBytes(pack.list, *list, where) : std::vector<uint8_t>{}, where);
    }

    // A decoration drawn from a slot the level does not load would paint a missing sprite.
    void checkDecorationSlots(const Json& list, const std::string& where) {
        const Json& records = recordList(list, where);
        for (size_t i = 0; i < records.size(); ++i) {
            // Records of the wrong shape are skipped here; the same list goes to
            // featureRecordBytes next.
            if (!records[i].is_object()) continue;
            const auto slot = records[i].find("slot");
            if (slot == records[i].end() || !slot->is_number_integer()) continue;
            const int n = slot->get<int>();
            if (std::find(decorationSlots_.begin(), decorationSlots_.end(), n) == decorationSlots_.end())
                throw LevelSetError(recordName(where, i, records[i]) + ": decoration slot " +
                                    std::to_string(n) + " is not one of the level's \"decorationSlots\"");
        }
    }

    // Writes triggers, events and entities, which refer to one another: triggers and entities name
    // event sequences, while events name trigger records and entities. All three files are
    // therefore read, and each id table built, before the bytes that use it are encoded.
    void writeScript() {
        // Used for the spawner check below and handed to entityLayerBytes along with the entities.
        const std::set<int> loaded(featureSlots_.begin(), featureSlots_.end());
        const auto [triggers, triggerFile] = namedFile("triggers");
        const auto [events, eventFile] = namedFile("events");
        const auto [entities, entityFile] = namedFile("entities");
        const IdTable sequences = sequenceIds(events, eventFile);
        const IdTable records = triggerRecordIds(triggers, triggerFile);
        // Spawner triggers create their creatures from a feature slot too.
        const Json& list = recordList(triggers, triggerFile);
        // The slot depends only on the type of creature spawned, so it is looked up once and holds
        // for all spawner triggers of the level.
        const int spawnerSlot = entitySpriteSlot(kSpawnedType, 0, 0);
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].value("type", "") == "trigger" && list[i].contains("kind") &&
                list[i]["kind"] == kSpawnerKind && !loaded.count(spawnerSlot))
                throw LevelSetError(recordName(triggerFile, i, list[i]) +
                                    ": a spawner's creatures are drawn from feature slot " +
                                    std::to_string(spawnerSlot) +
                                    ", which the level's \"featureSlots\" do not load");
        packs_.put(kPoolTriggers, kTriggerEntries[size_t(level_)],
                   triggerDataBytes(triggers, triggerFile, sequences), triggerFile);
        const IdTable entityIds = entityRecordIds(entities, entityFile);
        packs_.put(kPoolEvents, kChunkEntries[size_t(level_)],
                   eventChunkBytes(events, eventFile, records, &entityIds), eventFile);
        packs_.put(kPoolEntities, kEntityEntries[size_t(level_)],
                   entityLayerBytes(entities, entityFile, sequences, &loaded), entityFile);
    }

    // Owned by buildLevelSet and shared by all levels of the set; it must outlive this writer.
    Packs& packs_;
    RecordFields fields_;
    std::filesystem::path folder_;
    std::string file_;
    std::vector<int> tileCounts_; // per tile sprite slot, the tiles a cell may name
    int decorationSpriteCount_;
    std::set<int> fullSizeSlots_; // tile sprite slots a half-size set writes as each program's own
    int level_ = 0;
    std::array<uint8_t, kLevelInfoRowBytes> row_{};
    // The size in cells of layer 3, with 0 meaning it has not been read.
    int playColumns_ = 0, playRows_ = 0;
    // One code per cell of layer 3, row by row; empty until a complete set of codes is known.
    std::vector<uint8_t> playCodes_;
    std::vector<int> featureSlots_, decorationSlots_;
};

// Paths are joined to the set file's folder, and an absolute path replaces that folder. A key left
// out gives an empty list.
std::vector<std::filesystem::path> pathList(RecordFields& f, const char* key,
                                            const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> paths;
    const Json* list = f.raw(key);
    if (!list) return paths;
    if (!list->is_array()) f.fail(std::string("\"") + key + "\" must be an array of paths");
    for (const Json& p : *list) {
        if (!p.is_string()) f.fail(std::string("\"") + key + "\" must be an array of paths");
        paths.push_back(folder / p.get<std::string>());
    }
    return paths;
}

// The tile sprites: a path (kelvra_qvga's drawn from it at half size), or one path per program, each
// taken as it stands (`own`).
struct TileSpritePath {
    std::filesystem::path path;
    bool own = false;
};
// The position in the list is the tile sprite slot, so reordering the paths changes which sprite
// the levels' "slot" values mean.
std::vector<TileSpritePath> tileSpriteList(RecordFields& f, const std::filesystem::path& folder,
                                           const std::string& program) {
    std::vector<TileSpritePath> paths;
    const Json* list = f.raw("tileSprites");
    if (!list) return paths;
    const char* shape =
        "\"tileSprites\" is an array of paths, or of { \"kelvra_vga\": PATH, \"kelvra_qvga\": PATH }";
    if (!list->is_array()) f.fail(shape);
    for (const Json& p : *list) {
        if (p.is_string()) {
            paths.push_back({folder / p.get<std::string>(), false});
            continue;
        }
        // An object must hold exactly the two program names. Testing the size as well as both keys
        // refuses a misspelt or additional key instead of ignoring it.
        const auto it = p.is_object() && p.size() == 2 ? p.find(program) : p.end();
        if (it == p.end() || !it->is_string() || !p.contains(programName(PoolNumbering::vga)) ||
            !p.contains(programName(PoolNumbering::qvga)))
            f.fail(shape);
        paths.push_back({folder / it->get<std::string>(), true});
    }
    return paths;
}

} // namespace

// Maps a level to its bit in the masks, leaving out bits 2, 5 and 9. Levels 0 to 7 give 0, 1, 3,
// 4, 6, 7, 8 and 10; level 4, for instance, is 4 + 1 + 1 = 6.
int levelBit(int level) {
    return level + (level >= 2 ? 1 : 0) + (level > 3 ? 1 : 0) + (level > 6 ? 1 : 0);
}

// Returns the first of the layer's three entries. -1 covers both numbers out of range and a layer
// the level does not have.
int tileLayerEntry(int level, int layer) {
    if (level < 0 || level >= kLevelCount || layer < 0 || layer >= kTileLayerCount) return -1;
    return kTileLayerEntries[size_t(level)][size_t(layer)];
}

// Builds all packs of one set for one program. Problems are thrown as errors, and since files are
// produced only by the last statement, a failed build returns none of them.
std::vector<BuiltEntry> buildLevelSet(const std::filesystem::path& setFile, const std::string& program,
                                      const std::vector<std::u16string>& pool) {
    const Json source = ReadLevelSourceJson(setFile);
    const std::filesystem::path folder = setFile.parent_path();
    RecordFields set(source, setFile.string());
    Packs packs;
    // kelvra_qvga's levels are the same levels at half size (16-pixel tiles). The play-mode-1 levels and
    // their sprites are written as they are: that mode's maps are laid out for its own tile size.
    const bool half = program == programName(PoolNumbering::qvga);
    // Must be in place before any record is read and last until the function returns, since the
    // scaling is applied as fields are read. It holds for this thread only, so moving the work to
    // other threads would leave their records unscaled.
    const ScopedLevelScale scale(half);
    // Collected before the tile sprites are loaded, because the loop below needs to know which
    // slots the play-mode-1 levels draw from. The level files are read again later for writing.
    const std::set<int> mode1Slots = half ? mode1TileSlots(pathList(set, "levels", folder)) : std::set<int>{};

    const auto tileSprites = tileSpriteList(set, folder, program);
    std::vector<int> tileCounts;
    for (size_t s = 0; s < tileSprites.size(); ++s) {
        const TileSpritePath& tiles = tileSprites[s];
        // Play mode 1's tiles are 16 pixels in kelvra_qvga, not half of kelvra_vga's 20.
        if (half && mode1Slots.count(int(s)) && !tiles.own)
            set.fail("tile sprite slot " + std::to_string(s) +
                     " draws a play-mode-1 level: give it one description per program ({ \"kelvra_vga\": "
                     "PATH, \"kelvra_qvga\": PATH }), kelvra_qvga's at 16 pixels");
        // A sprite given for one program is already at that program's size, so only a shared one
        // is halved.
        const SpriteSource sprite = loadSpriteDescription(tiles.path, half && !tiles.own);
        // A map cell names a frame when the sprite has frames, otherwise a module. A sprite with
        // no frames and 40 modules thus allows tiles 0 to 39.
        tileCounts.push_back(int(sprite.frames.empty() ? sprite.modules.size() : sprite.frames.size()));
        // Entry 0 of this pack is the level info table, so slot 0 is written to entry 1.
        packs.put(kPoolLevelInfo, int(s) + 1, encodeSprite(sprite), tiles.path.string());
    }

    // Slots that have a description for this program; the loop over all feature slots fills the
    // rest with placeholders.
    std::map<int, std::filesystem::path> drawn;
    if (const Json* features = set.raw("featureSprites")) {
        if (!features->is_object()) set.fail("\"featureSprites\" maps slot numbers to sprite descriptions");
        for (const auto& [key, given] : features->items()) {
            // One description for every program, or one per program ({ "kelvra_vga": ..., "kelvra_qvga":
            // ... }; a program left out gets the placeholder).
            Json value = given;
            if (given.is_object()) {
                const auto own = given.find(program);
                if (own == given.end()) continue;
                value = *own;
            }
            RecordFields f(Json{{"slot", std::atoi(key.c_str())}, {"path", value}},
                           set.where() + ": feature slot " + key);
            // atoi turns text such as "x" into 0, so without this test a mistyped key would
            // quietly replace the sprite of slot 0.
            if (key.empty() || key.find_first_not_of("0123456789") != std::string::npos)
                f.fail("a feature slot is a number");
            drawn[f.value("slot", 0, kFeatureSlotCount - 1, std::nullopt)] = folder / *f.text("path", true);
        }
    }
    // Entry n + 1 is slot n; entry 39 doubles as the levels-4-and-5 sprite of slots 4 and 30.
    for (int slot = 0; slot < kFeatureSlotCount; ++slot) {
        const auto it = drawn.find(slot);
        packs.put(kPoolFeatureSprites, slot + 1,
                  it == drawn.end() ? placeholderSprite(slot, half) : spriteBytes(it->second, half),
                  set.where() + ": feature slot " + std::to_string(slot));
    }
    std::vector<std::array<int, 4>> presets;
    if (const Json* given = set.raw("cameraPresets")) {
        // One list for every program (a rectangle of the picture: half size in kelvra_qvga's), or one per
        // program, as it stands.
        const Json* list = given;
        std::string where = set.where();
        // The plain list is the shared form; an object holds one list per program.
        const bool shared = !given->is_object();
        if (!shared) {
            where += ": \"cameraPresets\" of " + program;
            // An object without this program's list leaves `list` null, so the loop is skipped and
            // no presets are collected.
            const auto it = given->find(program);
            list = it == given->end() ? nullptr : &*it;
        }
        if (list && !list->is_array()) set.fail("\"cameraPresets\" is an array of [x, y, width, height]");
        for (size_t i = 0; list && i < list->size(); ++i) {
            const Json& r = (*list)[i];
            if (!r.is_array() || r.size() != 4)
                set.fail("camera preset " + std::to_string(i) + " is [x, y, width, height]");
            // The four numbers are given names so that they are range-checked like record fields
            // and a message can say which one is wrong.
            RecordFields f(Json{{"x", r[0]}, {"y", r[1]}, {"width", r[2]}, {"height", r[3]}},
                           where + ": camera preset " + std::to_string(i));
            // Naming the record kind is what brings in the scaling rules, so a shared list is
            // halved for kelvra_qvga: a width of 101 becomes 50. A program's own list gets no kind
            // and keeps its numbers.
            if (shared) f.as("cameraPresets");
            presets.push_back({f.value("x", FieldType::s16), f.value("y", FieldType::s16),
                               f.value("width", FieldType::s16), f.value("height", FieldType::s16)});
        }
    }
    // The presets are stored as a sprite in the feature sprite pack. With none given, nothing is
    // put at that entry.
    if (!presets.empty())
        packs.put(kPoolFeatureSprites, kCameraPresetEntry, encodeSprite(presetRectSprite(presets)),
                  set.where());

    const auto decorationSprites = pathList(set, "decorationSprites", folder);
    if (decorationSprites.size() > size_t(kDecorationSlotCount)) set.fail("more than 5 decoration sprites");
    // Written from entry 1 on, as entry 0 holds the decoration mask table.
    for (size_t s = 0; s < decorationSprites.size(); ++s)
        packs.put(kPoolDecorationSprites, int(s) + 1, spriteBytes(decorationSprites[s], half),
                  decorationSprites[s].string());

    // One row per level, one after another. Levels that are not in the set, and play-mode-1
    // levels, keep the starting row: zeros, with 0xFF for each layer.
    TypedArraySource info;
    info.values.assign(kLevelCount * kLevelInfoRowBytes, 0);
    for (int level = 0; level < kLevelCount; ++level)
        for (int n = 0; n < kTileLayerCount; ++n)
            info.values[size_t(level * kLevelInfoRowBytes + 1 + n)] = 0xFF;
    // The two mask tables are turned round against each other. This one has a value per feature
    // slot with a bit per level; decorationMasks has a value per level bit with a bit per
    // decoration slot.
    TypedArraySource featureMasks;
    featureMasks.kind = 1;
    featureMasks.values.assign(kFeatureSlotCount, 0);
    TypedArraySource decorationMasks;
    decorationMasks.kind = 2;
    decorationMasks.values.assign(kLevelBitCount, 0);
    std::set<int> levels, mode1Levels;
    for (const auto& file : pathList(set, "levels", folder)) {
        const Json source = ReadLevelSourceJson(file);
        // Checked before writing, so the message names the level rather than its first entry.
        if (source.is_object() && source.contains("level") && source["level"].is_number_integer() &&
            !levels.insert(source["level"].get<int>()).second)
            throw LevelSetError(file.string() + ": level " + std::to_string(source["level"].get<int>()) +
                                " is given twice");
        if (isMode1LevelSource(source)) {
            // kelvra_qvga's play-mode-1 level: its own maps, and its records at half size.
            std::vector<Mode1PackEntry> entries = mode1LevelEntries(source, file, tileCounts, half);
            mode1Levels.insert(source["level"].get<int>());
            if (mode1Levels.count(0) && mode1Levels.count(3))
                throw LevelSetError(file.string() +
                                    ": levels 0 and 3 read the same play-mode-1 packs: give only "
                                    "one of them");
            // A play-mode-1 level ends here: it adds pack entries but no info row and no mask
            // bits.
            for (Mode1PackEntry& e : entries)
                packs.put(e.pool, e.entry, std::move(e.bytes), e.where);
            continue;
        }
        LevelWriter level(packs, source, file, tileCounts, int(decorationSprites.size()), mode1Slots);
        level.write();
        // Copies the level's row to its place in the table; level 2's bytes start at 2 *
        // kLevelInfoRowBytes.
        for (int b = 0; b < kLevelInfoRowBytes; ++b)
            info.values[size_t(level.level() * kLevelInfoRowBytes + b)] = level.infoRow()[size_t(b)];
        // Used as a bit number in one table and as an index in the other. For level 4 it is 6, so
        // loading feature slot 7 adds 64 to featureMasks value 7, and decoration slot 2 adds 4 to
        // decorationMasks value 6.
        const int bit = levelBit(level.level());
        for (int slot : level.featureSlots())
            featureMasks.values[size_t(slot)] |= int64_t{1} << bit;
        for (int slot : level.decorationSlots())
            decorationMasks.values[size_t(bit)] |= int64_t{1} << slot;
    }
    const auto placeholder = [half](int slot) { return placeholderSprite(slot, half); };
    // Runs after the level loop because the shared entries depend on whether the set has any
    // play-mode-1 level and whether level 6 is among them.
    for (Mode1PackEntry& e : mode1SharedEntries(set, folder, !mode1Levels.empty(), mode1Levels.count(6) > 0,
                                                program, placeholder))
        packs.put(e.pool, e.entry, std::move(e.bytes), e.where);
    // Comes after mode1SharedEntries, which is handed `set` as well; keys read there have to be
    // read before the set is closed.
    set.done();
    // Entry 0 of these three packs is the table that goes with the sprites after it. It can be
    // encoded only now, when all levels have added their rows and bits.
    packs.put(kPoolLevelInfo, 0, encodeTypedArray(info), set.where());
    packs.put(kPoolFeatureSprites, 0, encodeTypedArray(featureMasks), set.where());
    packs.put(kPoolDecorationSprites, 0, encodeTypedArray(decorationMasks), set.where());
    return packs.build(pool);
}

// Adapts a manifest entry to buildLevelSet: the set file is the entry's source, and the program
// and string pool are derived from the entry.
std::vector<BuiltEntry> levelSetKind(const ManifestEntry& entry) {
    return buildLevelSet(entry.source, programName(programOf(entry)), poolTexts(entry));
}

} // namespace kelvra::tools
