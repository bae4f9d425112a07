/*
 * Edits growable UTF-16 text in place through a few shared routines. Inserts and appends turn
 * their value into units for insertUnits, which checks the offset, finds room, shifts the tail and
 * copies. Room comes from grow, which picks a capacity, and reallocate, which moves the text to a
 * new block. Deletion closes the gap and lets setLength put back the terminating 0. An allocation
 * may move blocks of the data pool, so a raw pointer into one has to be read again, or its text
 * copied beforehand.
 */
#include "runtime/lang/StringBuffer.h"

#include <cstring>
#include <vector>

#include "runtime/lang/String.h"
#include "runtime/lang/StringText.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ArgumentChecks.h"

namespace kelvra {

using text::reportIfUnchecked;
using text::reportNull;
using text::reportRange;

namespace {
// The array sizes include the terminating 0, so the inserts pass the unit counts 4, 4 and 5 by
// hand; a changed literal needs its count changed too.
constexpr char16_t kNullText[] = u"null";
constexpr char16_t kTrueText[] = u"true";
constexpr char16_t kFalseText[] = u"false";

// Compares addresses as integers, because ordering pointers into unrelated blocks has no defined
// result in C++. The end is exclusive, and a null block contains nothing.
bool pointsInto(const char16_t* pointer, const char16_t* block, int32_t units) {
    auto p = reinterpret_cast<uintptr_t>(pointer);
    auto b = reinterpret_cast<uintptr_t>(block);
    return block && p >= b && p < b + static_cast<uintptr_t>(units) * sizeof(char16_t);
}
} // namespace

StringBuffer::StringBuffer() : Object(Cls::StringBuffer) {}

StringBuffer* StringBuffer::create() {
    return create(kDefaultCapacity);
}

StringBuffer* StringBuffer::create(int32_t capacity) {
    StringBuffer* buffer = newObject<StringBuffer>();
    // When this allocation fails the caller still gets a usable buffer of capacity 0; a later
    // insert tries again through grow.
    if (buffer && capacity > 0) buffer->reallocate(capacity);
    return buffer;
}

StringBuffer* StringBuffer::create(String* s) {
    if (!s) {
        reportNull();
        return nullptr;
    }
    StringBuffer* buffer = newObject<StringBuffer>();
    // The extra unit holds the terminating 0. Without memory for the block the result is an empty
    // buffer, not null.
    if (!buffer || !buffer->reallocate(s->length() + 1)) return buffer;
    // Read after the allocation, which may have moved the string's block.
    if (s->length() > 0)
        std::memcpy(buffer->m_buffer, s->m_chars, static_cast<size_t>(s->length()) * sizeof(char16_t));
    buffer->m_length = s->length();
    return buffer;
}

// The old block is read only after the new one exists: finding room may have compacted the data pool
// and moved it (rewriting m_buffer). The new block's owner is recorded before anything else allocates.
bool StringBuffer::reallocate(int32_t newCapacity) {
    auto* block = static_cast<char16_t*>(allocDataBlock(static_cast<size_t>(newCapacity) * sizeof(char16_t)));
    // No field has changed yet, so after a failure the buffer still holds its old block, capacity
    // and text.
    if (!block) return false;
    char16_t* old = m_buffer;
    // Copies the whole old capacity, not just the length, so newCapacity must not be below
    // m_capacity. grow keeps to this because its result is at least the doubled capacity, up to
    // the int32_t limit.
    if (old && m_capacity > 0) std::memcpy(block, old, static_cast<size_t>(m_capacity) * sizeof(char16_t));
    m_buffer = block;
    m_capacity = newCapacity;
    setDataBlockOwner(block, &m_buffer);
    freeDataBlock(old);
    return true;
}

bool StringBuffer::grow(int32_t needed) {
    // Doubling is done in 64 bits because it can pass the int32_t range: a capacity of 1500000000
    // gives 3000000000, which is cut to 2147483647. From capacity 16, a need of 17 gives 32 and a
    // need of 41 gives 41. From capacity 0 the need itself is taken.
    int64_t doubled = static_cast<int64_t>(m_capacity) * 2;
    int64_t capacity = needed > doubled ? needed : doubled;
    if (capacity > INT32_MAX) capacity = INT32_MAX;
    return reallocate(static_cast<int32_t>(capacity));
}

char16_t StringBuffer::charAt(int32_t index) const {
    // The bound is the length, not the capacity: units past the length may be left over from
    // deleted text.
    if (index < 0 || index >= m_length) {
        text::reportCharAt();
        return 0;
    }
    return m_buffer[index];
}

void StringBuffer::setCharAt(int32_t index, char16_t unit) {
    if (index < 0 || index >= m_length) {
        text::reportCharAt();
        return;
    }
    m_buffer[index] = unit;
}

void StringBuffer::ensureCapacity(int32_t minimum) {
    // A minimum at or below the capacity, negative ones included, does nothing. The result of grow
    // is dropped, so a caller learns of a failure only from capacity().
    if (m_capacity < minimum) grow(minimum);
}

// Every unit between the old and the new length reads 0, also when the new length equals the
// capacity, so text removed earlier never shows again.
void StringBuffer::setLength(int32_t n) {
    if (n < 0) {
        reportRange();
        return;
    }
    // Only n units are asked for, with no extra one for a terminator. If growing fails, the length
    // stays as it was.
    if (m_capacity < n && !grow(n)) return;
    if (n > m_length)
        std::memset(m_buffer + m_length, 0, static_cast<size_t>(n - m_length) * sizeof(char16_t));
    // With n equal to the capacity there is no unit left for the terminating 0, so the write must
    // be skipped; the next insertUnits then grows the block, even for zero units.
    if (n < m_capacity) m_buffer[n] = 0;
    m_length = n;
}

namespace {

// The check functions capture nothing, so whatever they test has to travel in this struct,
// including the length at the time of the call. deleteCharAt uses the same checks with end set to
// index + 1.
struct DeleteArgs {
    int32_t start;
    int32_t end;
    int32_t length;
};

constexpr ArgumentCheck<DeleteArgs> kDeleteChecks[] = {
    {"StringBuffer::delete end >= start", [](const DeleteArgs& a) { return a.end < a.start; }},
    {"StringBuffer::delete start >= 0 && start <= currentLength",
     [](const DeleteArgs& a) { return a.start < 0 || a.start > a.length; }},
};

struct GetCharsArgs {
    int32_t srcBegin;
    int32_t srcEnd;
    int32_t length;
    CharArray* dst;
    int32_t dstBegin;
};

// The rows without a message keep the copy inside both arrays where no reported check would.
constexpr ArgumentCheck<GetCharsArgs> kGetCharsChecks[] = {
    {"dst", [](const GetCharsArgs& a) { return !a.dst; }, CheckEnd::Here},
    {"srcBegin >= 0", [](const GetCharsArgs& a) { return a.srcBegin < 0; }},
    {"dstBegin >= 0", [](const GetCharsArgs& a) { return a.dstBegin < 0; }},
    {"srcEnd <= currentLength", [](const GetCharsArgs& a) { return a.srcEnd > a.length; }},
    {"dstBegin + (srcEnd - srcBegin) < dst->length",
     [](const GetCharsArgs& a) {
         // The sum is taken in 64 bits so that large positions cannot wrap. Equality passes: units
         // 2 to 6 copied to position 3 end at 3 + (7 - 2) = 8, which just fits an array of 8.
         return static_cast<int64_t>(a.dstBegin) + (static_cast<int64_t>(a.srcEnd) - a.srcBegin) >
                a.dst->m_length;
     }},
    {nullptr, [](const GetCharsArgs& a) { return a.srcBegin > a.srcEnd; }},
};

} // namespace

// Inserting "b" at offset 1 of "ace" moves the two tail units from index 1 to 2, writes "b" at 1,
// sets the length to 4 and puts the 0 at index 4. Rejected arguments and failed growth return this
// buffer with its text unchanged.
StringBuffer* StringBuffer::insertUnits(int32_t offset, const char16_t* units, int32_t n) {
    if (n < 0 || offset < 0 || offset > m_length) {
        reportIfUnchecked(reportRange);
        if (offset < 0 || offset > m_length) reportCheck("StringBuffer insert offset");
        return this;
    }
    // A null source is accepted for zero units, which matters because an empty vector's data() may
    // be null.
    if (n > 0 && !units) {
        reportNull();
        return this;
    }
    // One unit is added for the terminating 0, so 10 units plus 6 need 17 and a capacity of 16
    // must grow.
    int64_t needed = static_cast<int64_t>(m_length) + n + 1;
    if (needed > INT32_MAX) {
        reportRange();
        return this;
    }
    // The source must outlive the move of this buffer's tail and any growth: a copy when it lies in
    // this buffer, or in the data pool while a new block is to be found.
    bool growing = m_capacity < needed;
    std::vector<char16_t> copy;
    // Inserting the "cd" of "abcd" at offset 0 shows the need: the tail move makes "ababcd", and
    // the source position then reads "ab". The vector is declared outside this block so that the
    // copy lives until the memcpy.
    if (n > 0 && (pointsInto(units, m_buffer, m_capacity) || (growing && text::inDataPool(units)))) {
        copy.assign(units, units + n);
        units = copy.data();
    }
    if (growing && !grow(static_cast<int32_t>(needed))) return this;
    // The tail's old and new places overlap when n is smaller than the tail, hence memmove.
    if (offset < m_length)
        std::memmove(m_buffer + offset + n, m_buffer + offset,
                     static_cast<size_t>(m_length - offset) * sizeof(char16_t));
    if (n > 0) std::memcpy(m_buffer + offset, units, static_cast<size_t>(n) * sizeof(char16_t));
    // The room for the terminating 0 was part of the need.
    m_length += n;
    m_buffer[m_length] = 0;
    return this;
}

StringBuffer* StringBuffer::insert(int32_t offset, String* s) {
    if (!s) return insertUnits(offset, kNullText, 4);
    return insertUnits(offset, s->m_chars, s->length());
}

StringBuffer* StringBuffer::insert(int32_t offset, Object* o) {
    if (!o) return insertUnits(offset, kNullText, 4);
    // A toString that returns null ends up in the String overload and inserts "null".
    return insert(offset, o->toString());
}

StringBuffer* StringBuffer::insert(int32_t offset, bool b) {
    return b ? insertUnits(offset, kTrueText, 4) : insertUnits(offset, kFalseText, 5);
}

StringBuffer* StringBuffer::insertBoolean(int32_t offset, int32_t b) {
    return insert(offset, b == 1);
}

StringBuffer* StringBuffer::insert(int32_t offset, char16_t c) {
    return insertUnits(offset, &c, 1);
}

StringBuffer* StringBuffer::insert(int32_t offset, const char* text) {
    if (!text) {
        reportNull();
        return this;
    }
    size_t n = std::strlen(text);
    // The limit makes the later cast to int32_t exact. The widening below goes through uint8_t
    // because char may be signed: byte 0xE9 must become 0x00E9, not 0xFFE9.
    if (n >= INT32_MAX) {
        reportRange();
        return this;
    }
    std::vector<char16_t> units(n);
    for (size_t i = 0; i < n; ++i)
        units[i] = static_cast<uint8_t>(text[i]);
    return insertUnits(offset, units.data(), static_cast<int32_t>(n));
}

// Number texts are short: they are widened on the stack.
StringBuffer* StringBuffer::insertNumberText(int32_t offset, const char* text, int32_t n) {
    // n must not exceed kNumberTextSize. The callers format into a char array of that same size,
    // so both arrays have to keep one constant.
    char16_t units[kNumberTextSize];
    for (int32_t i = 0; i < n; ++i)
        units[i] = static_cast<uint8_t>(text[i]);
    return insertUnits(offset, units, n);
}

StringBuffer* StringBuffer::insert(int32_t offset, int32_t i) {
    char text[kNumberTextSize];
    return insertNumberText(offset, text, formatIntText(i, text, sizeof text));
}

StringBuffer* StringBuffer::insert(int32_t offset, int64_t l) {
    char text[kNumberTextSize];
    return insertNumberText(offset, text, formatLongText(l, text, sizeof text));
}

StringBuffer* StringBuffer::insert(int32_t offset, float f) {
    char text[kNumberTextSize];
    return insertNumberText(offset, text, formatFloatText(f, text, sizeof text));
}

StringBuffer* StringBuffer::insert(int32_t offset, double d) {
    char text[kNumberTextSize];
    return insertNumberText(offset, text, formatDoubleText(d, text, sizeof text));
}

StringBuffer* StringBuffer::append(String* s) {
    // The current length is a valid offset, so an append has no tail to move.
    return insert(m_length, s);
}
StringBuffer* StringBuffer::append(Object* o) {
    return insert(m_length, o);
}
StringBuffer* StringBuffer::append(bool b) {
    return insert(m_length, b);
}
StringBuffer* StringBuffer::appendBoolean(int32_t b) {
    return insertBoolean(m_length, b);
}
StringBuffer* StringBuffer::append(char16_t c) {
    return insert(m_length, c);
}
StringBuffer* StringBuffer::append(const char* text) {
    return insert(m_length, text);
}
StringBuffer* StringBuffer::append(int32_t i) {
    return insert(m_length, i);
}
StringBuffer* StringBuffer::append(int64_t l) {
    return insert(m_length, l);
}
StringBuffer* StringBuffer::append(float f) {
    return insert(m_length, f);
}
StringBuffer* StringBuffer::append(double d) {
    return insert(m_length, d);
}

StringBuffer* StringBuffer::delete_(int32_t start, int32_t end) {
    if (start < 0) reportIfUnchecked(reportRange);
    // A bad range deletes nothing.
    if (!passesChecks(kDeleteChecks, DeleteArgs{start, end, m_length})) return this;
    // An end past the length is accepted and cut here: with length 10, start 4 and end 99 remove
    // units 4 to 9.
    int32_t e = end < m_length ? end : m_length;
    if (e > start) {
        std::memmove(m_buffer + start, m_buffer + e, static_cast<size_t>(m_length - e) * sizeof(char16_t));
        // For "abcdef" with start 1 and end 3 the move gives "adef", and setLength writes the 0 at
        // index 4. The old "f" stays at index 5, beyond the text.
        setLength(m_length - (e - start));
    }
    return this;
}

StringBuffer* StringBuffer::deleteCharAt(int32_t index) {
    if (index < 0) reportIfUnchecked(reportRange);
    if (!passesChecks(kDeleteChecks, DeleteArgs{index, index + 1, m_length})) return this;
    // An index equal to the length passes the checks but names no unit, so nothing is removed.
    if (index < m_length) return delete_(index, index + 1);
    return this;
}

StringBuffer* StringBuffer::reverse() {
    // Swaps from both ends until the indexes meet; a middle unit stays put. For an empty buffer j
    // starts at -1 and m_buffer, possibly null, is not touched.
    for (int32_t i = 0, j = m_length - 1; i < j; ++i, --j) {
        char16_t t = m_buffer[i];
        m_buffer[i] = m_buffer[j];
        m_buffer[j] = t;
    }
    return this;
}

void StringBuffer::getChars(int32_t srcBegin, int32_t srcEnd, CharArray* dst, int32_t dstBegin) {
    if (!passesChecks(kGetCharsChecks, GetCharsArgs{srcBegin, srcEnd, m_length, dst, dstBegin})) {
        reportIfUnchecked(dst ? reportRange : reportNull);
        return;
    }
    // An empty range skips the memcpy, since m_buffer may be null and memcpy needs valid pointers
    // even for zero bytes.
    if (srcEnd > srcBegin)
        std::memcpy(dst->data() + dstBegin, m_buffer + srcBegin,
                    static_cast<size_t>(srcEnd - srcBegin) * sizeof(char16_t));
}

String* StringBuffer::toString() {
    return String::_init_(this);
}

void StringBuffer::destroy() {
    // The fields are cleared after the block is freed, so the object keeps no pointer to it and
    // its length reads 0.
    freeDataBlock(m_buffer);
    m_buffer = nullptr;
    m_capacity = 0;
    m_length = 0;
    Object::destroy();
}

} // namespace kelvra
