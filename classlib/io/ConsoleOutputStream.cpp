/*
 * Allocates the output stream that swallows whatever is written to it.
 */
#include "classlib/io/ConsoleOutputStream.h"

#include "runtime/vm/Allocation.h"

namespace kelvra {

java_io_ConsoleOutputStream* java_io_ConsoleOutputStream::create() {
    return newObject<java_io_ConsoleOutputStream>();
}

} // namespace kelvra
