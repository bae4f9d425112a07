/*
 * Decodes big-endian numbers and length-prefixed text from the bytes of a wrapped stream. The
 * number reads build on readOneByte, which fetches through read() and turns the end into a pending
 * EOFException. Errors are pending state, not C++ exceptions: a failed read returns 0 or null, and
 * since 0 is also a valid number, callers must ask exceptionPending to tell the two apart. Bytes
 * taken before a failure stay consumed.
 */
#include "classlib/io/DataInputStream.h"

#include <bit>

#include "classlib/io/StreamChecks.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/Monitors.h"

namespace kelvra {

void java_io_DataInputStream::registerFields() {
    void* const fields[] = {&in};
    registerReferenceFields(this, fields, 1);
}

java_io_DataInputStream::java_io_DataInputStream() : java_io_InputStream(Cls::java_io_DataInputStream) {
    registerFields();
}

// A null in is accepted here and reported only when an operation needs the stream.
java_io_DataInputStream::java_io_DataInputStream(java_io_InputStream* in)
    : java_io_InputStream(Cls::java_io_DataInputStream), in(in) {
    registerFields();
}

java_io_DataInputStream* java_io_DataInputStream::create(java_io_InputStream* in) {
    return newObject<java_io_DataInputStream>(in);
}

// ---- The stream operations, forwarded ----

int32_t java_io_DataInputStream::read(ByteArray* b, int32_t off, int32_t len) {
    if (!io::checkNotNull(in)) return -1;
    return in->read(b, off, len);
}

int32_t java_io_DataInputStream::read(ByteArray* b) {
    if (!io::checkNotNull(in)) return -1;
    return in->read(b);
}

int32_t java_io_DataInputStream::read() {
    if (!io::checkNotNull(in)) return -1;
    return in->read();
}

int64_t java_io_DataInputStream::skip(int64_t n) {
    if (!io::checkNotNull(in)) return 0;
    return in->skip(n);
}

int32_t java_io_DataInputStream::available() {
    if (!io::checkNotNull(in)) return 0;
    return in->available();
}

void java_io_DataInputStream::close() {
    if (!io::checkNotNull(in)) return;
    in->close();
}

void java_io_DataInputStream::mark(int32_t readlimit) {
    Synchronized guard(this);
    if (!io::checkNotNull(in)) return;
    in->mark(readlimit);
}

void java_io_DataInputStream::reset() {
    Synchronized guard(this);
    if (!io::checkNotNull(in)) return;
    in->reset();
}

int32_t java_io_DataInputStream::markSupported() {
    if (!io::checkNotNull(in)) return 0;
    return in->markSupported();
}

// ---- Blocks ----

void java_io_DataInputStream::readFully(ByteArray* b) {
    // Needed before b->length() below; the three-argument form checks b too late for that.
    if (!io::checkNotNull(b)) return;
    readFully(b, 0, b->length());
}

void java_io_DataInputStream::readFully(ByteArray* b, int32_t off, int32_t len) {
    if (!io::checkNotNull(b)) return;
    if (!io::checkRange(b, off, len)) return;
    int32_t done = 0;
    while (done < len) {
        // One read may give less than asked: for len 10, reads of 4, 4 and 2 bytes move done to 4,
        // 8 and 10, each storing at off + done.
        int32_t n = read(b, off + done, len - done);
        // Tested before n so that the stream's own exception is not replaced by EOFException.
        if (exceptionPending(0)) return;
        // A 0 counts as the end too; otherwise a stream that keeps giving 0 would hold this loop
        // forever.
        if (n < 1) {
            throwNew(Cls::java_io_EOFException);
            return;
        }
        done += n;
    }
}

int32_t java_io_DataInputStream::skipBytes(int32_t n) {
    int32_t done = 0;
    while (done < n) {
        // For n 10 with 7 already skipped, 3 are requested; an answer of 5 then sets done to 10,
        // not 12.
        int64_t skipped = skip(int64_t{n} - done);
        // Gives 0 even if earlier rounds moved the stream.
        if (exceptionPending(0)) return 0;
        // Running out is no error here, unlike in readFully: the short count is the answer.
        if (skipped <= 0) break;
        // A stream may report more than it was asked for (a file stream skipping past its end).
        done = skipped >= int64_t{n} - done ? n : done + static_cast<int32_t>(skipped);
    }
    return done;
}

// ---- Typed values ----

int32_t java_io_DataInputStream::readOneByte() {
    int32_t c = read();
    // Comes before the end test, so an exception from the stream is passed on as it is.
    if (exceptionPending(0)) return -1;
    if (c < 0) {
        throwNew(Cls::java_io_EOFException);
        return -1;
    }
    return c;
}

int32_t java_io_DataInputStream::readBoolean() {
    // Data bytes are 0 to 255, so a negative value can only mean failure.
    int32_t c = readOneByte();
    if (c < 0) return 0;
    return c != 0 ? 1 : 0;
}

int8_t java_io_DataInputStream::readByte() {
    int32_t c = readOneByte();
    if (c < 0) return 0;
    // Wraps to signed: 200 becomes -56.
    return static_cast<int8_t>(c);
}

int32_t java_io_DataInputStream::readUnsignedByte() {
    int32_t c = readOneByte();
    if (c < 0) return 0;
    return c;
}

int32_t java_io_DataInputStream::readUnsignedShort() {
    int32_t high = readOneByte();
    if (high < 0) return 0;
    int32_t low = readOneByte();
    if (low < 0) return 0;
    // Bytes 0x12 and 0x34 give 0x1234.
    return (high << 8) | low;
}

int16_t java_io_DataInputStream::readShort() {
    // The narrowing gives the sign: 0xFFFE is 65534 unsigned and -2 here.
    return static_cast<int16_t>(readUnsignedShort());
}

char16_t java_io_DataInputStream::readChar() {
    return static_cast<char16_t>(readUnsignedShort());
}

int32_t java_io_DataInputStream::readInt() {
    // Collected unsigned and made signed only at the end: FF FF FF FE becomes 0xFFFFFFFE, then -2.
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        int32_t c = readOneByte();
        if (c < 0) return 0;
        value = (value << 8) | static_cast<uint32_t>(c);
    }
    return static_cast<int32_t>(value);
}

int64_t java_io_DataInputStream::readLong() {
    int32_t high = readInt();
    // The value cannot show failure, since 0 is a valid half.
    if (exceptionPending(0)) return 0;
    int32_t low = readInt();
    if (exceptionPending(0)) return 0;
    // Going through uint32_t stops a negative low half from spreading its sign over the high one:
    // high 1 and low -1 give 0x1FFFFFFFF.
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                                static_cast<uint32_t>(low));
}

float java_io_DataInputStream::readFloat() {
    // Reinterprets the bits instead of converting the number: 0x3F800000 becomes 1.0f.
    return std::bit_cast<float>(readInt());
}

double java_io_DataInputStream::readDouble() {
    return std::bit_cast<double>(readLong());
}

String* java_io_DataInputStream::readUTF(java_io_DataInputStream* in) {
    if (!io::checkNotNull(in)) return nullptr;
    int32_t length = in->readUnsignedShort();
    if (exceptionPending(0)) return nullptr;
    ByteArray* bytes = newByteArray(length);
    if (!bytes) return nullptr;
    // The whole text is consumed before decoding, so malformed bytes still leave the stream just
    // past this record.
    in->readFully(bytes, 0, length);
    if (exceptionPending(0)) return nullptr;
    Utf8Status status = Utf8Status::Ok;
    String* text = String::decodeModifiedUTF8(bytes, 0, length, &status);
    if (status != Utf8Status::Ok) {
        throwNew(Cls::java_io_UTFDataFormatException);
        return nullptr;
    }
    return text;
}

} // namespace kelvra
