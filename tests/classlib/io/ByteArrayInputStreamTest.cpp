/*
 * Checks the stream that reads from a byte array: how a slice is clipped to its array, and how
 * block reads, skip, mark and reset move the position. Tests build a stream over the same five
 * bytes, call it, and compare the bytes handed out with what available() says is left. Bad ranges
 * must leave a pending exception and null arrays a trace, and neither may consume a byte.
 */
#include <gtest/gtest.h>

#include <climits>

#include "classlib/io/ByteArrayInputStream.h"
#include "tests/classlib/io/StreamFixture.h"

namespace kelvra {
namespace {

using test::byteArray;
using test::Bytes;
using test::bytesOf;
using test::nothingPending;
using test::pending;

class ByteArrayInputStreamTest : public test::StreamFixture {};

// Everything read() hands out until the end.
Bytes drain(java_io_InputStream* stream) {
    Bytes out;
    // The result stays an int32_t until its sign is checked, so a 0xFF byte counts as 255 and does
    // not end the loop.
    for (int32_t c; (c = stream->read()) >= 0;)
        out.push_back(static_cast<uint8_t>(c));
    return out;
}

const Bytes kFive = {10, 20, 30, 0xFF, 50};

// The count from available() is kept apart from the expected bytes because it can be negative
// while the stream simply reads as empty.
struct SliceCase {
    const char* name;
    int32_t off;
    int32_t len;
    int32_t available;
    Bytes bytes;
};

TEST_F(ByteArrayInputStreamTest, SlicesStopAtTheArraysEnd) {
    // The end is the smaller of offset plus length and the array's length, and available() is that
    // end less the offset. Offset 3 with length 10 ends at 5 and leaves 2; offset 7 also ends at 5
    // and gives -2. With INT_MAX the sum 2 + INT_MAX does not fit an int32_t, yet the answer must
    // still be 3.
    const SliceCase cases[] = {
        {"inside", 1, 3, 3, {20, 30, 0xFF}},
        {"to the end", 2, 3, 3, {30, 0xFF, 50}},
        {"past the end", 3, 10, 2, {0xFF, 50}},
        {"length that would wrap", 2, INT_MAX, 3, {30, 0xFF, 50}},
        {"empty", 4, 0, 0, {}},
        {"offset at the end", 5, 2, 0, {}},
        {"offset past the end", 7, 2, -2, {}},
        {"negative length", 2, -1, -1, {}},
    };
    for (const SliceCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* stream = java_io_ByteArrayInputStream::create(byteArray(kFive), c.off, c.len);
        EXPECT_EQ(stream->available(), c.available);
        EXPECT_EQ(drain(stream), c.bytes);
        EXPECT_EQ(stream->read(), -1);
        EXPECT_TRUE(nothingPending());
    }
    auto* whole = java_io_ByteArrayInputStream::create(byteArray(kFive));
    EXPECT_EQ(whole->available(), 5);
    EXPECT_EQ(drain(whole), kFive);
}

TEST_F(ByteArrayInputStreamTest, BlockReadsCopyWhatIsLeftAndReportTheEnd) {
    auto* stream = java_io_ByteArrayInputStream::create(byteArray(kFive));
    ByteArray* target = byteArray(Bytes(8, 0xEE));
    EXPECT_EQ(stream->read(target, 2, 0), 0) << "nothing asked, bytes left";
    EXPECT_EQ(stream->read(target, 2, 3), 3);
    EXPECT_EQ(bytesOf(target), (Bytes{0xEE, 0xEE, 10, 20, 30, 0xEE, 0xEE, 0xEE}));
    // Eight are asked for but only 0xFF and 50 remain, so they replace the first two filler bytes
    // and the rest of the target keeps its content.
    EXPECT_EQ(stream->read(target, 0, 8), 2) << "only what is left";
    EXPECT_EQ(bytesOf(target), (Bytes{0xFF, 50, 10, 20, 30, 0xEE, 0xEE, 0xEE}));
    // The end is tested before the length: a request for nothing gives 0 while bytes remain and -1
    // once they are used up.
    EXPECT_EQ(stream->read(target, 2, 0), -1) << "nothing asked, none left";
    EXPECT_EQ(stream->read(target), -1);
    EXPECT_TRUE(nothingPending());
}

TEST_F(ByteArrayInputStreamTest, SkipIsLimitedAndIgnoresNegativeCounts) {
    struct SkipCase {
        int64_t request;
        int64_t skipped;
        int32_t availableAfter;
    };
    // One stream, skipped step by step.
    const SkipCase steps[] = {{-1, 0, 5},  {INT64_MIN, 0, 5}, {0, 0, 5}, {2, 2, 3},
                              {100, 3, 0}, {1, 0, 0},         {-1, 0, 0}};
    // Expected counts build on the earlier steps: skipping 2 of 5 leaves 3, and a request for 100
    // then reports 3, not 100.
    auto* stream = java_io_ByteArrayInputStream::create(byteArray(kFive));
    for (const SkipCase& s : steps) {
        SCOPED_TRACE(s.request);
        EXPECT_EQ(stream->skip(s.request), s.skipped);
        EXPECT_EQ(stream->available(), s.availableAfter);
    }
}

TEST_F(ByteArrayInputStreamTest, ResetReturnsToTheMarkOrTheSliceStart) {
    auto* stream = java_io_ByteArrayInputStream::create(byteArray(kFive), 1, 4);
    EXPECT_EQ(stream->markSupported(), 1);
    EXPECT_EQ(stream->read(), 20);
    stream->reset();
    EXPECT_EQ(stream->read(), 20) << "the first mark is the slice's offset";
    // The read limit of 0 does not end the mark: three bytes are read after it and reset() still
    // goes back to 30.
    stream->mark(0);
    EXPECT_EQ(drain(stream), (Bytes{30, 0xFF, 50}));
    stream->reset();
    EXPECT_EQ(drain(stream), (Bytes{30, 0xFF, 50}));
    stream->close();
    stream->reset();
    EXPECT_EQ(stream->read(), 30) << "close does nothing";
}

// Offsets the callers never pass must not reach outside either array.
TEST_F(ByteArrayInputStreamTest, OutOfRangeArgumentsThrowAndTouchNothing) {
    auto* sliced = java_io_ByteArrayInputStream::create(byteArray(kFive), -1, 3);
    // create() hands back a stream even though the exception is pending, so the exception is
    // cleared before the stream is tried.
    EXPECT_TRUE(pending(Cls::java_lang_IndexOutOfBoundsException));
    clearPendingException();
    EXPECT_EQ(sliced->read(), -1) << "a negative offset leaves a stream that reads nothing";

    struct RangeCase {
        int32_t targetLength;
        int32_t off;
        int32_t len;
    };
    // With a target of 4, offset 3 and length 2 would end at 5, and offset 5 starts outside.
    // INT_MAX plus 2 would wrap to a negative sum, which must not pass as in range.
    const RangeCase cases[] = {{4, -1, 2}, {4, 3, 2}, {4, 5, 1}, {0, 0, 1}, {4, INT_MAX, 2}};
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.off << "," << c.len);
        auto* stream = java_io_ByteArrayInputStream::create(byteArray(kFive));
        ByteArray* target = byteArray(Bytes(static_cast<size_t>(c.targetLength), 0xEE));
        // The return value is 0, the same as for an empty request, so the pending exception is
        // what tells a caller of the failure.
        EXPECT_EQ(stream->read(target, c.off, c.len), 0);
        EXPECT_TRUE(pending(Cls::java_lang_IndexOutOfBoundsException));
        clearPendingException();
        EXPECT_EQ(bytesOf(target), Bytes(static_cast<size_t>(c.targetLength), 0xEE));
        EXPECT_EQ(stream->available(), 5) << "nothing consumed";
    }
}

TEST_F(ByteArrayInputStreamTest, NullArraysAreReported) {
    auto* empty = java_io_ByteArrayInputStream::create(nullptr);
    EXPECT_EQ(traces(), 1);
    EXPECT_EQ(empty->read(), -1);
    EXPECT_EQ(empty->available(), 0);

    auto* stream = java_io_ByteArrayInputStream::create(byteArray(kFive));
    EXPECT_EQ(stream->read(nullptr, 0, 2), 0);
    EXPECT_EQ(stream->read(nullptr), 0);
    // One trace came from create() and one from each of the two null reads.
    EXPECT_EQ(traces(), 3);
    EXPECT_EQ(stream->available(), 5);
    EXPECT_TRUE(nothingPending());
}

} // namespace
} // namespace kelvra
