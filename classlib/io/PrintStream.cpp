/*
 * Turns values into bytes and hands them to the wrapped stream out. Strings, booleans, numbers and
 * objects end up in print(String*), which sends the whole text with one block write, while
 * characters, character arrays and line ends go through write(int) byte by byte. After a call on
 * out, leftPending sorts the outcome, so an IOException goes no further and other exceptions stay
 * pending. That is why the println forms test for a pending exception between the text and the
 * line feed.
 */
#include "classlib/io/PrintStream.h"

#include "classlib/io/StreamChecks.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

// Every call into the wrapped stream is call site 1; its handler drops an IOException.
constexpr int32_t kOutSite = 1;
constexpr ExceptionHandlerEntry kDropIOException[] = {
    {Cls::java_io_IOException, kOutSite, kOutSite + 1},
    kEndOfHandlers,
};

// After a call into the wrapped stream: an IOException is dropped; true when another exception
// remains pending, so the caller must return at once.
bool leftPending() {
    if (!exceptionPending(kOutSite)) return false;
    return findExceptionHandler(kDropIOException) < 0;
}

constexpr int32_t kLineFeed = 10;

} // namespace

// Both constructors run this, so out is listed as a reference of the object even in the empty
// form, where it is still null.
void java_io_PrintStream::registerFields() {
    void* const fields[] = {&out};
    registerReferenceFields(this, fields, 1);
}

java_io_PrintStream::java_io_PrintStream() : java_io_OutputStream(Cls::java_io_PrintStream) {
    registerFields();
}

java_io_PrintStream::java_io_PrintStream(java_io_OutputStream* out)
    : java_io_OutputStream(Cls::java_io_PrintStream), out(out) {
    registerFields();
}

java_io_PrintStream* java_io_PrintStream::create(java_io_OutputStream* out) {
    return newObject<java_io_PrintStream>(out);
}

// ---- The stream operations, forwarded ----

void java_io_PrintStream::close() {
    if (!io::checkNotNull(out)) return;
    out->close();
    leftPending();
}

void java_io_PrintStream::flush() {
    if (!io::checkNotNull(out)) return;
    out->flush();
    leftPending();
}

void java_io_PrintStream::write(int32_t b) {
    if (!io::checkNotNull(out)) return;
    out->write(b);
    leftPending();
}

void java_io_PrintStream::write(ByteArray* b, int32_t off, int32_t len) {
    if (!io::checkNotNull(out)) return;
    out->write(b, off, len);
    leftPending();
}

// ---- Text ----

void java_io_PrintStream::print(String* s) {
    if (!io::checkNotNull(s)) return;
    // The conversion comes before the look at out: when it yields no bytes, the method returns
    // without touching the stream.
    ByteArray* bytes = s->getBytes();
    if (!bytes) return;
    if (!io::checkNotNull(out)) return;
    out->write(bytes);
    leftPending();
}

void java_io_PrintStream::print(bool b) {
    print(StringLiteralPool(b ? pool::kTrue : pool::kFalse));
}

void java_io_PrintStream::print(int32_t i) {
    print(String::valueOf(i));
}

void java_io_PrintStream::print(int64_t l) {
    print(String::valueOf(l));
}

void java_io_PrintStream::print(char16_t c) {
    // A character above 255 loses its high byte: 0x0141 goes out as 0x41, the letter A.
    write(static_cast<int32_t>(c & 0xFF));
}

void java_io_PrintStream::print(CharArray* chars) {
    if (!io::checkNotNull(chars)) return;
    for (int32_t i = 0; i < chars->length(); ++i) {
        write(static_cast<int32_t>((*chars)[i] & 0xFF));
        // write has already dropped an IOException, so a failing out does not end the loop;
        // another kind of exception does, and the units before it stay written.
        if (exceptionPending(0)) return;
    }
}

void java_io_PrintStream::print(Object* o) {
    if (!io::checkNotNull(o)) return;
    // toString can leave an exception pending, and then its result must not be used. A null text
    // without an exception is reported by print(String*).
    String* text = o->toString();
    if (exceptionPending(0)) return;
    print(text);
}

void java_io_PrintStream::println() {
    write(kLineFeed);
}

// Each println prints, then ends the line unless the print left an exception pending.
void java_io_PrintStream::println(String* s) {
    print(s);
    if (exceptionPending(0)) return;
    println();
}

void java_io_PrintStream::println(bool b) {
    print(b);
    if (exceptionPending(0)) return;
    println();
}

void java_io_PrintStream::println(int32_t i) {
    print(i);
    if (exceptionPending(0)) return;
    println();
}

void java_io_PrintStream::println(char16_t c) {
    print(c);
    if (exceptionPending(0)) return;
    println();
}

void java_io_PrintStream::println(Object* o) {
    print(o);
    if (exceptionPending(0)) return;
    println();
}

} // namespace kelvra
