/*
 * Turns the JSON description of interface screens into binary entries made of packed records.
 * loadLayoutScreens reads the source and pulls in screen files, encodeLayoutScreens converts them,
 * and layoutKind packs the result. Conversion takes two passes: readScreen checks the structure
 * and numbers the names, then encodeScreen writes the bytes. The split is needed because the value
 * of a missing link depends on the largest id in the whole pack, which is unknown until the last
 * screen is read. Records point into the JSON passed in, so it has to stay alive and unchanged
 * until encoding ends.
 */
#include "tools/lib/LayoutWriter.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "tools/lib/PackWriter.h"

namespace kelvra::tools {

namespace {

// Ids start at 0, so a screen has room for 128 of them.
constexpr int kMaxId = 127;
constexpr int kMainListScreen = 1;
constexpr int kTouchType = 9;

// S8 and U8 are written alike, as one byte, and differ only in the bounds the table gives them.
// Link stores the id of another record, Name the record's own id.
enum class Field { S8, U8, S16, Link, Name };

struct FieldShape {
    const char* name;
    int offset;
    Field kind;
    // Inclusive bounds for the integer kinds. Link and Name are written before the range test is
    // reached, so they keep the zeros.
    int min = 0, max = 0;
};

struct RecordShape {
    const char* name;
    int type;
    // Full size in bytes, the type byte at offset 0 included. Bytes that belong to no field stay
    // 0, such as byte 8 of an item.
    int length;
    std::vector<FieldShape> fields;
};

constexpr int kS16Min = -32768, kS16Max = 32767;

FieldShape pos(const char* name, int offset) {
    return {name, offset, Field::S16, kS16Min, kS16Max};
}
// The default range starts at 0, so a field that may be negative needs explicit bounds, as "value"
// of the number record has with -128..127.
FieldShape byte(const char* name, int offset, int min = 0, int max = 127) {
    return {name, offset, Field::S8, min, max};
}
FieldShape link(const char* name, int offset) {
    return {name, offset, Field::Link};
}
FieldShape id() {
    return {"name", 1, Field::Name};
}

// Fixes the byte layout: readScreen takes the allowed field names from this table, encodeScreen
// the offsets and ranges. A field must end within its record's length, because encodeScreen writes
// into a buffer of just that size without a further test. The table is static, so pointers to its
// entries stay valid.
const std::vector<RecordShape>& types() {
    static const std::vector<RecordShape> all = {
        {"text",
         0,
         19,
         {id(),
          pos("x", 2),
          pos("y", 4),
          pos("width", 6),
          pos("height", 8),
          {"text", 10, Field::U8, 0, 255},
          byte("font", 11),
          byte("anchor", 12),
          byte("flags", 13),
          link("link", 14),
          byte("list", 15, 0, 15),
          byte("palette", 16),
          byte("highlight", 17),
          byte("scroll", 18)}},
        {"frame", 1, 7, {id(), pos("x", 2), pos("y", 4), byte("frame", 6)}},
        {"anim", 2, 7, {id(), pos("x", 2), pos("y", 4), byte("animation", 6)}},
        {"selection", 3, 5, {byte("kind", 1), link("link", 2), byte("trigger", 3), byte("target", 4)}},
        {"selector",
         4,
         9,
         {id(), pos("x", 2), pos("y", 4), byte("animation", 6), byte("previous", 7), byte("next", 8)}},
        {"rect", 5, 9, {pos("x", 1), pos("y", 3), pos("width", 5), pos("height", 7)}},
        {"progress", 6, 6, {pos("x", 1), pos("y", 3), byte("animation", 5)}},
        {"item",
         7,
         11,
         {id(), pos("x", 2), pos("y", 4), byte("state", 6, 0, 1), byte("animation", 7), link("next", 9),
          link("text", 10)}},
        {"number",
         8,
         16,
         {id(), pos("x", 2), pos("y", 4), pos("width", 6), pos("height", 8), byte("value", 10, -128, 127),
          link("link", 11), byte("font", 12), byte("anchor", 13), byte("flags", 14), byte("digits", 15)}},
        {"touch",
         9,
         11,
         {id(),
          pos("x", 2),
          pos("y", 4),
          pos("width", 6),
          pos("height", 8),
          {"slot", 10, Field::U8, 0, 255}}},
    };
    return all;
}

// The slot is the unsigned byte already stored in the record. On screen 4, for example, 3 and 200
// pass while 0 and 4 do not; a screen without a case takes any slot.
bool slotFits(int screen, int slot) {
    switch (screen) {
    case 1:
        return slot >= 1 && slot <= 11;
    case 2:
        return slot >= 1 && slot <= 3;
    case 4:
        return (slot >= 1 && slot <= 3) || slot >= 128;
    case 6:
    case 11:
        return slot >= 1 && slot <= 4;
    default:
        return true;
    }
}

bool isPageScreen(int screen) {
    return screen == 2 || screen == 6 || screen == 7 || screen == 8 || screen == 11;
}

struct Record {
    // Neither pointer owns anything: shape refers to the static table of types(), fields to the
    // caller's JSON.
    const RecordShape* shape;
    const nlohmann::json* fields;
    std::string where;
    // Stays -1 for types without a name field, such as rect and selection; the renumbering in
    // encodeLayoutScreens passes over them.
    int id = -1;
};

struct Screen {
    std::vector<Record> records;
    // Holds named records only. Ids of unnamed records appear in used but not here, so a link
    // cannot name them.
    std::map<std::string, int> ids;
    std::set<int> used;
    int noLink = 0;
};

// Finds the table entry for the record's single key and hands the object under that key back
// through fields. Both results refer to storage that outlives the call.
const RecordShape& typeOf(const nlohmann::json& record, const std::string& where,
                          const nlohmann::json*& fields) {
    if (!record.is_object() || record.size() != 1)
        throw LayoutError(where + ": a record is an object with one key, its type");
    const std::string name = record.begin().key();
    fields = &record.begin().value();
    if (!fields->is_object()) throw LayoutError(where + ": the fields of \"" + name + "\" must be an object");
    for (const RecordShape& t : types())
        if (name == t.name) return t;
    throw LayoutError(where + ": unknown record type \"" + name + "\"");
}

// Reads one screen without producing bytes. Since all names are collected before encodeScreen
// looks one up, a link may name a record further down.
Screen readScreen(const nlohmann::json& screen, int n, const std::string& where) {
    const std::string at = where + ": screen " + std::to_string(n);
    if (!screen.is_object() || !screen.contains("records") || !screen["records"].is_array())
        throw LayoutError(at + ": a screen is an object with a \"records\" array");
    for (const auto& [key, value] : screen.items())
        if (key != "records") throw LayoutError(at + ": unknown key \"" + key + "\"");
    Screen s;
    int nextName = 0, nextAnonymous = kMaxId;
    const auto& list = screen["records"];
    for (size_t i = 0; i < list.size(); ++i) {
        Record r;
        r.where = at + ", record " + std::to_string(i);
        r.shape = &typeOf(list[i], r.where, r.fields);
        r.where += " (" + std::string(r.shape->name) + ")";
        // encodeScreen asks only for the names in the table, so a misspelt field would otherwise
        // be written as 0 without notice.
        for (const auto& item : r.fields->items()) {
            const std::string key = item.key();
            const auto& f = r.shape->fields;
            if (std::none_of(f.begin(), f.end(), [&](const FieldShape& field) { return key == field.name; }))
                throw LayoutError(r.where + ": unknown field \"" + key + "\"");
        }
        const bool hasId = std::any_of(r.shape->fields.begin(), r.shape->fields.end(),
                                       [](const FieldShape& f) { return f.kind == Field::Name; });
        if (hasId) {
            const auto name = r.fields->find("name");
            if (name != r.fields->end()) {
                if (!name->is_string()) throw LayoutError(r.where + ": \"name\" must be a string");
                // emplace leaves an existing name alone, so a repeated one yields its first id and
                // nextName stays put: names a, b, a give ids 0, 1, 0.
                auto [it, added] = s.ids.emplace(name->get<std::string>(), nextName);
                if (added) ++nextName;
                r.id = it->second;
            } else {
                r.id = nextAnonymous--;
            }
            // The last name id is nextName - 1 and the last unnamed id is nextAnonymous + 1. With
            // 100 names and 28 unnamed records the counters stand at 100 and 99, which passes; one
            // more id would make the two ranges overlap.
            if (nextName > nextAnonymous + 1) throw LayoutError(at + ": more than 128 ids on one screen");
            s.used.insert(r.id);
        }
        s.records.push_back(r);
    }
    // Ids 0, 1 and 127 in use give 2; a screen without ids gives 0.
    while (s.used.count(s.noLink))
        ++s.noLink;
    return s;
}

std::vector<uint8_t> encodeScreen(const Screen& s, int n, int maxId, PoolNumbering program) {
    std::vector<uint8_t> out;
    int itemsFirst = -1, itemsLast = -1, itemCount = 0;
    bool back = false;
    for (size_t i = 0; i < s.records.size(); ++i) {
        const Record& r = s.records[i];
        std::vector<uint8_t> bytes(size_t(r.shape->length), 0);
        bytes[0] = uint8_t(r.shape->type);
        for (const FieldShape& f : r.shape->fields) {
            const auto value = r.fields->find(f.name);
            if (f.kind == Field::Name) {
                bytes[size_t(f.offset)] = uint8_t(r.id);
                continue;
            }
            if (f.kind == Field::Link) {
                // A link left out or null keeps noLink. One that is given must be a known name, so
                // a bare id number is refused.
                int target = s.noLink;
                if (value != r.fields->end() && !value->is_null()) {
                    if (!value->is_string())
                        throw LayoutError(r.where + ": \"" + f.name + "\" names a record");
                    const auto it = s.ids.find(value->get<std::string>());
                    if (it == s.ids.end())
                        throw LayoutError(r.where + ": \"" + f.name + "\" names \"" +
                                          value->get<std::string>() + "\", which the screen does not have");
                    target = it->second;
                } else if (target > maxId) {
                    // Only a pack without any record that carries an id gets here.
                    throw LayoutError(r.where +
                                      ": a missing link needs an id no higher than the pack's largest (" +
                                      std::to_string(maxId) + ") that the screen does not use");
                }
                bytes[size_t(f.offset)] = uint8_t(target);
                continue;
            }
            // An absent field is 0, and the bounds in the table all include 0. A touch record
            // without a slot can still fail slotFits further down.
            int64_t v = 0;
            if (value != r.fields->end()) {
                if (!value->is_number_integer())
                    throw LayoutError(r.where + ": \"" + f.name + "\" must be an integer");
                v = value->get<int64_t>();
            }
            if (v < f.min || v > f.max)
                throw LayoutError(r.where + ": \"" + f.name + "\" is " + std::to_string(v) + ", outside " +
                                  std::to_string(f.min) + ".." + std::to_string(f.max));
            bytes[size_t(f.offset)] = uint8_t(v);
            // Low byte first: the line above stored it, this one adds the high byte, so -2 becomes
            // FE FF.
            if (f.kind == Field::S16) bytes[size_t(f.offset) + 1] = uint8_t(uint16_t(v) >> 8);
        }
        // kelvra_qvga has no stylus: its loader knows kinds 0 to 8 only, and a touch record would be read
        // past the end of its kind tables.
        if (r.shape->type == kTouchType && program == PoolNumbering::qvga)
            throw LayoutError(r.where + ": kelvra_qvga's layouts hold no touch records (kinds 0 to 8 only)");
        if (r.shape->type == kTouchType && !slotFits(n, bytes[10]))
            throw LayoutError(r.where + ": touch slot " + std::to_string(bytes[10]) +
                              " is outside the table of screen " + std::to_string(n));
        // First position, last position and count are enough to find a gap: items at 2, 3 and 5
        // span four places but count three, which screen 1 refuses.
        if (r.shape->type == 7) {
            if (itemsFirst < 0) itemsFirst = int(i);
            itemsLast = int(i);
            ++itemCount;
        }
        // bytes[1] is the selection's kind and bytes[3] its trigger. Both default to 0, so a back
        // selection may omit the kind but not the trigger.
        if (r.shape->type == 3 && bytes[1] == 0 && bytes[3] == 2) back = true;
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    const std::string at = "screen " + std::to_string(n);
    // The main list's window steps from item to item by the item's size in the table.
    if (n == kMainListScreen && itemCount > 0 && itemsLast - itemsFirst + 1 != itemCount)
        throw LayoutError(at + ": the items of the main list must follow one another");
    if (isPageScreen(n) && !back)
        throw LayoutError(at + ": a page the menu opens needs a back selection (kind 0, trigger 2)");
    return out;
}

nlohmann::json readJsonFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LayoutError("cannot open " + path.string());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        return nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& error) {
        throw LayoutError(path.string() + ": not valid JSON: " + error.what());
    }
}

} // namespace

std::vector<std::vector<uint8_t>> encodeLayoutScreens(const nlohmann::json& screens, const std::string& where,
                                                      PoolNumbering program) {
    if (!screens.is_array() || screens.empty())
        throw LayoutError(where + ": \"screens\" must be a non-empty array");
    std::vector<Screen> read;
    int maxId = -1;
    for (size_t n = 0; n < screens.size(); ++n) {
        read.push_back(readScreen(screens[n], int(n), where));
        for (int id : read.back().used)
            maxId = std::max(maxId, id);
    }
    // A screen whose names take every id up to the largest has its names moved up by one, so id 0 is free
    // for its missing links.
    for (Screen& s : read) {
        // noLink is the lowest free id, so it exceeds maxId only if this screen uses all of
        // 0..maxId. A screen without names is left as it is.
        if (s.noLink <= maxId || s.ids.empty()) continue;
        std::set<int> used;
        // The name table and the records hold the ids separately, so both must move. With a and b
        // as 0 and 1 and a pack maximum of 1, they become 1 and 2, missing links are written as 0,
        // and the maximum rises to 2.
        for (auto& [name, id] : s.ids)
            ++id;
        for (Record& r : s.records) {
            if (r.id >= 0 && r.id < s.noLink) ++r.id;
            if (r.id >= 0) used.insert(r.id);
        }
        if (*used.rbegin() > kMaxId) throw LayoutError(where + ": more than 128 ids on one screen");
        s.used = used;
        s.noLink = 0;
        // Raising the maximum cannot upset a screen already passed, whose noLink was within the
        // smaller bound.
        maxId = std::max(maxId, *used.rbegin());
    }
    std::vector<std::vector<uint8_t>> out;
    for (size_t n = 0; n < read.size(); ++n) {
        try {
            out.push_back(encodeScreen(read[n], int(n), maxId, program));
        } catch (const LayoutError& error) {
            const std::string message = error.what();
            // Errors about a record already start with the source name, those about a whole screen
            // with "screen n"; the prefix is added where it is absent.
            throw LayoutError(message.rfind(where, 0) == 0 ? message : where + ": " + message);
        }
    }
    return out;
}

std::vector<std::vector<uint8_t>> loadLayoutScreens(const std::filesystem::path& source,
                                                    PoolNumbering program) {
    const nlohmann::json document = readJsonFile(source);
    const std::string where = source.string();
    if (!document.is_object() || !document.contains("screens"))
        throw LayoutError(where + ": a layout source is an object with a \"screens\" array");
    // A string entry is replaced by the content of its file, so encodeLayoutScreens sees screen
    // objects and never a path it would have to open.
    nlohmann::json screens = nlohmann::json::array();
    for (const auto& screen : document["screens"])
        screens.push_back(screen.is_string() ? readJsonFile(source.parent_path() / screen.get<std::string>())
                                             : screen);
    return encodeLayoutScreens(screens, where, program);
}

std::vector<BuiltEntry> layoutKind(const ManifestEntry& entry) {
    PackWriter writer;
    for (auto& screen : loadLayoutScreens(entry.source, programOf(entry))) {
        // A screen without records still adds an entry, so positions in the pack stay equal to
        // screen numbers.
        if (screen.empty())
            writer.addEmpty();
        else
            writer.addStored(std::move(screen));
    }
    return writer.build(entry.name, packSubFileSeparator(entry));
}

} // namespace kelvra::tools
