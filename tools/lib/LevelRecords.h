#pragma once
// The record formats of a level's data packs, written from JSON records that name each other by
// symbolic ids (strings). Every refusal names the source file and the record.
//
// A record is a JSON object of named fields; a field left out is 0 unless said otherwise. A key no field
// takes, a value its stored field cannot hold and an id that names nothing are refused.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra::tools {

class LevelSetError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A level source file's text, and its JSON (duplicate keys refused); failures are LevelSetErrors naming
// the file.
std::string ReadLevelSourceText(const std::filesystem::path& file);
nlohmann::json ReadLevelSourceJson(const std::filesystem::path& file);

// How a field is stored.
enum class FieldType { s8, u8, s16 };

// The fields of one JSON record, read once each; done() refuses the keys nothing read.
class RecordFields {
  public:
    // Answers the stored number of an id a field names, or throws; nullopt: the field takes no ids.
    using Resolver = std::function<std::optional<int>(const std::string& key, const std::string& id)>;

    RecordFields(const nlohmann::json& record, std::string where);
    // The field's value; fallback when the key is left out (required when there is none).
    int value(const std::string& key, FieldType type, std::optional<int> fallback = 0,
              const Resolver& resolve = {});
    int value(const std::string& key, int low, int high, std::optional<int> fallback = 0,
              const Resolver& resolve = {});
    // A string field (required), or nullopt when left out and optional.
    std::optional<std::string> text(const std::string& key, bool required = false);
    const nlohmann::json* raw(const std::string& key);
    void done() const;
    // Names the record's kind for the half-scale rules (tools/lib/LevelScale.h): from then on, while
    // half scale is on, every value read is scaled by its field's rule.
    void as(std::string kind) { kind_ = std::move(kind); }
    [[noreturn]] void fail(const std::string& what) const;
    const std::string& where() const { return where_; }

  private:
    nlohmann::json record_; // a copy: callers pass temporaries
    std::string where_;
    std::string kind_;
    std::set<std::string> read_;
};

// "file: record N ('id')", the name every refusal starts with.
std::string recordName(const std::string& file, size_t index, const nlohmann::json& record);

// A record list: a JSON array of objects (a missing list is empty). Throws for anything else.
const nlohmann::json& recordList(const nlohmann::json& list, const std::string& where);
const nlohmann::json& recordList(const nlohmann::json* list, const std::string& where);

// Symbolic ids and the numbers they are stored as, with the kind of record each names.
struct IdTable {
    struct Entry {
        int number = 0;
        std::string kind;
    };
    std::map<std::string, Entry> ids;
    // Refuses an id given twice.
    void add(const std::string& id, int number, const std::string& kind, const std::string& where);
    // The id's number; `kinds` empty: any kind. Throws naming `where` for an unknown id or another kind.
    int find(const std::string& id, const std::set<std::string>& kinds, const std::string& where) const;
};

// The ids of the trigger pack's records, numbered 1, 2, ... in record order, every record taking a
// number whether it has an id or not.
IdTable triggerRecordIds(const nlohmann::json& records, const std::string& file);
// Sequence ids of an event source: each sequence's "id" number under its "name" (when it has one).
IdTable sequenceIds(const nlohmann::json& events, const std::string& file);

// The level trigger data: records of "type" "trigger" (31, 18 bytes), "camera-zone" (33, 18),
// "camera-bounds" (52, 12), "scripted-event" (69, 12) and "auxiliary" (70, 8). A trigger's "param"
// may name a record (kinds 2 and 26 a camera zone, 11 camera bounds, 17 a scripted event, 6 a trigger,
// 18 and 19 any record) or a sequence (kinds 3, 4, 14, 22).
std::vector<uint8_t> triggerDataBytes(const nlohmann::json& records, const std::string& file,
                                      const IdTable& sequences);

// The event chunk: { "sequences": [ { "id": 7, "name": "intro", "bytes": [0, 0], "tracks": [
//   { "type": 2, "bytes": [0, 0, 0], "steps": [ { "bytes": [0, 0], "commands": [
//     { "code": 101, "operands": [1, 2, 3, 4] } ] } ] } ] } ] }
// "bytes" are the bytes the loader passes over (a sequence's 2, a track's 1, or 3 for types 2 and 3, a
// step's 2). A step may give its key tick as "time" and a track of type 2 or 3 its target word as
// "target" in place of them; with `entities`, a type-2 track's "target" may be an entity id. An operand is a
// byte, a trigger record id stored as one byte, or { "word": n }, two bytes little-endian. Refuses a command
// whose operand bytes are not its code's count.
std::vector<uint8_t> eventChunkBytes(const nlohmann::json& events, const std::string& file,
                                     const IdTable& triggerRecords, const IdTable* entities = nullptr);
// The operand bytes of a command code.
int commandOperandCount(int code);

// The entity layer: records of "type" (a number), "id" (an entity id, numbered 0.. in record order and
// at most 256 of them) and the type's fields; "event" names a sequence. With `loadedSlots`, an entity
// drawn from a feature sprite slot the level does not load is refused.
std::vector<uint8_t> entityLayerBytes(const nlohmann::json& records, const std::string& file,
                                      const IdTable& sequences, const std::set<int>* loadedSlots = nullptr);
// The entity ids of an entity layer source and the numbers entityLayerBytes stores them as.
IdTable entityRecordIds(const nlohmann::json& records, const std::string& file);
// The feature sprite slot an entity record of a type draws with (type 8 by its sub-kind, types 46, 48
// and 57 by their "sprite" field); -1 for a type without one.
int entitySpriteSlot(int type, int subKind, int spriteField);

// Feature records, one list each: "decorations", "zones", "linkPoints", "anchors", "launchers",
// "attachZones", "pendulums" and "objects" (the level object records of LevelObjectRecords.h).
std::vector<uint8_t> featureRecordBytes(const std::string& feature, const nlohmann::json& records,
                                        const std::string& file);
} // namespace kelvra::tools
