#pragma once
// java.io.ByteArrayInputStream: reads the bytes of a byte array, from pos up to count (the end of the
// readable region). The game reads pack entries and sound data through it.
//
// read, the array read, skip, available, reset and close hold the stream's monitor; mark does not.
#include <cstdint>

#include "classlib/io/InputStream.h"

namespace kelvra {

class java_io_ByteArrayInputStream : public java_io_InputStream {
  public:
    // The empty form: no array, every field 0.
    java_io_ByteArrayInputStream();
    // The whole array: pos 0, mark 0, count = buf.length. A null array is reported and leaves the
    // empty form.
    explicit java_io_ByteArrayInputStream(ByteArray* buf);
    // A slice: pos = mark = off, count = min(off + len, buf.length). A negative off throws
    // IndexOutOfBoundsException and leaves a stream that reads nothing, since reads would start
    // before the array.
    java_io_ByteArrayInputStream(ByteArray* buf, int32_t off, int32_t len);

    // New streams; null when the object pool is full.
    static java_io_ByteArrayInputStream* create(ByteArray* buf);
    static java_io_ByteArrayInputStream* create(ByteArray* buf, int32_t off, int32_t len);

    // -1 when pos >= count; else min(len, count - pos) bytes (0 when that is below 1) copied to b at
    // off. A copy that would leave b throws IndexOutOfBoundsException.
    int32_t read(ByteArray* b, int32_t off, int32_t len) override;
    int32_t read(ByteArray* b) override;
    int32_t read() override;
    // n limited to count - pos; a negative n gives 0 and does not move.
    int64_t skip(int64_t n) override;
    int32_t available() override;
    // Does nothing.
    void close() override;
    // mark = pos; the limit is ignored.
    void mark(int32_t readlimit) override;
    void reset() override;
    int32_t markSupported() override;

    ByteArray* buf = nullptr;
    int32_t pos = 0;
    int32_t markPos = 0; // the mark field
    int32_t count = 0;

  private:
    void registerFields();
};

} // namespace kelvra
