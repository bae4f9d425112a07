#pragma once
// java.io.PrintStream: text onto another output stream, each character as its low 8 bits. An
// IOException of the wrapped stream is caught and dropped, with no error flag kept; any other
// exception stays pending for the caller. System.out and System.err are one PrintStream.
//
// Note the C++ overloads: a char literal ('a') picks print(int); write u'a' for a character.
#include <cstdint>

#include "classlib/io/OutputStream.h"

namespace kelvra {

class String;

class java_io_PrintStream : public java_io_OutputStream {
  public:
    // The empty form: no stream.
    java_io_PrintStream();
    explicit java_io_PrintStream(java_io_OutputStream* out);

    // A new stream; null when the object pool is full.
    static java_io_PrintStream* create(java_io_OutputStream* out);

    // Forwarded to out, dropping an IOException.
    void close() override;
    void flush() override;
    void write(int32_t b) override;
    void write(ByteArray* b, int32_t off, int32_t len) override;
    using java_io_OutputStream::write;

    // Always 0: errors are not recorded.
    int32_t checkError() { return 0; }
    // Does nothing.
    void setError() {}

    // The String's 8-bit bytes with one out.write(byte[]). A null String is reported and prints
    // nothing.
    void print(String* s);
    // The pooled texts for true and false.
    void print(bool b);
    // Decimal.
    void print(int32_t i);
    void print(int64_t l);
    // The low 8 bits.
    void print(char16_t c);
    // Each unit's low 8 bits, one write(int) each. A null array is reported and prints nothing.
    void print(CharArray* chars);
    // The object's toString. A null object is reported and prints nothing.
    void print(Object* o);

    // A line feed (10); no carriage return.
    void println();
    // print(x), then a line feed.
    void println(String* s);
    void println(bool b);
    void println(int32_t i);
    void println(char16_t c);
    void println(Object* o);

    java_io_OutputStream* out = nullptr;

  private:
    void registerFields();
};

} // namespace kelvra
