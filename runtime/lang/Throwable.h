#pragma once
// java.lang.Throwable and every exception and error class below it. The classes carry nothing but
// their identity and two texts, so one C++ class serves them all: the class id written by the header
// constructor is what handlers match on. They live in the runtime because the runtime's own natives
// throw them.
#include <cstdint>

#include "runtime/StringPool.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class java_lang_Throwable : public Object {
  public:
    // Default constructor: the message is the pooled default text.
    explicit java_lang_Throwable(Cls cls = Cls::java_lang_Throwable);
    // Message constructor; the message may be null.
    java_lang_Throwable(Cls cls, String* message);

    // Answers detailMessage itself: no class name, no separator.
    String* toString() override;
    String* getMessage() { return detailMessage; }
    // Writes the backtrace and a line feed to System.err (see setThrowablePrinter).
    void printStackTrace();

    String* detailMessage = nullptr;
    String* backtrace = nullptr; // the stack-trace text, stored when the object is thrown
};

// A new exception of the class by its default constructor, or by its message constructor.
// Null when the object pool cannot supply the object.
java_lang_Throwable* newThrowable(Cls cls);
java_lang_Throwable* newThrowable(Cls cls, String* message);
// ArrayIndexOutOfBoundsException(int): the pooled index text followed by the index in decimal.
java_lang_Throwable* newArrayIndexOutOfBoundsException(int32_t index);

// For natives: create the exception and throw it. The caller then returns at once.
void throwNew(Cls cls);
void throwNew(Cls cls, String* message);

// printStackTrace writes through System.err, which the library's streams provide. Until they install
// a printer the call writes nothing (the console stream discards the text anyway).
using ThrowablePrinter = void (*)(java_lang_Throwable* throwable);
void setThrowablePrinter(ThrowablePrinter printer);

// Pool entries the exception classes use; each program numbers them its own way.
inline constexpr PoolConstant kDefaultExceptionMessageLiteral = pool::kEmpty;
inline constexpr PoolConstant kArrayIndexMessageLiteral = pool::kArrayIndexOutOfRange;

} // namespace kelvra
