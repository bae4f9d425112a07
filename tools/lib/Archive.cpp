/*
 * Writes and reads archives of named byte blocks: an index with a big-endian count and each
 * entry's name, offset and size, followed by the data. The writer checks an entry against the
 * format's limits when it is added, so laying out the bytes needs no further checks. The reader
 * parses and checks the whole index on construction, and lookups then search those records. Both
 * sides ignore one leading slash and ASCII case in names. Refused entries and malformed archives
 * are reported as ArchiveError.
 */
#include "tools/lib/Archive.h"

#include "tools/lib/AtomicFile.h"
#include "tools/lib/ModifiedUtf8.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

namespace kelvra::tools {
namespace {

// Offsets and sizes are read back as signed 32-bit numbers, so the whole file has to stay within
// that range.
constexpr uint64_t kMaxFileSize = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
// What a record takes besides its name: name length, offset and size.
constexpr uint64_t kRecordFixedBytes = 2 + 4 + 4;

// Folds A to Z and nothing else, whatever the locale, so É and é remain different names.
char16_t foldAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// Makes the key for foldedNames_. It must fold by the same rule as equalIgnoringAsciiCase, or
// writer and reader would disagree about which names are equal.
std::u16string folded(std::u16string_view name) {
    std::u16string out(name);
    for (auto& c : out)
        c = foldAscii(c);
    return out;
}

// Drops one slash at most: /map becomes map, //map becomes /map. The result still points into the
// caller's string.
std::u16string_view withoutLeadingSlash(std::u16string_view name) {
    if (!name.empty() && name.front() == u'/') name.remove_prefix(1);
    return name;
}

bool equalIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    return true;
}

std::u16string fromUtf8(std::string_view utf8Name) {
    auto name = utf8ToUtf16(utf8Name);
    if (!name) throw ArchiveError("entry name is not well-formed UTF-8");
    return *std::move(name);
}

std::string shown(std::u16string_view name) {
    return "'" + utf16ToUtf8(name) + "'";
}

// width is in bytes, highest first: 258 with width 2 gives 01 02. Higher bytes that do not fit are
// dropped, so callers must pass a value in range.
void putBigEndian(std::vector<uint8_t>& out, uint32_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// A cursor over the index. A request for more than is left returns nullopt and does not move it.
// pos_ cannot pass the end, so the subtraction in the checks cannot wrap, as adding a large count
// to pos_ could.
class IndexReader {
  public:
    explicit IndexReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::optional<uint32_t> read(size_t width) {
        if (bytes_.size() - pos_ < width) return std::nullopt;
        uint32_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value = value << 8 | bytes_[pos_++];
        return value;
    }
    std::optional<std::span<const uint8_t>> take(size_t count) {
        if (bytes_.size() - pos_ < count) return std::nullopt;
        auto part = bytes_.subspan(pos_, count);
        pos_ += count;
        return part;
    }

  private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

} // namespace

// All checks come before the first change, so a refused entry leaves the writer as it was.
void ArchiveWriter::add(std::u16string_view name, std::vector<uint8_t> data) {
    const std::u16string_view stored = withoutLeadingSlash(name);
    if (stored.empty()) throw ArchiveError("entry name " + shown(name) + " is empty");
    if (entries_.size() >= static_cast<size_t>(kMaxArchiveEntries))
        throw ArchiveError("cannot add " + shown(stored) + ": an archive holds at most 32767 entries");
    auto encodedName = encodeModifiedUtf8(stored);
    // Measured after encoding, because one UTF-16 unit can take up to three bytes.
    if (encodedName.size() > kMaxArchiveNameBytes)
        throw ArchiveError("entry name " + shown(stored.substr(0, 40)) + "... encodes to " +
                           std::to_string(encodedName.size()) + " bytes; at most 65535 fit");
    std::u16string key = folded(stored);
    // Where duplicates are allowed, the later entry is stored too, but the reader's find returns
    // the first match.
    if (duplicates_ == Duplicates::Refuse && foldedNames_.count(key))
        throw ArchiveError("entry " + shown(stored) + " is already in the archive (names ignore ASCII case)");
    const uint64_t newSize = fileSize_ + kRecordFixedBytes + encodedName.size() + data.size();
    if (newSize > kMaxFileSize)
        throw ArchiveError("cannot add " + shown(stored) + ": the archive would pass 2147483647 bytes");

    fileSize_ = newSize;
    foldedNames_.insert(std::move(key));
    entries_.push_back({std::u16string(stored), std::move(encodedName), std::move(data)});
}

// The converted name is a temporary that lasts until the call returns; the other overload copies
// what it keeps.
void ArchiveWriter::add(std::string_view utf8Name, std::vector<uint8_t> data) {
    add(std::u16string_view(fromUtf8(utf8Name)), std::move(data));
}

bool ArchiveWriter::contains(std::u16string_view name) const {
    return foldedNames_.count(folded(withoutLeadingSlash(name))) != 0;
}

// A malformed name counts as absent here, whereas add throws for it.
bool ArchiveWriter::contains(std::string_view utf8Name) const {
    const auto name = utf8ToUtf16(utf8Name);
    return name && contains(std::u16string_view(*name));
}

std::vector<uint8_t> ArchiveWriter::bytes() const {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(fileSize_));
    putBigEndian(out, static_cast<uint32_t>(entries_.size()), 2);

    // Offsets count from the start of the file, so the index size must be known before the first
    // record is written. One entry named map with 4 bytes of data gives an index of 2 + 10 + 3 =
    // 15 bytes, offset 15 and a file of 19.
    uint64_t indexSize = 2;
    for (const auto& entry : entries_)
        indexSize += kRecordFixedBytes + entry.encodedName.size();
    uint64_t offset = indexSize;
    for (const auto& entry : entries_) {
        putBigEndian(out, static_cast<uint32_t>(entry.encodedName.size()), 2);
        out.insert(out.end(), entry.encodedName.begin(), entry.encodedName.end());
        putBigEndian(out, static_cast<uint32_t>(offset), 4);
        putBigEndian(out, static_cast<uint32_t>(entry.data.size()), 4);
        offset += entry.data.size();
    }
    // The data must follow in the same order as the records, or the offsets would point at the
    // wrong blocks.
    for (const auto& entry : entries_)
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    return out;
}

void ArchiveWriter::write(const std::filesystem::path& file) const {
    const auto archive = bytes();
    writeFileAtomically(file, archive);
}

std::vector<ArchiveRecord> parseArchiveIndex(std::span<const uint8_t> archive) {
    IndexReader reader(archive);
    const auto count = reader.read(2);
    if (!count) throw ArchiveError("archive index: the file is too short for the entry count");
    // The count is a signed 16-bit number: FF FF is -1 and is refused, which is why the writer
    // stops at 32767.
    const auto entries = static_cast<int16_t>(*count);
    if (entries < 0) throw ArchiveError("archive index: negative entry count " + std::to_string(entries));

    std::vector<ArchiveRecord> records;
    records.reserve(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        const std::string where =
            "archive index: record " + std::to_string(i) + " of " + std::to_string(entries);
        const auto nameLength = reader.read(2);
        if (!nameLength) throw ArchiveError(where + " is cut short before its name length");
        const auto nameBytes = reader.take(*nameLength);
        if (!nameBytes) throw ArchiveError(where + " is cut short in its name");
        auto name = decodeModifiedUtf8(*nameBytes);
        if (!name) throw ArchiveError(where + ": the name is not modified UTF-8");
        const auto offset = reader.read(4);
        // The size is read only after the offset was, so testing size covers both.
        const auto size = offset ? reader.read(4) : std::nullopt;
        if (!size)
            throw ArchiveError(where + " (" + shown(*name) + ") is cut short before its offset and size");

        // Values from 0x80000000 up turn negative here and are refused below. The sum there is
        // made in 64 bits, so that two large values cannot wrap back into range.
        ArchiveRecord record{*std::move(name), static_cast<int32_t>(*offset), static_cast<int32_t>(*size)};
        if (record.offset < 0 || record.size < 0 ||
            static_cast<uint64_t>(record.offset) + static_cast<uint64_t>(record.size) > archive.size())
            throw ArchiveError(where + " (" + shown(record.name) + ") lies outside the file: offset " +
                               std::to_string(record.offset) + ", size " + std::to_string(record.size) +
                               ", file size " + std::to_string(archive.size()));
        records.push_back(std::move(record));
    }
    return records;
}

// The index is parsed from the member, as the argument has been moved from; bytes_ must therefore
// be declared before records_.
ArchiveReader::ArchiveReader(std::vector<uint8_t> bytes)
    : bytes_(std::move(bytes)), records_(parseArchiveIndex(bytes_)) {}

ArchiveReader ArchiveReader::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ArchiveError("cannot open " + file.string());
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw ArchiveError("cannot read " + file.string());
    try {
        return ArchiveReader(std::move(bytes));
    } catch (const ArchiveError& error) {
        // The parser sees just bytes, so the file's name is added here.
        throw ArchiveError(file.string() + ": " + error.what());
    }
}

// Searches in file order, so the first of several equal names wins. The pointer leads into
// records_ and is good only while the reader lives.
const ArchiveRecord* ArchiveReader::find(std::u16string_view name) const {
    const auto key = withoutLeadingSlash(name);
    for (const auto& record : records_)
        if (equalIgnoringAsciiCase(record.name, key)) return &record;
    return nullptr;
}

const ArchiveRecord* ArchiveReader::find(std::string_view utf8Name) const {
    const auto name = utf8ToUtf16(utf8Name);
    return name ? find(std::u16string_view(*name)) : nullptr;
}

// Returns a view into bytes_, which must not outlive the reader; entry() hands out a copy instead.
std::span<const uint8_t> ArchiveReader::data(const ArchiveRecord& record) const {
    // Records of this archive were checked when the index was parsed; this guards hand-made ones.
    if (record.offset < 0 || record.size < 0 ||
        static_cast<uint64_t>(record.offset) + static_cast<uint64_t>(record.size) > bytes_.size())
        throw ArchiveError("record " + shown(record.name) + " lies outside the archive");
    return std::span<const uint8_t>(bytes_).subspan(static_cast<size_t>(record.offset),
                                                    static_cast<size_t>(record.size));
}

// For callers that require the entry: a missing name throws, where find returns null.
std::vector<uint8_t> ArchiveReader::entry(std::string_view utf8Name) const {
    const ArchiveRecord* record = find(utf8Name);
    if (!record) throw ArchiveError("no entry '" + std::string(utf8Name) + "' in the archive");
    const auto bytes = data(*record);
    return {bytes.begin(), bytes.end()};
}

} // namespace kelvra::tools
