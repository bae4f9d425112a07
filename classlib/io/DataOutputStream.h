#pragma once
// java.io.DataOutputStream: big-endian values and modified UTF-8 text onto another output stream. The
// record store writes its files through it.
//
// The typed writes go byte by byte through this stream's own write(int), one table call per byte;
// writeUTF builds the whole record first and writes it at once. No count of written bytes is kept.
#include <cstdint>

#include "classlib/io/OutputStream.h"

namespace kelvra {

class String;

class java_io_DataOutputStream : public java_io_OutputStream {
  public:
    // The largest encoded text writeUTF accepts: its length must fit the 2-byte prefix.
    static constexpr int64_t kMaxUtfLength = 65535;

    // The empty form: no stream.
    java_io_DataOutputStream();
    explicit java_io_DataOutputStream(java_io_OutputStream* out);

    // A new stream; null when the object pool is full.
    static java_io_DataOutputStream* create(java_io_OutputStream* out);

    void close() override;
    void flush() override;
    void write(int32_t b) override;
    void write(ByteArray* b, int32_t off, int32_t len) override;
    // out.write(b, 0, b.length).
    void write(ByteArray* b) override;

    // 1 or 0.
    void writeBoolean(int32_t v);
    // The low 8 bits.
    void writeByte(int32_t v);
    // The low 16 bits, high byte first.
    void writeShort(int32_t v);
    void writeChar(int32_t v);
    void writeInt(int32_t v);
    void writeLong(int64_t v);
    // The bits of the value, as writeInt and writeLong.
    void writeFloat(float v);
    void writeDouble(double v);
    // Each UTF-16 unit as 2 bytes, high byte first.
    void writeChars(String* s);
    // A 2-byte length, then the text in modified UTF-8. A text whose encoding passes kMaxUtfLength
    // bytes throws UTFDataFormatException and writes nothing, since its length cannot be recorded.
    void writeUTF(String* s);

    java_io_OutputStream* out = nullptr;

  private:
    void registerFields();
    // The low bytes of value, high byte first, through write(int); false when an exception is pending.
    bool writeBigEndian(uint64_t value, int32_t byteCount);
};

} // namespace kelvra
