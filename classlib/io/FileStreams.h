#pragma once
// The two native file streams: FileInputStreamImpl and FileOutputStreamImpl, each over one C runtime
// file of its own (opened by the file natives, FileNatives.h). They carry the class ids of
// java.io.InputStream and java.io.OutputStream themselves. A stream nobody closes is closed when the
// collector frees it.
//
// Failures never throw: a read error looks like the end of the file, a write error is not reported.
// Only a caller that passes a null array or a range outside its array gets the usual null report or
// IndexOutOfBoundsException, so no stream ever touches memory outside an array.
#include <cstdint>
#include <cstdio>

#include "classlib/io/InputStream.h"
#include "classlib/io/OutputStream.h"

namespace kelvra {

class FileInputStreamImpl : public java_io_InputStream {
  public:
    // The header constructor: no file.
    FileInputStreamImpl();
    // Takes the file (positioned at its start) and measures its size once.
    explicit FileInputStreamImpl(std::FILE* file);
    // A new stream owning the file; null when the object pool is full (the file is then closed).
    static FileInputStreamImpl* create(std::FILE* file);

    // Closes the file.
    void destroy() override;

    // len < 1 gives 0 at once; at the end of the file the count is 0, never -1.
    int32_t read(ByteArray* b, int32_t off, int32_t len) override;
    int32_t read(ByteArray* b) override;
    // 0..255, or -1 when no byte could be read.
    int32_t read() override;
    // n <= 0 returns n and does not move; otherwise moves forward by the low 32 bits of n and returns
    // n unchanged, also past the end of the file.
    int64_t skip(int64_t n) override;
    // The size measured at open minus the position: negative after a skip past the end.
    int32_t available() override;
    // Closes the file; a second call does nothing.
    void close() override;
    // Remembers the position; the limit is ignored.
    void mark(int32_t readlimit) override;
    // Back to the mark, or to the start when mark was never called.
    void reset() override;
    int32_t markSupported() override { return 1; }

    bool isOpen() const { return m_file != nullptr; }

    std::FILE* m_file = nullptr;
    int32_t m_mark = 0;
    int32_t m_size = 0;

  private:
    int32_t position() const;
};

class FileOutputStreamImpl : public java_io_OutputStream {
  public:
    // The header constructor: no file.
    FileOutputStreamImpl();
    explicit FileOutputStreamImpl(std::FILE* file);
    // A new stream owning the file; null when the object pool is full (the file is then closed).
    static FileOutputStreamImpl* create(std::FILE* file);

    // Closes the file.
    void destroy() override;

    // Closes the file; a second call does nothing. Data reaches the file at the latest here.
    void close() override;
    // Does nothing.
    void flush() override {}
    // The low 8 bits of b.
    void write(int32_t b) override;
    void write(ByteArray* b, int32_t off, int32_t len) override;
    void write(ByteArray* b) override;

    // Makes everything written so far durable on disk (for crash-safe replacement of a file); false
    // when the stream is closed or the system refuses.
    bool syncToDisk();

    bool isOpen() const { return m_file != nullptr; }

    std::FILE* m_file = nullptr;
};

} // namespace kelvra
