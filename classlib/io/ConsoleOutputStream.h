#pragma once
// java.io.ConsoleOutputStream: the stream under System.out and System.err. It discards everything: what
// the game prints never reaches standard output or the log, which carry only the runtime's own
// diagnostics.
#include <cstdint>

#include "classlib/io/OutputStream.h"

namespace kelvra {

class java_io_ConsoleOutputStream : public java_io_OutputStream {
  public:
    java_io_ConsoleOutputStream() : java_io_OutputStream(Cls::java_io_ConsoleOutputStream) {}
    // A new stream; null when the object pool is full.
    static java_io_ConsoleOutputStream* create();

    // All five do nothing: there is no console to write to.
    void close() override {}
    void flush() override {}
    void write(int32_t) override {}
    void write(ByteArray*, int32_t, int32_t) override {}
    void write(ByteArray*) override {}
};

} // namespace kelvra
