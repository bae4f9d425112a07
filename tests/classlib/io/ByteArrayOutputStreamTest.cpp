/*
 * Checks the stream that collects bytes in a growing array: how far the buffer grows, when
 * toByteArray() shares it, and what close and reset leave in place. Tests write known bytes, then
 * compare the public buffer, the size and the copied content. Bad ranges must leave a pending
 * exception and null arrays a trace, with nothing appended in either case.
 */
#include <gtest/gtest.h>

#include <climits>

#include "classlib/io/ByteArrayOutputStream.h"
#include "tests/classlib/io/StreamFixture.h"

namespace kelvra {
namespace {

using test::byteArray;
using test::Bytes;
using test::bytesOf;
using test::nothingPending;
using test::pending;

class ByteArrayOutputStreamTest : public test::StreamFixture {};

// The byte i of a written sequence.
uint8_t nth(int32_t i) {
    // Multiplying by 7 gives 256 different values before any repeats, so a lost or misplaced byte
    // shows up in the longest sequence here, 65 bytes.
    return static_cast<uint8_t>(i * 7 + 1);
}

// Marks a case that uses the default constructor; it has to differ from the negative size -5,
// which is itself under test.
constexpr int32_t kDefault = INT32_MIN;

struct GrowthCase {
    const char* name;
    int32_t initial;             // kDefault: the default constructor
    std::vector<int32_t> writes; // 0: one write(int); n > 0: one block write of n bytes
    int32_t capacity;
};

TEST_F(ByteArrayOutputStreamTest, BufferDoublesOrTakesWhatAWriteNeeds) {
    // A full buffer grows to the larger of twice its capacity and the size needed. From 4, writing
    // 3 and then 10 needs 13, more than 8, so it becomes 13; writing 3 and then 2 needs 5 and
    // becomes 8. From 0, single bytes give 1, 2, 4. From -5 the first byte gives 1, and five more
    // need 6, more than 2.
    const GrowthCase cases[] = {
        {"32 single bytes fill the default", kDefault, std::vector<int32_t>(32, 0), 32},
        {"the 33rd byte doubles", kDefault, std::vector<int32_t>(33, 0), 64},
        {"65 single bytes", kDefault, std::vector<int32_t>(65, 0), 128},
        {"a block beyond double is taken whole", 4, {3, 10}, 13},
        {"a block within double doubles", 4, {3, 2}, 8},
        {"an empty buffer grows to the first write", 0, {0, 0, 0}, 4},
        {"a negative size grows like an empty one", -5, {0, 5}, 6},
    };
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* stream = c.initial == kDefault ? java_io_ByteArrayOutputStream::create()
                                             : java_io_ByteArrayOutputStream::create(c.initial);
        Bytes expected;
        for (int32_t w : c.writes) {
            if (w == 0) {
                expected.push_back(nth(static_cast<int32_t>(expected.size())));
                // Bits above the low 8 are dropped.
                stream->write(static_cast<int32_t>(expected.back()) + 0x7F00);
                continue;
            }
            Bytes block;
            // The block carries on the numbering from the bytes already written, so single and
            // block writes form one sequence.
            for (int32_t i = 0; i < w; ++i)
                block.push_back(nth(static_cast<int32_t>(expected.size() + block.size())));
            stream->write(byteArray(block), 0, w);
            expected.insert(expected.end(), block.begin(), block.end());
        }
        EXPECT_EQ(stream->buf->length(), c.capacity);
        EXPECT_EQ(stream->size(), static_cast<int32_t>(expected.size()));
        EXPECT_EQ(bytesOf(stream), expected);
        EXPECT_EQ(bytesOf(stream->toByteArray()), expected);
    }
}

TEST_F(ByteArrayOutputStreamTest, ToByteArrayHandsOutTheBufferOnlyWhenClosedAndFull) {
    struct Case {
        const char* name;
        int32_t written;
        bool closed;
        bool sameBuffer;
    };
    // With three of four bytes written the buffer is longer than the content, so even a closed
    // stream has to return a separate array of three.
    const Case cases[] = {
        {"open and full", 4, false, false},
        {"closed and full", 4, true, true},
        {"closed with room", 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* stream = java_io_ByteArrayOutputStream::create(4);
        stream->write(byteArray({1, 2, 3, 4}), 0, c.written);
        if (c.closed) stream->close();
        ByteArray* result = stream->toByteArray();
        EXPECT_EQ(result == stream->buf, c.sameBuffer);
        const Bytes all = {1, 2, 3, 4};
        EXPECT_EQ(bytesOf(result), Bytes(all.begin(), all.begin() + c.written));
    }
}

TEST_F(ByteArrayOutputStreamTest, ClosedStreamsStillAppendAndResetKeepsTheBuffer) {
    auto* stream = java_io_ByteArrayOutputStream::create(2);
    // Three bytes do not fit in 2, so the buffer doubles to 4, and the write after close() fills
    // it exactly.
    stream->write(byteArray({1, 2, 3}));
    stream->close();
    stream->write(4);
    stream->flush();
    EXPECT_EQ(bytesOf(stream), (Bytes{1, 2, 3, 4}));
    ByteArray* buffer = stream->buf;
    stream->reset();
    EXPECT_EQ(stream->size(), 0);
    EXPECT_EQ(stream->buf, buffer);
    EXPECT_EQ(stream->closed, 1);
    stream->write(9);
    // The stream is still closed, but one byte in a buffer of four is not full, so the result is a
    // trimmed array of one.
    EXPECT_EQ(bytesOf(stream->toByteArray()), Bytes{9});
}

TEST_F(ByteArrayOutputStreamTest, ToStringReadsTheBytesAsLatin1) {
    auto* stream = java_io_ByteArrayOutputStream::create();
    stream->write(byteArray({'c', 'a', 'f', 0xE9, 0}));
    // The length 5 is given because the text ends in a zero unit, where a string built from the
    // literal alone would stop.
    EXPECT_EQ(test::units(stream->toString()), std::u16string(u"caf\u00E9\0", 5));
    stream->reset();
    EXPECT_EQ(test::units(stream->toString()), u"");
}

TEST_F(ByteArrayOutputStreamTest, BadRangesThrowAndAppendNothing) {
    struct RangeCase {
        int32_t off;
        int32_t len;
    };
    // Offset 2 with length 3 ends at 5 in an array of four. The INT_MAX rows would overflow a
    // plain sum of offset and length, once through each argument.
    const RangeCase cases[] = {{-1, 2}, {0, -1}, {2, 3}, {4, 1}, {INT_MAX, 2}, {1, INT_MAX}};
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.off << "," << c.len);
        auto* stream = java_io_ByteArrayOutputStream::create(4);
        stream->write(byteArray({1, 2, 3, 4}), c.off, c.len);
        EXPECT_TRUE(pending(Cls::java_lang_IndexOutOfBoundsException));
        clearPendingException();
        EXPECT_EQ(stream->size(), 0);
        // The range is checked before the buffer grows; otherwise the INT_MAX length would ask for
        // a huge array first.
        EXPECT_EQ(stream->buf->length(), 4);
    }
    auto* stream = java_io_ByteArrayOutputStream::create();
    // A length of 0 returns before the array or the offset is examined, so neither the null nor
    // the 5 is reported.
    stream->write(nullptr, 5, 0);
    EXPECT_EQ(traces(), 0) << "a write of nothing looks at nothing";
    stream->write(nullptr, 0, 1);
    stream->write(static_cast<ByteArray*>(nullptr));
    EXPECT_EQ(traces(), 2);
    EXPECT_EQ(stream->size(), 0);
    EXPECT_TRUE(nothingPending());
}

} // namespace
} // namespace kelvra
