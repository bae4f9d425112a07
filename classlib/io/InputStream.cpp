#include "classlib/io/InputStream.h"

#include "classlib/io/StreamChecks.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

// The base bodies serve streams that supply only read(); every stream of the program overrides all
// nine.

int32_t java_io_InputStream::read(ByteArray* b, int32_t off, int32_t len) {
    if (!io::checkNotNull(b)) return 0;
    if (!io::checkRange(b, off, len)) return 0;
    if (len == 0) return 0;
    int32_t c = read();
    if (exceptionPending(0)) return 0;
    if (c < 0) return -1;
    (*b)[off] = static_cast<int8_t>(c);
    int32_t i = 1;
    for (; i < len; ++i) {
        c = read();
        if (exceptionPending(0)) return 0;
        if (c < 0) break;
        (*b)[off + i] = static_cast<int8_t>(c);
    }
    return i;
}

int32_t java_io_InputStream::read(ByteArray* b) {
    if (!io::checkNotNull(b)) return 0;
    return read(b, 0, b->length());
}

int64_t java_io_InputStream::skip(int64_t n) {
    int64_t done = 0;
    while (done < n) {
        int32_t c = read();
        if (exceptionPending(0)) return 0;
        if (c < 0) break;
        ++done;
    }
    return done;
}

int32_t java_io_InputStream::available() {
    return 0;
}

void java_io_InputStream::close() {}

void java_io_InputStream::mark(int32_t) {}

// Without mark support there is nowhere to go back to.
void java_io_InputStream::reset() {
    throwNew(Cls::java_io_IOException);
}

int32_t java_io_InputStream::markSupported() {
    return 0;
}

} // namespace kelvra
