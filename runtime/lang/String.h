#pragma once
// java.lang.String: immutable UTF-16 text. Up to kMaxInlineLength characters live inside the object;
// longer text lives in a separate block of the data pool (its owner is m_chars, so compaction can
// move it) or, when the pool cannot help, of the process heap. The units are always followed by a
// terminating 0 unit, and m_count counts it.
//
// Strings are created by the static creators below (the Java constructors); each returns null only
// when the object pool cannot supply the object. Natives report a null argument with "NullPointer" and
// the stack trace and go on with a neutral result, as translated code does.
#include <cstddef>
#include <cstdint>

#include "runtime/lang/StringDecoders.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class StringBuffer;

class String : public Object {
  public:
    // Units of the inline buffer; a string whose count (length + 1) is below this keeps them inline.
    static constexpr int32_t kInlineUnits = 16;
    static constexpr int32_t kMaxInlineLength = kInlineUnits - 2;

    // The header constructor: an empty string in its inline buffer. Use the creators below.
    String();

    // ---- Creators: the constructors of the class ----
    // String(): the empty string.
    static String* create();
    // String(int): room for n units, all 0.
    static String* create(int32_t n);
    // String(char[]): all units of the array.
    static String* create(CharArray* chars);
    // String(byte[]), String(byte[],int,int): bytes as ISO-8859-1.
    static String* create(ByteArray* bytes);
    static String* create(ByteArray* bytes, int32_t offset, int32_t n);
    // String(byte[],String), String(byte[],int,int,String): decoded by encoding name (decodeBytes).
    static String* create(ByteArray* bytes, String* encoding);
    static String* create(ByteArray* bytes, int32_t offset, int32_t n, String* encoding);
    // n units starting at units + offset.
    static String* initFromUnits(const char16_t* units, int32_t offset, int32_t n);
    // n units of a char array starting at offset (init and initFromChars are the same constructor).
    static String* init(CharArray* chars, int32_t offset, int32_t n);
    static String* initFromChars(CharArray* chars, int32_t offset, int32_t n);
    // A copy of another string, always in a separate block.
    static String* _init_(String* other);
    // The buffer's length units.
    static String* _init_(StringBuffer* buffer);
    // The units before the first 0.
    static String* initFromWide(const char16_t* text);
    // n bytes from offset as ISO-8859-1.
    static String* initFromBytes(ByteArray* bytes, int32_t offset, int32_t n);
    // The bytes before the first 0, as ISO-8859-1.
    static String* initFromCString(const char* text);
    // Bytes offset to offset + n - 1, up to the first 0 byte among them, as ISO-8859-1.
    static String* initFromByteRange(ByteArray* bytes, int32_t offset, int32_t n);

    // ---- Decoders ----
    // By name: null gives ISO-8859-1; "UTF-8"/"UTF8" in any ASCII case UTF-8; exactly "ISO-8859-1"
    // ISO-8859-1; exactly "SJIS" the lead-byte code scheme. Any other name gives the empty string.
    static String* decodeBytes(ByteArray* bytes, int32_t offset, int32_t n, String* encoding);
    static String* decodeUTF8(ByteArray* bytes, int32_t offset, int32_t n);
    static String* decodeSJIS(ByteArray* bytes, int32_t offset, int32_t n);
    // Strict modified UTF-8, as a data stream's readUTF needs it. Null with *status set to the fault
    // when the bytes are malformed (or the object pool is full, *status Ok).
    static String* decodeModifiedUTF8(ByteArray* bytes, int32_t offset, int32_t n, Utf8Status* status);

    // ---- Static conversions ----
    static String* valueOf(int32_t value);        // "%d"
    static String* valueOf(int64_t value);        // full signed 64-bit decimal
    static String* valueOf(char16_t unit);        // one unit, 0 included
    static String* valueOf(bool value);           // "true" / "false"
    static String* valueOfBoolean(int32_t value); // "true" for 1, else "false"

    // ---- Access (inlined by translated code) ----
    int32_t length() const { return m_count - 1; }
    int32_t count() const { return m_count; }
    const char16_t* chars() const { return m_chars; }
    // The unit at index; outside 0..length-1 prints "charAt OOB" and the stack trace and answers 0.
    char16_t charAt(int32_t index) const;
    // True when the units live in the inline buffer.
    bool isInline() const { return m_chars == m_inline; }

    // ---- Queries (units compared unsigned; ignoring case folds only ASCII letters) ----
    void destroy() override;
    int32_t equals(Object* other) override;
    String* toString() override;
    int32_t hashCode() override;
    int32_t equalsIgnoreCase(String* other);
    // 8-bit text of exactly this length with the same characters, each byte sign-extended.
    int32_t equalsC(const char* text);
    int32_t equalsIgnoreCaseC(const char* text);
    int32_t compareTo(String* other);
    int32_t regionMatches(int32_t ignoreCase, int32_t toffset, String* other, int32_t ooffset, int32_t len);
    int32_t startsWith(String* prefix);
    int32_t startsWith(String* prefix, int32_t offset);
    int32_t endsWith(String* suffix);
    int32_t indexOf(int32_t unit);
    int32_t indexOf(int32_t unit, int32_t from);
    int32_t indexOf(String* needle);
    int32_t indexOf(String* needle, int32_t from);
    int32_t lastIndexOf(int32_t unit);
    int32_t lastIndexOf(int32_t unit, int32_t from);

    // ---- Producers ----
    // Ranges outside the string are reported with "StringIndexOutOfBounds" and the stack trace and
    // answer null (or copy nothing).
    String* substring(int32_t begin);
    String* substring(int32_t begin, int32_t end);
    String* concat(String* other);
    String* replace(char16_t oldUnit, char16_t newUnit);
    String* toLowerCase();
    String* toUpperCase();
    String* trim();
    void getChars(int32_t srcBegin, int32_t srcEnd, CharArray* dst, int32_t dstBegin);
    CharArray* toCharArray();
    // Length bytes, each the low 8 bits of its unit.
    ByteArray* getBytes();
    // encodeUTF8 for "UTF8"/"UTF-8" in any ASCII case; null for any other name.
    ByteArray* getBytes(String* encoding);
    // The modified UTF-8 form without length prefix: 0 as C0 80, up to three bytes a unit.
    ByteArray* encodeUTF8();

    char16_t m_inline[kInlineUnits] = {};
    char16_t* m_chars = m_inline;
    int32_t m_count = 1;

  private:
    // A string of length units, all 0, inline when short enough unless separate is asked for; null when
    // the object pool is full. A failed separate block leaves the empty string.
    static String* allocate(int32_t length, bool separate = false);
    static String* fromLatin1(const char* text, int32_t n);
    // A new String of this one's length with every unit passed through map.
    template <class Map> String* mapUnits(Map map);
};

// A new String from the object's toString through its table; a null object is reported and gives null.
String* callToString(Object* object);

// ---- Number texts (C library formats), shared with StringBuffer and the number natives ----
// Room for any of them, "%f" of the largest double included.
constexpr size_t kNumberTextSize = 352;
// Each writes the text and its terminating 0 into out (size bytes) and returns the text's length.
int32_t formatIntText(int32_t value, char* out, size_t size);   // "%d"
int32_t formatLongText(int64_t value, char* out, size_t size);  // signed 64-bit decimal
int32_t formatFloatText(float value, char* out, size_t size);   // "%f" of the value widened to double
int32_t formatDoubleText(double value, char* out, size_t size); // "%lf": six decimals

} // namespace kelvra
