#pragma once
// The game data archive "data.bar": every resource the game opens by name lives in it.
//
// Layout, all numbers big-endian: s16 entry count N, then N index records (u16 name length, the
// name in modified UTF-8, s32 offset of the entry's first byte from the start of the file, s32
// size), then the entries' data. Names are stored without a leading '/', because the game drops
// one from the name it asks for; it then takes the first record whose name matches ignoring the
// case of ASCII letters.
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kelvra::tools {

// A refused entry, an archive too large for its offsets, or a malformed archive being read.
class ArchiveError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr int32_t kMaxArchiveEntries = 0x7FFF;
inline constexpr size_t kMaxArchiveNameBytes = 0xFFFF;

class ArchiveWriter {
  public:
    // Names the game's lookup cannot tell apart (equal ignoring ASCII case) shadow each other, so
    // they are refused unless a test wants exactly that.
    enum class Duplicates { Refuse, Allow };

    explicit ArchiveWriter(Duplicates duplicates = Duplicates::Refuse) : duplicates_(duplicates) {}

    // Adds an entry after those added before; its data follows theirs in the file. One leading '/'
    // is dropped from the name. Throws ArchiveError for an empty name, a name over 65535 encoded
    // bytes, a refused duplicate, the 32768th entry, or a file that would pass 2^31 - 1 bytes.
    void add(std::u16string_view name, std::vector<uint8_t> data);
    // The same with a UTF-8 name (refused when it is not well-formed UTF-8).
    void add(std::string_view utf8Name, std::vector<uint8_t> data);

    size_t entryCount() const { return entries_.size(); }
    // Whether the game's lookup would find an entry under this name.
    bool contains(std::u16string_view name) const;
    bool contains(std::string_view utf8Name) const;

    // The whole archive file.
    std::vector<uint8_t> bytes() const;
    // Replaces the file crash-safely (temporary file, sync, rename); the folder must exist.
    void write(const std::filesystem::path& file) const;

  private:
    struct Entry {
        std::u16string name;
        std::vector<uint8_t> encodedName;
        std::vector<uint8_t> data;
    };

    Duplicates duplicates_;
    std::vector<Entry> entries_;
    std::unordered_set<std::u16string> foldedNames_;
    uint64_t fileSize_ = 2; // the count
};

struct ArchiveRecord {
    std::u16string name;
    int32_t offset = 0;
    int32_t size = 0;
};

// Parses and checks the index: every record complete, its name modified UTF-8, its offset and size
// not negative and its data inside the file. Throws ArchiveError naming the record at fault.
std::vector<ArchiveRecord> parseArchiveIndex(std::span<const uint8_t> archive);

// An archive held in memory, for tests and tools.
class ArchiveReader {
  public:
    explicit ArchiveReader(std::vector<uint8_t> bytes);
    static ArchiveReader load(const std::filesystem::path& file);

    const std::vector<ArchiveRecord>& records() const { return records_; }
    // The game's lookup: one leading '/' dropped, ASCII case ignored, the first match wins;
    // nullptr when nothing matches.
    const ArchiveRecord* find(std::u16string_view name) const;
    const ArchiveRecord* find(std::string_view utf8Name) const;
    std::span<const uint8_t> data(const ArchiveRecord& record) const;
    // The data of the entry found by name; throws ArchiveError when there is none.
    std::vector<uint8_t> entry(std::string_view utf8Name) const;

  private:
    std::vector<uint8_t> bytes_;
    std::vector<ArchiveRecord> records_;
};

} // namespace kelvra::tools
