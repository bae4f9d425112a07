/*
 * Exercises the runtime's exception objects, its handler search and its string literal pool by
 * calling the runtime functions directly, with no Java code involved. One table of classes and
 * superclasses drives the object checks, while small one-entry handler tables drive the search.
 * The pool, the installed printer and the thread's exception state outlive a test, so the fixtures
 * put them back to empty at the end. Where a message must be the pooled or passed string itself,
 * pointers are compared; text is compared where the runtime builds a new string.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "runtime/lang/String.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra {
namespace {

// Narrows each 16-bit unit to a char, so the result is faithful only for plain ASCII text. Null
// and an empty string both give "", so a test that must tell them apart has to compare the
// pointer.
std::string text(String* s) {
    std::string out;
    if (s)
        for (int32_t i = 0; i < s->length(); ++i)
            out += static_cast<char>(s->chars()[i]);
    return out;
}

// Every throwable class with its superclass.
struct ThrowableClass {
    Cls cls;
    Cls super;
};
// Each row names the direct superclass, not a more distant one: ArrayIndexOutOfBoundsException is
// paired with IndexOutOfBoundsException, not with RuntimeException. A class without a row here is
// not covered by the per-class test.
const ThrowableClass kThrowables[] = {
    {Cls::java_lang_Throwable, Cls::Object},
    {Cls::java_lang_Error, Cls::java_lang_Throwable},
    {Cls::java_lang_Exception, Cls::java_lang_Throwable},
    {Cls::java_lang_RuntimeException, Cls::java_lang_Exception},
    {Cls::java_io_IOException, Cls::java_lang_Exception},
    {Cls::java_lang_ClassNotFoundException, Cls::java_lang_Exception},
    {Cls::java_lang_InterruptedException, Cls::java_lang_Exception},
    {Cls::javax_microedition_media_MediaException, Cls::java_lang_Exception},
    {Cls::javax_microedition_rms_RecordStoreException, Cls::java_lang_Exception},
    {Cls::java_lang_ArithmeticException, Cls::java_lang_RuntimeException},
    {Cls::java_lang_ArrayStoreException, Cls::java_lang_RuntimeException},
    {Cls::java_lang_IllegalArgumentException, Cls::java_lang_RuntimeException},
    {Cls::java_lang_IllegalStateException, Cls::java_lang_RuntimeException},
    {Cls::java_lang_IndexOutOfBoundsException, Cls::java_lang_RuntimeException},
    {Cls::java_lang_NullPointerException, Cls::java_lang_RuntimeException},
    {Cls::java_util_EmptyStackException, Cls::java_lang_RuntimeException},
    {Cls::java_util_NoSuchElementException, Cls::java_lang_RuntimeException},
    {Cls::java_lang_ArrayIndexOutOfBoundsException, Cls::java_lang_IndexOutOfBoundsException},
    {Cls::java_io_EOFException, Cls::java_io_IOException},
    {Cls::java_io_UTFDataFormatException, Cls::java_io_IOException},
    {Cls::javax_microedition_io_ConnectionNotFoundException, Cls::java_io_IOException},
    {Cls::javax_microedition_rms_InvalidRecordIDException, Cls::javax_microedition_rms_RecordStoreException},
    {Cls::javax_microedition_rms_RecordStoreFullException, Cls::javax_microedition_rms_RecordStoreException},
    {Cls::javax_microedition_rms_RecordStoreNotFoundException,
     Cls::javax_microedition_rms_RecordStoreException},
    {Cls::javax_microedition_rms_RecordStoreNotOpenException,
     Cls::javax_microedition_rms_RecordStoreException},
};

// A pool whose entries 44 and 191 hold the texts the exception classes use.
class ThrowableTest : public test::BothVariantsFixture {
  protected:
    void SetUp() override {
        BothVariantsFixture::SetUp();
        exceptionState() = ThreadExceptionState{};
        // 192 is the smallest length that makes index 191 valid.
        ObjectArray* pool = newObjectArray(nullptr, 192);
        // The filler text makes a lookup with the wrong index give a string that differs from both
        // messages, so such a mistake fails a comparison.
        for (int32_t i = 0; i < pool->length(); ++i)
            (*pool)[i] = String::initFromCString("literal");
        (*pool)[kDefaultExceptionMessageLiteral] = String::initFromCString("no message");
        (*pool)[kArrayIndexMessageLiteral] = String::initFromCString("Array index out of range: ");
        // Installed only once every entry is filled, so no lookup can meet a half-built pool.
        setStringPool(pool);
    }
    // The globals are cleared before the base fixture ends, so no later test starts with this
    // test's pool, printer or pending exception.
    void TearDown() override {
        setStringPool(nullptr);
        setThrowablePrinter(nullptr);
        exceptionState() = ThreadExceptionState{};
        BothVariantsFixture::TearDown();
    }
    // Throws an exception of cls and answers whether a handler for catchCls takes it.
    static bool caughtBy(Cls cls, Cls catchCls) {
        // The table holds one real entry and then the end marker. A search result of 0 counts as
        // caught and any other result as not caught.
        const ExceptionHandlerEntry table[] = {{catchCls, 0, 1}, kEndOfHandlers};
        // The throw has to come before the search, which is given only the table and so takes the
        // exception from the thread's state.
        athrow(newThrowable(cls));
        exceptionPending(0);
        bool caught = findExceptionHandler(table) == 0;
        // The answer is already saved in caught. Clearing here lets one test call this helper many
        // times without an exception left over from the call before.
        clearPendingException();
        return caught;
    }
};

TEST_P(ThrowableTest, EveryClassKeepsItsIdAndTheDefaultMessage) {
    ClassTable& classes = classTable();
    for (const ThrowableClass& c : kThrowables) {
        SCOPED_TRACE(clsName(c.cls));
        java_lang_Throwable* e = newThrowable(c.cls);
        ASSERT_NE(e, nullptr);
        // The whole header word is compared, not just the class id in it, so any extra bit set in
        // a new object fails too.
        EXPECT_EQ(e->headerWord(), header::fresh(uint32_t(classes.idOf(c.cls))));
        EXPECT_EQ(e->getMessage(), StringLiteralPool(kDefaultExceptionMessageLiteral)); // the same object
        EXPECT_EQ(e->backtrace, nullptr);
        // Both ids are resolved to class records first, so the comparison is between records and
        // does not depend on how superId is stored.
        EXPECT_EQ(classes.classById(int32_t(classes.classOf(e)->superId)),
                  classes.classById(classes.idOf(c.super)));

        // Both fields are references the collector follows.
        const Class* record = classes.classOf(e);
        // An assertion rather than an expectation, because the next checks read entries 0 and 1 of
        // the offset list.
        ASSERT_EQ(record->refCount, 2);
        // The expected offset is measured on the live object as field address minus object
        // address. The order matters as well: detailMessage comes first and backtrace second.
        EXPECT_EQ(record->refOffsets[0],
                  int32_t(reinterpret_cast<char*>(&e->detailMessage) - reinterpret_cast<char*>(e)));
        EXPECT_EQ(record->refOffsets[1],
                  int32_t(reinterpret_cast<char*>(&e->backtrace) - reinterpret_cast<char*>(e)));
    }
}

TEST_P(ThrowableTest, MessageAndIndexConstructors) {
    String* message = String::initFromCString("bad state");
    java_lang_Throwable* e = newThrowable(Cls::java_lang_IllegalStateException, message);
    // toString answers the message object itself, without the class name that desktop Java puts in
    // front of it.
    EXPECT_EQ(e->toString(), message);
    EXPECT_EQ(e->getMessage(), message);
    // An explicit null message stays null. Only the form without a message argument falls back to
    // the pooled default text.
    EXPECT_EQ(newThrowable(Cls::java_lang_Exception, nullptr)->toString(), nullptr);

    // A negative index must keep its sign: -12 gives "Array index out of range: -12". The text is
    // compared because the message is put together from the pooled prefix and the number.
    for (int32_t index : {7, -12}) {
        java_lang_Throwable* oob = newArrayIndexOutOfBoundsException(index);
        EXPECT_EQ(oob->classId(), classTable().idOf(Cls::java_lang_ArrayIndexOutOfBoundsException));
        EXPECT_EQ(text(oob->getMessage()), "Array index out of range: " + std::to_string(index));
    }
}

TEST_P(ThrowableTest, HandlersMatchAlongTheSuperclassChain) {
    // Two steps up the chain: ArrayIndexOutOfBoundsException, IndexOutOfBoundsException,
    // RuntimeException. EOFException goes through IOException to Exception and so never meets
    // RuntimeException.
    EXPECT_TRUE(caughtBy(Cls::java_lang_ArrayIndexOutOfBoundsException, Cls::java_lang_RuntimeException));
    EXPECT_FALSE(caughtBy(Cls::java_io_EOFException, Cls::java_lang_RuntimeException));
    EXPECT_TRUE(caughtBy(Cls::java_io_EOFException, Cls::java_lang_Exception));
    EXPECT_FALSE(caughtBy(Cls::java_lang_Error, Cls::java_lang_Exception));
    // The match works upwards only: a handler for a subclass does not take an exception of its
    // superclass.
    EXPECT_FALSE(caughtBy(Cls::java_lang_Exception, Cls::java_io_IOException));
    for (Cls recordStore : {Cls::javax_microedition_rms_InvalidRecordIDException,
                            Cls::javax_microedition_rms_RecordStoreFullException,
                            Cls::javax_microedition_rms_RecordStoreNotFoundException,
                            Cls::javax_microedition_rms_RecordStoreNotOpenException}) {
        SCOPED_TRACE(clsName(recordStore));
        EXPECT_TRUE(caughtBy(recordStore, Cls::javax_microedition_rms_RecordStoreException));
        EXPECT_FALSE(caughtBy(recordStore, Cls::java_io_IOException));
    }
}

TEST_P(ThrowableTest, ThrowNewMakesTheExceptionPending) {
    String* message = String::initFromCString("gone");
    throwNew(Cls::java_lang_IllegalArgumentException, message);
    java_lang_Throwable* e = pendingException();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->classId(), classTable().idOf(Cls::java_lang_IllegalArgumentException));
    EXPECT_EQ(e->getMessage(), message);
    // A new throwable has a null backtrace, so it is the throw that fills this in. Here the trace
    // holds nothing but its heading.
    EXPECT_EQ(text(e->backtrace), "stacktrace:\n");

    // The first exception is still pending at this point. Its message was "gone", so finding the
    // default message shows that the second throw took its place.
    throwNew(Cls::java_util_EmptyStackException);
    EXPECT_EQ(pendingException()->getMessage(), StringLiteralPool(kDefaultExceptionMessageLiteral));
}

TEST_P(ThrowableTest, PrintStackTraceGoesThroughTheInstalledPrinter) {
    java_lang_Throwable* e = newThrowable(Cls::java_lang_Exception);
    testing::internal::CaptureStdout();
    e->printStackTrace(); // no streams yet: nothing is written anywhere
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Static because a lambda without captures can reach it, whereas a local variable would need a
    // capture.
    static java_lang_Throwable* printed;
    // Reset by a separate statement, since the initialiser of a static runs once while this body
    // runs for each variant.
    printed = nullptr;
    setThrowablePrinter([](java_lang_Throwable* t) { printed = t; });
    e->printStackTrace();
    EXPECT_EQ(printed, e);
}

// GoogleTest runs a TEST_P body only for an instantiated suite, so the tests above depend on this
// line.
KELVRA_BOTH_VARIANTS(ThrowableTest);

// The pool's failure modes answer null instead of reading outside the array.
class StringLiteralPoolTest : public test::RuntimeFixture {
  protected:
    void TearDown() override {
        setStringPool(nullptr);
        RuntimeFixture::TearDown();
    }
};

TEST_F(StringLiteralPoolTest, AnswersPooledStringsAndNullOutsideThePool) {
    testing::internal::CaptureStdout();
    // No pool is installed yet. This case has its own report, "NullPointer", different from the
    // range message further down.
    EXPECT_EQ(StringLiteralPool(0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "NullPointer\nstacktrace:\n");

    ObjectArray* pool = newObjectArray(nullptr, 2);
    String* first = String::initFromCString("a");
    (*pool)[0] = first;
    setStringPool(pool);
    EXPECT_EQ(stringPool(), pool);
    // stringPoolField gives the address of the variable that holds the pool, so reading through it
    // must show the array just installed.
    EXPECT_EQ(*stringPoolField(), pool);
    EXPECT_EQ(StringLiteralPool(0), first);
    // Index 1 is inside the pool but was never filled, so null here is the entry's own value and
    // not a range failure.
    EXPECT_EQ(StringLiteralPool(1), nullptr);

    testing::internal::CaptureStdout();
    // 2 is the first index past a pool of two and -1 the first below it, which covers both ends of
    // the range check.
    EXPECT_EQ(StringLiteralPool(2), nullptr);
    EXPECT_EQ(StringLiteralPool(-1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "StringLiteralPool: 2 outside the pool of 2\nstacktrace:\n"
              "StringLiteralPool: -1 outside the pool of 2\nstacktrace:\n");

    // An installed pool of length 0 is not the same as no pool: index 0 gets the range message,
    // not "NullPointer".
    setStringPool(newObjectArray(nullptr, 0)); // an empty constants file
    testing::internal::CaptureStdout();
    EXPECT_EQ(StringLiteralPool(0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "StringLiteralPool: 0 outside the pool of 0\nstacktrace:\n");
}

} // namespace
} // namespace kelvra
