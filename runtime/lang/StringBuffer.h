#pragma once
// java.lang.StringBuffer: growable UTF-16 text in a zeroed block of the data pool (its owner is
// m_buffer, so compaction can move it) or of the process heap. Every append is an insert at the end;
// numbers are formatted with the C library's formats (see the number texts in String.h).
//
// The unit at index length is 0 whenever length is below the capacity. Mutators return the same
// buffer. A StringBuffer must not be changed by two threads at once.
//
// Overloads follow the Java signatures: note that a C++ char literal ('a') picks the int overload;
// write u'a' for a character.
#include <cstdint>

#include "runtime/vm/Array.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class String;

class StringBuffer : public Object {
  public:
    // The capacity the Java no-argument constructor gives.
    static constexpr int32_t kDefaultCapacity = 16;

    // The header constructor: no buffer, capacity 0. Use the creators below.
    StringBuffer();

    // StringBuffer(): capacity kDefaultCapacity.
    static StringBuffer* create();
    // StringBuffer(int): a buffer of that many units when above 0, else none.
    static StringBuffer* create(int32_t capacity);
    // StringBuffer(String): capacity length + 1 holding the string's units; null s is reported.
    static StringBuffer* create(String* s);

    int32_t length() const { return m_length; }
    int32_t capacity() const { return m_capacity; }
    const char16_t* units() const { return m_buffer; }
    // The unit at index; outside 0..length-1 prints "charAt OOB" and the stack trace and answers 0.
    char16_t charAt(int32_t index) const;
    // Index outside 0..length-1 is reported and changes nothing.
    void setCharAt(int32_t index, char16_t unit);

    // Grows (to the larger of minimum and twice the capacity) when the capacity is below minimum.
    void ensureCapacity(int32_t minimum);
    // New units past the old length read 0; a negative n is reported and ignored.
    void setLength(int32_t n);

    // The core insert. units may point anywhere, this buffer and the data pool included. An offset
    // outside 0..length is reported and inserts nothing.
    StringBuffer* insertUnits(int32_t offset, const char16_t* units, int32_t n);
    StringBuffer* insert(int32_t offset, String* s);        // null inserts "null"
    StringBuffer* insert(int32_t offset, Object* o);        // o's toString; null inserts "null"
    StringBuffer* insert(int32_t offset, bool b);           // "true" / "false"
    StringBuffer* insertBoolean(int32_t offset, int32_t b); // "true" for 1, else "false"
    StringBuffer* insert(int32_t offset, char16_t c);
    StringBuffer* insert(int32_t offset, const char* text); // bytes as ISO-8859-1
    StringBuffer* insert(int32_t offset, int32_t i);        // "%d"
    StringBuffer* insert(int32_t offset, int64_t l);        // signed 64-bit decimal
    StringBuffer* insert(int32_t offset, float f);          // "%f" of f widened: 1.5 gives "1.500000"
    StringBuffer* insert(int32_t offset, double d);         // "%lf"

    StringBuffer* append(String* s);
    StringBuffer* append(Object* o);
    StringBuffer* append(bool b);
    StringBuffer* appendBoolean(int32_t b);
    StringBuffer* append(char16_t c);
    StringBuffer* append(const char* text);
    StringBuffer* append(int32_t i);
    StringBuffer* append(int64_t l);
    StringBuffer* append(float f);
    StringBuffer* append(double d);

    // StringBuffer.delete: removes units start to min(end, length) - 1. A negative start is reported.
    StringBuffer* delete_(int32_t start, int32_t end);
    StringBuffer* deleteCharAt(int32_t index);
    StringBuffer* reverse();
    // Copies units srcBegin to srcEnd - 1 into dst at dstBegin; a null array or a range outside either
    // side is reported and copies nothing.
    void getChars(int32_t srcBegin, int32_t srcEnd, CharArray* dst, int32_t dstBegin);

    // A new String of the length units.
    String* toString() override;
    // Frees the buffer block.
    void destroy() override;

    char16_t* m_buffer = nullptr;
    int32_t m_capacity = 0;
    int32_t m_length = 0;

  private:
    // Moves to a new zeroed block of the given capacity, keeping the old units; false when no memory.
    bool reallocate(int32_t newCapacity);
    // Grows for a needed capacity by the doubling rule.
    bool grow(int32_t needed);
    StringBuffer* insertNumberText(int32_t offset, const char* text, int32_t n);
};

} // namespace kelvra
