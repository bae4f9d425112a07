/*
 * Builds the game's pack files, text packs and byte-string tables from JSON sources that manifest
 * entries name. The three "Kind" functions are the ways in: each loads the string pool first, for
 * the text encoding and the sub-file separator, then parses its source and turns every item into
 * bytes. For packs those bytes go to a PackWriter in entry order, which puts a method byte before
 * each non-empty entry, and build lays the entries out behind offset tables once all are added.
 * Bad input stops the build with a PackError, in most cases naming the source and the entry.
 */
#include "tools/lib/PackWriter.h"

#include "tools/lib/JsonText.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

#include "tools/lib/LzmaEncode.h"
#include "tools/lib/ModifiedUtf8.h"
#include "tools/lib/PictureRender.h"
#include "tools/lib/PngSheet.h"
#include "tools/lib/SpriteWriter.h"
#include "tools/lib/StringPoolTable.h"

namespace kelvra::tools {

namespace {

// Counts go out in two bytes; this limit keeps them positive when read as signed 16-bit numbers.
constexpr int kMaxPackCount = 0x7FFF;
constexpr size_t kMaxArrayLength = 0xFFFF;
// Offsets go out in four bytes and stay positive as signed 32-bit numbers up to here.
constexpr size_t kMaxFileSize = 0x7FFFFFFF;
// Pool entries the builder reads.
constexpr int32_t kPoolSlash = 57;
constexpr int32_t kPoolSubFileSeparator = 61;
constexpr int32_t kPoolTextEncoding = 62;
// The language names fill fifteen entries in a row, 65 to 79.
constexpr int32_t kPoolFirstLanguage = 65;
constexpr int32_t kPoolLanguageCount = 15;

// Keeps the low 16 bits and drops the rest without a word, so callers check the range first.
// 0x1234 is written 34 12.
void putLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void putLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Overwrites four bytes that must already exist; build uses it to fill an offset table it reserved
// earlier.
void setLe32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The low bound stays the signed one even when unsigned values are allowed, so one byte takes
// -128..255 with allowUnsigned and -128..127 without. The 64-bit arithmetic is needed for the
// four-byte case, whose upper bound is 2^32 - 1.
bool fits(int64_t v, int bytes, bool allowUnsigned) {
    const int64_t low = -(int64_t{1} << (8 * bytes - 1));
    const int64_t high = (int64_t{1} << (8 * bytes - (allowUnsigned ? 0 : 1))) - 1;
    return v >= low && v <= high;
}

bool equalsIgnoringAsciiCase(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i] >= u'a' && a[i] <= u'z' ? char16_t(a[i] - 32) : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? char(b[i] - 32) : b[i];
        if (x != char16_t(y)) return false;
    }
    return true;
}

// ---- JSON sources ----

std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps line ends as they are, which matters because "file" entries are copied
    // into packs from here byte for byte.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PackError("cannot open " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

nlohmann::json readJson(const std::filesystem::path& path) {
    // Both kinds of parse failure become a PackError carrying the path, since the JSON errors do
    // not know which file was read.
    try {
        return ParseJsonText(readFile(path));
    } catch (const nlohmann::json::parse_error& error) {
        throw PackError(path.string() + ": not valid JSON: " + error.what());
    } catch (const JsonDuplicateKey& error) {
        throw PackError(path.string() + ": " + error.what());
    }
}

// The manifest's folder: the source path less the components of its relative form.
std::filesystem::path manifestFolder(const ManifestEntry& entry) {
    // One parent step is taken per component: /data/packs/a.json with the relative form
    // packs/a.json has two, which leaves /data.
    std::filesystem::path folder = entry.source;
    const std::filesystem::path relative = entry.settings.value("source", std::string());
    for (auto it = relative.begin(); it != relative.end(); ++it)
        folder = folder.parent_path();
    return folder;
}

std::u16string utf16Of(const nlohmann::json& text, const std::string& where) {
    if (!text.is_string()) throw PackError(where + ": a text must be a JSON string");
    auto units = utf8ToUtf16(text.get<std::string>());
    if (!units) throw PackError(where + ": the text is not well-formed UTF-8");
    return *units;
}

// A text's bytes in the encoding pool entry 62 names.
std::vector<uint8_t> encodeText(std::u16string_view text, std::u16string_view encoding) {
    // UTF-8 is matched with or without the hyphen and in any ASCII case, but ISO-8859-1 only in
    // exactly that spelling.
    if (equalsIgnoringAsciiCase(encoding, "UTF-8") || equalsIgnoringAsciiCase(encoding, "UTF8")) {
        std::string bytes = utf16ToUtf8(text);
        return {bytes.begin(), bytes.end()};
    }
    if (encoding == u"ISO-8859-1") {
        std::vector<uint8_t> bytes;
        for (char16_t c : text) {
            // Latin-1 bytes equal the first 256 code points, so a unit up to 0xFF is its own byte.
            // A larger one is refused instead of being cut to its low byte.
            if (c > 0xFF) throw PackError("a text holds a character that ISO-8859-1 cannot encode");
            bytes.push_back(uint8_t(c));
        }
        return bytes;
    }
    throw PackError("the text encoding \"" + utf16ToUtf8(encoding) + "\" is not one the builder writes");
}

// A missing key gives the fallback as it is, without a range check. A present value is compared in
// 64 bits before it is narrowed to int, and a number written as 1.0 is refused because it is no
// JSON integer.
int intSetting(const nlohmann::json& object, const char* key, int fallback, int low, int high,
               const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_number_integer() || it->get<int64_t>() < low || it->get<int64_t>() > high)
        throw PackError(where + ": \"" + key + "\" must be an integer " + std::to_string(low) + ".." +
                        std::to_string(high));
    return it->get<int>();
}

// Reads one array description and calls itself for the elements of "arrays". The first key found
// of "bytes", "shorts", "ints" and "arrays" decides the kind, and the others are then ignored.
// Values are only gathered here; encodeTypedArray checks their range, since that depends on the
// width chosen there.
TypedArraySource typedArrayOf(const nlohmann::json& json, const std::string& where, int depth = 0) {
    if (!json.is_object()) throw PackError(where + ": a typed array must be a JSON object");
    // The outermost array has depth 0, so 32 further levels are allowed below it; the limit keeps
    // the recursion bounded.
    if (depth > 32) throw PackError(where + ": typed arrays nest too deep");
    TypedArraySource array;
    auto values = [&](const nlohmann::json& list) {
        if (!list.is_array()) throw PackError(where + ": values must be an array of integers");
        for (const auto& v : list) {
            if (!v.is_number_integer()) throw PackError(where + ": values must be integers");
            array.values.push_back(v.get<int64_t>());
        }
    };
    if (json.contains("bytes")) {
        array.kind = 0;
        values(json["bytes"]);
    } else if (json.contains("shorts")) {
        array.kind = 1;
        values(json["shorts"]);
    } else if (json.contains("ints")) {
        array.kind = 2;
        values(json["ints"]);
    } else if (json.contains("arrays")) {
        // Kinds 0 to 2 belong to the number arrays, so an array of arrays may name 3 to 7 and is 3
        // when it names none.
        array.kind = intSetting(json, "kind", 3, 3, 7, where);
        if (!json["arrays"].is_array()) throw PackError(where + ": \"arrays\" must be an array");
        for (const auto& element : json["arrays"])
            array.arrays.push_back(typedArrayOf(element, where, depth + 1));
    } else {
        throw PackError(where + ": a typed array needs \"bytes\", \"shorts\", \"ints\" or \"arrays\"");
    }
    // Left unset when the source gives no width, which tells encodeTypedArray to pick the smallest
    // one that holds the values.
    if (json.contains("width")) array.width = intSetting(json, "width", 0, 0, 15, where);
    return array;
}

} // namespace

// Loads the whole table from the manifest's folder, "string_pool.tsv" unless the manifest names
// another. Callers index the result with the constants above and no check of their own.
std::vector<std::u16string> poolTexts(const ManifestEntry& entry) {
    const std::string table = entry.settings.value("string-pool", std::string("string_pool.tsv"));
    std::vector<std::u16string> texts;
    for (auto& row : loadStringPoolTable(manifestFolder(entry) / table))
        texts.push_back(std::move(row.text));
    // At least 80 entries are required, so that the last language, entry 79, and every lower
    // constant are in range.
    if (texts.size() <= size_t(kPoolFirstLanguage + kPoolLanguageCount - 1))
        throw PackError("the string pool table has no entry " +
                        std::to_string(kPoolFirstLanguage + kPoolLanguageCount - 1));
    return texts;
}

// Writes a header byte (width in the high four bits, 8 for a long length, kind in the low three),
// the length in one or two bytes, then the elements. The shorts 1 and 300 need width 1 and give 11
// 02 01 00 2C 01.
std::vector<uint8_t> encodeTypedArray(const TypedArraySource& array) {
    if (array.kind < 0 || array.kind > 7) throw PackError("typed array kind " + std::to_string(array.kind));
    const bool objects = array.kind >= 3;
    const size_t length = objects ? array.arrays.size() : array.values.size();
    if (length > kMaxArrayLength) throw PackError("a typed array holds more than 65535 elements");
    // Only one of the two lists is written for a given kind, so a filled list of the other sort is
    // refused; it would otherwise vanish from the output.
    if (objects && !array.values.empty()) throw PackError("an Object[] holds arrays, not values");
    if (!objects && !array.arrays.empty()) throw PackError("only an Object[] holds arrays");

    auto allFit = [&](int bytes, bool allowUnsigned) {
        return std::all_of(array.values.begin(), array.values.end(),
                           [&](int64_t v) { return fits(v, bytes, allowUnsigned); });
    };
    int width = 0;
    int elementBytes = 1;
    switch (array.kind) {
    case 0:
        // For a byte array the width goes into the header alone; its elements take one byte
        // whatever it says.
        width = array.width.value_or(0);
        if (!allFit(1, true)) throw PackError("a byte[] value lies outside -128..255");
        break;
    case 1:
        // The one-byte form takes signed values only: 200 would read back as -56, so a list
        // holding it gets width 1.
        width = array.width.value_or(allFit(1, false) ? 0 : 1);
        elementBytes = width == 0 ? 1 : 2;
        // Bytes read back sign-extended; 16-bit values as they are.
        if (!allFit(elementBytes, elementBytes == 2))
            throw PackError("a short[] value does not fit its width");
        break;
    case 2:
        // The smallest signed form that holds all values wins: 100 fits one byte, 1000 takes two
        // and 40000 takes four, being past 32767.
        width = array.width.value_or(allFit(1, false) ? 0 : allFit(2, false) ? 1 : 2);
        elementBytes = width == 0 ? 1 : width == 1 ? 2 : 4;
        // Four-byte elements may be given unsigned as well, up to 4294967295, since the same 32
        // bits are written either way. The shorter forms are sign-extended and must stay in signed
        // range.
        if (!allFit(elementBytes, elementBytes == 4))
            throw PackError("an int[] value does not fit its width");
        break;
    default:
        width = array.width.value_or(0);
        break;
    }
    // Checked before the shift below, because the header has only four bits for the width.
    if (width < 0 || width > 15) throw PackError("typed array width " + std::to_string(width));

    std::vector<uint8_t> out;
    // A length of 255 still fits the single byte; 256 sets the flag and takes two.
    const bool longLength = length > 0xFF;
    out.push_back(uint8_t((width << 4) | (longLength ? 8 : 0) | array.kind));
    if (longLength)
        putLe16(out, uint32_t(length));
    else
        out.push_back(uint8_t(length));
    if (objects) {
        // Each element is a complete typed array with its own header and length, placed right
        // after the one before, with no offsets between them.
        for (const auto& element : array.arrays) {
            auto bytes = encodeTypedArray(element);
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
        return out;
    }
    // Shifting the unsigned copy gives two's complement bytes for negative values: -2 in two bytes
    // is FE FF.
    for (int64_t v : array.values)
        for (int i = 0; i < elementBytes; ++i)
            out.push_back(uint8_t(uint64_t(v) >> (8 * i)));
    return out;
}

// Lays out a count, one end offset per text, then all the text bytes joined. Offsets count from
// the start of the joined bytes, and a text starts where the previous one ended. "ab", an empty
// text and "c" give the count 3, the ends 2, 2, 3 and the bytes "abc".
std::vector<uint8_t> encodeTextPack(const std::vector<std::u16string>& texts, std::u16string_view encoding) {
    std::vector<uint8_t> data;
    std::vector<uint8_t> out;
    putLe32(out, uint32_t(texts.size()));
    for (const auto& text : texts) {
        auto bytes = encodeText(text, encoding);
        data.insert(data.end(), bytes.begin(), bytes.end());
        // Tested before the end offset is written, so a size past the limit never reaches the
        // table.
        if (data.size() > kMaxFileSize) throw PackError("the texts pass 2^31 - 1 bytes");
        putLe32(out, uint32_t(data.size()));
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Has no offsets: a count byte, then each string behind its own length byte, to be read front to
// back. The single string "ab" gives 01 02 61 62. Both limits of 255 come from those single bytes.
std::vector<uint8_t> encodeByteStringTable(const std::vector<std::vector<uint8_t>>& strings) {
    if (strings.size() > 0xFF) throw PackError("a byte-string table holds at most 255 strings");
    std::vector<uint8_t> out{uint8_t(strings.size())};
    for (const auto& s : strings) {
        if (s.size() > 0xFF) throw PackError("a byte string holds at most 255 bytes");
        out.push_back(uint8_t(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

// Takes the bytes over and puts the method byte in front of them. The number returned is the
// entry's place in the whole pack, counted across sub-files.
int PackWriter::addStored(std::vector<uint8_t> data, int method) {
    // The method byte's range tells stored entries from compressed ones, so the two add functions
    // accept ranges that do not overlap.
    if (method < 0 || method >= kFirstCompressedMethod)
        throw PackError("stored entries take method bytes 0..126, not " + std::to_string(method));
    data.insert(data.begin(), uint8_t(method));
    entries_.push_back(std::move(data));
    return entryCount() - 1;
}

int PackWriter::addCompressed(const std::vector<uint8_t>& data, const LzmaSettings& settings, int method) {
    if (method < kFirstCompressedMethod || method > 0xFF)
        throw PackError("compressed entries take method bytes 127..255, not " + std::to_string(method));
    // The method byte stays outside the compressed stream, where a reader can see it before
    // decoding anything.
    std::vector<uint8_t> entry{uint8_t(method)};
    auto stream = lzmaEncodeEntry(data.data(), data.size(), settings.lc, settings.lp, settings.pb,
                                  settings.dictionarySize, /*endMarker=*/false);
    entry.insert(entry.end(), stream.begin(), stream.end());
    entries_.push_back(std::move(entry));
    return entryCount() - 1;
}

// Adds an entry of no bytes at all, without a method byte, so its start and end offsets in the
// table are equal. A stored entry with no data differs from it by holding one byte.
int PackWriter::addEmpty() {
    entries_.emplace_back();
    return entryCount() - 1;
}

// Places each block at the number that is its key and fills the gaps with empty entries, so keys 0
// and 3 give four entries with 1 and 2 empty. An empty map still gives a pack of one empty entry.
PackWriter PackWriter::storedEntries(const std::map<int, std::vector<uint8_t>>& entries) {
    PackWriter writer;
    // The map is sorted by key, so its last element has the highest number.
    const int last = entries.empty() ? 0 : entries.rbegin()->first;
    for (int n = 0; n <= last; ++n) {
        auto it = entries.find(n);
        if (it == entries.end())
            writer.addEmpty();
        else
            writer.addStored(it->second);
    }
    return writer;
}

// Makes the next entry added the first of a new sub-file. Calling it before the first entry, or
// twice in a row, changes nothing. At least one entry must follow, or build refuses the pack.
void PackWriter::startSubFile() {
    if (subFileStarts_.back() == entryCount() && entryCount() > 0) return;
    if (entryCount() > 0) subFileStarts_.push_back(entryCount());
}

// Gives one file per sub-file. The first begins with the entry count, the sub-file count and the
// first entry number of each sub-file; every file then has its own offset table and its entries.
// Two entries of 3 and 2 bytes in a single sub-file make a 6-byte header, a 12-byte table and the
// offsets 18, 21 and 23.
std::vector<BuiltEntry> PackWriter::build(std::string_view name, std::u16string_view separator) const {
    const int count = entryCount();
    const int subFiles = int(subFileStarts_.size());
    if (count > kMaxPackCount) throw PackError("a pack holds at most 32767 entries");
    if (subFiles > kMaxPackCount) throw PackError("a pack holds at most 32767 sub-files");
    std::vector<BuiltEntry> files;
    for (int k = 0; k < subFiles; ++k) {
        const int first = subFileStarts_[size_t(k)];
        const int end = k + 1 < subFiles ? subFileStarts_[size_t(k) + 1] : count;
        // A pack without entries is let through and becomes a single file with its header and one
        // offset.
        if (end <= first && count > 0) throw PackError("sub-file " + std::to_string(k) + " holds no entry");
        std::vector<uint8_t> out;
        if (k == 0) {
            putLe16(out, uint32_t(count));
            putLe16(out, uint32_t(subFiles));
            for (int start : subFileStarts_)
                putLe16(out, uint32_t(start));
        }
        // The table's place is remembered and its room reserved now, because the offsets are known
        // only as the entries are appended. It has one slot more than there are entries, for the
        // end of the last.
        const size_t table = out.size();
        out.resize(table + 4 * size_t(end - first + 1));
        for (int i = first; i <= end; ++i) {
            // The first round appends nothing and records where the data starts; each later round
            // appends the entry before i and records its end. Offsets count from the start of this
            // file, header included.
            if (i > first) {
                const auto& entry = entries_[size_t(i) - 1];
                out.insert(out.end(), entry.begin(), entry.end());
            }
            if (out.size() > kMaxFileSize) throw PackError("a pack file passes 2^31 - 1 bytes");
            setLe32(out, table + 4 * size_t(i - first), uint32_t(out.size()));
        }
        std::string fileName(name);
        // The first file keeps the plain name; the others add the separator and their number,
        // starting at 1.
        if (k > 0) fileName += utf16ToUtf8(separator) + std::to_string(k);
        files.push_back({std::move(fileName), std::move(out)});
    }
    return files;
}

std::u16string packSubFileSeparator(const ManifestEntry& entry) {
    return poolTexts(entry)[kPoolSubFileSeparator];
}

// Builds a general pack whose entries may each come from a different sort of source. An item
// passes through three steps: an optional sub-file start, the making of its bytes, then storing or
// compressing them.
std::vector<BuiltEntry> packKind(const ManifestEntry& manifestEntry) {
    const auto pool = poolTexts(manifestEntry);
    const auto source = readJson(manifestEntry.source);
    const std::string where = manifestEntry.source.string();
    if (!source.is_object() || !source.contains("entries") || !source["entries"].is_array())
        throw PackError(where + ": a pack source is an object with an \"entries\" array");
    PackWriter writer;
    const auto& list = source["entries"];
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& item = list[i];
        const std::string at = where + ": entry " + std::to_string(i);
        if (!item.is_object()) throw PackError(at + " must be a JSON object");
        // Has to come before the entry is added, so that this entry is the first of the new
        // sub-file.
        if (item.value("subFile", false)) writer.startSubFile();
        std::vector<uint8_t> data;
        // The keys are tried in this order and the first one present decides; another source key
        // in the same item is ignored.
        if (item.contains("text")) {
            data = encodeText(utf16Of(item["text"], at), pool[kPoolTextEncoding]);
        } else if (item.contains("bytes")) {
            if (!item["bytes"].is_array()) throw PackError(at + ": \"bytes\" must be an array");
            for (const auto& b : item["bytes"]) {
                if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 255)
                    throw PackError(at + ": bytes are integers 0..255");
                data.push_back(uint8_t(b.get<int>()));
            }
        } else if (item.contains("file")) {
            // Paths in an item are relative to the folder of the pack source, not to the
            // manifest's.
            std::string bytes =
                readFile(manifestEntry.source.parent_path() / item["file"].get<std::string>());
            data.assign(bytes.begin(), bytes.end());
        } else if (item.contains("array")) {
            data = encodeTypedArray(typedArrayOf(item["array"], at));
        } else if (item.contains("sprite")) {
            if (!item["sprite"].is_string()) throw PackError(at + ": \"sprite\" must be a path");
            try {
                // Sprite errors are caught and thrown again as PackError, to add which entry of
                // which source failed.
                data = encodeSprite(loadSpriteDescription(manifestEntry.source.parent_path() /
                                                          item["sprite"].get<std::string>()));
            } catch (const SpriteError& error) {
                throw PackError(at + ": " + error.what());
            }
        } else if (item.contains("picture")) {
            if (!item["picture"].is_string()) throw PackError(at + ": \"picture\" must be a path");
            try {
                data = encodePng(renderPictureFile(manifestEntry.source.parent_path() /
                                                   item["picture"].get<std::string>()));
            } catch (const SpriteError& error) {
                throw PackError(at + ": " + error.what());
            }
        } else if (item.contains("texts")) {
            std::vector<std::u16string> texts;
            for (const auto& text : item["texts"])
                texts.push_back(text.is_null() ? std::u16string() : utf16Of(text, at));
            data = encodeTextPack(texts, pool[kPoolTextEncoding]);
        } else if (item.value("empty", false)) {
            writer.addEmpty();
            // Skips the storing step, so "compress" and "method" have no effect on an empty entry.
            continue;
        } else {
            throw PackError(at + " needs \"text\", \"bytes\", \"file\", \"array\", \"sprite\", \"picture\", "
                                 "\"texts\" or \"empty\"");
        }
        auto compress = item.find("compress");
        // A missing key or false means stored; true compresses with the default settings, and an
        // object may change lc, lp and pb one by one.
        if (compress != item.end() && !(compress->is_boolean() && !compress->get<bool>())) {
            LzmaSettings settings;
            if (compress->is_object()) {
                settings.lc = intSetting(*compress, "lc", 3, 0, 8, at);
                settings.lp = intSetting(*compress, "lp", 0, 0, 4, at);
                settings.pb = intSetting(*compress, "pb", 2, 0, 4, at);
            }
            writer.addCompressed(data, settings,
                                 intSetting(item, "method", kFirstCompressedMethod, 127, 255, at));
        } else {
            writer.addStored(std::move(data), intSetting(item, "method", 0, 0, 126, at));
        }
    }
    return writer.build(manifestEntry.name, pool[kPoolSubFileSeparator]);
}

// Gives one numbering per entry, in the order of the text pack's entries. Each holds the shift for
// texts not named, the texts placed by number, and texts that are added.
std::vector<TextNumbering> parseTextNumbering(const nlohmann::json& source, const std::string& where) {
    if (!source.is_object() || !source.contains("entries") || !source["entries"].is_array())
        throw PackError(where + ": a text numbering is an object with an \"entries\" array");
    // -1 is allowed because it stands for a text that is left out: renumberTexts drops whatever is
    // placed at a negative number.
    auto number = [&](const nlohmann::json& value) {
        if (!value.is_number_integer() || value.get<int64_t>() < -1 || value.get<int64_t>() > 32766)
            throw PackError(where + ": a text number is an integer from -1 to 32766");
        return value.get<int>();
    };
    std::vector<TextNumbering> out;
    for (const auto& list : source["entries"]) {
        if (!list.is_object()) throw PackError(where + ": each entry's numbering is an object");
        TextNumbering n;
        if (list.contains("shift")) {
            const auto& shift = list["shift"];
            if (!shift.is_number_integer() || shift.get<int64_t>() < -32767 || shift.get<int64_t>() > 32767)
                throw PackError(where + ": \"shift\" is an integer from -32767 to 32767");
            n.shift = shift.get<int>();
        }
        std::map<int, int> placedAt; // kelvra_qvga number -> the kelvra_vga one placed there
        // Keeps the placement one to one: a source number may be named once and a target number
        // taken once. Several texts may go to -1, since that takes no place. The check on vga is
        // needed because -1 gets through number() when it stands in "same".
        auto place = [&](int vga, int qvga) {
            if (vga < 0) throw PackError(where + ": a text number is an integer from -1 to 32766");
            if (!n.placed.emplace(vga, qvga).second)
                throw PackError(where + ": text " + std::to_string(vga) + " is placed twice");
            if (qvga >= 0 && !placedAt.emplace(qvga, vga).second)
                throw PackError(where + ": texts " + std::to_string(placedAt[qvga]) + " and " +
                                std::to_string(vga) + " are both placed at " + std::to_string(qvga));
        };
        auto keyNumber = [&](const std::string& key) {
            size_t used = 0;
            int n = -1;
            try {
                n = std::stoi(key, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // stoi stops at the first character it cannot use, so "12a" uses 2 of 3 characters and
            // is refused. An empty key gets past this test with -1, which the callers then refuse
            // as negative.
            if (used != key.size()) throw PackError(where + ": \"" + key + "\" is not a text number");
            return n;
        };
        if (list.contains("same")) {
            if (!list["same"].is_array()) throw PackError(where + ": \"same\" is an array of text numbers");
            for (const auto& id : list["same"])
                place(number(id), number(id));
        }
        if (list.contains("moved")) {
            if (!list["moved"].is_object())
                throw PackError(where + ": \"moved\" is an object { \"vga number\": qvga number }");
            for (const auto& [key, value] : list["moved"].items())
                place(keyNumber(key), number(value));
        }
        // Read last, when placedAt knows every target from "same" and "moved", so an added text
        // cannot take one of them.
        if (list.contains("added")) {
            if (!list["added"].is_object())
                throw PackError(where + ": \"added\" is an object { \"qvga number\": \"text\" }");
            for (const auto& [key, value] : list["added"].items()) {
                const int at = keyNumber(key);
                if (at < 0 || at > 32766) throw PackError(where + ": \"" + key + "\" is not a text number");
                if (placedAt.count(at))
                    throw PackError(where + ": text " + std::to_string(placedAt[at]) + " is placed at " +
                                    std::to_string(at) + ", where a text is added");
                n.added[at] = utf16Of(value, where + ": added text " + key);
            }
        }
        out.push_back(std::move(n));
    }
    return out;
}

// Moves each text to the number its placement names, or else by the shift. With a shift of 2 and
// text 0 placed at 0, the texts a, b, c become a, empty, empty, b, c. The result never has fewer
// texts than the input, as it starts at that size and only grows.
std::vector<std::u16string> renumberTexts(const std::vector<std::u16string>& texts,
                                          const TextNumbering& numbering) {
    std::vector<std::u16string> out(texts.size());
    std::vector<bool> placed(texts.size());
    auto put = [&](int64_t at, const std::u16string& text, bool byName) {
        // An empty text that is merely shifted is skipped, so it neither lengthens the list nor
        // clears a number; one placed by name is written even when empty.
        if (at < 0 || (text.empty() && !byName)) return;
        if (size_t(at) >= out.size()) {
            out.resize(size_t(at) + 1);
            placed.resize(size_t(at) + 1);
        }
        // A number placed by name keeps its text (even an empty one) against a shifted text.
        if (placed[size_t(at)] && !byName) return;
        out[size_t(at)] = text;
        // The mark stays once set. Together with the test above it lets a named text win whether
        // it is handled before or after a shifted text meant for the same number.
        placed[size_t(at)] = placed[size_t(at)] || byName;
    };
    for (size_t id = 0; id < texts.size(); ++id) {
        const auto it = numbering.placed.find(int(id));
        if (it != numbering.placed.end())
            put(it->second, texts[id], true);
        else
            put(int64_t(id) + numbering.shift, texts[id], false);
    }
    // Runs after all moves, because a shifted text may land on an added number and that is known
    // only now. An empty place may be filled.
    for (const auto& [at, text] : numbering.added) {
        if (size_t(at) < out.size() && !out[size_t(at)].empty())
            throw PackError("kelvra_qvga's text " + std::to_string(at) +
                            " is added where a renumbered text already stands");
        put(at, text, true);
    }
    return out;
}

// Builds the pack of one language, each entry a text pack of its own. The language and the pack's
// name are checked before any text is read, and kelvra_qvga's texts may be renumbered on the way.
std::vector<BuiltEntry> textPackKind(const ManifestEntry& manifestEntry) {
    const auto pool = poolTexts(manifestEntry);
    const auto source = readJson(manifestEntry.source);
    const std::string where = manifestEntry.source.string();
    if (!source.is_object()) throw PackError(where + ": a text pack source is a JSON object");
    // A missing "language" arrives here as null, which utf16Of refuses with the same message as
    // any value that is no string.
    const std::u16string language =
        utf16Of(source.value("language", nlohmann::json()), where + ": \"language\"");
    bool known = false;
    for (int i = 0; i < kPoolLanguageCount; ++i)
        known = known || pool[size_t(kPoolFirstLanguage + i)] == language;
    if (!known)
        throw PackError(where + ": \"" + utf16ToUtf8(language) + "\" is none of the pooled languages");
    // The game names the pack by pool entry 57 and the language; the archive drops one leading '/'.
    std::u16string expected = pool[kPoolSlash] + language;
    auto name = utf8ToUtf16(manifestEntry.name).value_or(u"");
    // Takes off one slash at most and is applied to both names, so the manifest may write the name
    // with or without it.
    auto dropSlash = [](std::u16string s) { return !s.empty() && s[0] == u'/' ? s.substr(1) : s; };
    if (dropSlash(name) != dropSlash(expected))
        throw PackError(where + ": the text pack of \"" + utf16ToUtf8(language) + "\" must be named \"" +
                        utf16ToUtf8(expected) + "\"");
    if (!source.contains("entries") || !source["entries"].is_array())
        throw PackError(where + ": \"entries\" must be an array of text lists");
    const bool compress = source.value("compress", false);
    std::vector<TextNumbering> numbering;
    // For the other program, or without the setting, the list stays empty and the texts keep their
    // numbers.
    if (programOf(manifestEntry) == PoolNumbering::qvga && manifestEntry.settings.contains("qvga-numbers")) {
        const auto& file = manifestEntry.settings["qvga-numbers"];
        if (!file.is_string()) throw PackError(where + ": \"qvga-numbers\" names a file beside the manifest");
        const auto path = manifestFolder(manifestEntry) / file.get<std::string>();
        numbering = parseTextNumbering(readJson(path), path.string());
        // Equal sizes make the lookup by entryIndex below valid for every entry.
        if (numbering.size() != source["entries"].size())
            throw PackError(path.string() + ": the numbering needs one object per entry of " + where);
    }
    PackWriter writer;
    size_t entryIndex = 0;
    for (const auto& list : source["entries"]) {
        std::vector<std::u16string> texts;
        if (list.is_array()) {
            for (const auto& text : list)
                texts.push_back(text.is_null() ? std::u16string() : utf16Of(text, where));
        } else if (list.is_object()) {
            // Texts by number: "count" texts (at least one past the highest number), the rest empty.
            const int64_t count = list.value("count", int64_t{0});
            // Without "texts" an empty object stands in, so "count" alone gives that many empty
            // texts.
            const auto& byId = list.contains("texts") ? list["texts"] : nlohmann::json::object();
            if (!byId.is_object() || count < 0 || count > 32767)
                throw PackError(where +
                                ": a numbered entry is { \"count\": 0..32767, \"texts\": { \"id\": text } }");
            texts.resize(size_t(count));
            for (const auto& [key, text] : byId.items()) {
                size_t used = 0;
                int64_t id = -1;
                try {
                    id = std::stoll(key, &used);
                } catch (const std::exception&) {
                    used = 0;
                }
                // Also refuses an empty key, which leaves id at -1.
                if (used != key.size() || id < 0 || id > 32766)
                    throw PackError(where + ": \"" + key + "\" is not a text number");
                // A number past "count" lengthens the list: a count of 3 with a text at 5 gives
                // six texts.
                if (size_t(id) >= texts.size()) texts.resize(size_t(id) + 1);
                texts[size_t(id)] = text.is_null() ? std::u16string() : utf16Of(text, where);
            }
        } else {
            throw PackError(where + ": each entry is an array of texts or an object of numbered texts");
        }
        // Must come before encoding, since a text's number is nothing but its place in the list.
        if (!numbering.empty()) texts = renumberTexts(texts, numbering[entryIndex]);
        ++entryIndex;
        auto data = encodeTextPack(texts, pool[kPoolTextEncoding]);
        if (compress)
            writer.addCompressed(data);
        else
            writer.addStored(std::move(data));
    }
    return writer.build(manifestEntry.name, pool[kPoolSubFileSeparator]);
}

// Gives a single file under the manifest's name. It is the bare table, with no pack header,
// offsets or method byte, so it does not go through PackWriter.
std::vector<BuiltEntry> byteStringsKind(const ManifestEntry& manifestEntry) {
    const auto pool = poolTexts(manifestEntry);
    const auto source = readJson(manifestEntry.source);
    const std::string where = manifestEntry.source.string();
    if (!source.is_object() || !source.contains("strings") || !source["strings"].is_array())
        throw PackError(where + ": a byte-string source is an object with a \"strings\" array");
    std::vector<std::vector<uint8_t>> strings;
    // The 255-byte limit of the table applies to the encoded bytes, so in UTF-8 a string with
    // accents reaches it with fewer characters.
    for (const auto& text : source["strings"])
        strings.push_back(encodeText(utf16Of(text, where), pool[kPoolTextEncoding]));
    return {{manifestEntry.name, encodeByteStringTable(strings)}};
}

} // namespace kelvra::tools
