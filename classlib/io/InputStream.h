#pragma once
// java.io.InputStream: the operations every input stream of the program fills, in this order after
// Object's six. Streams reach each other only through these table entries, so any stream can wrap any
// other one: the byte-array and data streams here, the native file streams and the archive-entry
// stream.
//
// Like every method of the class model, none of these throws a C++ exception: an exception is left
// pending (athrow) and the method returns at once with 0, -1 or null. Callers check exceptionPending
// after each call.
#include <cstdint>

#include "runtime/vm/Array.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class java_io_InputStream : public Object {
  public:
    // Table entries, in slot order.
    // Up to len bytes into b from index off; the count read, or -1 at the end of the stream.
    virtual int32_t read(ByteArray* b, int32_t off, int32_t len);
    // read(b, 0, b.length) through the table.
    virtual int32_t read(ByteArray* b);
    // The next byte as 0..255, or -1 at the end of the stream.
    virtual int32_t read() = 0;
    // Moves forward up to n bytes; the count moved.
    virtual int64_t skip(int64_t n);
    // Bytes that can be read without blocking.
    virtual int32_t available();
    virtual void close();
    virtual void mark(int32_t readlimit);
    virtual void reset();
    // 1 when mark and reset work, else 0.
    virtual int32_t markSupported();

  protected:
    // The header constructor. The native file stream is an object of this class id itself, so the
    // class is chosen by the derived stream.
    explicit java_io_InputStream(Cls cls = Cls::java_io_InputStream) : Object(cls) {}
};

} // namespace kelvra
