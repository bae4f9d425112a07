/*
 * Pins the bytes that java_io_DataOutputStream produces and how java_io_DataInputStream reads them
 * back, down to truncated, malformed, oversized and missing input. written() runs a lambda on an
 * output stream over a byte sink and returns the bytes; input() wraps given bytes for reading, so
 * a round trip feeds the result of the first into the second. Failures do not arrive as C++
 * exceptions: a call returns and leaves an exception pending in shared state. A test that goes on
 * after a failure therefore clears that state first, or later checks would see the old exception.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/io/ByteArrayOutputStream.h"
#include "classlib/io/DataInputStream.h"
#include "classlib/io/DataOutputStream.h"
#include "tests/classlib/io/StreamFixture.h"

namespace kelvra {
namespace {

using test::byteArray;
using test::Bytes;
using test::bytesOf;
using test::javaString;
using test::nothingPending;
using test::pending;
using test::units;
using namespace std::string_literals;

// Both helpers are static and keep nothing between calls, so each table row gets a fresh stream at
// position 0.
class DataStreamTest : public test::StreamFixture {
  protected:
    // A data stream over a byte stream of the given bytes.
    static java_io_DataInputStream* input(const Bytes& bytes) {
        return java_io_DataInputStream::create(java_io_ByteArrayInputStream::create(byteArray(bytes)));
    }
    // What the writes produce through a data stream over a byte stream.
    static Bytes written(const std::function<void(java_io_DataOutputStream*)>& writes) {
        // The sink is kept in its own variable because the bytes are collected from it, not from
        // the data stream. Nothing flushes in between, so the writes must have reached the sink by
        // the time the lambda returns.
        auto* sink = java_io_ByteArrayOutputStream::create();
        writes(java_io_DataOutputStream::create(sink));
        return bytesOf(sink);
    }
};

TEST_F(DataStreamTest, TypedWritesAreBigEndian) {
    struct Case {
        const char* name;
        std::function<void(java_io_DataOutputStream*)> write;
        Bytes bytes;
    };
    // Integer arguments wider than the field lose their high bits: 65537 is 0x10001, so writeShort
    // keeps 0x0001 and emits 00 01. writeBoolean is different, as it turns the nonzero 5 into 1
    // instead of keeping its low byte. The floating-point rows are IEEE 754 bit patterns, high
    // byte first: 1.5f is 0x3FC00000.
    const Case cases[] = {
        {"boolean true", [](auto* s) { s->writeBoolean(5); }, {1}},
        {"boolean false", [](auto* s) { s->writeBoolean(0); }, {0}},
        {"byte keeps the low bits", [](auto* s) { s->writeByte(0x1FF); }, {0xFF}},
        {"short of 65537", [](auto* s) { s->writeShort(65537); }, {0x00, 0x01}},
        {"short of -2", [](auto* s) { s->writeShort(-2); }, {0xFF, 0xFE}},
        {"char", [](auto* s) { s->writeChar(0x20AC); }, {0x20, 0xAC}},
        {"int", [](auto* s) { s->writeInt(0x01020304); }, {1, 2, 3, 4}},
        {"negative int", [](auto* s) { s->writeInt(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"long", [](auto* s) { s->writeLong(0x0102030405060708); }, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"float", [](auto* s) { s->writeFloat(1.5f); }, {0x3F, 0xC0, 0x00, 0x00}},
        {"double", [](auto* s) { s->writeDouble(-2.0); }, {0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {"chars", [](auto* s) { s->writeChars(javaString(u"A\u00E9")); }, {0x00, 0x41, 0x00, 0xE9}},
        {"block",
         [](auto* s) {
             // The arguments are offset and length, not start and end: 1 and 2 select 8 and 9,
             // where an end index of 2 would give just 8.
             s->write(byteArray({7, 8, 9}), 1, 2);
         },
         {8, 9}},
        {"whole array",
         [](auto* s) {
             s->write(byteArray({7, 8}));
         },
         {7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.write), c.bytes);
        EXPECT_TRUE(nothingPending());
    }
}

// The stream carries no type tags, so the reads below must follow the writes in the same order and
// widths; one mismatch would shift the values after it.
TEST_F(DataStreamTest, EveryTypeRoundTrips) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Bytes bytes = written([&](java_io_DataOutputStream* s) {
        s->writeBoolean(1);
        s->writeBoolean(0);
        s->writeByte(-128);
        // 200 goes out as 0xC8 and is read back with readUnsignedByte(); the signed read would
        // give -56. The 65535 below is paired with the unsigned read for the same reason.
        s->writeByte(200);
        s->writeShort(-32768);
        s->writeShort(65535);
        s->writeChar(0xFFFF);
        s->writeInt(INT_MIN);
        s->writeInt(-1);
        // As bits this is 0x8000000000000001, with both 32-bit halves nonzero and different, so
        // swapped or dropped halves would show.
        s->writeLong(INT64_MIN + 1);
        s->writeFloat(-0.0f);
        s->writeFloat(3.25e-7f);
        s->writeDouble(1e300);
        s->writeDouble(nan);
        // The s suffix keeps the length of the literal; without it the text would end at the
        // embedded zero, after "x".
        s->writeUTF(javaString(u"x\0\u00E9\u20AC"s));
    });
    java_io_DataInputStream* in = input(bytes);
    EXPECT_EQ(in->readBoolean(), 1);
    EXPECT_EQ(in->readBoolean(), 0);
    EXPECT_EQ(in->readByte(), -128);
    EXPECT_EQ(in->readUnsignedByte(), 200);
    EXPECT_EQ(in->readShort(), -32768);
    EXPECT_EQ(in->readUnsignedShort(), 65535);
    EXPECT_EQ(in->readChar(), u'\uFFFF');
    EXPECT_EQ(in->readInt(), INT_MIN);
    EXPECT_EQ(in->readInt(), -1);
    EXPECT_EQ(in->readLong(), INT64_MIN + 1);
    float negativeZero = in->readFloat();
    EXPECT_EQ(negativeZero, 0.0f);
    // -0.0f compares equal to 0.0f, so the line above cannot tell whether the sign survived; the
    // sign bit can.
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_EQ(in->readFloat(), 3.25e-7f);
    EXPECT_EQ(in->readDouble(), 1e300);
    // NaN is unequal to itself, so EXPECT_EQ would fail even on a correct round trip.
    EXPECT_TRUE(std::isnan(in->readDouble()));
    EXPECT_EQ(units(java_io_DataInputStream::readUTF(in)), u"x\0\u00E9\u20AC"s);
    EXPECT_TRUE(nothingPending());
    EXPECT_EQ(in->available(), 0);
    EXPECT_EQ(in->read(), -1);
    EXPECT_TRUE(nothingPending()) << "the forwarded read reports the end without throwing";
}

TEST_F(DataStreamTest, UtfUsesTheModifiedForm) {
    struct Case {
        std::u16string text;
        Bytes bytes;
    };
    // The first two bytes count encoded bytes, not characters. U+0000 takes the two-byte form C0
    // 80, so the encoded text holds no zero byte. The pairs 007F/0080 and 07FF/0800 sit on both
    // sides of the points where the form grows by a byte. Example: U+00E9 is 00011 101001 in bits,
    // giving 110_00011 and 10_101001, which is C3 A9.
    const Case cases[] = {
        {u"", {0x00, 0x00}},
        {u"\0"s, {0x00, 0x02, 0xC0, 0x80}},
        {u"A", {0x00, 0x01, 0x41}},
        {u"\u007F\u0080", {0x00, 0x03, 0x7F, 0xC2, 0x80}},
        {u"\u00E9", {0x00, 0x02, 0xC3, 0xA9}},
        {u"\u07FF\u0800", {0x00, 0x05, 0xDF, 0xBF, 0xE0, 0xA0, 0x80}},
        {u"\uFFFF", {0x00, 0x03, 0xEF, 0xBF, 0xBF}},
        {u"\xD83D\xDE00", {0x00, 0x06, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}}, // each surrogate alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(written([&](auto* s) { s->writeUTF(javaString(c.text)); }), c.bytes);
        // Reads the expected bytes, not the writer's output, so matching mistakes in writer and
        // reader cannot cancel out.
        java_io_DataInputStream* in = input(c.bytes);
        EXPECT_EQ(units(java_io_DataInputStream::readUTF(in)), c.text);
        EXPECT_TRUE(nothingPending());
        EXPECT_EQ(in->available(), 0);
    }
    // Over-long forms are read as well.
    EXPECT_EQ(units(java_io_DataInputStream::readUTF(input({0x00, 0x03, 0xE0, 0x80, 0x80}))), u"\0"s);
    // C1 BF decodes as (1 << 6) | 0x3F = 0x7F, a value the writer itself puts into a single byte.
    EXPECT_EQ(units(java_io_DataInputStream::readUTF(input({0x00, 0x02, 0xC1, 0xBF}))), u"\u007F");
}

TEST_F(DataStreamTest, MalformedUtfThrowsUtfDataFormatException) {
    // Each length prefix matches the number of bytes that follow, so the failure must come from
    // decoding and not from running out of input.
    const Bytes cases[] = {
        {0x00, 0x01, 0x80},             // a continuation byte cannot lead
        {0x00, 0x01, 0xBF},             //
        {0x00, 0x01, 0xF0},             // nor can 1111xxxx
        {0x00, 0x01, 0xC3},             // two-byte form cut off by the length
        {0x00, 0x02, 0xE2, 0x82},       // three-byte form cut off by the length
        {0x00, 0x02, 0xC3, 0x41},       // second byte not 10xxxxxx
        {0x00, 0x03, 0xE2, 0x82, 0xC0}, // third byte not 10xxxxxx
        {0x00, 0x03, 0x41, 0x42, 0xFF}, // a bad byte after good ones
    };
    for (const Bytes& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        java_io_DataInputStream* in = input(bytes);
        EXPECT_EQ(java_io_DataInputStream::readUTF(in), nullptr);
        EXPECT_TRUE(pending(Cls::java_io_UTFDataFormatException));
        // Left pending, this exception could satisfy the check of the next round even if that read
        // raised nothing.
        clearPendingException();
        EXPECT_EQ(in->available(), 0) << "the whole record is consumed";
    }
}

TEST_F(DataStreamTest, TruncatedInputThrowsEofExceptionForTypedReads) {
    struct Case {
        const char* name;
        std::function<void(java_io_DataInputStream*)> read;
        Bytes bytes; // one byte short of what the read needs
    };
    // The rows for readFully name ranges that fit their arrays (2 + 4 = 6), so the range check
    // cannot get in ahead of the end of input. The two UTF rows stop in different places: {0} ends
    // inside the length, while {0, 3, 'a', 'b'} promises three bytes and holds two.
    const Case cases[] = {
        {"boolean", [](auto* in) { in->readBoolean(); }, {}},
        {"byte", [](auto* in) { in->readByte(); }, {}},
        {"unsigned byte", [](auto* in) { in->readUnsignedByte(); }, {}},
        {"short", [](auto* in) { in->readShort(); }, {1}},
        {"unsigned short", [](auto* in) { in->readUnsignedShort(); }, {1}},
        {"char", [](auto* in) { in->readChar(); }, {1}},
        {"int", [](auto* in) { in->readInt(); }, {1, 2, 3}},
        {"long", [](auto* in) { in->readLong(); }, {1, 2, 3, 4, 5, 6, 7}},
        {"float", [](auto* in) { in->readFloat(); }, {1, 2, 3}},
        {"double", [](auto* in) { in->readDouble(); }, {1, 2, 3, 4, 5, 6, 7}},
        {"UTF length", [](auto* in) { java_io_DataInputStream::readUTF(in); }, {0}},
        {"UTF text", [](auto* in) { java_io_DataInputStream::readUTF(in); }, {0, 3, 'a', 'b'}},
        {"readFully", [](auto* in) { in->readFully(newByteArray(4)); }, {1, 2, 3}},
        {"readFully at an offset", [](auto* in) { in->readFully(newByteArray(6), 2, 4); }, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        java_io_DataInputStream* in = input(c.bytes);
        c.read(in);
        EXPECT_TRUE(pending(Cls::java_io_EOFException));
        clearPendingException();
        EXPECT_EQ(in->available(), 0) << "the bytes that were there are consumed";
    }
}

TEST_F(DataStreamTest, ForwardedOperationsReturnWhatTheWrappedStreamReturns) {
    java_io_DataInputStream* in = input({1, 2, 3, 4, 5});
    ByteArray* b = newByteArray(8);
    EXPECT_EQ(in->markSupported(), 1);
    // The mark is set at position 0. Its argument of 0 sets no limit here, since reset() below
    // still returns to the start after five bytes were read.
    in->mark(0);
    // A plain read returns what is there, 5 of 8, whereas readFully would raise an EOFException
    // for the same request.
    EXPECT_EQ(in->read(b, 0, 8), 5);
    EXPECT_EQ(in->read(b, 0, 8), -1);
    EXPECT_EQ(in->read(b), -1);
    EXPECT_EQ(in->read(), -1);
    EXPECT_EQ(in->skip(4), 0);
    EXPECT_TRUE(nothingPending());
    in->reset();
    EXPECT_EQ(in->skip(-1), 0);
    EXPECT_EQ(in->skipBytes(2), 2);
    EXPECT_EQ(in->available(), 3);
    // Asking for more than is left gives the count actually skipped, 5 - 2 = 3, and raises
    // nothing.
    EXPECT_EQ(in->skipBytes(10), 3);
    EXPECT_EQ(in->skipBytes(-3), 0);
    in->close();
    EXPECT_TRUE(nothingPending());
}

// A stream that hands out one byte per read and ends with 0 (as a file stream does).
TEST_F(DataStreamTest, ReadFullyCollectsShortReadsAndTreatsZeroAsTheEnd) {
    // The 0xEE filler shows writes outside the requested range: after four bytes at offset 1, the
    // first and last elements must be unchanged.
    ByteArray* b = byteArray(Bytes(6, 0xEE));
    auto* exact = java_io_DataInputStream::create(test::TrickleInputStream::create({1, 2, 3, 4}));
    exact->readFully(b, 1, 4);
    EXPECT_TRUE(nothingPending());
    EXPECT_EQ(bytesOf(b), (Bytes{0xEE, 1, 2, 3, 4, 0xEE}));
    exact->readFully(b, 0, 0);
    EXPECT_TRUE(nothingPending()) << "nothing asked at the end";
    // At the end the wrapped read gives 0. If readFully took that for a short read and tried
    // again, it would loop forever.
    exact->readFully(b, 0, 1);
    EXPECT_TRUE(pending(Cls::java_io_EOFException));
    clearPendingException();

    auto* stuck = java_io_DataInputStream::create(test::TrickleInputStream::create({1, 2}));
    EXPECT_EQ(stuck->skipBytes(2), 0) << "a skip that moves nothing ends skipBytes";
}

TEST_F(DataStreamTest, ExceptionsOfTheWrappedStreamsPassThrough) {
    auto* in = java_io_DataInputStream::create(
        test::TrickleInputStream::create({1, 2, 3, 4}, Cls::java_io_IOException));
    // A failed readInt() returns 0, which is also a valid value, so callers can tell the two apart
    // only by the pending exception.
    EXPECT_EQ(in->readInt(), 0);
    EXPECT_TRUE(pending(Cls::java_io_IOException)) << "not turned into an EOFException";
    clearPendingException();
    in->readFully(newByteArray(2));
    EXPECT_TRUE(pending(Cls::java_io_IOException));
    clearPendingException();

    auto* failing = test::FailingOutputStream::create();
    auto* out = java_io_DataOutputStream::create(failing);
    out->writeLong(1);
    EXPECT_TRUE(pending(Cls::java_io_IOException));
    // A long has eight bytes to write, so a single call shows that the pending exception is
    // checked before the next byte.
    EXPECT_EQ(failing->calls, 1) << "the first failing byte ends the write";
    clearPendingException();
    out->writeUTF(javaString(u"abc"));
    EXPECT_TRUE(pending(Cls::java_io_IOException));
    // The counter runs on from 1, so the length and text of "abc", five bytes, went down in one
    // call.
    EXPECT_EQ(failing->calls, 2) << "one write for the whole record";
}

TEST_F(DataStreamTest, ReadFullyChecksItsRangeBeforeReading) {
    struct RangeCase {
        int32_t off;
        int32_t len;
    };
    // {3, 2} ends at 5, one past the array of 4. {INT_MAX, 2} is there for overflow: a 32-bit sum
    // would wrap to a negative number and slip past a plain off + len > length test.
    const RangeCase cases[] = {{-1, 1}, {0, -1}, {3, 2}, {INT_MAX, 2}};
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.off << "," << c.len);
        java_io_DataInputStream* in = input({1, 2, 3, 4, 5});
        ByteArray* b = byteArray(Bytes(4, 0xEE));
        in->readFully(b, c.off, c.len);
        EXPECT_TRUE(pending(Cls::java_lang_IndexOutOfBoundsException));
        clearPendingException();
        EXPECT_EQ(bytesOf(b), Bytes(4, 0xEE));
        EXPECT_EQ(in->available(), 5);
    }
}

TEST_F(DataStreamTest, WriteUtfRefusesTextsTooLongForTheLengthPrefix) {
    // 21845 three-byte units encode to exactly 65535 bytes; one more cannot be recorded.
    const std::u16string longest(21845, u'\u0800');
    Bytes bytes = written([&](auto* s) { s->writeUTF(javaString(longest)); });
    // 65535 bytes of text plus the two-byte length. This is an ASSERT because the lines below
    // index into the result.
    ASSERT_EQ(bytes.size(), 65537u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(units(java_io_DataInputStream::readUTF(input(bytes))), longest);

    // The extra "x" takes one byte, making 65536, which 16 bits cannot hold. The size must be
    // known before output starts, as not even the prefix is written.
    EXPECT_TRUE(written([&](auto* s) { s->writeUTF(javaString(longest + u'x')); }).empty());
    EXPECT_TRUE(pending(Cls::java_io_UTFDataFormatException));
}

TEST_F(DataStreamTest, MissingStreamsAndTextsAreReported) {
    // newObject() bypasses create(), so the stream has nothing wrapped. Reads then act as if at
    // the end: read() gives -1 and leaves a trace, and readInt() turns that into an EOFException.
    auto* in = newObject<java_io_DataInputStream>();
    EXPECT_EQ(in->read(), -1);
    EXPECT_EQ(traces(), 1);
    in->readInt();
    EXPECT_TRUE(pending(Cls::java_io_EOFException));
    clearPendingException();
    EXPECT_EQ(java_io_DataInputStream::readUTF(nullptr), nullptr);

    auto* out = newObject<java_io_DataOutputStream>();
    out->writeByte(1);
    // Taken after the write on the unwrapped stream, so that whatever it traced is not counted.
    // The two null texts below must add exactly one trace each.
    int before = traces();
    written([](auto* s) {
        s->writeUTF(nullptr);
        s->writeChars(nullptr);
    });
    EXPECT_EQ(traces(), before + 2);
    EXPECT_TRUE(nothingPending());
}

} // namespace
} // namespace kelvra
