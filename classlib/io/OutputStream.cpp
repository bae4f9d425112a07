#include "classlib/io/OutputStream.h"

#include "classlib/io/StreamChecks.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

void java_io_OutputStream::close() {}

void java_io_OutputStream::flush() {}

// The base form writes byte by byte; streams with a cheaper block write override it.
void java_io_OutputStream::write(ByteArray* b, int32_t off, int32_t len) {
    if (!io::checkNotNull(b)) return;
    if (!io::checkRange(b, off, len)) return;
    for (int32_t i = 0; i < len; ++i) {
        write(static_cast<int32_t>((*b)[off + i]));
        if (exceptionPending(0)) return;
    }
}

void java_io_OutputStream::write(ByteArray* b) {
    if (!io::checkNotNull(b)) return;
    write(b, 0, b->length());
}

} // namespace kelvra
