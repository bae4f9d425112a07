/*
 * Builds exception objects for whatever class id the caller names and hands them to athrow on
 * behalf of natives. The newThrowable pair only allocates, and the throwNew pair allocates and
 * throws, while printing is left to an installed callback.
 */
#include "runtime/lang/Throwable.h"

#include "runtime/lang/StringBuffer.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

ThrowablePrinter g_printer = nullptr;

// Both constructors call this, so a further reference field has to be added here and to the count.
void registerFields(java_lang_Throwable* throwable) {
    void* const fields[] = {&throwable->detailMessage, &throwable->backtrace};
    registerReferenceFields(throwable, fields, 2);
}

} // namespace

java_lang_Throwable::java_lang_Throwable(Cls cls) : Object(cls) {
    registerFields(this);
    detailMessage = StringLiteralPool(kDefaultExceptionMessageLiteral);
}

java_lang_Throwable::java_lang_Throwable(Cls cls, String* message) : Object(cls), detailMessage(message) {
    registerFields(this);
}

String* java_lang_Throwable::toString() {
    return detailMessage;
}

void java_lang_Throwable::printStackTrace() {
    if (g_printer) g_printer(this);
}

void setThrowablePrinter(ThrowablePrinter printer) {
    g_printer = printer;
}

java_lang_Throwable* newThrowable(Cls cls) {
    return newObject<java_lang_Throwable>(cls);
}

java_lang_Throwable* newThrowable(Cls cls, String* message) {
    return newObject<java_lang_Throwable>(cls, message);
}

java_lang_Throwable* newArrayIndexOutOfBoundsException(int32_t index) {
    // The exception is created before its text: if the StringBuffer cannot be had, the caller
    // still gets the exception, with a null message. For index -3 the pooled text is followed by
    // "-3".
    java_lang_Throwable* exception = newThrowable(Cls::java_lang_ArrayIndexOutOfBoundsException, nullptr);
    if (!exception) return nullptr;
    StringBuffer* text = StringBuffer::create(16);
    if (text) {
        text->append(StringLiteralPool(kArrayIndexMessageLiteral));
        text->append(index);
        exception->detailMessage = text->toString();
    }
    return exception;
}

void throwNew(Cls cls) {
    athrow(newThrowable(cls));
}

void throwNew(Cls cls, String* message) {
    athrow(newThrowable(cls, message));
}

} // namespace kelvra
