#pragma once
// java.io.DataInputStream: big-endian values and modified UTF-8 text over another input stream. The
// string-pool loader, the archive index and the pack reader read through it.
//
// The nine stream operations forward to the wrapped stream and return what it returns (mark and reset
// while holding this stream's monitor). The typed reads take every byte through this stream's own
// read() and throw EOFException when it reports the end.
#include <cstdint>

#include "classlib/io/InputStream.h"

namespace kelvra {

class String;

class java_io_DataInputStream : public java_io_InputStream {
  public:
    // The empty form: no stream.
    java_io_DataInputStream();
    explicit java_io_DataInputStream(java_io_InputStream* in);

    // A new stream; null when the object pool is full.
    static java_io_DataInputStream* create(java_io_InputStream* in);

    int32_t read(ByteArray* b, int32_t off, int32_t len) override;
    int32_t read(ByteArray* b) override;
    int32_t read() override;
    int64_t skip(int64_t n) override;
    int32_t available() override;
    void close() override;
    void mark(int32_t readlimit) override;
    void reset() override;
    int32_t markSupported() override;

    // readFully(b, 0, b.length).
    void readFully(ByteArray* b);
    // Reads until len bytes are in; a read that gives less than 1 byte throws EOFException. A range
    // that leaves b throws IndexOutOfBoundsException before anything is read.
    void readFully(ByteArray* b, int32_t off, int32_t len);
    // Skips until n bytes are passed or a skip moves nothing; answers the count skipped.
    int32_t skipBytes(int32_t n);

    // 1 when the byte is not 0.
    int32_t readBoolean();
    int8_t readByte();
    int32_t readUnsignedByte();
    int16_t readShort();
    int32_t readUnsignedShort();
    char16_t readChar();
    int32_t readInt();
    // Two readInt, the first giving the high 32 bits.
    int64_t readLong();
    // The bits of readInt and readLong.
    float readFloat();
    double readDouble();

    // A 2-byte length and that many bytes of modified UTF-8, from the given stream. Malformed bytes
    // throw UTFDataFormatException; a null stream is reported. Null after an exception.
    static String* readUTF(java_io_DataInputStream* in);

    java_io_InputStream* in = nullptr;

  private:
    void registerFields();
    // One byte through read(): 0..255, or -1 with EOFException (or the stream's own exception) pending.
    int32_t readOneByte();
};

} // namespace kelvra
