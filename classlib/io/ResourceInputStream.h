#pragma once
// javax.microedition.io.ResourceInputStream: the stream over one entry of the game data archive. It
// owns a file stream of its own on the archive, already moved to the entry's first byte, and stops at
// the entry's end: read() gives -1 there, and a block read at the end throws EOFException (also for a
// length of 0), so the end of an entry is never a count of -1.
#include <cstdint>

#include "classlib/io/InputStream.h"

namespace kelvra {

class javax_microedition_io_ResourceInputStream : public java_io_InputStream {
  public:
    // The header constructor (the empty form): no stream, size 0.
    javax_microedition_io_ResourceInputStream();
    // Over an underlying stream with the entry's size; position 0.
    javax_microedition_io_ResourceInputStream(java_io_InputStream* in, int32_t size);
    // A new stream; null when the object pool is full.
    static javax_microedition_io_ResourceInputStream* create(java_io_InputStream* in, int32_t size);

    // Up to min(len, size - position) bytes through the underlying stream; the count read. At the end
    // of the entry it throws EOFException. A short archive gives 0 and the position stays.
    int32_t read(ByteArray* b, int32_t off, int32_t len) override;
    int32_t read(ByteArray* b) override;
    // The next byte, or -1 at the end of the entry.
    int32_t read() override;
    // Skips at most what is left of the entry and answers what the underlying stream reports; n <= 0
    // moves nothing and answers 0.
    int64_t skip(int64_t n) override;
    // size - position.
    int32_t available() override;
    // Closes the underlying stream.
    void close() override;
    // Passed to the underlying stream; the position is not saved or restored with them.
    void mark(int32_t readlimit) override;
    void reset() override;
    int32_t markSupported() override;

    java_io_InputStream* in = nullptr;
    int32_t size = 0;
    int32_t position = 0;

  private:
    void registerFields();
};

} // namespace kelvra
