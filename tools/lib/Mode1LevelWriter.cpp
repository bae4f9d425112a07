/*
 * Builds pack entries for play-mode-1 levels from JSON sources and text maps: a level's header,
 * background, chunks, events and object records, plus the sprites and aim tables that levels
 * share. A level is read in a fixed order, since sprite slots bound the layers, replacement maps
 * must be known before a layer is read, and sections are checked against the loaded chunks.
 * Results gather in a list of pack, entry and bytes, with a label naming the source. Invalid input
 * is reported with an exception that names the file or record, so a refused level yields no
 * entries at all.
 */
#include "tools/lib/Mode1LevelWriter.h"

#include <climits>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "tools/lib/DataSet.h"
#include "tools/lib/JsonText.h"
#include "tools/lib/PackWriter.h"
#include "tools/lib/SpriteWriter.h"
#include "tools/lib/TileMapWriter.h"

namespace kelvra::tools {

namespace {

using Json = nlohmann::json;

// The levels that play in mode 1, and the packs each reads (levels 0 and 3 share theirs).
int chunkPackOf(int level) {
    return level == 6 ? kPoolMode1ChunksB : kPoolMode1ChunksA;
}
int objectPackOf(int level) {
    return level == 6 ? kPoolMode1ObjectsB : kPoolMode1ObjectsA;
}
bool playsMode1(int level) {
    return level == 0 || level == 3 || level == 6;
}

// The key in a level source that holds this program's own maps, spelled like the program's name.
inline constexpr const char* kOwnMapsKey = "kelvra_qvga";

// The world header's bytes are read signed: counts and slots stay below 128.
constexpr int kHeaderByteMax = 127;
// The assembled map's rows are a 16-bit count.
constexpr int kMaxMapRows = 0x7FFF;
constexpr int kTriggerRecordBytes = 18;
// Feature slots the play-mode-1 load fills (slot 6 in level 6 only), and the sprite pack entry of each.
const std::map<int, int>& spriteEntriesBySlot() {
    static const std::map<int, int> entries{{0, 3}, {1, 1}, {3, 6}, {4, 7}, {7, 10}};
    return entries;
}
// Kept out of the table above because the slot is added only where level 6 is involved.
constexpr int kLevel6Slot = 6, kLevel6Entry = 9;
// kelvra_qvga's slots of the first sprite pack (slot 6 in level 6 only): 8 its ambient effects, 9 the
// craft's offset copy.
const std::vector<int>& qvgaFirstPackSlots() {
    static const std::vector<int> slots{0, 1, 3, 4, 7, 8, 9, 11};
    return slots;
}
constexpr int kFirstHudSlot = 10, kLastHudSlot = 17;

// The record size the game's object walk steps by, 0 for a type it stops at.
int objectRecordBytes(int type) {
    // These sizes must agree with what the entity writer produces for each type, because the chunk
    // writer cuts its output into records by them.
    if (type == 46) return 17;
    if (type == 48 || type == 57) return 12;
    if (type >= 75 && type <= 85) return 14;
    if (type == 30) return 6;
    return 0;
}
bool hasSectionFilter(int type) {
    // Of the types with a known size, only 30 is left out: its records get no default section and
    // no section check.
    return type == 46 || type == 48 || type == 57 || (type >= 75 && type <= 85);
}

// A text-art map: one line a row, one character a cell, every row as long as the first.
std::vector<std::string> readRows(const std::filesystem::path& file) {
    const std::string text = ReadLevelSourceText(file);
    std::vector<std::string> rows;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        // The last line counts even when no newline ends it.
        if (eol == std::string::npos) eol = text.size();
        std::string row = text.substr(pos, eol - pos);
        // Accepts files with CRLF line ends; otherwise the carriage return would count as a cell.
        if (!row.empty() && row.back() == '\r') row.pop_back();
        rows.push_back(std::move(row));
        pos = eol + 1;
    }
    // Blank lines at the end are dropped, but one in the middle stays and fails the width check
    // below.
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    if (rows.empty() || rows[0].empty()) throw LevelSetError(file.string() + ": the map has no cells");
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].size() != rows[0].size())
            throw LevelSetError(file.string() + ": row " + std::to_string(r) + " has " +
                                std::to_string(rows[r].size()) + " cells, not " +
                                std::to_string(rows[0].size()));
    return rows;
}

// What one map character stands for. The collision code stays unset when the legend gives none, so
// that it can be required for chunks and ignored for the background.
struct Cell {
    int tile = -1, flip = 0;
    std::optional<int> collision;
};

std::map<char, Cell> readLegend(const Json* legend, const std::string& where) {
    if (!legend || !legend->is_object()) throw LevelSetError(where + ": \"legend\" must be an object");
    std::map<char, Cell> cells;
    for (const auto& [key, value] : legend->items()) {
        // The size is in bytes, so a character outside ASCII, which takes several bytes in UTF-8,
        // is refused as well.
        if (key.size() != 1) throw LevelSetError(where + ": legend key \"" + key + "\" is not one character");
        const std::string at = where + ": legend '" + key + "'";
        Cell cell;
        // A bare number is short for a tile without flip or collision. Wrapping it in an object
        // sends it through the same range check as the long form.
        if (value.is_number_integer()) {
            RecordFields f(Json{{"tile", value}}, at);
            cell.tile = f.value("tile", kTileEmptyCell, kTileMaxCell, std::nullopt);
        } else {
            RecordFields f(value, at);
            cell.tile = f.value("tile", kTileEmptyCell, kTileMaxCell, std::nullopt);
            cell.flip = f.value("flip", 0, kTileMaxFlags);
            if (f.raw("collision")) cell.collision = f.value("collision", FieldType::u8);
            f.done();
        }
        cells[key[0]] = cell;
    }
    return cells;
}

// One tile layer of text art: its three entries, and the collision codes when `codes` is given.
struct Layer {
    // Cells, flags and codes run in parallel, row by row from the top: cell (row, column) is at
    // row * columns + column in each. The codes stay empty when they were not asked for.
    TileLayerSource tiles;
    std::vector<uint8_t> codes;
};

Layer readLayer(const std::filesystem::path& mapFile, const std::map<char, Cell>& legend, int tileCount,
                bool withCodes) {
    const std::vector<std::string> rows = readRows(mapFile);
    Layer layer;
    layer.tiles.columns = int(rows[0].size());
    layer.tiles.rows = int(rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (char c : rows[r]) {
            const auto it = legend.find(c);
            if (it == legend.end())
                throw LevelSetError(mapFile.string() + ": the legend has no '" + std::string(1, c) +
                                    "' (row " + std::to_string(r) + ")");
            const Cell& cell = it->second;
            // Only the upper end needs a test here, since the legend reader has already bounded
            // the lower one and the empty cell must pass. A sprite with 12 tiles takes tile
            // numbers up to 11.
            if (cell.tile >= tileCount)
                throw LevelSetError(mapFile.string() + ": '" + std::string(1, c) + "' names tile " +
                                    std::to_string(cell.tile) + ", but the layer's tile sprite has " +
                                    std::to_string(tileCount));
            // Has to come before the code is read from the optional below. It looks at characters
            // the map really uses, so an unused legend entry may lack a code.
            if (withCodes && !cell.collision)
                throw LevelSetError(mapFile.string() + ": legend '" + std::string(1, c) +
                                    "' gives no collision code");
            layer.tiles.cells.push_back(cell.tile);
            layer.tiles.flags.push_back(cell.flip);
            if (withCodes) layer.codes.push_back(uint8_t(*cell.collision));
        }
    try {
        // The check knows nothing of files, so its error is thrown again as a level set error with
        // the map's name in front.
        checkTileLayer(layer.tiles);
    } catch (const TileMapError& error) {
        throw LevelSetError(mapFile.string() + ": " + error.what());
    }
    return layer;
}

// Reads one level source and collects its pack entries. An object serves for a single call of
// write(), which fills the members step by step and moves the result out.
class Mode1Level {
  public:
    Mode1Level(const Json& source, const std::filesystem::path& file, const std::vector<int>& tileCounts,
               bool ownMaps)
        : fields_(source, file.string()), folder_(file.parent_path()), file_(file.string()),
          tileCounts_(tileCounts), ownMaps_(ownMaps) {}

    std::vector<Mode1PackEntry> write() {
        // The range is 1 to 1, so any other integer that brought the source here is refused at
        // this point.
        fields_.value("playMode", 1, 1, std::nullopt);
        level_ = fields_.value("level", 0, 7, std::nullopt);
        if (!playsMode1(level_))
            fields_.fail("level " + std::to_string(level_) + " plays in mode 0, not in mode 1");
        // Comes before the background and the chunks, because tileSlot() takes its upper bound
        // from this value.
        spriteSlots_ = fields_.value("spriteSlots", 1, kHeaderByteMax, std::nullopt);
        // Must run before any layer is read: mapOf() replaces the level's map names with the ones
        // found here.
        readOwnMaps();
        // Only reads the numbers; whether those chunks exist is tested in readChunks(), once their
        // count is known.
        readSections();
        const Layer background = readBackground();
        readChunks(background);
        writeHeader(background);
        writeObjects();
        fields_.done();
        return std::move(out_);
    }

  private:
    void put(int pool, int entry, std::vector<uint8_t> bytes, const std::string& where) {
        out_.push_back({pool, entry, std::move(bytes), where});
    }

    int tileSlot(RecordFields& f) {
        // A slot has two limits: the count this level declares, and the tile sprites the set
        // really has. With 3 declared slots and 2 sprites, slot 2 passes the first and fails the
        // second.
        const int slot = f.value("slot", 0, spriteSlots_ - 1, std::nullopt);
        if (size_t(slot) >= tileCounts_.size())
            f.fail("tile sprite slot " + std::to_string(slot) +
                   " has no sprite in the set's \"tileSprites\"");
        return slot;
    }

    // kelvra_qvga's maps of the same level: its 16-pixel cells over its 320 x 240 picture cannot be had
    // from the 20-pixel cells across 640 by halving (10-pixel cells), so the level gives them itself.
    void readOwnMaps() {
        const Json* own = fields_.raw(kOwnMapsKey);
        if (!ownMaps_) return;
        const std::string where = file_ + ": \"" + kOwnMapsKey + "\"";
        if (!own)
            fields_.fail(
                std::string("kelvra_qvga plays this level on 16-pixel cells over 320 x 240: give its maps "
                            "in \"") +
                kOwnMapsKey + "\" ({ \"background\": MAP, \"chunks\": [MAP, ...] })");
        RecordFields f(*own, where);
        ownBackground_ = *f.text("background", true);
        const Json* chunks = f.raw("chunks");
        if (!chunks || !chunks->is_array()) f.fail("\"chunks\" must be an array of chunk maps");
        for (size_t k = 0; k < chunks->size(); ++k) {
            if (!(*chunks)[k].is_string()) f.fail("chunk map " + std::to_string(k) + " must be a file name");
            // Kept in chunk order: element k later replaces the map of chunk k.
            ownChunks_.push_back((*chunks)[k].get<std::string>());
        }
        f.done();
    }

    // The map a layer is read from: the level's own, or kelvra_qvga's in its place.
    std::filesystem::path mapOf(RecordFields& f, const std::optional<std::string>& own) {
        const std::string given = *f.text("map", true);
        // The optional must hold a value when own maps are in use. readOwnMaps() sets the
        // background's name, and readChunks() compares the counts before it takes a chunk's.
        return folder_ / (ownMaps_ ? *own : given);
    }

    void readSections() {
        const Json* list = fields_.raw("sections");
        if (!list || !list->is_array() || list->empty())
            fields_.fail("\"sections\" must be a non-empty array of chunk numbers");
        for (size_t s = 0; s < list->size(); ++s) {
            // Each bare number is wrapped in an object so that the usual field check can give its
            // range and name the section. The same chunk may appear in several sections.
            RecordFields f(Json{{"chunk", (*list)[s]}}, file_ + ": section " + std::to_string(s));
            // The limit is 126 because a level has at most 127 chunks, numbered from 0.
            sections_.push_back(f.value("chunk", 0, kHeaderByteMax - 1, std::nullopt));
        }
    }

    Layer readBackground() {
        const Json* source = fields_.raw("background");
        if (!source) fields_.fail("\"background\" (tile layer 1) is missing");
        RecordFields f(*source, file_ + ": \"background\"");
        backSlot_ = tileSlot(f);
        const auto legend = readLegend(f.raw("legend"), f.where());
        // The background is read without collision codes; those come from the chunks alone.
        Layer layer = readLayer(mapOf(f, ownBackground_), legend, tileCounts_[size_t(backSlot_)], false);
        f.done();
        return layer;
    }

    void readChunks(const Layer& background) {
        const Json* source = fields_.raw("chunks");
        if (!source) fields_.fail("\"chunks\" is missing");
        RecordFields f(*source, file_ + ": \"chunks\"");
        mapSlot_ = tileSlot(f);
        const auto legend = readLegend(f.raw("legend"), f.where());
        const Json* list = f.raw("list");
        if (!list || !list->is_array() || list->empty())
            f.fail("\"list\" must be a non-empty array of chunks");
        if (list->size() > size_t(kHeaderByteMax)) f.fail("more than 127 chunks");
        // The loop below indexes the own maps by chunk number, so both lists must have the same
        // length.
        if (ownMaps_ && ownChunks_.size() != list->size())
            f.fail(std::string("\"") + kOwnMapsKey + "\" gives " + std::to_string(ownChunks_.size()) +
                   " chunk maps for the " + std::to_string(list->size()) + " chunks");
        f.done();
        for (size_t k = 0; k < list->size(); ++k) {
            RecordFields c((*list)[k], file_ + ": chunk " + std::to_string(k));
            const std::filesystem::path map =
                mapOf(c, ownMaps_ ? std::optional(ownChunks_[k]) : std::nullopt);
            // All chunks share one legend and one tile sprite slot, and each must give a collision
            // code for every character it uses.
            chunks_.push_back(readLayer(map, legend, tileCounts_[size_t(mapSlot_)], true));
            // One element is added per chunk, empty when it names no objects, so that this list
            // stays in step with the chunks.
            objectFiles_.push_back(c.text("objects") ? std::optional(folder_ / *c.text("objects"))
                                                     : std::nullopt);
            c.done();
            // Every chunk is stacked under the top one: a narrower or wider one would shift the map.
            if (chunks_.back().tiles.columns != chunks_.front().tiles.columns)
                throw LevelSetError(map.string() + ": the chunk is " +
                                    std::to_string(chunks_.back().tiles.columns) + " cells wide, chunk 0 " +
                                    std::to_string(chunks_.front().tiles.columns));
        }
        // This has to pass before the loop below uses the section numbers as indexes into the
        // chunks.
        for (size_t s = 0; s < sections_.size(); ++s)
            if (size_t(sections_[s]) >= chunks_.size())
                fields_.fail("section " + std::to_string(s) + " names chunk " + std::to_string(sections_[s]) +
                             ", but the level has " + std::to_string(chunks_.size()));
        // The totals follow the sections, not the chunk list: a chunk used twice counts twice, and
        // the background is counted once per section. Sections of 40, 60 and 40 rows over a 30-row
        // background give 140 and 90 rows. The sums are 64-bit so that the limits are tested
        // before anything can overflow.
        int64_t mapRows = 0, backRows = 0;
        for (int k : sections_) {
            mapRows += chunks_[size_t(k)].tiles.rows;
            backRows += background.tiles.rows;
        }
        const int64_t columns = chunks_.front().tiles.columns;
        if (mapRows > kMaxMapRows || backRows > kMaxMapRows || 2 * mapRows * columns > INT32_MAX ||
            2 * backRows * background.tiles.columns > INT32_MAX)
            fields_.fail("the sections make a map of " + std::to_string(mapRows) +
                         " rows and a background of " + std::to_string(backRows) +
                         ", more than the game's map holds (32767 rows)");
    }

    void writeHeader(const Layer& background) {
        const int pack = chunkPackOf(level_);
        TypedArraySource header;
        // Six fixed values come first, then one chunk number per section. With 2 slots, 3 chunks,
        // background slot 0, map slot 1 and sections 0, 2, 1 the values are 2, 3, 0, 0, 1, 0, 0,
        // 2, 1.
        header.values = {spriteSlots_, int64_t(chunks_.size()), 0, backSlot_, mapSlot_, 0};
        for (int s : sections_)
            header.values.push_back(s);
        put(pack, 0, encodeTypedArray(header), file_ + ": world header");
        // The background takes entries 2 to 4, between the collision codes of chunk 0 in entry 1
        // and that chunk's layer from entry 5 on.
        put(pack, 2, encodeTileLayerHeader(background.tiles), file_ + ": \"background\"");
        put(pack, 3, encodeTileCells(background.tiles), file_ + ": \"background\"");
        put(pack, 4, encodeTileFlags(background.tiles), file_ + ": \"background\"");
        for (size_t k = 0; k < chunks_.size(); ++k) {
            const Layer& c = chunks_[k];
            const std::string where = file_ + ": chunk " + std::to_string(k);
            // Chunk 0 is entries 1 and 5 to 7; chunk k > 0 entries 4(k + 1) to 4(k + 1) + 3.
            const int codes = k == 0 ? 1 : 4 * int(k + 1);
            // Chunk 1 has its codes in entry 8 and its layer in 9 to 11; chunk 2 starts at 12, so
            // the groups of four follow each other without a gap.
            const int layer = k == 0 ? 5 : codes + 1;
            put(pack, codes, c.codes, where);
            put(pack, layer, encodeTileLayerHeader(c.tiles), where);
            put(pack, layer + 1, encodeTileCells(c.tiles), where);
            put(pack, layer + 2, encodeTileFlags(c.tiles), where);
        }
    }

    std::set<int> loadedSlots() const {
        // For level 6 this gives 0, 1, 3, 4, 6, 7 and 10 to 17; for the other levels the same
        // without 6. The entity writer receives the set along with each chunk's records.
        std::set<int> slots;
        for (const auto& [slot, entry] : spriteEntriesBySlot())
            slots.insert(slot);
        if (level_ == 6) slots.insert(kLevel6Slot);
        for (int s = kFirstHudSlot; s <= kLastHudSlot; ++s)
            slots.insert(s);
        return slots;
    }

    void writeObjects() {
        const int pack = objectPackOf(level_);
        // A level without an event file still gets entry 0, built from this empty object.
        Json events = Json::object();
        std::string eventFile = file_;
        if (const auto name = fields_.text("events")) {
            eventFile = (folder_ / *name).string();
            events = ReadLevelSourceJson(folder_ / *name);
        }
        // The ids come from the event source and are needed by the triggers and entities of every
        // chunk, so they are worked out before the chunk loop.
        const IdTable sequences = sequenceIds(events, eventFile);
        // Chunk triggers are filed by the game per section: an event cannot name one of them.
        put(pack, 0, eventChunkBytes(events, eventFile, IdTable{}), eventFile);
        const std::set<int> loaded = loadedSlots();
        for (size_t k = 0; k < chunks_.size(); ++k) {
            // A chunk without an object file goes through the same path with an empty list, so
            // that entry k + 1 belongs to chunk k in every case.
            Json list = Json::array();
            std::string where = file_ + ": chunk " + std::to_string(k);
            if (objectFiles_[k]) {
                where = objectFiles_[k]->string();
                list = ReadLevelSourceJson(*objectFiles_[k]);
            }
            put(pack, int(k) + 1, chunkObjectBytes(int(k), list, where, sequences, loaded), where);
        }
    }

    // The records in source order: triggers as the trigger data writes them, the others as the entity
    // layer does.
    std::vector<uint8_t> chunkObjectBytes(int k, const Json& source, const std::string& file,
                                          const IdTable& sequences, const std::set<int>& loaded) {
        // Triggers and entities have separate writers, but a chunk needs them mixed in source
        // order. The records are therefore split into two lists, each list is encoded as a whole,
        // and the results are cut up and merged again by the sizes noted on the way.
        const Json& list = recordList(source, file);
        // The sections that show this chunk: with sections 0, 2, 0, chunk 0 is used by sections 0
        // and 2.
        std::set<int> usedBy;
        for (size_t s = 0; s < sections_.size(); ++s)
            if (sections_[s] == k) usedBy.insert(int(s));
        Json triggers = Json::array(), entities = Json::array();
        std::vector<int> sizes; // per record: its bytes, negative for a trigger
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& r = list[i];
            const std::string name = recordName(file, i, r);
            if (!r.is_object() || !r.contains("type"))
                throw LevelSetError(name + ": a record needs a \"type\"");
            if (r["type"].is_string()) {
                if (r["type"] != "trigger")
                    throw LevelSetError(name + ": a chunk holds no \"" + r["type"].get<std::string>() +
                                        "\" record; the object walk stops at anything but triggers and the "
                                        "types 46, 48, 57, 75 to 85 and 30");
                triggers.push_back(r);
                // The minus sign marks the record as a trigger; its size is the absolute value.
                sizes.push_back(-kTriggerRecordBytes);
                continue;
            }
            // A type that is not an integer becomes 0, which has no record size and so is refused
            // just below.
            const int type = r["type"].is_number_integer() ? r["type"].get<int>() : 0;
            const int bytes = objectRecordBytes(type);
            if (bytes == 0)
                throw LevelSetError(name + ": the object walk stops at a record of type " + r["type"].dump() +
                                    " (it knows triggers and the types 46, 48, 57, 75 to 85 and 30)");
            // A copy, because the default section is added to it and the source is read-only.
            Json e = r;
            if (hasSectionFilter(type)) {
                // -1 stands for no particular section and is accepted in every chunk. Any other
                // number must be a section that uses this chunk.
                if (!e.contains("section")) e["section"] = -1;
                // A section that is not an integer is not judged here and goes on to the entity
                // writer as it is.
                if (e["section"].is_number_integer()) {
                    const int filter = e["section"].get<int>();
                    if (filter != -1 && !usedBy.count(filter))
                        throw LevelSetError(name + ": section filter " + std::to_string(filter) +
                                            " names a section that does not use chunk " + std::to_string(k) +
                                            ", so the mover would never appear");
                }
            }
            entities.push_back(std::move(e));
            sizes.push_back(bytes);
        }
        // Each list keeps the source order among its own records, and the merge below relies on
        // that.
        const std::vector<uint8_t> t = triggerDataBytes(triggers, file, sequences);
        const std::vector<uint8_t> e = entityLayerBytes(entities, file, sequences, &loaded);
        std::vector<uint8_t> out;
        size_t ti = 0, ei = 0;
        // Each size takes the next piece from the buffer its sign names. For a trigger, a type 48
        // record and a trigger the sizes are -18, 12 and -18: bytes 0 to 17 of the triggers, 0 to
        // 11 of the entities, then 18 to 35 of the triggers.
        for (int size : sizes) {
            const std::vector<uint8_t>& from = size < 0 ? t : e;
            size_t& at = size < 0 ? ti : ei;
            const size_t n = size_t(size < 0 ? -size : size);
            if (at + n > from.size()) throw LevelSetError(file + ": a record is not the size the game reads");
            out.insert(out.end(), from.begin() + ptrdiff_t(at), from.begin() + ptrdiff_t(at + n));
            at += n;
        }
        // Bytes left over mean that a writer made a record longer than the size table says, which
        // would put every later record out of step.
        if (ti != t.size() || ei != e.size())
            throw LevelSetError(file + ": a record is not the size the game reads");
        return out;
    }

    RecordFields fields_;
    std::filesystem::path folder_;
    std::string file_;
    // A reference to the caller's list, which must outlive this object.
    const std::vector<int>& tileCounts_;
    bool ownMaps_ = false;
    std::optional<std::string> ownBackground_;
    // Stays empty unless the level is written with its own maps.
    std::vector<std::string> ownChunks_;
    int level_ = 0, spriteSlots_ = 0, backSlot_ = 0, mapSlot_ = 0;
    std::vector<int> sections_;
    std::vector<Layer> chunks_;
    // One element per chunk, in the same order as the chunks.
    std::vector<std::optional<std::filesystem::path>> objectFiles_;
    std::vector<Mode1PackEntry> out_;
};

TypedArraySource aimTable(const Json& source, const std::string& where) {
    // Exactly one key is allowed, because that key alone decides the element width of the whole
    // table.
    if (!source.is_object() || source.size() != 1)
        throw LevelSetError(where + ": an aim table is { \"bytes\" | \"shorts\" | \"ints\": [...] }");
    const std::string key = source.begin().key();
    const Json& values = source.begin().value();
    TypedArraySource a;
    if (key == "bytes")
        a.kind = 0;
    else if (key == "shorts")
        a.kind = 1;
    else if (key == "ints")
        a.kind = 2;
    else
        throw LevelSetError(where + ": an aim table is { \"bytes\" | \"shorts\" | \"ints\": [...] }");
    if (!values.is_array()) throw LevelSetError(where + ": \"" + key + "\" must be an array of numbers");
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string at = where + " element " + std::to_string(i);
        if (!values[i].is_number_integer()) throw LevelSetError(at + " is not an integer");
        const int64_t v = values[i].get<int64_t>();
        // The limits follow the element kind: 128 is refused in "bytes" but fits in "shorts".
        const int64_t low = a.kind == 0 ? -128 : a.kind == 1 ? -32768 : INT32_MIN;
        const int64_t high = a.kind == 0 ? 127 : a.kind == 1 ? 32767 : INT32_MAX;
        if (v < low || v > high)
            throw LevelSetError(at + " " + std::to_string(v) + " does not fit a " +
                                key.substr(0, key.size() - 1));
        a.values.push_back(v);
    }
    return a;
}

} // namespace

bool isMode1LevelSource(const Json& source) {
    if (!source.is_object()) return false;
    const auto it = source.find("playMode");
    // A missing mode counts as mode 0. Anything present other than the integer 0, even a string or
    // a 2, counts as mode 1, so that the level reader meets the bad value and reports it.
    return it != source.end() && !(it->is_number_integer() && it->get<int>() == 0);
}

std::vector<Mode1PackEntry> mode1LevelEntries(const Json& source, const std::filesystem::path& file,
                                              const std::vector<int>& tileCounts, bool ownMaps) {
    // The temporary object lasts until the end of this statement, so the reference it keeps to the
    // tile counts holds for the whole run.
    return Mode1Level(source, file, tileCounts, ownMaps).write();
}

std::vector<Mode1PackEntry>
mode1SharedEntries(RecordFields& set, const std::filesystem::path& folder, bool anyMode1Level,
                   bool withLevel6, const std::string& program,
                   const std::function<std::vector<uint8_t>(int slot)>& placeholder) {
    std::vector<Mode1PackEntry> out;
    const Json* sprites = set.raw("mode1Sprites");
    const auto background = set.text("mode1Background");
    const Json* aim = set.raw("mode1AimTables");
    // A set with no play-mode-1 level and none of the three keys gets no shared entries. A single
    // one of the keys is enough to make the background and the aim tables required.
    if (!sprites && !background && !aim && !anyMode1Level) return out;
    if (!background) set.fail("a play-mode-1 level needs \"mode1Background\", the background sprite");
    if (!aim || !aim->is_array() || aim->size() != size_t(kMode1AimTables))
        set.fail("a play-mode-1 level needs \"mode1AimTables\", an array of 6 aim tables");

    // kelvra_qvga's load reads its slots from the entries of their own numbers, and its sprites are
    // half size.
    const bool qvga = program == programName(PoolNumbering::qvga);
    // The slot table turned around, since sources name entries while placeholders need slots: slot
    // 3 sits in entry 6, so 6 leads back to 3.
    std::map<int, int> slotOfEntry;
    for (const auto& [slot, entry] : spriteEntriesBySlot())
        slotOfEntry[entry] = slot;
    if (withLevel6) slotOfEntry[kLevel6Entry] = kLevel6Slot;
    if (qvga) {
        // Drops the numbering built above, including the level 6 entry, which is why that slot is
        // added again below under its own number.
        slotOfEntry.clear();
        for (int slot : qvgaFirstPackSlots())
            slotOfEntry[slot] = slot;
        if (withLevel6) slotOfEntry[kLevel6Slot] = kLevel6Slot;
    }
    // One list of entries for kelvra_vga, or one per program in its own numbering.
    std::string where = set.where() + ": \"mode1Sprites\"";
    // The presence of a program's name as a key tells the form with one list per program from a
    // plain list of entries.
    if (sprites && sprites->is_object() &&
        (sprites->contains(programName(PoolNumbering::vga)) ||
         sprites->contains(programName(PoolNumbering::qvga)))) {
        const auto it = sprites->find(program);
        if (it == sprites->end()) set.fail("\"mode1Sprites\" gives no entries of " + program);
        // From here on only this program's list is seen, and the loop below need not know which
        // form was given.
        sprites = &*it;
        where += " of " + program;
    } else if (sprites && qvga) {
        set.fail(
            "\"mode1Sprites\" numbers kelvra_vga's entries: give { \"kelvra_vga\": {...}, \"kelvra_qvga\": "
            "{...} }, each in its program's entries");
    }
    std::map<int, std::filesystem::path> drawn;
    if (sprites) {
        if (!sprites->is_object()) set.fail("\"mode1Sprites\" maps pack entries to sprite descriptions");
        for (const auto& [key, value] : sprites->items()) {
            const std::string at = where + " entry " + key;
            // The digit and length tests come before the conversion, so std::stoi gets a number of
            // at most three digits and cannot throw.
            if (key.empty() || key.find_first_not_of("0123456789") != std::string::npos || key.size() > 3 ||
                !slotOfEntry.count(std::stoi(key)))
                throw LevelSetError(at + ": the play-mode-1 load reads no such entry");
            if (!value.is_string()) throw LevelSetError(at + ": must be a sprite description's path");
            drawn[std::stoi(key)] = folder / value.get<std::string>();
        }
    }
    // Goes through the entries the load reads, not through those the source gives, so each one is
    // written: from its description where there is one, otherwise as a placeholder for its slot.
    for (const auto& [entry, slot] : slotOfEntry) {
        const auto it = drawn.find(entry);
        out.push_back(
            {kPoolMode1Sprites, entry,
             it == drawn.end() ? placeholder(slot) : encodeSprite(loadSpriteDescription(it->second, qvga)),
             set.where() + ": play-mode-1 sprite entry " + std::to_string(entry)});
    }
    // The background has no placeholder; its absence was refused above.
    out.push_back({kPoolMode1Background, 0, encodeSprite(loadSpriteDescription(folder / *background, qvga)),
                   (folder / *background).string()});
    for (size_t i = 0; i < aim->size(); ++i) {
        const std::string at = set.where() + ": aim table " + std::to_string(i);
        // The position in the array is the entry number, so the order of the tables in the source
        // matters.
        out.push_back({kPoolMode1AimTables, int(i), encodeTypedArray(aimTable((*aim)[i], at)), at});
    }
    return out;
}

} // namespace kelvra::tools
