#pragma once
// The string pool table (data/string_pool.tsv) and the "/constants.bin" bytes made from it.
//
// The table is tab-separated: a header line "number\tqvga\tname\ttext\tuses", then one row per pool
// entry, numbered densely from 0 as kelvra_vga numbers them. `qvga` is the entry's number in
// kelvra_qvga's pool, or empty where that pool lacks it; those numbers are unique but need not be
// in order, and the numbers no row takes are empty strings in kelvra_qvga's file. `name` is the C++ constant
// the runtime gets for the entry, or
// "-" for an entry no code names. `text` is ASCII with the escapes \\ \t \n \r and \uXXXX (one
// UTF-16 unit). `uses` says what reads the entry.
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::tools {

// A malformed table, an entry too long to encode, or malformed "/constants.bin" bytes.
class StringPoolError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Which program's numbering a "/constants.bin" follows.
enum class PoolNumbering { vga, qvga };

struct StringPoolEntry {
    int32_t number = 0;
    int32_t qvgaNumber = -1; // -1: not in kelvra_qvga's pool
    std::string name;        // "-" when no code names the entry
    std::u16string text;
    std::string uses;
};

// Parses the table text. `source` names the table in error messages ("<source>:<line>: ...").
std::vector<StringPoolEntry> parseStringPoolTable(std::string_view tsv,
                                                  std::string_view source = "string pool table");

// Reads and parses the table file.
std::vector<StringPoolEntry> loadStringPoolTable(const std::filesystem::path& path);

// The "/constants.bin" bytes: big-endian s32 count, then per string a big-endian u16 byte length
// and the string in modified UTF-8. Throws when a string's encoding exceeds 65535 bytes.
std::vector<uint8_t> writeConstantsBin(const std::vector<std::u16string>& strings);
std::vector<uint8_t> writeConstantsBin(const std::vector<StringPoolEntry>& entries,
                                       PoolNumbering numbering = PoolNumbering::vga);
// The pool's texts in the given program's order (gaps as empty strings).
std::vector<std::u16string> poolStrings(const std::vector<StringPoolEntry>& entries, PoolNumbering numbering);

// Decodes "/constants.bin" bytes; throws on a short, malformed or overlong file.
std::vector<std::u16string> readConstantsBin(std::span<const uint8_t> bytes);

} // namespace kelvra::tools
