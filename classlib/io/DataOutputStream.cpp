/*
 * Writes numbers and text in big-endian form to a wrapped stream. The number writers end in
 * writeBigEndian, which sends single bytes through write, so a failure part way leaves the earlier
 * bytes already sent. writeUTF instead builds its whole record in memory and sends it with one
 * call. The public writers return nothing; callers learn of a failure by asking exceptionPending.
 */
#include "classlib/io/DataOutputStream.h"

#include <bit>

#include "classlib/io/StreamChecks.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringDecoders.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

void java_io_DataOutputStream::registerFields() {
    void* const fields[] = {&out};
    registerReferenceFields(this, fields, 1);
}

java_io_DataOutputStream::java_io_DataOutputStream() : java_io_OutputStream(Cls::java_io_DataOutputStream) {
    registerFields();
}

// A null out is accepted and reported at the first operation that needs it.
java_io_DataOutputStream::java_io_DataOutputStream(java_io_OutputStream* out)
    : java_io_OutputStream(Cls::java_io_DataOutputStream), out(out) {
    registerFields();
}

java_io_DataOutputStream* java_io_DataOutputStream::create(java_io_OutputStream* out) {
    return newObject<java_io_DataOutputStream>(out);
}

// ---- The stream operations, forwarded ----

void java_io_DataOutputStream::close() {
    if (!io::checkNotNull(out)) return;
    out->close();
}

void java_io_DataOutputStream::flush() {
    if (!io::checkNotNull(out)) return;
    out->flush();
}

void java_io_DataOutputStream::write(int32_t b) {
    if (!io::checkNotNull(out)) return;
    out->write(b);
}

void java_io_DataOutputStream::write(ByteArray* b, int32_t off, int32_t len) {
    if (!io::checkNotNull(out)) return;
    out->write(b, off, len);
}

void java_io_DataOutputStream::write(ByteArray* b) {
    // b is checked first because its length is read here to turn the call into a range write.
    if (!io::checkNotNull(b)) return;
    if (!io::checkNotNull(out)) return;
    out->write(b, 0, b->length());
}

// ---- Typed values ----

bool java_io_DataOutputStream::writeBigEndian(uint64_t value, int32_t byteCount) {
    // Value 0x1234 with byteCount 2 sends 0x12 at shift 8, then 0x34 at shift 0.
    for (int32_t shift = 8 * (byteCount - 1); shift >= 0; shift -= 8) {
        write(static_cast<int32_t>((value >> shift) & 0xFF));
        // Stops at the first failing byte; the false result also ends the loop in writeChars.
        if (exceptionPending(0)) return false;
    }
    return true;
}

void java_io_DataOutputStream::writeBoolean(int32_t v) {
    writeBigEndian(v != 0 ? 1 : 0, 1);
}

void java_io_DataOutputStream::writeByte(int32_t v) {
    writeBigEndian(static_cast<uint32_t>(v), 1);
}

void java_io_DataOutputStream::writeShort(int32_t v) {
    // Only the low 16 bits go out, so -2 and 65534 both send FF FE.
    writeBigEndian(static_cast<uint32_t>(v), 2);
}

void java_io_DataOutputStream::writeChar(int32_t v) {
    writeBigEndian(static_cast<uint32_t>(v), 2);
}

void java_io_DataOutputStream::writeInt(int32_t v) {
    writeBigEndian(static_cast<uint32_t>(v), 4);
}

void java_io_DataOutputStream::writeLong(int64_t v) {
    writeBigEndian(static_cast<uint64_t>(v), 8);
}

void java_io_DataOutputStream::writeFloat(float v) {
    // Sends the bit pattern, not a rounded number, so readFloat restores the same bits.
    writeInt(std::bit_cast<int32_t>(v));
}

void java_io_DataOutputStream::writeDouble(double v) {
    writeLong(std::bit_cast<int64_t>(v));
}

void java_io_DataOutputStream::writeChars(String* s) {
    if (!io::checkNotNull(s)) return;
    // Two bytes per UTF-16 unit, with no length or terminator, so the reader must know the count.
    for (int32_t i = 0; i < s->length(); ++i)
        if (!writeBigEndian(s->chars()[i], 2)) return;
}

void java_io_DataOutputStream::writeUTF(String* s) {
    if (!io::checkNotNull(s)) return;
    // Counts encoded bytes, not characters, and is checked in 64 bits before being narrowed for
    // the allocation.
    int64_t length = modifiedUtf8Length(s->chars(), s->length());
    if (length > kMaxUtfLength) {
        throwNew(Cls::java_io_UTFDataFormatException);
        return;
    }
    // The 2 extra bytes hold the length prefix.
    ByteArray* record = newByteArray(static_cast<int32_t>(length) + 2);
    if (!record) return;
    auto* bytes = reinterpret_cast<uint8_t*>(record->data());
    // A length of 300 is stored as 0x01, 0x2C.
    bytes[0] = static_cast<uint8_t>(length >> 8);
    bytes[1] = static_cast<uint8_t>(length);
    encodeModifiedUtf8(s->chars(), s->length(), bytes + 2);
    // Reached only with a complete record, so text that is too long or a failed allocation sends
    // nothing.
    write(record);
}

} // namespace kelvra
