/*
 * Confines an underlying stream to one entry by counting position against size. Block reads and
 * skips are cut to what is left of the entry, passed to in, and then move position by what in
 * reports. Nothing here seeks to the entry, so in must already stand at its first byte when it is
 * handed over, and moving in from outside would break the count.
 */
#include "classlib/io/ResourceInputStream.h"

#include <algorithm>

#include "classlib/io/StreamChecks.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

void javax_microedition_io_ResourceInputStream::registerFields() {
    void* const fields[] = {&in};
    registerReferenceFields(this, fields, 1);
}

javax_microedition_io_ResourceInputStream::javax_microedition_io_ResourceInputStream()
    : java_io_InputStream(Cls::javax_microedition_io_ResourceInputStream) {
    registerFields();
}

javax_microedition_io_ResourceInputStream::javax_microedition_io_ResourceInputStream(java_io_InputStream* in,
                                                                                     int32_t size)
    : java_io_InputStream(Cls::javax_microedition_io_ResourceInputStream) {
    registerFields();
    this->in = in;
    this->size = size;
}

javax_microedition_io_ResourceInputStream*
javax_microedition_io_ResourceInputStream::create(java_io_InputStream* in, int32_t size) {
    return newObject<javax_microedition_io_ResourceInputStream>(in, size);
}

int32_t javax_microedition_io_ResourceInputStream::read(ByteArray* b, int32_t off, int32_t len) {
    // The end test comes before the checks of b, so at the end even a null b gives EOFException.
    // The sum is widened so that a position at the 32-bit limit cannot wrap.
    if (int64_t{position} + 1 > size) {
        throwNew(Cls::java_io_EOFException);
        return 0;
    }
    if (!io::checkNotNull(in)) return 0;
    // With size 10, position 9 and len 4 this asks for 1 byte, so the next entry's data is not
    // touched.
    int32_t n = in->read(b, off, std::min(len, size - position));
    if (exceptionPending(0)) return 0;
    // Only bytes actually read move the position; a short archive leaves it where it is.
    if (n > 0) position += n;
    return n;
}

int32_t javax_microedition_io_ResourceInputStream::read(ByteArray* b) {
    // The length is needed first, so here a null b is reported even at the end of the entry.
    if (!io::checkNotNull(b)) return 0;
    return read(b, 0, b->length());
}

int32_t javax_microedition_io_ResourceInputStream::read() {
    if (int64_t{position} + 1 > size) return -1;
    if (!io::checkNotNull(in)) return -1;
    ++position;
    return in->read();
}

int64_t javax_microedition_io_ResourceInputStream::skip(int64_t n) {
    // A negative skip would move the position back while the file stays, letting reads run past the
    // entry's end into the next one.
    if (n <= 0) return 0;
    if (!io::checkNotNull(in)) return 0;
    // With size 100 and position 90, a skip of 25 becomes 10.
    n = std::min<int64_t>(n, int64_t{size} - position);
    if (n <= 0) return 0;
    int64_t skipped = in->skip(n);
    if (exceptionPending(0)) return 0;
    position += static_cast<int32_t>(static_cast<uint32_t>(skipped));
    return skipped;
}

int32_t javax_microedition_io_ResourceInputStream::available() {
    return size - position;
}

void javax_microedition_io_ResourceInputStream::close() {
    // A missing stream is passed over quietly here, while the reads and a positive skip report it.
    if (in) in->close();
}

void javax_microedition_io_ResourceInputStream::mark(int32_t readlimit) {
    if (in) in->mark(readlimit);
}

void javax_microedition_io_ResourceInputStream::reset() {
    if (in) in->reset();
}

int32_t javax_microedition_io_ResourceInputStream::markSupported() {
    return in ? in->markSupported() : 0;
}

} // namespace kelvra
