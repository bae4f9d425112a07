/*
 * Converts the string pool between its table text, a list of entries and the "/constants.bin"
 * bytes. Loading a table reads the whole file and passes it to the parser, which checks row after
 * row and throws StringPoolError at the first problem. To write, the entries are first laid out by
 * the chosen program's numbering, with gaps filled, and then encoded one after another. Reading
 * goes from bytes back to plain strings only, since the names, uses and second numbering are not
 * in the binary form. Nothing is kept between calls.
 */
#include "tools/lib/StringPoolTable.h"

#include "tools/lib/ModifiedUtf8.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_set>

namespace kelvra::tools {
namespace {

// Compared exactly with the first line, because the parser picks fields by position and a
// reordered table would otherwise be misread.
constexpr std::string_view kHeader = "number\tqvga\tname\ttext\tuses";
constexpr size_t kFieldCount = 5;
constexpr int32_t kMaxQvgaNumber = 0xFFFF;
// The largest value the two-byte length prefix can hold. It limits encoded bytes, not UTF-16
// units.
constexpr size_t kMaxEncodedLength = 0xFFFF;

[[noreturn]] void fail(std::string_view source, size_t line, const std::string& what) {
    std::ostringstream message;
    message << source << ':' << line << ": " << what;
    throw StringPoolError(message.str());
}

// Empty fields are kept, so n tabs give n + 1 fields: "0\t\t-" gives "0", "" and "-", and an empty
// line gives one empty field. The views point into the caller's text and must not outlive it.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

// Returns -1 for a character that is no hex digit, so callers must test the result before using
// it.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only printable ASCII may stand in the file; everything else is written as an escape, so the
// table reads the same in every editor.
void checkPrintable(std::string_view field, std::string_view what, std::string_view source, size_t line) {
    for (char c : field) {
        // Plain char may be signed. Without the cast, a byte such as 0xE9 could be negative and
        // would be reported as a long sign-extended number.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) {
            std::ostringstream message;
            message << what << " holds the byte 0x" << std::hex << static_cast<int>(byte)
                    << "; write non-ASCII and control characters as escapes";
            fail(source, line, message.str());
        }
    }
}

std::u16string unescape(std::string_view text, std::string_view source, size_t line) {
    // Checked first so that each character left is ASCII and can be widened to one UTF-16 unit
    // below without decoding.
    checkPrintable(text, "text", source, line);
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(static_cast<char16_t>(text[i]));
            continue;
        }
        if (i + 1 >= text.size()) fail(source, line, "text ends in a lone backslash");
        const char kind = text[++i];
        switch (kind) {
        case '\\':
            out.push_back(u'\\');
            break;
        case 't':
            out.push_back(u'\t');
            break;
        case 'n':
            out.push_back(u'\n');
            break;
        case 'r':
            out.push_back(u'\r');
            break;
        case 'u': {
            // Here i stands on the 'u', so size - i - 1 characters follow it. Since i is below the
            // size, the subtraction cannot wrap.
            if (text.size() - i - 1 < 4) fail(source, line, "\\u needs four hex digits");
            char16_t unit = 0;
            for (size_t k = 1; k <= 4; ++k) {
                const int digit = hexDigit(text[i + k]);
                if (digit < 0) fail(source, line, "\\u needs four hex digits");
                unit = static_cast<char16_t>(unit * 16 + digit);
            }
            out.push_back(unit);
            // Skips the four digits; the loop's own ++i then steps past the last of them.
            i += 4;
            break;
        }
        default:
            fail(source, line, std::string("unknown escape \\") + kind);
        }
    }
    return out;
}

bool isIdentifier(std::string_view name) {
    if (name.empty()) return false;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// `expected` < 0 takes any number.
int32_t parseNumber(std::string_view field, int32_t expected, std::string_view source, size_t line) {
    const bool digitsOnly = !field.empty() && field.find_first_not_of("0123456789") == std::string_view::npos;
    // Signs, spaces and leading zeros are refused, so each number has one spelling: "0" passes,
    // "07" does not. At most nine digits means at most 999999999, which fits int32_t and keeps
    // stoi from throwing.
    if (!digitsOnly || (field.size() > 1 && field[0] == '0') || field.size() > 9)
        fail(source, line, "entry number '" + std::string(field) + "' is not a plain decimal number");
    const int32_t number = std::stoi(std::string(field));
    if (expected >= 0 && number != expected)
        fail(source, line,
             "expected entry number " + std::to_string(expected) + ", found " + std::to_string(number));
    return number;
}

// A forward cursor over the bytes. pos_ moves only after a length check, so it never passes the
// end and size - pos_ cannot wrap.
class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint32_t read(size_t width, const char* what) {
        if (bytes_.size() - pos_ < width)
            throw StringPoolError(std::string("constants.bin: truncated ") + what);
        // Big-endian: the bytes 01 02 give 1 << 8 | 2 = 258. The result holds four bytes, so width
        // must not exceed 4.
        uint32_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value = value << 8 | bytes_[pos_++];
        return value;
    }
    std::span<const uint8_t> take(size_t count, const char* what) {
        if (bytes_.size() - pos_ < count)
            throw StringPoolError(std::string("constants.bin: truncated ") + what);
        // A view into the caller's bytes, valid only as long as they are.
        auto part = bytes_.subspan(pos_, count);
        pos_ += count;
        return part;
    }
    bool atEnd() const { return pos_ == bytes_.size(); }

  private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// The runtime's readUTF rules: U+0000 as C0 80, units up to U+07FF in two bytes, the rest in three.
std::u16string decodePoolString(std::span<const uint8_t> bytes, size_t index) {
    std::optional<std::u16string> text = decodeModifiedUtf8(bytes);
    if (!text)
        throw StringPoolError("constants.bin: string " + std::to_string(index) + " is not modified UTF-8");
    return *text;
}

} // namespace

std::vector<StringPoolEntry> parseStringPoolTable(std::string_view tsv, std::string_view source) {
    std::vector<StringPoolEntry> entries;
    std::unordered_set<std::string> names;
    std::unordered_set<int32_t> qvgaNumbers;
    size_t lineNumber = 0;
    size_t start = 0;
    // A final newline adds no extra row, because start then equals the size. A blank line
    // elsewhere is still counted and fails as a row with one field.
    while (start < tsv.size()) {
        size_t end = tsv.find('\n', start);
        if (end == std::string_view::npos) end = tsv.size();
        std::string_view line = tsv.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Lets tables with CRLF line ends parse; the carriage return would otherwise end up in the
        // last field.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (lineNumber == 1) {
            if (line != kHeader)
                fail(source, 1, "the header must read \"number<TAB>qvga<TAB>name<TAB>text<TAB>uses\"");
            continue;
        }
        const auto fields = splitFields(line);
        if (fields.size() != kFieldCount)
            fail(source, lineNumber,
                 "a row needs 5 tab-separated fields (number, qvga, name, text, uses), found " +
                     std::to_string(fields.size()));

        StringPoolEntry entry;
        // The number must equal the count of rows read so far, so an entry's index in the result
        // is its number. The first row after the header must be 0.
        entry.number = parseNumber(fields[0], static_cast<int32_t>(entries.size()), source, lineNumber);
        // An empty field leaves qvgaNumber at -1 and skips the duplicate test, so many rows may
        // lack a number.
        if (!fields[1].empty()) {
            entry.qvgaNumber = parseNumber(fields[1], -1, source, lineNumber);
            // The numbers size kelvra_qvga's file; a typo must not make it huge.
            if (entry.qvgaNumber > kMaxQvgaNumber)
                fail(source, lineNumber,
                     "qvga number " + std::to_string(entry.qvgaNumber) + " is above " +
                         std::to_string(kMaxQvgaNumber));
            if (!qvgaNumbers.insert(entry.qvgaNumber).second)
                fail(source, lineNumber,
                     "qvga number " + std::to_string(entry.qvgaNumber) + " is used twice");
        }
        entry.name = std::string(fields[2]);
        // "-" stays out of the set of names, since many entries may go unnamed.
        if (entry.name != "-") {
            if (!isIdentifier(entry.name))
                fail(source, lineNumber, "name '" + entry.name + "' is not a C++ identifier (or '-')");
            if (!names.insert(entry.name).second)
                fail(source, lineNumber, "name '" + entry.name + "' is used twice");
        }
        entry.text = unescape(fields[3], source, lineNumber);
        checkPrintable(fields[4], "uses", source, lineNumber);
        if (fields[4].empty()) fail(source, lineNumber, "uses is empty");
        entry.uses = std::string(fields[4]);
        entries.push_back(std::move(entry));
    }
    // Reached only for zero-length text. A header with no rows is valid and gives an empty list.
    if (lineNumber == 0) fail(source, 1, "the table is empty");
    return entries;
}

std::vector<StringPoolEntry> loadStringPoolTable(const std::filesystem::path& path) {
    // Binary mode hands the bytes over unchanged; the parser deals with line ends itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw StringPoolError("cannot open " + path.string());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return parseStringPoolTable(text, path.string());
}

std::vector<uint8_t> writeConstantsBin(const std::vector<std::u16string>& strings) {
    std::vector<uint8_t> out;
    const auto count = static_cast<uint32_t>(strings.size());
    // Writes the highest byte first: a count of 258 becomes 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(count >> shift));
    for (size_t i = 0; i < strings.size(); ++i) {
        const size_t lengthAt = out.size();
        // Leaves room for the length, which is known only once the string is encoded. The place is
        // kept as an index because appending may move the vector's storage.
        out.resize(out.size() + 2);
        appendModifiedUtf8(out, strings[i]);
        const size_t length = out.size() - lengthAt - 2;
        if (length > kMaxEncodedLength)
            throw StringPoolError("string " + std::to_string(i) + " encodes to " + std::to_string(length) +
                                  " bytes; at most 65535 fit");
        // Fills in the reserved bytes, high byte first: a length of 300 becomes 01 2C.
        out[lengthAt] = static_cast<uint8_t>(length >> 8);
        out[lengthAt + 1] = static_cast<uint8_t>(length);
    }
    return out;
}

std::vector<std::u16string> poolStrings(const std::vector<StringPoolEntry>& entries,
                                        PoolNumbering numbering) {
    std::vector<std::u16string> strings;
    for (const auto& entry : entries) {
        const int32_t at = numbering == PoolNumbering::vga ? entry.number : entry.qvgaNumber;
        if (at < 0) continue;
        // Numbers may come in any order, so the list grows to the highest seen so far. With 5 and
        // then 2, it first gets six slots, then slot 2 is filled, and 0, 1, 3 and 4 stay empty
        // strings.
        if (size_t(at) >= strings.size()) strings.resize(size_t(at) + 1);
        strings[size_t(at)] = entry.text;
    }
    return strings;
}

std::vector<uint8_t> writeConstantsBin(const std::vector<StringPoolEntry>& entries, PoolNumbering numbering) {
    return writeConstantsBin(poolStrings(entries, numbering));
}

std::vector<std::u16string> readConstantsBin(std::span<const uint8_t> bytes) {
    ByteReader reader(bytes);
    // The count is signed in this format, so a set top bit shows up as a negative number and is
    // refused below.
    const auto count = static_cast<int32_t>(reader.read(4, "count"));
    if (count < 0) throw StringPoolError("constants.bin: negative count " + std::to_string(count));
    // Grows with the strings actually read rather than being reserved from the count, so a huge
    // count in a short file ends in a truncation error.
    std::vector<std::u16string> strings;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t length = reader.read(2, "string length");
        strings.push_back(decodePoolString(reader.take(length, "string"), static_cast<size_t>(i)));
    }
    // The count must account for the whole input; leftover bytes mean that it does not match the
    // data.
    if (!reader.atEnd()) throw StringPoolError("constants.bin: bytes after the last string");
    return strings;
}

} // namespace kelvra::tools
