#pragma once
// java.io.ByteArrayOutputStream: collects bytes in a byte array that doubles when it runs full, so n
// single-byte writes cost O(n) copies in total.
//
// Both writes, reset, toByteArray and close hold the stream's monitor; size and toString do not.
#include <cstdint>

#include "classlib/io/OutputStream.h"

namespace kelvra {

class java_io_ByteArrayOutputStream : public java_io_OutputStream {
  public:
    static constexpr int32_t kDefaultSize = 32;

    // A buffer of kDefaultSize bytes.
    java_io_ByteArrayOutputStream();
    // A buffer of size bytes.
    explicit java_io_ByteArrayOutputStream(int32_t size);

    // New streams; null when the object pool is full.
    static java_io_ByteArrayOutputStream* create();
    static java_io_ByteArrayOutputStream* create(int32_t size);

    // Sets closed; later writes still append.
    void close() override;
    // Does nothing.
    void flush() override;
    // Appends the low 8 bits of b.
    void write(int32_t b) override;
    // len 0 does nothing; else appends the len bytes of b from index off. A range that leaves b throws
    // IndexOutOfBoundsException and appends nothing.
    void write(ByteArray* b, int32_t off, int32_t len) override;
    using java_io_OutputStream::write;

    int32_t size() const { return count; }
    // Forgets the bytes; the buffer and the closed flag stay.
    void reset();
    // The buffer itself when the stream is closed and the buffer exactly full; otherwise a new array
    // of the first count bytes (null when the object pool is full).
    ByteArray* toByteArray();
    // The first count bytes as ISO-8859-1 text.
    String* toString() override;

    ByteArray* buf = nullptr;
    int32_t count = 0;
    uint8_t closed = 0;

  private:
    void registerFields();
    // Makes room for count + extra bytes; false when a larger buffer cannot be had.
    bool ensureRoom(int32_t extra);
};

} // namespace kelvra
