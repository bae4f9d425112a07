/*
 * Converts a level's JSON sources (trigger records, event sequences, entities and feature lists)
 * into byte streams. RecordFields reads one record: it notes the keys asked for, tests ranges,
 * resolves ids and applies scale rules, and done() then rejects keys that were not asked for.
 * IdTable maps textual ids to numbers. Triggers name sequences while sequences name triggers and
 * entities, so the id tables are built apart from the writers: sequenceIds comes before
 * triggerDataBytes and entityLayerBytes, triggerRecordIds and entityRecordIds before
 * eventChunkBytes.
 */
#include "tools/lib/LevelRecords.h"

#include "tools/lib/JsonText.h"
#include "tools/lib/LevelObjectRecords.h"
#include "tools/lib/LevelScale.h"

#include <array>
#include <fstream>
#include <iterator>

namespace kelvra::tools {

std::string ReadLevelSourceText(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as stored, with no line-end translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LevelSetError("cannot open " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Malformed text and repeated keys both leave as LevelSetError with the file name in front, so a
// caller has one type to catch for either.
nlohmann::json ReadLevelSourceJson(const std::filesystem::path& file) {
    try {
        return ParseJsonText(ReadLevelSourceText(file));
    } catch (const nlohmann::json::parse_error& error) {
        throw LevelSetError(file.string() + ": not valid JSON: " + error.what());
    } catch (const JsonDuplicateKey& error) {
        throw LevelSetError(file.string() + ": " + error.what());
    }
}

namespace {

using Json = nlohmann::json;

// Low byte first: 300 is appended as 2C 01 and -2 as FE FF.
void put16(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Tests nothing; the value is expected to have passed RecordFields::value. s8 and u8 share a
// branch because the mask gives the same byte for -1 and 255.
void put(std::vector<uint8_t>& out, FieldType type, int v) {
    if (type == FieldType::s16)
        put16(out, v);
    else
        out.push_back(static_cast<uint8_t>(v & 0xFF));
}

// Bounds are inclusive. s16 leaves the switch for the return at the end, which also gives the
// function a result on every path.
std::pair<int, int> rangeOf(FieldType type) {
    switch (type) {
    case FieldType::s8:
        return {-128, 127};
    case FieldType::u8:
        return {0, 255};
    case FieldType::s16:
        break;
    }
    return {-32768, 32767};
}

// A field of a fixed record layout, written in layout order.
struct Field {
    const char* key;
    FieldType type;
};

constexpr FieldType S8 = FieldType::s8;
constexpr FieldType U8 = FieldType::u8;
constexpr FieldType S16 = FieldType::s16;

// The order of the list is the byte order, so moving an entry changes the stored format. A key the
// record lacks is written as 0, and without a resolver a text value is refused.
void putFields(std::vector<uint8_t>& out, RecordFields& fields, std::initializer_list<Field> layout,
               const RecordFields::Resolver& resolve = {}) {
    for (const Field& f : layout)
        put(out, f.type, fields.value(f.key, f.type, 0, resolve));
}

// Bytes the loaders pass over: "bytes", exactly `count` of them, each 0..255 or -128..-1.
void putPassedBytes(std::vector<uint8_t>& out, RecordFields& fields, size_t count) {
    const Json* list = fields.raw("bytes");
    // Zeros stand in for a list that is left out, so the record keeps its length either way.
    if (!list) {
        out.insert(out.end(), count, 0);
        return;
    }
    if (!list->is_array() || list->size() != count)
        fields.fail("\"bytes\" must be an array of " + std::to_string(count) + " bytes");
    for (const Json& b : *list) {
        // Compared as 64-bit numbers, before the value is narrowed. Both -1 and 255 are accepted
        // and both are stored as FF.
        if (!b.is_number_integer() || b.get<int64_t>() < -128 || b.get<int64_t>() > 255)
            fields.fail("\"bytes\" holds a value that is not a byte");
        out.push_back(static_cast<uint8_t>(b.get<int>() & 0xFF));
    }
}

// A word that may stand in for passed-over bytes (a step's key tick, the target word of a track of type
// 2 or 3): written after `lead` zero bytes when given, else the "bytes" are.
void putWordOrBytes(std::vector<uint8_t>& out, RecordFields& fields, const char* key, size_t lead,
                    const RecordFields::Resolver& resolve = {}) {
    // Either form takes lead + 2 bytes, so what follows stays in place. With a lead of 1, a target
    // of 5 is written as 00 05 00, the same as "bytes": [0, 5, 0].
    if (fields.raw(key)) {
        if (fields.raw("bytes")) fields.fail("give \"" + std::string(key) + "\" or \"bytes\", not both");
        out.insert(out.end(), lead, 0);
        put16(out, fields.value(key, S16, std::nullopt, resolve));
        return;
    }
    putPassedBytes(out, fields, lead + 2);
}

// Trigger kinds whose parameter names another record of the trigger data, and the kinds it may name.
const std::map<int, std::set<std::string>>& recordParamKinds() {
    // An empty set sets no limit, so triggers of kind 18 and 19 may name a record of any type. A
    // kind missing here takes a sequence name if takesSequence agrees, and otherwise a number
    // only.
    static const std::map<int, std::set<std::string>> kinds = {
        {2, {"camera-zone"}},
        {26, {"camera-zone"}},
        {11, {"camera-bounds"}},
        {17, {"scripted-event"}},
        {6, {"trigger"}},
        {18, {}},
        {19, {}},
    };
    return kinds;
}

// Trigger kinds whose parameter is a sequence id.
bool takesSequence(int kind) {
    return kind == 3 || kind == 4 || kind == 14 || kind == 22;
}

struct TriggerType {
    const char* name;
    int code;
};

// The code becomes the first word of the stored record, and triggerDataBytes switches on it. A
// type added here needs a case there, or the default branch writes it in the auxiliary layout.
constexpr std::array<TriggerType, 5> kTriggerTypes{{
    {"trigger", 31},
    {"camera-zone", 33},
    {"camera-bounds", 52},
    {"scripted-event", 69},
    {"auxiliary", 70},
}};

int triggerTypeCode(RecordFields& fields) {
    // text() throws when a required key is missing, so the optional holds a value here.
    const std::string type = *fields.text("type", true);
    for (const TriggerType& t : kTriggerTypes)
        if (type == t.name) return t.code;
    fields.fail("unknown record type \"" + type +
                "\" (trigger, camera-zone, camera-bounds, scripted-event, auxiliary)");
}

// The entity record layouts after the type byte and the id: field name and stored type, in byte order;
// "-" is a byte no initialiser reads.
struct EntityLayout {
    // An inclusive span of types that share one layout. The spans in the table do not overlap, so
    // a type matches at most one entry; entityLayerBytes would take the last match if they did.
    int firstType, lastType;
    std::vector<Field> fields;
};

// Also serves as the list of accepted types, since entityLayerBytes refuses a type without an
// entry. Adding or resizing a field shifts the bytes of all fields after it in that record.
const std::vector<EntityLayout>& entityLayouts() {
    static const std::vector<EntityLayout> layouts = {
        {7, 7, {{"x", S16}, {"y", S16}}},
        {8,
         8,
         {{"x", S16},
          {"y", S16},
          {"subKind", S8},
          {"word3", S16},
          {"word4", S16},
          {"word5", S16},
          {"word6", S16},
          {"word7", S16},
          {"word8", S16},
          {"word9", S8}}},
        {22, 22, {{"x", S16}, {"y", S16}, {"speedX", S16}, {"speedY", S16}, {"word0", S16}}},
        {26, 26, {{"x", S16}, {"y", S16}, {"patrol", S16}, {"layer", S8}}},
        {37, 37, {{"x", S16}, {"y", S16}, {"word0", S16}, {"word1", S16}}},
        {40, 42, {{"x", S16}, {"y", S16}, {"patrol", S16}, {"word4", S8}}},
        {46,
         46,
         {{"x", S16},
          {"y", S16},
          {"-", S16},
          {"event", S8},
          {"word5", S8},
          {"word6", S8},
          {"section", S8},
          {"sprite", S8},
          {"word7", S8},
          {"word8", S8},
          {"word9", S8}}},
        {48,
         48,
         {{"word3", S16},
          {"word4", S16},
          {"event", S8},
          {"section", S8},
          {"sprite", S8},
          {"word5", S8},
          {"word6", S8}}},
        {57,
         57,
         {{"x", S16},
          {"y", S16},
          {"word0", S8},
          {"section", S8},
          {"sprite", S8},
          {"word1", S8},
          {"word2", S8}}},
        {75,
         85,
         {{"x", S16},
          {"y", S16},
          {"word4", S8},
          {"-", S8},
          {"event", S8},
          {"word5", S8},
          {"word6", S8},
          {"section", S8},
          {"word7", S8}}},
        {91, 91, {{"x", S16}, {"y", S16}}},
        {92, 92, {{"x", S16}, {"y", S16}, {"word0", S16}, {"word1", S16}}},
        // A pick-up: x, y and its kind (0 = chosen at random), no id.
        {30, 30, {{"x", S16}, {"y", S16}, {"kind", U8}}},
    };
    return layouts;
}

// Looks up a key without throwing: an absent key and a value that is not an object both give null.
// The pointer refers into object and lasts no longer than it does.
const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The commands that move to a point carry it as two 16-bit words, x then y: scaled as lengths.
void scalePointOperands(std::vector<uint8_t>& out, size_t start, int code, const std::string& where) {
    // Works in place on the four bytes from start, so the operand count has to be tested before
    // the call. A command without a scale rule is left untouched.
    const std::string kind = "command " + std::to_string(code);
    if (!levelScaleRules().count(kind)) return;
    for (const auto& [field, at] : {std::pair{"x", start}, std::pair{"y", start + 2}}) {
        // Joining the bytes gives an unsigned number, and the cast restores the sign: FE FF is
        // 65534 before it and -2 after. Without it a small negative coordinate would be scaled as
        // a large positive one.
        const int16_t v = static_cast<int16_t>(out[at] | out[at + 1] << 8);
        const int scaled = scaledLevelValue(kind, field, v, where);
        out[at] = static_cast<uint8_t>(scaled & 0xFF);
        out[at + 1] = static_cast<uint8_t>((scaled >> 8) & 0xFF);
    }
}

// Counts "id" keys whatever their value, which lets entityLayerBytes apply its limit before it
// numbers anything.
int entityIdCount(const Json& records) {
    int count = 0;
    for (const Json& r : records)
        if (r.is_object() && r.contains("id")) ++count;
    return count;
}

} // namespace

// Refusing anything but an object here lets the other methods search record_ without testing its
// type again.
RecordFields::RecordFields(const Json& record, std::string where)
    : record_(record), where_(std::move(where)) {
    if (!record_.is_object()) fail("a record must be a JSON object");
}

int RecordFields::value(const std::string& key, FieldType type, std::optional<int> fallback,
                        const Resolver& resolve) {
    const auto [low, high] = rangeOf(type);
    return value(key, low, high, fallback, resolve);
}

// The steps run in a fixed order: note the key, use the fallback if it is absent, resolve a text
// id, test the range, then scale. The range test therefore sees the number the source gives, not
// the scaled one.
int RecordFields::value(const std::string& key, int low, int high, std::optional<int> fallback,
                        const Resolver& resolve) {
    read_.insert(key);
    const auto it = record_.find(key);
    if (it == record_.end()) {
        if (!fallback) fail("\"" + key + "\" is missing");
        // The fallback is returned without a range test or scaling, but the rule is asked for all
        // the same, so the check does not depend on whether a source happens to give the key.
        if (!kind_.empty()) requireLevelScaleRule(kind_, key, where_);
        return *fallback;
    }
    int64_t v = 0;
    if (it->is_string()) {
        // An id is accepted only where the caller passed a resolver and that resolver knows the
        // key. No resolver and a resolver that returns nullopt end in the same refusal.
        const std::optional<int> number = resolve ? resolve(key, it->get<std::string>()) : std::nullopt;
        if (!number) fail("\"" + key + "\" must be a number, not an id");
        v = *number;
    } else if (it->is_number_integer()) {
        v = it->get<int64_t>();
    } else {
        fail("\"" + key + "\" must be an integer");
    }
    // The value is still 64 bits wide here, so 70000 in an s16 field is refused rather than
    // wrapping to 4464.
    if (v < low || v > high)
        fail("\"" + key + "\" " + std::to_string(v) + " does not fit its field (" + std::to_string(low) +
             ".." + std::to_string(high) + ")");
    // A record without a kind is not scaled. Sequences, tracks, steps and commands are read that
    // way, and the coordinates among command operands are scaled by scalePointOperands instead.
    if (!kind_.empty()) return scaledLevelValue(kind_, key, static_cast<int>(v), where_);
    return static_cast<int>(v);
}

// An absent optional key gives nullopt, but a key that is present and not a string is refused even
// when it is optional.
std::optional<std::string> RecordFields::text(const std::string& key, bool required) {
    read_.insert(key);
    const auto it = record_.find(key);
    if (it == record_.end()) {
        if (required) fail("\"" + key + "\" is missing");
        return std::nullopt;
    }
    if (!it->is_string()) fail("\"" + key + "\" must be a string");
    return it->get<std::string>();
}

// For values the caller checks itself, such as arrays. The key counts as read even when null is
// returned.
const Json* RecordFields::raw(const std::string& key) {
    read_.insert(key);
    const auto it = record_.find(key);
    return it == record_.end() ? nullptr : &*it;
}

// Has to follow the last value(), text() or raw() call for the record, because a key read later
// would be reported as unknown. It also catches a key that belongs to another variant of the
// record, such as "frame" on an animated decoration.
void RecordFields::done() const {
    for (const auto& [key, value] : record_.items())
        if (!read_.count(key)) fail("unknown field \"" + key + "\"");
}

void RecordFields::fail(const std::string& what) const {
    throw LevelSetError(where_ + ": " + what);
}

// Runs before the record is known to be an object, hence the test. The index counts from 0, while
// the numbers stored for trigger records and points count from 1.
std::string recordName(const std::string& file, size_t index, const Json& record) {
    std::string name = file + ": record " + std::to_string(index);
    if (record.is_object())
        if (const auto it = record.find("id"); it != record.end() && it->is_string())
            name += " ('" + it->get<std::string>() + "')";
    return name;
}

const Json& recordList(const Json* list, const std::string& where) {
    // A default Json is null, which the other overload treats as an empty list, so an absent key
    // means no records.
    static const Json none;
    return recordList(list ? *list : none, where);
}

const Json& recordList(const Json& list, const std::string& where) {
    // Static because a reference to it is returned and has to outlive the call.
    static const Json empty = Json::array();
    if (list.is_null()) return empty;
    if (!list.is_array()) throw LevelSetError(where + ": must be an array of records");
    return list;
}

void IdTable::add(const std::string& id, int number, const std::string& kind, const std::string& where) {
    if (id.empty()) throw LevelSetError(where + ": an id must not be empty");
    // emplace refuses an id that is taken whatever its kind, so a trigger and a camera-zone in one
    // table cannot share an id.
    if (!ids.emplace(id, Entry{number, kind}).second)
        throw LevelSetError(where + ": the id '" + id + "' is already taken");
}

// An empty kinds set accepts any record. Otherwise the kind must be listed: asking for a
// "camera-zone" with the id of a trigger fails with a message that gives both kinds.
int IdTable::find(const std::string& id, const std::set<std::string>& kinds, const std::string& where) const {
    const auto it = ids.find(id);
    if (it == ids.end()) throw LevelSetError(where + ": the id '" + id + "' names no record");
    if (!kinds.empty() && !kinds.count(it->second.kind)) {
        std::string wanted;
        for (const auto& k : kinds)
            wanted += (wanted.empty() ? "" : " or ") + k;
        throw LevelSetError(where + ": '" + id + "' is a " + it->second.kind + ", not a " + wanted);
    }
    return it->second.number;
}

// A pass of its own over the list, so that a record may refer to one further down. The number is
// the position plus one and counts records without an id too: if only the third record has one,
// its number is 3. triggerDataBytes writes the same i + 1, and the two must stay in step.
IdTable triggerRecordIds(const Json& records, const std::string& file) {
    IdTable table;
    const Json& list = recordList(records, file);
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = recordName(file, i, list[i]);
        RecordFields fields(list[i], where);
        // Called for its check alone, so that an unknown type is refused before its text is stored
        // as the kind.
        triggerTypeCode(fields);
        if (const auto id = fields.text("id"))
            table.add(*id, static_cast<int>(i) + 1, *fields.text("type"), where);
    }
    // The numbers are stored as signed 16-bit words, and the last record allowed gets 32767.
    if (list.size() > 32767) throw LevelSetError(file + ": more than 32767 records");
    return table;
}

// Unlike trigger records, a sequence carries its own number, and its name is optional. The numbers
// go into a separate set because the table itself only notices repeated names.
IdTable sequenceIds(const Json& events, const std::string& file) {
    IdTable table;
    // A level without events gives an empty table, in which looking up any sequence name fails.
    if (events.is_null()) return table;
    if (!events.is_object()) throw LevelSetError(file + ": an event source is an object with \"sequences\"");
    const Json& list = recordList(member(events, "sequences"), file + ": \"sequences\"");
    std::set<int> numbers;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = file + ": sequence " + std::to_string(i);
        RecordFields fields(list[i], where);
        const int id = fields.value("id", S16, std::nullopt);
        if (!numbers.insert(id).second)
            fields.fail("the sequence id " + std::to_string(id) + " is already taken");
        if (const auto name = fields.text("name")) table.add(*name, id, "sequence", where);
    }
    return table;
}

// Writes each record as type code, number and the fields of its type, with no length: trigger and
// camera-zone take 18 bytes, camera-bounds and scripted-event 12, auxiliary 8. triggerRecordIds
// runs first, so unknown types, repeated ids and an oversized list throw before a byte is written.
std::vector<uint8_t> triggerDataBytes(const Json& records, const std::string& file,
                                      const IdTable& sequences) {
    const IdTable ids = triggerRecordIds(records, file);
    const Json& list = recordList(records, file);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = recordName(file, i, list[i]);
        RecordFields fields(list[i], where);
        // Asked for so that done() accepts the key; the number behind it was settled by
        // triggerRecordIds.
        fields.text("id");
        const int code = triggerTypeCode(fields);
        fields.as(*fields.text("type"));
        put16(out, code);
        put16(out, static_cast<int>(i) + 1);
        switch (code) {
        case 31: {
            putFields(out, fields, {{"x", S16}, {"y", S16}, {"width", S16}, {"height", S16}});
            // Needed before "param" is read, since the resolver chooses by kind which table an id
            // is looked up in.
            const int kind = fields.value("kind", S16, std::nullopt);
            const auto refs = recordParamKinds().find(kind);
            const RecordFields::Resolver resolve = [&](const std::string&,
                                                       const std::string& id) -> std::optional<int> {
                // For example, an id given to kind 26 must name a camera-zone and one given to
                // kind 14 a sequence, while kind 5 gets nullopt, which value() turns into an
                // error.
                if (refs != recordParamKinds().end()) return ids.find(id, refs->second, where);
                if (takesSequence(kind)) return sequences.find(id, {}, where);
                return std::nullopt;
            };
            put16(out, kind);
            put16(out, fields.value("param", S16, 0, resolve));
            put16(out, fields.value("extra", S16, 0));
            break;
        }
        case 33:
            putFields(out, fields,
                      {{"x", S16},
                       {"y", S16},
                       {"xValue", S16},
                       {"xSpeed", S16},
                       {"yValue", S16},
                       {"ySpeed", S16},
                       {"presetFrame", S16}});
            break;
        case 52:
            putFields(out, fields, {{"left", S16}, {"top", S16}, {"width", S16}, {"height", S16}});
            break;
        case 69:
            putFields(
                out, fields,
                {{"x", S16}, {"y", S16}, {"action", S8}, {"param1", S8}, {"param2", S8}, {"param3", S8}});
            break;
        // Reached by code 70 alone, as the other codes triggerTypeCode can return have cases of
        // their own.
        default:
            putFields(out, fields, {{"value1", S8}, {"value2", S8}, {"value3", S8}, {"value4", S8}});
            break;
        }
        fields.done();
    }
    return out;
}

// Counts bytes, not values, so a 16-bit operand makes two. A code without a case takes none, and
// eventChunkBytes then refuses operands given with it.
int commandOperandCount(int code) {
    switch (code) {
    case 11:
    case 12:
    case 21:
    case 23:
    case 24:
    case 31:
    case 41:
    case 43:
    case 44:
        return 4;
    case 22:
    case 32:
    case 42:
        return 1;
    case 34:
    case 35:
    case 36:
        // Gives 4, 6 and 8 bytes for codes 34, 35 and 36.
        return 4 + 2 * (code - 34);
    case 37:
    case 38:
    case 39:
        // Gives 2, 4 and 6 bytes for codes 37, 38 and 39.
        return 2 + 2 * (code - 37);
    case 101:
    case 103:
    case 105:
        return 4;
    case 102:
        return 2;
    case 104:
        return 3;
    case 106:
    case 107:
    case 108:
    case 110:
    case 111:
        return 1;
    case 112:
    case 113:
        return 8;
    default:
        return 0;
    }
}

// Writes nested lists, each count ahead of its elements: sequences, tracks, steps, commands. The
// step count takes two bytes and the others one. Null events give the single byte 0. Without an
// entity table, tracks can give their target as a number only.
std::vector<uint8_t> eventChunkBytes(const Json& events, const std::string& file,
                                     const IdTable& triggerRecords, const IdTable* entities) {
    sequenceIds(events, file); // refuses repeated ids and names
    const Json& list = recordList(member(events, "sequences"), file);
    // The count goes into one byte, and up to 127 it reads the same whether taken as signed or
    // unsigned.
    if (list.size() > 127) throw LevelSetError(file + ": more than 127 sequences");
    std::vector<uint8_t> out{static_cast<uint8_t>(list.size())};
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = file + ": sequence " + std::to_string(i);
        RecordFields sequence(list[i], where);
        sequence.text("name");
        put16(out, sequence.value("id", S16, std::nullopt));
        const Json& tracks = recordList(sequence.raw("tracks"), where + ": \"tracks\"");
        if (tracks.size() > 127) sequence.fail("more than 127 tracks");
        out.push_back(static_cast<uint8_t>(tracks.size()));
        putPassedBytes(out, sequence, 2);
        // raw() has already marked "tracks" as read, so the sequence can be closed before its
        // tracks are written.
        sequence.done();
        for (size_t t = 0; t < tracks.size(); ++t) {
            const std::string trackWhere = where + " track " + std::to_string(t);
            RecordFields track(tracks[t], trackWhere);
            const int type = track.value("type", S8, std::nullopt);
            out.push_back(static_cast<uint8_t>(type & 0xFF));
            // An entity track may name its entity by the id of its record in the entity layer.
            const RecordFields::Resolver entity = [&](const std::string&,
                                                      const std::string& id) -> std::optional<int> {
                // A track of type 3, or a call without an entity table, gets nullopt, so "target"
                // must be a number there.
                if (type != 2 || !entities) return std::nullopt;
                return entities->find(id, {"entity"}, trackWhere);
            };
            // These two types store three bytes after the type byte, the others one. On another
            // type "target" is never asked for, so done() refuses it.
            if (type == 2 || type == 3)
                putWordOrBytes(out, track, "target", 1, entity);
            else
                putPassedBytes(out, track, 1);
            const Json& steps = recordList(track.raw("steps"), trackWhere + ": \"steps\"");
            if (steps.size() > 32767) track.fail("more than 32767 steps");
            put16(out, static_cast<int>(steps.size()));
            track.done();
            for (size_t s = 0; s < steps.size(); ++s) {
                const std::string stepWhere = trackWhere + " step " + std::to_string(s);
                RecordFields step(steps[s], stepWhere);
                // Two bytes in either form, as there is no lead.
                putWordOrBytes(out, step, "time", 0);
                const Json& commands = recordList(step.raw("commands"), stepWhere + ": \"commands\"");
                if (commands.size() > 127) step.fail("more than 127 commands");
                out.push_back(static_cast<uint8_t>(commands.size()));
                step.done();
                for (size_t c = 0; c < commands.size(); ++c) {
                    const std::string commandWhere = stepWhere + " command " + std::to_string(c);
                    RecordFields command(commands[c], commandWhere);
                    const int code = command.value("code", S8, std::nullopt);
                    out.push_back(static_cast<uint8_t>(code & 0xFF));
                    const Json* operands = command.raw("operands");
                    // Declared in the loop body so that it lives as long as the pointer that may
                    // refer to it.
                    const Json none = Json::array();
                    if (!operands) operands = &none;
                    if (!operands->is_array()) command.fail("\"operands\" must be an array");
                    const size_t wanted = static_cast<size_t>(commandOperandCount(code));
                    const size_t start = out.size();
                    for (const Json& operand : *operands) {
                        int v = 0;
                        // A bare number stands for one byte, so a 16-bit operand is wrapped in an
                        // object: 5 gives 05, while {"word": 5} gives 05 00.
                        if (operand.is_object()) {
                            const auto word = operand.find("word");
                            if (operand.size() != 1 || word == operand.end() || !word->is_number_integer() ||
                                word->get<int64_t>() < -32768 || word->get<int64_t>() > 32767)
                                command.fail("a word operand is { \"word\": -32768..32767 }");
                            put16(out, word->get<int>());
                            continue;
                        }
                        if (operand.is_string()) {
                            // The empty set lets an operand name a trigger record of any type. The
                            // number has to fit one byte, so records after the 255th cannot be
                            // named here.
                            v = triggerRecords.find(operand.get<std::string>(), {}, commandWhere);
                            if (v > 255)
                                command.fail("the record id of '" + operand.get<std::string>() +
                                             "' does not fit in a byte");
                        } else if (operand.is_number_integer() && operand.get<int64_t>() >= -128 &&
                                   operand.get<int64_t>() <= 255) {
                            v = operand.get<int>();
                        } else {
                            command.fail("an operand is a byte (-128..255) or a record id");
                        }
                        out.push_back(static_cast<uint8_t>(v & 0xFF));
                    }
                    // Measured on the bytes written, so command 11 takes two words or four single
                    // bytes alike. The test must stay ahead of scalePointOperands, which reads
                    // four bytes from start.
                    if (out.size() - start != wanted)
                        command.fail("command " + std::to_string(code) + " takes " + std::to_string(wanted) +
                                     " operand bytes, not " + std::to_string(out.size() - start));
                    scalePointOperands(out, start, code, commandWhere);
                    command.done();
                }
            }
        }
    }
    return out;
}

// Gives entities the numbers entityLayerBytes will write, counting from 0 and only records that
// have an id and are not pick-ups. For a, a record without id, a pick-up and b, the result is a =
// 0 and b = 1. Both functions count on their own, so a change to the rule in one needs the same
// change in the other.
IdTable entityRecordIds(const Json& records, const std::string& file) {
    IdTable table;
    int next = 0;
    const Json& list = recordList(records, file);
    for (size_t i = 0; i < list.size(); ++i) {
        const Json* id = member(list[i], "id");
        // Pick-ups take no id; entityLayerBytes refuses one there, and a malformed id, itself.
        if (!id || !id->is_string() || member(list[i], "type") == nullptr || *member(list[i], "type") == 30)
            continue;
        table.add(id->get<std::string>(), next++, "entity", recordName(file, i, list[i]));
    }
    return table;
}

// Returns the slot a type is drawn from, or -1 if it has none here. subKind matters for type 8
// alone and spriteField for 46, 48 and 57, so other types may pass any value for them.
int entitySpriteSlot(int type, int subKind, int spriteField) {
    switch (type) {
    case 8:
        return subKind == 0 || subKind == 3 || subKind == 5 ? 1 : 24;
    case 22:
        return 4;
    case 26:
        return 3;
    case 37:
        return 20;
    case 40:
    case 41:
    case 42:
        return 25;
    case 46:
    case 48:
    case 57:
        return spriteField;
    case 90:
        return 29;
    case 91:
        return 38;
    case 92:
        return 39;
    default:
        return type >= 75 && type <= 85 ? 6 : -1;
    }
}

// Writes each entity as a type byte, a 16-bit id and the fields of its layout; a pick-up goes
// without the id. A null loadedSlots turns the slot test off.
std::vector<uint8_t> entityLayerBytes(const Json& records, const std::string& file, const IdTable& sequences,
                                      const std::set<int>* loadedSlots) {
    const Json& list = recordList(records, file);
    // The game files entities by id in a short[256].
    constexpr int kMaxEntityIds = 256;
    // Ids run from 0, so 256 of them end at 255, the last index of that array. Entities without an
    // id do not count towards the limit.
    if (entityIdCount(list) > kMaxEntityIds)
        throw LevelSetError(file + ": more than 256 entities with an id");
    // Serves only to refuse an id given twice; tracks that name an entity are resolved through the
    // table of entityRecordIds.
    IdTable ids;
    int next = 0;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = recordName(file, i, list[i]);
        RecordFields fields(list[i], where);
        // Read before as() names the kind, so the type is not put through the scale rules, and the
        // kind can be built from it.
        const int type = fields.value("type", S8, std::nullopt);
        const EntityLayout* layout = nullptr;
        for (const EntityLayout& l : entityLayouts())
            if (type >= l.firstType && type <= l.lastType) layout = &l;
        if (!layout)
            fields.fail("no entity record of type " + std::to_string(type) + " is read from level data");
        fields.as("entity " + std::to_string(type));
        out.push_back(static_cast<uint8_t>(type & 0xFF));
        if (type == 30) {
            if (fields.raw("id")) fields.fail("a pick-up record has no id");
        } else if (const auto id = fields.text("id")) {
            ids.add(*id, next, "entity", where);
            put16(out, next++);
        } else {
            // Fills the id word without using up a number, so next grows by one for each id given.
            put16(out, -1);
        }
        const RecordFields::Resolver resolve = [&](const std::string& key,
                                                   const std::string& id) -> std::optional<int> {
            // "event" is a signed byte in the layouts that have it, so a sequence named here also
            // needs a number of at most 127; a larger one fails the range test in value().
            if (key != "event") return std::nullopt;
            return sequences.find(id, {}, where);
        };
        // Keeps the values for the slot test after the loop. Reading a field the layout lacks
        // gives 0 there, which entitySpriteSlot ignores for that type.
        std::map<std::string, int> values;
        for (const Field& f : layout->fields) {
            if (std::string(f.key) == "-") {
                // Written without asking fields, so a source that gives a key "-" is refused by
                // done().
                put(out, f.type, 0);
            } else {
                values[f.key] = fields.value(f.key, f.type, 0, resolve);
                put(out, f.type, values[f.key]);
            }
        }
        fields.done();
        // The initialisers take the sprite's frame bounds: a slot the level leaves empty has none.
        const int slot = entitySpriteSlot(type, values["subKind"], values["sprite"]);
        // A negative slot is not tested, as for types 7 and 30. A type 46 entity with "sprite" 6
        // needs 6 in loadedSlots.
        if (loadedSlots && slot >= 0 && !loadedSlots->count(slot))
            fields.fail("type " + std::to_string(type) + " is drawn from feature slot " +
                        std::to_string(slot) + ", which the level's \"featureSlots\" do not load");
    }
    return out;
}

// Writes one feature's records, the name choosing the layout. Points are numbered in a first pass,
// so one can name another that comes later in the list.
std::vector<uint8_t> featureRecordBytes(const std::string& feature, const Json& records,
                                        const std::string& file) {
    const Json& list = recordList(records, file);
    std::vector<uint8_t> out;
    IdTable ids;
    // Link points and path points are named by their ids: numbered 1, 2, ... in record order.
    if (feature == "linkPoints" || feature == "attachZones")
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].is_object() && list[i].value("record", "point") == "point" &&
                list[i].contains("id") && list[i]["id"].is_string())
                ids.add(list[i]["id"].get<std::string>(), static_cast<int>(i) + 1, "point",
                        recordName(file, i, list[i]));
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = recordName(file, i, list[i]);
        RecordFields fields(list[i], where);
        // Scale rules are looked up under the feature's name. Attach zones replace it with a
        // longer one once it is known whether the record is a zone or a point.
        fields.as(feature);
        // -1, -2 and -3 stand for themselves where a path point names the next one.
        const RecordFields::Resolver point = [&](const std::string&,
                                                 const std::string& id) -> std::optional<int> {
            return ids.find(id, {"point"}, where);
        };
        if (feature == "decorations") {
            const std::string type = fields.text("type").value_or("static");
            if (type != "static" && type != "animated")
                fields.fail("a decoration is \"static\" or \"animated\"");
            // This byte tells the two forms apart, and the form also decides which key is read
            // next to "slot": "animation" on a static decoration is refused by done().
            out.push_back(type == "static" ? 19 : 20);
            putFields(out, fields, {{"x", S16}, {"y", S16}});
            out.push_back(static_cast<uint8_t>(fields.value("slot", 0, 4)));
            out.push_back(
                static_cast<uint8_t>(fields.value(type == "static" ? "frame" : "animation", S8) & 0xFF));
            out.push_back(static_cast<uint8_t>(fields.value("set", 0, 4)));
        } else if (feature == "zones") {
            out.push_back(static_cast<uint8_t>(fields.value("code", U8)));
            // Belongs to no field, like the zero that ends the record; with both the record takes
            // 12 bytes.
            out.push_back(0);
            putFields(out, fields,
                      {{"x", S16}, {"y", S16}, {"width", S16}, {"height", S16}, {"parameter", U8}});
            out.push_back(0);
        } else if (feature == "linkPoints") {
            fields.text("id");
            // The same i + 1 that the first pass stored for the id, so a partner given by id
            // matches this word. Without a partner -1 is written.
            put16(out, static_cast<int>(i) + 1);
            putFields(out, fields, {{"x", S16}, {"y", S16}});
            put16(out, fields.value("partner", S16, -1, point));
        } else if (feature == "anchors") {
            // The state is 0 ready or 1 active.
            putFields(out, fields, {{"x", S16}, {"y", S16}, {"parameter", S16}, {"state", S16}});
        } else if (feature == "launchers") {
            putFields(out, fields,
                      {{"x", S16},
                       {"y", S16},
                       {"appearance", S8},
                       {"speed", S16},
                       {"firstDuration", S16},
                       {"secondDuration", S16},
                       {"direction", U8},
                       {"reach", U8}});
        } else if (feature == "attachZones") {
            const std::string record = fields.text("record").value_or("point");
            fields.as(feature + " " + record);
            if (record == "zone") {
                // Fills the word in which a point stores its kind, which is why a point may not
                // use 43. A zone takes 16 bytes and a point 10.
                put16(out, 43);
                putFields(out, fields, {{"word6", S8}, {"word7", S16}, {"word8", S16}, {"word9", S16}});
                put16(out, fields.value("first", S16, -1, point));
                putFields(out, fields, {{"firstDuration", S16}, {"secondDuration", S16}, {"word18", S8}});
            } else if (record == "point") {
                const int kind = fields.value("kind", S16);
                if (kind == 43) fields.fail("a path point's kind must not be 43, the mark of a zone");
                put16(out, kind);
                fields.text("id");
                // Zones count too, since the number is the place in the shared list: a point that
                // follows one zone gets 2.
                put16(out, static_cast<int>(i) + 1);
                putFields(out, fields, {{"x", S16}, {"y", S16}});
                put16(out, fields.value("next", S16, -1, point));
            } else {
                fields.fail("an attach zone record is a \"zone\" or a \"point\"");
            }
        } else if (feature == "pendulums") {
            putFields(out, fields,
                      {{"x", S16},
                       {"y", S16},
                       {"word7", S8},
                       {"mirror", S8},
                       {"phase", S8},
                       {"amplitude", S8},
                       {"speed", S8},
                       {"word12", S8},
                       {"length", S16}});
        } else if (feature == "objects") {
            // Goes through levelObjectRecordBytes so that the 14-byte layout is kept in one place.
            // value() tests the number from the source and that function the scaled one, throwing
            // LevelObjectRecordError rather than LevelSetError.
            LevelObjectRecordSource r;
            r.x = fields.value("x", S16);
            r.y = fields.value("y", S16);
            r.kind = fields.value("kind", S8);
            // The fallback repeats the default in LevelObjectRecordSource, as do those of paramC
            // and attachIndex: value() overwrites the member even when the key is absent.
            r.count = fields.value("count", 0, 255, 1);
            r.halfSpacing = fields.value("halfSpacing", U8);
            r.paramA = fields.value("paramA", S16);
            r.paramB = fields.value("paramB", U8);
            r.paramC = fields.value("paramC", 5, 260, 5);
            r.attachIndex = fields.value("attachIndex", S8, -1);
            r.value = fields.value("value", S16);
            const auto bytes = levelObjectRecordBytes({r});
            out.insert(out.end(), bytes.begin(), bytes.end());
        } else {
            throw LevelSetError(file + ": no feature \"" + feature + "\"");
        }
        fields.done();
    }
    return out;
}

} // namespace kelvra::tools
