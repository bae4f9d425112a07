#pragma once
// java.io.OutputStream: the operations every output stream of the program fills, in this order after
// Object's six, so that streams wrap each other freely (the byte-array, data and print streams here,
// the native file stream and the console stream).
//
// No method throws a C++ exception: an exception is left pending (athrow) and the method returns at
// once. Callers check exceptionPending after each call.
#include <cstdint>

#include "runtime/vm/Array.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class java_io_OutputStream : public Object {
  public:
    // Table entries, in slot order.
    virtual void close();
    virtual void flush();
    // Writes the low 8 bits of b.
    virtual void write(int32_t b) = 0;
    // Writes len bytes of b from index off.
    virtual void write(ByteArray* b, int32_t off, int32_t len);
    // write(b, 0, b.length) through the table.
    virtual void write(ByteArray* b);

  protected:
    // The header constructor. The native file stream is an object of this class id itself, so the
    // class is chosen by the derived stream.
    explicit java_io_OutputStream(Cls cls = Cls::java_io_OutputStream) : Object(cls) {}
};

} // namespace kelvra
