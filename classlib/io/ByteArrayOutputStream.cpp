/*
 * Appends bytes to buf and keeps the used length in count, which can be smaller than the array.
 * Both writes call ensureRoom before storing anything, and it may replace buf, so a pointer to the
 * old array must not be kept across a write. toByteArray and toString look only at the first count
 * bytes.
 */
#include "classlib/io/ByteArrayOutputStream.h"

#include <algorithm>

#include "classlib/io/StreamChecks.h"
#include "runtime/lang/String.h"
#include "runtime/lang/System.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Monitors.h"

namespace kelvra {

void java_io_ByteArrayOutputStream::registerFields() {
    void* const fields[] = {&buf};
    registerReferenceFields(this, fields, 1);
}

java_io_ByteArrayOutputStream::java_io_ByteArrayOutputStream()
    : java_io_ByteArrayOutputStream(kDefaultSize) {}

java_io_ByteArrayOutputStream::java_io_ByteArrayOutputStream(int32_t size)
    : java_io_OutputStream(Cls::java_io_ByteArrayOutputStream) {
    registerFields();
    buf = newByteArray(size);
}

java_io_ByteArrayOutputStream* java_io_ByteArrayOutputStream::create() {
    return newObject<java_io_ByteArrayOutputStream>();
}

java_io_ByteArrayOutputStream* java_io_ByteArrayOutputStream::create(int32_t size) {
    return newObject<java_io_ByteArrayOutputStream>(size);
}

bool java_io_ByteArrayOutputStream::ensureRoom(int32_t extra) {
    // A missing buffer counts as capacity 0, so the first write tries to allocate one.
    int64_t capacity = buf ? buf->length() : 0;
    int64_t needed = int64_t{count} + extra;
    if (needed <= capacity) return true;
    // With 32 bytes of capacity and 30 used, 10 more need 40 and get 64, while 100 more need 130
    // and get exactly 130.
    int64_t grown = std::max(2 * capacity, needed);
    // When doubling passes the int32_t limit, the exact need is tried before giving up.
    if (grown > INT32_MAX) grown = needed;
    if (grown > INT32_MAX) {
        DebugPrintf("ByteArrayOutputStream: too large\n");
        return false;
    }
    ByteArray* larger = newByteArray(static_cast<int32_t>(grown));
    if (!larger) return false;
    java_lang_System::arraycopy(buf, 0, larger, 0, count);
    // Swapped in only after the copy, so a failed allocation leaves the old bytes and count as
    // they were.
    buf = larger;
    return true;
}

void java_io_ByteArrayOutputStream::close() {
    Synchronized guard(this);
    closed = 1;
}

void java_io_ByteArrayOutputStream::flush() {}

void java_io_ByteArrayOutputStream::write(int32_t b) {
    Synchronized guard(this);
    if (!ensureRoom(1)) return;
    (*buf)[count++] = static_cast<int8_t>(b);
}

void java_io_ByteArrayOutputStream::write(ByteArray* b, int32_t off, int32_t len) {
    Synchronized guard(this);
    if (len == 0) return;
    if (!io::checkNotNull(b)) return;
    // Checked before ensureRoom, so a bad range does not grow the buffer.
    if (!io::checkRange(b, off, len)) return;
    if (!ensureRoom(len)) return;
    java_lang_System::arraycopy(b, off, buf, count, len);
    count += len;
}

void java_io_ByteArrayOutputStream::reset() {
    Synchronized guard(this);
    count = 0;
}

ByteArray* java_io_ByteArrayOutputStream::toByteArray() {
    Synchronized guard(this);
    // The caller then shares the array with the stream: a further append moves to a larger buffer,
    // but writes after a reset reuse this one.
    if (closed && buf && buf->length() == count) return buf;
    ByteArray* copy = newByteArray(count);
    if (!copy) return nullptr;
    java_lang_System::arraycopy(buf, 0, copy, 0, count);
    return copy;
}

String* java_io_ByteArrayOutputStream::toString() {
    if (!buf) return String::create();
    return String::create(buf, 0, count);
}

} // namespace kelvra
