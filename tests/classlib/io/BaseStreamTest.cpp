/*
 * Checks the inherited bodies of the input and output streams through two small classes that
 * supply just the single-byte operation. The input stream counts up from zero, so the values in a
 * target array show which reads were made and where they landed. The output stream passes bytes to
 * a byte array stream whose content is compared afterwards. Errors arrive as pending exceptions,
 * which a test must clear before it goes on to another check.
 */
#include <gtest/gtest.h>

#include "classlib/io/ByteArrayOutputStream.h"
#include "tests/classlib/io/StreamFixture.h"

namespace kelvra {
namespace {

using test::byteArray;
using test::Bytes;
using test::bytesOf;
using test::nothingPending;
using test::pending;

class BaseStreamTest : public test::StreamFixture {};

// Streams that supply only the single-byte operation, so every other call runs the base bodies.
class CountingInputStream : public java_io_InputStream {
  public:
    explicit CountingInputStream(int32_t size) : m_size(size) {}
    int32_t read() override { return m_next < m_size ? m_next++ : -1; }

  private:
    int32_t m_size;
    int32_t m_next = 0;
};

class SingleByteOutputStream : public java_io_OutputStream {
  public:
    SingleByteOutputStream() : sink(java_io_ByteArrayOutputStream::create()) {
        // Registers the field as a reference so the collector can find the stream it points to.
        void* const fields[] = {&sink};
        registerReferenceFields(this, fields, 1);
    }
    void write(int32_t b) override { sink->write(b); }
    using java_io_OutputStream::write;
    java_io_ByteArrayOutputStream* sink;
};

TEST_F(BaseStreamTest, InputBodiesBuildOnRead) {
    java_io_InputStream* in = newObject<CountingInputStream>(6);
    ByteArray* b = byteArray(Bytes(5, 0xEE));
    EXPECT_EQ(in->read(b, 1, 0), 0);
    EXPECT_EQ(in->read(b, 1, 3), 3);
    EXPECT_EQ(bytesOf(b), (Bytes{0xEE, 0, 1, 2, 0xEE}));
    // Three of the six bytes are gone, so the skip takes 3 and 4 and leaves one: the next read of
    // five returns 1.
    EXPECT_EQ(in->skip(2), 2);
    EXPECT_EQ(in->read(b), 1) << "stops at the end";
    EXPECT_EQ(in->read(b), -1);
    EXPECT_EQ(in->available(), 0);
    EXPECT_EQ(in->markSupported(), 0);
    in->mark(10);
    in->close();
    EXPECT_TRUE(nothingPending());
    in->reset();
    EXPECT_TRUE(pending(Cls::java_io_IOException)) << "there is no mark to return to";
    clearPendingException();

    in->read(b, 4, 2);
    EXPECT_TRUE(pending(Cls::java_lang_IndexOutOfBoundsException));
}

TEST_F(BaseStreamTest, OutputBodiesBuildOnWrite) {
    auto* out = newObject<SingleByteOutputStream>();
    out->write(byteArray({1, 2, 3, 4}), 1, 2);
    out->write(byteArray({9}));
    out->flush();
    out->close();
    EXPECT_EQ(bytesOf(out->sink), (Bytes{2, 3, 9}));
    EXPECT_TRUE(nothingPending());
    // Offset 1 plus length 2 ends at 3 in an array of two; the sink must stay as it was, so the
    // range is checked before the first byte goes out.
    out->write(byteArray({1, 2}), 1, 2);
    EXPECT_TRUE(pending(Cls::java_lang_IndexOutOfBoundsException));
    EXPECT_EQ(bytesOf(out->sink), (Bytes{2, 3, 9}));
}

} // namespace
} // namespace kelvra
