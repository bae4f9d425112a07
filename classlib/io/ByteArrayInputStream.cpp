/*
 * Serves bytes straight from the caller's array, which the constructors store without copying, so
 * later changes to that array show up in later reads. The constructors set the window from pos up
 * to count, and the reads, skip and available work inside it. The reads compare pos with count
 * before touching buf, so a stream without an array, where both are 0, simply reports the end.
 */
#include "classlib/io/ByteArrayInputStream.h"

#include <algorithm>

#include "classlib/io/StreamChecks.h"
#include "runtime/lang/System.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Monitors.h"

namespace kelvra {

void java_io_ByteArrayInputStream::registerFields() {
    void* const fields[] = {&buf};
    registerReferenceFields(this, fields, 1);
}

java_io_ByteArrayInputStream::java_io_ByteArrayInputStream()
    : java_io_InputStream(Cls::java_io_ByteArrayInputStream) {
    registerFields();
}

java_io_ByteArrayInputStream::java_io_ByteArrayInputStream(ByteArray* buf)
    : java_io_InputStream(Cls::java_io_ByteArrayInputStream) {
    registerFields();
    // Returning here keeps the field defaults, so count stays 0 and the stream reads as empty.
    if (!io::checkNotNull(buf)) return;
    this->buf = buf;
    count = buf->length();
}

java_io_ByteArrayInputStream::java_io_ByteArrayInputStream(ByteArray* buf, int32_t off, int32_t len)
    : java_io_InputStream(Cls::java_io_ByteArrayInputStream) {
    registerFields();
    if (!io::checkNotNull(buf)) return;
    this->buf = buf;
    if (off < 0) {
        throwNew(Cls::java_lang_IndexOutOfBoundsException);
        return;
    }
    // With a 10-byte array, off 4 and len 20 give count min(24, 10) = 10, leaving six bytes to
    // read.
    pos = off;
    markPos = off;
    // Summed in 64 bits so a huge len cannot wrap the end below the offset.
    count = static_cast<int32_t>(std::min<int64_t>(int64_t{off} + len, buf->length()));
}

java_io_ByteArrayInputStream* java_io_ByteArrayInputStream::create(ByteArray* buf) {
    return newObject<java_io_ByteArrayInputStream>(buf);
}

java_io_ByteArrayInputStream* java_io_ByteArrayInputStream::create(ByteArray* buf, int32_t off, int32_t len) {
    return newObject<java_io_ByteArrayInputStream>(buf, off, len);
}

int32_t java_io_ByteArrayInputStream::read(ByteArray* b, int32_t off, int32_t len) {
    Synchronized guard(this);
    // Tested before b and len, so an exhausted stream answers -1 even for a null b or a len of 0.
    if (pos >= count) return -1;
    // With pos 7, count 10 and len 8, n is 3. The range check below uses n, so b needs room only
    // for the bytes really copied.
    int32_t n = std::min(len, count - pos);
    if (n < 1) return 0;
    if (!io::checkNotNull(b)) return 0;
    if (!io::checkRange(b, off, n)) return 0;
    java_lang_System::arraycopy(buf, pos, b, off, n);
    pos += n;
    return n;
}

int32_t java_io_ByteArrayInputStream::read(ByteArray* b) {
    if (!io::checkNotNull(b)) return 0;
    return read(b, 0, b->length());
}

int32_t java_io_ByteArrayInputStream::read() {
    Synchronized guard(this);
    if (pos >= count) return -1;
    // The unsigned cast turns a stored -1 into 255, which keeps it distinct from the -1 that means
    // the end.
    return static_cast<uint8_t>((*buf)[pos++]);
}

int64_t java_io_ByteArrayInputStream::skip(int64_t n) {
    Synchronized guard(this);
    // Negative when pos lies beyond count; n then drops below 0 as well and the call answers 0
    // without moving.
    int64_t left = int64_t{count} - pos;
    if (n > left) n = left;
    if (n < 0) return 0;
    pos += static_cast<int32_t>(n);
    return n;
}

int32_t java_io_ByteArrayInputStream::available() {
    Synchronized guard(this);
    return count - pos;
}

void java_io_ByteArrayInputStream::close() {
    Synchronized guard(this);
}

void java_io_ByteArrayInputStream::mark(int32_t) {
    markPos = pos;
}

void java_io_ByteArrayInputStream::reset() {
    Synchronized guard(this);
    pos = markPos;
}

int32_t java_io_ByteArrayInputStream::markSupported() {
    return 1;
}

} // namespace kelvra
