/*
 * Builds, compares, converts and encodes UTF-16 strings whose units may sit in a movable block of
 * the data pool. The creators, decoders and producers here all get their object from allocate,
 * then fill in the units. Since an allocation can compact the pool, source pointers are fetched
 * after it, or text of unknown origin is held in a StableText across it. A string can come back
 * shorter than asked for when its block is refused, so the copy loops are bounded by the new
 * string's own length. The number formatters at the end write into a caller's buffer and touch no
 * string.
 */
#include "runtime/lang/String.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "runtime/lang/StringBuffer.h"
#include "runtime/lang/StringText.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ArgumentChecks.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/RuntimeHooks.h"
#include "runtime/vm/VirtualMemoryManager.h"

namespace kelvra {

namespace {

inline char16_t foldAscii(char16_t u) {
    return (u >= u'A' && u <= u'Z') ? static_cast<char16_t>(u + 32) : u;
}
inline char16_t upperAscii(char16_t u) {
    return (u >= u'a' && u <= u'z') ? static_cast<char16_t>(u - 32) : u;
}

// A range of a byte array, checked against the array; the bytes are read through the array each time
// because an allocation can move its block.
bool byteRangeFits(ByteArray* bytes, int32_t offset, int32_t n) {
    // The sum is taken in 64 bits so that it cannot wrap: offset 10 with n 2147483647 is refused
    // instead of turning negative and passing. The array itself must not be null here.
    return offset >= 0 && n >= 0 && static_cast<int64_t>(offset) + n <= bytes->m_length;
}

const uint8_t* bytesAt(ByteArray* bytes, int32_t offset) {
    // The bytes are viewed as unsigned, so 0xE9 is read as 233 and not as -23. The pointer holds
    // only until the next allocation.
    return reinterpret_cast<const uint8_t*>(bytes->data()) + offset;
}

using Decoder = int32_t (*)(const uint8_t*, int32_t, char16_t*, int32_t);

} // namespace

namespace text {

bool inDataPool(const void* pointer) {
    // Without a data pool, or for a null pointer, the answer is false.
    VirtualMemoryManager* dataPool = memoryManagers().dataPool;
    return dataPool && pointer && dataPool->contains(pointer);
}

void reportNull() {
    DebugPrintf("NullPointer\n");
    printStackTrace();
}

void reportRange() {
    DebugPrintf("StringIndexOutOfBounds\n");
    printStackTrace();
}

void reportCharAt() {
    DebugPrintf("charAt OOB\n");
    printStackTrace();
}

void reportIfUnchecked(void (*report)()) {
    // Prints only in variants that do not check arguments at run time. Callers pair it with
    // reportCheck, which they call in both kinds of variant.
    if (!currentVariant().runtimeArgumentChecks) report();
}

} // namespace text

using text::reportIfUnchecked;
using text::reportNull;
using text::reportRange;

// A caller's byte range: false, reported, when the array is null or the range lies outside it.
static bool checkedByteRange(ByteArray* bytes, int32_t offset, int32_t n) {
    if (!bytes) {
        reportNull();
        return false;
    }
    if (!byteRangeFits(bytes, offset, n)) {
        reportRange();
        return false;
    }
    return true;
}

// Runs a lenient decoder twice: to count the units, then into the new string. The bytes are read
// afresh after the allocation, which may have compacted the data pool. The second pass is bounded by
// the string's room; a count that no longer fits reports "charAt OOB".
static String* decodeWith(Decoder decoder, ByteArray* bytes, int32_t offset, int32_t n) {
    // Refusing the range first matters because the decoder gets a bare pointer and a count and
    // could not notice the array's end itself.
    if (!checkedByteRange(bytes, offset, n)) return nullptr;
    int32_t units = decoder(bytesAt(bytes, offset), n, nullptr, 0);
    String* s = String::create(units);
    if (!s) return nullptr;
    // The room is read back from the string rather than taken from units: if the separate block
    // was refused, the string is empty and the second pass gets a room of 0.
    int32_t room = s->length();
    if (decoder(bytesAt(bytes, offset), n, s->m_chars, room) > room) text::reportCharAt();
    return s;
}

String::String() : Object(Cls::String) {}

// Makes the object first and attaches the units afterwards. The count includes the terminating 0,
// so a length of 14 gives count 15 and stays inline, while a length of 15 gives count 16 and takes
// a separate block of 32 bytes. Callers must keep length below INT32_MAX, since the 1 added for
// the terminator would overflow; a negative length is treated as 0.
String* String::allocate(int32_t length, bool separate) {
    String* s = newObject<String>();
    if (!s) return nullptr;
    if (length < 0) length = 0;
    int32_t count = length + 1;
    if (count < kInlineUnits && !separate) {
        s->m_count = count;
        return s;
    }
    void* block = allocDataBlock(static_cast<size_t>(count) * sizeof(char16_t));
    // With no block the object is still returned, with its inline buffer and a count of 1. Callers
    // therefore have to look at length() before they copy.
    if (!block) return s;
    s->m_chars = static_cast<char16_t*>(block);
    // The pool is told the address of m_chars so that it can update the field when it moves the
    // block. The count is raised only after that, when the units it covers exist.
    setDataBlockOwner(block, &s->m_chars);
    s->m_count = count;
    return s;
}

String* String::fromLatin1(const char* text, int32_t n) {
    // The text may itself lie in the data pool, so it is wrapped before the allocation and its
    // address is asked for afterwards.
    text::StableText<char> source(text, n);
    String* s = allocate(n);
    if (!s) return nullptr;
    const char* from = source.get();
    for (int32_t i = 0; i < s->length(); ++i)
        s->m_chars[i] = static_cast<uint8_t>(from[i]);
    return s;
}

// ---- Creators ----

String* String::create() {
    return allocate(0);
}

String* String::create(int32_t n) {
    // INT32_MAX is refused because allocate adds one unit for the terminator.
    if (n < 0 || n == INT32_MAX) {
        reportRange();
        return nullptr;
    }
    return allocate(n);
}

String* String::create(CharArray* chars) {
    if (!chars) {
        reportNull();
        return nullptr;
    }
    return init(chars, 0, chars->m_length);
}

String* String::create(ByteArray* bytes) {
    if (!bytes) {
        reportNull();
        return nullptr;
    }
    return initFromBytes(bytes, 0, bytes->m_length);
}

String* String::create(ByteArray* bytes, int32_t offset, int32_t n) {
    return initFromBytes(bytes, offset, n);
}

String* String::create(ByteArray* bytes, String* encoding) {
    if (!bytes) {
        reportNull();
        return nullptr;
    }
    return decodeBytes(bytes, 0, bytes->m_length, encoding);
}

String* String::create(ByteArray* bytes, int32_t offset, int32_t n, String* encoding) {
    return decodeBytes(bytes, offset, n, encoding);
}

String* String::initFromUnits(const char16_t* units, int32_t offset, int32_t n) {
    if (!units) {
        reportNull();
        return nullptr;
    }
    if (offset < 0 || n < 0 || n == INT32_MAX) {
        reportRange();
        return nullptr;
    }
    // units may point into the data pool, so the source is wrapped before allocate runs and read
    // through the wrapper after it.
    text::StableText<char16_t> source(units + offset, n);
    String* s = allocate(n);
    if (!s) return nullptr;
    if (s->length() > 0)
        std::memcpy(s->m_chars, source.get(), static_cast<size_t>(s->length()) * sizeof(char16_t));
    return s;
}

String* String::init(CharArray* chars, int32_t offset, int32_t n) {
    if (!chars) {
        reportIfUnchecked(reportNull);
        reportCheck("String::init ca=null");
        return nullptr;
    }
    // The 64-bit sum keeps a large offset plus a large n from wrapping below the array's length.
    // An n of 0 at an offset equal to the length is accepted and gives the empty string.
    if (offset < 0 || n < 0 || static_cast<int64_t>(offset) + n > chars->m_length) {
        reportRange();
        return nullptr;
    }
    String* s = allocate(n);
    if (!s) return nullptr;
    // The array's data address is taken only here, after the allocation that may have moved it.
    if (s->length() > 0)
        std::memcpy(s->m_chars, chars->data() + offset, static_cast<size_t>(s->length()) * sizeof(char16_t));
    return s;
}

String* String::initFromChars(CharArray* chars, int32_t offset, int32_t n) {
    return init(chars, offset, n);
}

String* String::_init_(String* other) {
    if (!other) {
        reportIfUnchecked(reportNull);
        reportCheck("String::_init_ s=null");
        return nullptr;
    }
    // The second argument forces a separate block even for text short enough to stay inline, so
    // the copy shares neither a block nor the inline layout with its source.
    String* s = allocate(other->length(), true);
    if (!s) return nullptr;
    // The smaller length wins: when the separate block was refused, s is empty and nothing is
    // copied.
    int32_t n = s->length() < other->length() ? s->length() : other->length();
    if (n > 0) std::memcpy(s->m_chars, other->m_chars, static_cast<size_t>(n) * sizeof(char16_t));
    return s;
}

String* String::_init_(StringBuffer* buffer) {
    if (!buffer) {
        reportIfUnchecked(reportNull);
        reportCheck("String::_init_ sb=null");
        return nullptr;
    }
    String* s = allocate(buffer->m_length);
    if (!s) return nullptr;
    // m_buffer is read after the allocation, and the amount copied follows the new string's
    // length, not the buffer's.
    if (s->length() > 0)
        std::memcpy(s->m_chars, buffer->m_buffer, static_cast<size_t>(s->length()) * sizeof(char16_t));
    return s;
}

String* String::initFromWide(const char16_t* text) {
    if (!text) {
        reportNull();
        return nullptr;
    }
    int32_t n = 0;
    while (text[n] != 0)
        ++n;
    return initFromUnits(text, 0, n);
}

String* String::initFromBytes(ByteArray* bytes, int32_t offset, int32_t n) {
    if (!checkedByteRange(bytes, offset, n)) return nullptr;
    String* s = allocate(n);
    if (!s) return nullptr;
    const uint8_t* from = bytesAt(bytes, offset);
    for (int32_t i = 0; i < s->length(); ++i)
        s->m_chars[i] = from[i];
    return s;
}

String* String::initFromCString(const char* text) {
    if (!text) {
        reportNull();
        return nullptr;
    }
    size_t n = std::strlen(text);
    // The comparison is made while n is still a size_t, so the cast below cannot change its value
    // and allocate still has room to add the terminator.
    if (n >= INT32_MAX) {
        reportRange();
        return nullptr;
    }
    return fromLatin1(text, static_cast<int32_t>(n));
}

String* String::initFromByteRange(ByteArray* bytes, int32_t offset, int32_t n) {
    if (!checkedByteRange(bytes, offset, n)) return nullptr;
    // This pointer serves the scan alone; initFromBytes fetches its own after allocating. The
    // bytes 41 42 00 43 with n 4 stop the scan at used 2 and give "AB".
    const uint8_t* from = bytesAt(bytes, offset);
    int32_t used = 0;
    while (used < n && from[used] != 0)
        ++used;
    return initFromBytes(bytes, offset, used);
}

// ---- Decoders ----

String* String::decodeBytes(ByteArray* bytes, int32_t offset, int32_t n, String* encoding) {
    // The null test has to come first, since the later tests call methods on encoding. A null name
    // and the exact name "ISO-8859-1" both map each byte to one unit.
    if (!encoding || encoding->equalsC("ISO-8859-1")) return initFromBytes(bytes, offset, n);
    if (encoding->equalsIgnoreCaseC("UTF-8") || encoding->equalsIgnoreCaseC("UTF8"))
        return decodeUTF8(bytes, offset, n);
    if (encoding->equalsC("SJIS")) return decodeSJIS(bytes, offset, n);
    // An unknown name gives null in a variant that checks arguments, and the empty string with a
    // printed line in the others.
    if (currentVariant().runtimeArgumentChecks) {
        reportCheck("encoding not supported");
        return nullptr;
    }
    // Callers never name another coding; an empty string is safer than text read wrongly.
    DebugPrintf("unsupported encoding\n");
    return create();
}

String* String::decodeUTF8(ByteArray* bytes, int32_t offset, int32_t n) {
    // Faults are counted only over a range known to fit, and each one is reported separately.
    // Decoding then goes on leniently; a null array or a bad range is left for decodeWith to
    // report.
    if (currentVariant().runtimeArgumentChecks && bytes && byteRangeFits(bytes, offset, n))
        for (int32_t i = utf8Faults(bytesAt(bytes, offset), n); i > 0; --i)
            reportCheck("UTFDataFormatException");
    return decodeWith(decodeUtf8Units, bytes, offset, n);
}

String* String::decodeSJIS(ByteArray* bytes, int32_t offset, int32_t n) {
    // Unlike the UTF-8 case, malformed input is reported once, whatever the number of faults. The
    // text is still decoded afterwards.
    if (currentVariant().runtimeArgumentChecks && bytes && byteRangeFits(bytes, offset, n) &&
        sjisFaults(bytesAt(bytes, offset), n) > 0)
        reportCheck("SJISDataFormatException");
    return decodeWith(decodeSjisUnits, bytes, offset, n);
}

String* String::decodeModifiedUTF8(ByteArray* bytes, int32_t offset, int32_t n, Utf8Status* status) {
    Utf8Status ignored;
    // A caller that passes no status gets a local one, so the code below can write through the
    // pointer without testing it.
    if (!status) status = &ignored;
    *status = Utf8Status::Ok;
    // A null array or a bad range returns null while the status stays Ok, so a caller cannot tell
    // success from the status alone and has to test the result too.
    if (!checkedByteRange(bytes, offset, n)) return nullptr;
    int32_t units = 0;
    *status = kelvra::decodeModifiedUtf8(bytesAt(bytes, offset), n, nullptr, 0, &units);
    if (*status != Utf8Status::Ok) return nullptr;
    String* s = allocate(units);
    if (!s) return nullptr;
    // Decoded again into the string's room, from the bytes as they are after the allocation: a change
    // by another thread meanwhile fails rather than writing past the room.
    int32_t again = 0;
    *status = kelvra::decodeModifiedUtf8(bytesAt(bytes, offset), n, s->m_chars, s->length(), &again);
    // A second pass that succeeds but yields a different number of units means the string is not
    // filled as measured, so it counts as Truncated and the string is dropped.
    if (*status == Utf8Status::Ok && again != s->length()) *status = Utf8Status::Truncated;
    return *status == Utf8Status::Ok ? s : nullptr;
}

// ---- Static conversions ----

String* String::valueOf(int32_t value) {
    char buffer[kNumberTextSize];
    return fromLatin1(buffer, formatIntText(value, buffer, sizeof buffer));
}

String* String::valueOf(int64_t value) {
    char buffer[kNumberTextSize];
    return fromLatin1(buffer, formatLongText(value, buffer, sizeof buffer));
}

String* String::valueOf(char16_t unit) {
    String* s = allocate(1);
    if (s) s->m_chars[0] = unit;
    return s;
}

String* String::valueOf(bool value) {
    return value ? fromLatin1("true", 4) : fromLatin1("false", 5);
}

String* String::valueOfBoolean(int32_t value) {
    // Only 1 counts as true; 2 or -1 gives "false".
    return valueOf(value == 1);
}

String* callToString(Object* object) {
    if (!object) {
        reportNull();
        return nullptr;
    }
    return object->toString();
}

// ---- Access ----

char16_t String::charAt(int32_t index) const {
    // The terminating 0 is outside the range too: index 3 of a three-unit string is reported.
    if (index < 0 || index >= length()) {
        text::reportCharAt();
        return 0;
    }
    return m_chars[index];
}

// ---- Queries ----

void String::destroy() {
    // Inline units go with the object, so only a separate block is handed back. This has to
    // precede the base class's destroy, while the object's fields can still be used.
    if (m_chars != m_inline) freeDataBlock(m_chars);
    m_chars = nullptr;
    Object::destroy();
}

int32_t String::equals(Object* other) {
    // The class test comes before the cast below; the exact class id is compared. Null gives 0
    // without a report.
    if (!other || other->classId() != classTable().idOf(Cls::String)) return 0;
    if (other == this) return 1;
    return compareTo(static_cast<String*>(other)) == 0 ? 1 : 0;
}

String* String::toString() {
    return this;
}

// Over all count units, the terminating 0 included: 31 times the usual hash of the text.
int32_t String::hashCode() {
    // Unsigned arithmetic lets the sum wrap without undefined behaviour. For "a" the steps are 97,
    // then 31 * 97 + 0 = 3007.
    uint32_t h = 0;
    for (int32_t i = 0; i < m_count; ++i)
        h = 31 * h + m_chars[i];
    return static_cast<int32_t>(h);
}

int32_t String::equalsIgnoreCase(String* other) {
    if (!other || other->length() != length()) return 0;
    for (int32_t i = 0; i < length(); ++i)
        if (foldAscii(m_chars[i]) != foldAscii(other->m_chars[i])) return 0;
    return 1;
}

int32_t String::equalsC(const char* text) {
    if (!text) return 0;
    int32_t i = 0;
    for (; i < length(); ++i) {
        // The text is tested for its end before each comparison, so it is not read past its
        // terminator, and a string with a 0 unit inside does not match a text that stops there.
        if (text[i] == 0) return 0;
        // The sign extension makes bytes from 0x80 up match high units: 0xE9 becomes 0xFFE9 and so
        // differs from the unit 0x00E9 that a Latin-1 creator stores.
        if (m_chars[i] != static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(text[i]))))
            return 0;
    }
    // Both have to end together: "ab" against "abc" leaves the loop with text[2] being 'c' and
    // gives 0.
    return text[i] == 0 ? 1 : 0;
}

int32_t String::equalsIgnoreCaseC(const char* text) {
    if (!text) return 0;
    int32_t i = 0;
    for (; i < length(); ++i) {
        if (text[i] == 0) return 0;
        char16_t c = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(text[i])));
        if (foldAscii(m_chars[i]) != foldAscii(c)) return 0;
    }
    return text[i] == 0 ? 1 : 0;
}

int32_t String::compareTo(String* other) {
    if (!other) {
        reportNull();
        return 0;
    }
    // The first differing unit decides, and if there is none the lengths do. "apple" against
    // "apply" gives 101 - 121 = -20, and "ab" against "abcd" gives -2.
    int32_t n = length() < other->length() ? length() : other->length();
    for (int32_t i = 0; i < n; ++i)
        if (m_chars[i] != other->m_chars[i]) return static_cast<int32_t>(m_chars[i]) - other->m_chars[i];
    return length() - other->length();
}

int32_t String::regionMatches(int32_t ignoreCase, int32_t toffset, String* other, int32_t ooffset,
                              int32_t len) {
    if (!other) {
        reportNull();
        return 0;
    }
    // The ends are computed in 64 bits so they cannot wrap. A len of 0 or less compares no units
    // and gives 1 once the offsets pass.
    if (toffset < 0 || ooffset < 0 || static_cast<int64_t>(toffset) + len > length() ||
        static_cast<int64_t>(ooffset) + len > other->length())
        return 0;
    for (int32_t i = 0; i < len; ++i) {
        char16_t a = m_chars[toffset + i];
        char16_t b = other->m_chars[ooffset + i];
        if (a != b && (!ignoreCase || foldAscii(a) != foldAscii(b))) return 0;
    }
    return 1;
}

int32_t String::startsWith(String* prefix) {
    return startsWith(prefix, 0);
}

int32_t String::startsWith(String* prefix, int32_t offset) {
    // An offset equal to length() is allowed, so an empty prefix matches at the very end. Testing
    // the offset first keeps length() - offset from going negative.
    if (offset < 0 || offset >= m_count || !prefix || prefix->length() > length() - offset) return 0;
    for (int32_t i = 0; i < prefix->length(); ++i)
        if (m_chars[offset + i] != prefix->m_chars[i]) return 0;
    return 1;
}

int32_t String::endsWith(String* suffix) {
    if (!suffix) return 0;
    // A suffix longer than this string makes the offset negative, which startsWith answers with 0.
    return startsWith(suffix, length() - suffix->length());
}

int32_t String::indexOf(int32_t unit) {
    return indexOf(unit, 0);
}

int32_t String::indexOf(int32_t unit, int32_t from) {
    if (from < 0) from = 0;
    // The cast keeps only the low 16 bits of unit, so 0x10041 finds 'A' (0x0041).
    for (int32_t i = from; i < length(); ++i)
        if (m_chars[i] == static_cast<char16_t>(unit)) return i;
    return -1;
}

int32_t String::indexOf(String* needle) {
    return indexOf(needle, 0);
}

int32_t String::indexOf(String* needle, int32_t from) {
    if (!needle) {
        reportNull();
        return -1;
    }
    if (from < 0) from = 0;
    int32_t n = needle->length();
    // The 64-bit index keeps i + n from overflowing when from is very large. An empty needle is
    // found at from itself as long as from is not past the end; otherwise the result is -1.
    for (int64_t i = from; i + n <= length(); ++i) {
        int32_t k = 0;
        while (k < n && m_chars[i + k] == needle->m_chars[k])
            ++k;
        if (k == n) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t String::lastIndexOf(int32_t unit) {
    return lastIndexOf(unit, length() - 1);
}

int32_t String::lastIndexOf(int32_t unit, int32_t from) {
    // A start past the end is pulled back to the last unit. A negative start, or an empty string,
    // skips the loop and gives -1.
    int32_t i = from < length() - 1 ? from : length() - 1;
    for (; i >= 0; --i)
        if (m_chars[i] == static_cast<char16_t>(unit)) return i;
    return -1;
}

// ---- Producers ----

String* String::substring(int32_t begin) {
    return substring(begin, length());
}

// The new string is allocated before the units are read: the allocation may move this string's block.
String* String::substring(int32_t begin, int32_t end) {
    // No separate test for a negative end is needed: with begin at least 0, such an end is below
    // begin. Equal indexes are valid and give an empty string.
    if (begin < 0 || end > length() || begin > end) {
        reportIfUnchecked(reportRange);
        if (begin > end) reportCheck("substring index");
        // kelvra_qvga goes on with an empty text where kelvra_vga answers null.
        return currentVariant().runtimeArgumentChecks ? create() : nullptr;
    }
    String* s = allocate(end - begin);
    if (!s) return nullptr;
    if (s->length() > 0)
        std::memcpy(s->m_chars, m_chars + begin, static_cast<size_t>(s->length()) * sizeof(char16_t));
    return s;
}

String* String::concat(String* other) {
    if (!other) {
        reportNull();
        return nullptr;
    }
    // Returns this very object, not a copy, when there is nothing to append.
    if (other->length() == 0) return this;
    int64_t total = static_cast<int64_t>(length()) + other->length();
    // The 64-bit total is refused from INT32_MAX on, which leaves room for the terminator.
    if (total >= INT32_MAX) {
        reportRange();
        return nullptr;
    }
    String* s = allocate(static_cast<int32_t>(total));
    // If the block was refused, the empty string is returned as it is; copying both parts would
    // run past its inline buffer.
    if (!s || s->length() != total) return s;
    std::memcpy(s->m_chars, m_chars, static_cast<size_t>(length()) * sizeof(char16_t));
    std::memcpy(s->m_chars + length(), other->m_chars,
                static_cast<size_t>(other->length()) * sizeof(char16_t));
    return s;
}

// The units are read after the allocation, which may have moved them.
template <class Map> String* String::mapUnits(Map map) {
    String* s = allocate(length());
    if (!s) return nullptr;
    for (int32_t i = 0; i < s->length(); ++i)
        s->m_chars[i] = map(m_chars[i]);
    return s;
}

String* String::replace(char16_t oldUnit, char16_t newUnit) {
    // When nothing would change, the string itself is returned and no allocation is made.
    if (oldUnit == newUnit || indexOf(oldUnit, 0) < 0) return this;
    return mapUnits([=](char16_t u) { return u == oldUnit ? newUnit : u; });
}

String* String::toLowerCase() {
    // A new string is made even when no unit changes. Units outside A to Z, accented letters
    // included, pass through unaltered.
    return mapUnits(foldAscii);
}

String* String::toUpperCase() {
    return mapUnits(upperAscii);
}

String* String::trim() {
    int32_t begin = 0;
    int32_t end = length();
    // Everything up to 32 is cut, which takes in control characters as well as the space. For a
    // text of nothing but such units begin reaches end, and substring gives the empty string.
    while (begin < end && m_chars[begin] <= 32)
        ++begin;
    while (end > begin && m_chars[end - 1] <= 32)
        --end;
    return substring(begin, end);
}

namespace {

// The checks are plain functions over one value, so the arguments of getChars are gathered here
// with the source length, which the rows cannot ask for themselves.
struct GetCharsArgs {
    int32_t srcBegin;
    int32_t srcEnd;
    int32_t length; // of the source text
    CharArray* dst;
    int32_t dstBegin;
};

int64_t copyEnd(const GetCharsArgs& a) {
    // The widening comes before the subtraction and the addition, so extreme indexes cannot wrap
    // into a small end position.
    return static_cast<int64_t>(a.dstBegin) + (static_cast<int64_t>(a.srcEnd) - a.srcBegin);
}

// The rows without a message keep the copy inside both arrays where no reported check would.
constexpr ArgumentCheck<GetCharsArgs> kStringGetCharsChecks[] = {
    {nullptr, [](const GetCharsArgs& a) { return !a.dst; }, CheckEnd::Here},
    {"getChars srcBegin >= 0", [](const GetCharsArgs& a) { return a.srcBegin < 0; }},
    // The count takes in the terminating 0.
    {"getChars srcEnd <= m_count", [](const GetCharsArgs& a) { return a.srcEnd > a.length + 1; }},
    {"srcBegin <= srcEnd", [](const GetCharsArgs& a) { return a.srcBegin > a.srcEnd; }},
    {"dstBegin + count <= dst->length", [](const GetCharsArgs& a) { return copyEnd(a) > a.dst->m_length; }},
    {nullptr, [](const GetCharsArgs& a) { return a.srcEnd > a.length || a.dstBegin < 0; }},
};

} // namespace

void String::getChars(int32_t srcBegin, int32_t srcEnd, CharArray* dst, int32_t dstBegin) {
    if (!passesChecks(kStringGetCharsChecks, GetCharsArgs{srcBegin, srcEnd, length(), dst, dstBegin})) {
        // A null array is reported in all variants, a bad range only where arguments are not
        // checked at run time. In either case nothing is copied.
        if (!dst)
            reportNull();
        else
            reportIfUnchecked(reportRange);
        return;
    }
    if (srcEnd > srcBegin)
        std::memcpy(dst->data() + dstBegin, m_chars + srcBegin,
                    static_cast<size_t>(srcEnd - srcBegin) * sizeof(char16_t));
}

CharArray* String::toCharArray() {
    CharArray* array = newCharArray(length());
    // m_chars is read after the new array exists, since creating it may have moved this string's
    // block.
    if (array && length() > 0)
        std::memcpy(array->data(), m_chars, static_cast<size_t>(length()) * sizeof(char16_t));
    return array;
}

ByteArray* String::getBytes() {
    ByteArray* array = newByteArray(length());
    if (!array) return nullptr;
    // Higher bits are lost: the unit 0x20AC becomes the byte AC.
    for (int32_t i = 0; i < length(); ++i)
        array->data()[i] = static_cast<int8_t>(m_chars[i] & 0xFF);
    return array;
}

ByteArray* String::getBytes(String* encoding) {
    if (encoding && (encoding->equalsIgnoreCaseC("UTF8") || encoding->equalsIgnoreCaseC("UTF-8")))
        return encodeUTF8();
    reportCheck("encoding not supported");
    return nullptr;
}

ByteArray* String::encodeUTF8() {
    // The size is kept in 64 bits because a unit can take three bytes, so a long string may need
    // more than an array's 32-bit length can express.
    int64_t size = modifiedUtf8Length(m_chars, length());
    if (size >= INT32_MAX) {
        reportRange();
        return nullptr;
    }
    ByteArray* array = newByteArray(static_cast<int32_t>(size));
    // An array of another size than measured is returned unfilled, because the encoder is given no
    // limit and would write all size bytes.
    if (!array || array->m_length != size) return array;
    if (size > 0) encodeModifiedUtf8(m_chars, length(), reinterpret_cast<uint8_t*>(array->data()));
    return array;
}

// ---- Number texts ----

static int32_t finishText(int written, char* out, size_t size) {
    if (written < 0) {
        if (size > 0) out[0] = 0;
        return 0;
    }
    // snprintf returns the length the whole text would have had, so a cut text has to be measured
    // by the buffer: "12345" into 4 bytes returns 5, but "123" is stored and the result is 3.
    return static_cast<size_t>(written) < size ? written : static_cast<int32_t>(size > 0 ? size - 1 : 0);
}

int32_t formatIntText(int32_t value, char* out, size_t size) {
    return finishText(std::snprintf(out, size, "%d", value), out, size);
}

int32_t formatLongText(int64_t value, char* out, size_t size) {
    return finishText(std::snprintf(out, size, "%" PRId64, value), out, size);
}

int32_t formatFloatText(float value, char* out, size_t size) {
    return finishText(std::snprintf(out, size, "%f", static_cast<double>(value)), out, size);
}

int32_t formatDoubleText(double value, char* out, size_t size) {
    return finishText(std::snprintf(out, size, "%lf", value), out, size);
}

} // namespace kelvra
