#pragma once
// Resource packs for the data builder: the pack files (main file and sub-files), typed arrays, text
// packs and byte-string tables, in the byte layout the game's pack reader takes.
//
// Pack N: main file N = s16 entry count E, s16 sub-file count S, S x s16 first entry numbers, then
// sub-file 0's offset table (E0 + 1 x s32, counted from the start of the file, header included) and
// its entries. Sub-file k >= 1 is named N + pool entry 61 + k and holds its offset table and entries.
// An entry is empty (no bytes) or a method byte (0..126 stored, 127..255 LZMA) and its data; LZMA data
// is the 13-byte entry header and liblzma's raw LZMA1 stream without an end marker.
//
// Sources are JSON (comments allowed). A "pack" source:
//   { "entries": [ ENTRY, ... ] }
//   ENTRY: { "text": "UTF-8 text" } | { "bytes": [0, 255, ...] } | { "file": "path" }
//        | { "array": ARRAY } | { "sprite": "description.json" } | { "texts": [ "text", null, ... ] }
//        | { "picture": "description.json" } | { "empty": true }
//     with optional "method": 0..255, "compress": true or { "lc": 3, "lp": 0, "pb": 2 },
//     and "subFile": true to start a new sub-file with this entry.
//   ARRAY: { "bytes": [...] } | { "shorts": [...], "width": 0|1 } | { "ints": [...], "width": 0|1|2 }
//        | { "arrays": [ARRAY, ...], "kind": 3..7 }   (a width left out is the smallest that fits)
//   A "picture" entry is a PNG drawn from a picture description (tools/lib/PictureRender.h).
// A "text-pack" source: { "language": "en", "entries": [ [ "text", ... ], ... ], "compress": true };
// an entry may instead be { "count": 300, "texts": { "22": "text", ... } }, the texts by number, the
// missing ones empty;
// its name must be pool entry 57 followed by the language's pooled string (pool entries 65 to 79).
// A "byte-strings" source: { "strings": [ "text", ... ] }.
// Texts are encoded in the encoding that pool entry 62 names; "path" is relative to the source's
// folder; the string pool table is string_pool.tsv beside the manifest unless "string-pool" names one.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lib/DataSet.h"

namespace kelvra::tools {

// A pack, array or text that the game's reader could not take back as it was meant.
class PackError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kFirstCompressedMethod = 127;

struct LzmaSettings {
    int lc = 3;
    int lp = 0;
    int pb = 2;
    uint32_t dictionarySize = 1u << 20;
};

// One typed array: kind 0 byte[], 1 short[], 2 int[], 3..7 Object[] (elements in `arrays`).
struct TypedArraySource {
    int kind = 0;
    std::vector<int64_t> values;
    std::vector<TypedArraySource> arrays;
    std::optional<int> width; // unset: the smallest width that holds every value
};

// The encoded array: type byte, 1- or 2-byte length, elements. Throws PackError for a value the width
// cannot carry, more than 65535 elements or an unknown kind.
std::vector<uint8_t> encodeTypedArray(const TypedArraySource& array);

// Count, end offsets, data. Each text is encoded in `encoding` ("UTF-8", "UTF8" in any ASCII case, or
// "ISO-8859-1"); an empty text reads back as no text.
std::vector<uint8_t> encodeTextPack(const std::vector<std::u16string>& texts, std::u16string_view encoding);

// kelvra_qvga's numbers for the texts of one text-pack entry, given beside kelvra_vga's texts: each text
// moves by `shift` unless `placed` names its number; a placed text takes its number over a shifted one that
// lands there, and a number below 0 drops the text. `added` holds texts only kelvra_qvga shows, by its
// numbers; each must land where no renumbered text stands.
struct TextNumbering {
    int shift = 0;
    std::map<int, int> placed; // kelvra_vga number -> kelvra_qvga number
    std::map<int, std::u16string> added;
};

// { "entries": [ { "shift": -1, "same": [24], "moved": { "289": 287 }, "added": { "13": "Sound" } }, ... ] },
// one object per pack entry; "same" places a text at its own number. Throws PackError for a malformed
// table, two placed texts at one number, or an added text on a placed number. renumberTexts throws
// PackError for an added text on a number a shifted text took.
std::vector<TextNumbering> parseTextNumbering(const nlohmann::json& source, const std::string& where);
std::vector<std::u16string> renumberTexts(const std::vector<std::u16string>& texts,
                                          const TextNumbering& numbering);

// Count byte, then a length byte and the bytes of each string (at most 255 of each).
std::vector<uint8_t> encodeByteStringTable(const std::vector<std::vector<uint8_t>>& strings);

class PackWriter {
  public:
    // Each returns the entry's number.
    int addStored(std::vector<uint8_t> data, int method = 0);
    int addCompressed(const std::vector<uint8_t>& data, const LzmaSettings& settings = {},
                      int method = kFirstCompressedMethod);
    int addEmpty();
    // Entries 0 up to the highest key, stored; numbers without data become empty entries.
    static PackWriter storedEntries(const std::map<int, std::vector<uint8_t>>& entries);
    // The next entry starts a new sub-file.
    void startSubFile();

    int entryCount() const { return int(entries_.size()); }

    // The files of pack `name`: the main file first, then sub-file k named name + separator + k. Throws
    // PackError for more than 32767 entries or sub-files, an empty sub-file, or a file above 2^31 - 1.
    std::vector<BuiltEntry> build(std::string_view name, std::u16string_view separator) const;

  private:
    std::vector<std::vector<uint8_t>> entries_; // method byte and data; empty for an empty entry
    std::vector<int> subFileStarts_{0};
};

// The texts of the manifest's string pool table (string_pool.tsv beside the manifest unless the entry's
// "string-pool" setting names one), numbered as kelvra_vga numbers them.
std::vector<std::u16string> poolTexts(const ManifestEntry& entry);
// Pool entry 61 of the manifest's string pool table: what joins a pack's name and a sub-file number.
std::u16string packSubFileSeparator(const ManifestEntry& entry);

// Entry kinds for the data set manifest.
std::vector<BuiltEntry> packKind(const ManifestEntry& entry);
// A text pack's setting "qvga-numbers" names the TextNumbering table its kelvra_qvga pack is renumbered by.
std::vector<BuiltEntry> textPackKind(const ManifestEntry& entry);
std::vector<BuiltEntry> byteStringsKind(const ManifestEntry& entry);

} // namespace kelvra::tools
