/*
 * Tests exceptions that are kept as per-thread state instead of being thrown through C++. athrow()
 * stores a throwable as pending, together with a text of the current method names. A check point,
 * exceptionPending(), then records its site number, and findExceptionHandler() uses that site and
 * the throwable's class to pick a table entry. The order matters, since a handler search without a
 * fresh check point would use the site of an earlier one.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "runtime/lang/String.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/OperandStack.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra {
namespace {

// Narrows each UTF-16 unit to one char, which is enough for the ASCII traces compared here. A null
// string gives empty text.
std::string text(String* s) {
    std::string out;
    if (s)
        for (int32_t i = 0; i < s->length(); ++i)
            out += static_cast<char>(s->chars()[i]);
    return out;
}

// A throwable that also answers an interface, to exercise matching through the interface lookup.
class RunnableThrowable : public java_lang_Throwable {
  public:
    // The class id is that of java_lang_Exception, so a match on Runnable can come only from the
    // lookup below.
    RunnableThrowable() : java_lang_Throwable(Cls::java_lang_Exception, nullptr) {}
    void* getInterface(int32_t id) override {
        return id == classTable().idOf(Cls::java_lang_Runnable) ? this : nullptr;
    }
};

class ExceptionsTest : public test::BothVariantsFixture {
  protected:
    void SetUp() override {
        BothVariantsFixture::SetUp();
        // The state belongs to the thread and outlives a test, so pending exceptions, sites and
        // method names are wiped before and after each one.
        exceptionState() = ThreadExceptionState{};
    }
    void TearDown() override {
        exceptionState() = ThreadExceptionState{};
        BothVariantsFixture::TearDown();
    }
    static java_lang_Throwable* make(Cls cls) { return newThrowable(cls, nullptr); }
};

TEST_P(ExceptionsTest, HandlerCoversItsSitesAndSubclasses) {
    // The numbers are the first covered site and the first one no longer covered, so this entry
    // covers site 1 only.
    const ExceptionHandlerEntry table[] = {{Cls::java_io_IOException, 1, 2}, kEndOfHandlers};

    EXPECT_EQ(findExceptionHandler(table), -1); // nothing pending

    java_lang_Throwable* eof = make(Cls::java_io_EOFException);
    athrow(eof);
    ASSERT_EQ(exceptionPending(1), 1);
    // The result is the index of the matching entry, and a match takes the exception off the
    // thread. With -1 it stays pending for the caller's caller to handle.
    EXPECT_EQ(findExceptionHandler(table), 0);
    EXPECT_EQ(pendingException(), nullptr);

    athrow(eof);
    ASSERT_EQ(exceptionPending(2), 1); // the end site is not covered
    EXPECT_EQ(findExceptionHandler(table), -1);
    EXPECT_EQ(pendingException(), eof);

    athrow(make(Cls::java_lang_RuntimeException)); // replaces the pending one
    ASSERT_EQ(exceptionPending(1), 1);
    EXPECT_EQ(findExceptionHandler(table), -1);
    EXPECT_EQ(pendingException()->classId(), classTable().idOf(Cls::java_lang_RuntimeException));
}

TEST_P(ExceptionsTest, FirstMatchingEntryWinsAndInterfacesMatchThroughTheLookup) {
    const ExceptionHandlerEntry table[] = {{Cls::java_lang_ArithmeticException, 0, 9},
                                           {Cls::java_lang_Runnable, 3, 5},
                                           {Cls::java_lang_Exception, 0, 9},
                                           {Cls::java_lang_Throwable, 0, 9},
                                           kEndOfHandlers};
    athrow(newObject<RunnableThrowable>());
    exceptionPending(4);
    // At site 4 entry 0 covers the site but has the wrong class, so entry 1 wins. Site 7 lies
    // outside 3 to 5 and falls to entry 2, and an Error, being no Exception, reaches entry 3.
    EXPECT_EQ(findExceptionHandler(table), 1);

    athrow(newObject<RunnableThrowable>());
    exceptionPending(7);
    EXPECT_EQ(findExceptionHandler(table), 2);

    athrow(make(Cls::java_lang_Error));
    exceptionPending(4);
    EXPECT_EQ(findExceptionHandler(table), 3);
}

TEST_P(ExceptionsTest, CheckPointRecordsTheSiteOnlyWhenPending) {
    // An arbitrary earlier site, which a check point with nothing pending must leave in place.
    exceptionState().throwSite = 11;
    EXPECT_EQ(exceptionPending(5), 0);
    EXPECT_EQ(throwSite(), 11);
    athrow(make(Cls::java_lang_Exception));
    EXPECT_EQ(exceptionPending(5), 1);
    EXPECT_EQ(throwSite(), 5);
    EXPECT_NE(pendingException(), nullptr); // a check point does not take the exception
    clearPendingException();
    EXPECT_EQ(exceptionPending(6), 0);
}

TEST_P(ExceptionsTest, ThrowStoresTheStackTraceText) {
    java_lang_Throwable* e = make(Cls::java_lang_Exception);
    EXPECT_EQ(e->backtrace, nullptr);
    athrow(e);
    EXPECT_EQ(text(e->backtrace), "stacktrace:\n");

    MethodNameScope outer("outer()");
    pushMethodName("inner()");
    // Throwing the same object again replaces its trace. The most recently pushed method is listed
    // first.
    athrow(e);
    EXPECT_EQ(text(e->backtrace), "stacktrace:\ninner()\nouter()\n");
    testing::internal::CaptureStdout();
    printStackTrace();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "stacktrace:\ninner()\nouter()\n");
    // Pairs with the explicit push of inner(), which lies above the name held by the scope object.
    popMethodName();
}

TEST_P(ExceptionsTest, StackTraceTextIsBoundedAndPushesStayPaired) {
    const std::string name(40, 'm');
    for (int i = 0; i < kMethodNameStackSize + 10; ++i)
        pushMethodName(name.c_str());
    // Depth goes on counting past the capacity, so that the same number of pops brings it back to
    // 0.
    EXPECT_EQ(exceptionState().methodDepth, kMethodNameStackSize + 10);
    char buffer[kStackTraceBufferSize];
    size_t length = formatStackTrace(buffer, sizeof buffer);
    // The text is cut to leave room for the terminating zero, and the length returned is what was
    // written, not what would have been needed.
    EXPECT_EQ(length, sizeof buffer - 1);
    EXPECT_EQ(std::string(buffer).size(), length);
    EXPECT_EQ(std::string(buffer).rfind("stacktrace:\nmmmm", 0), 0u);

    for (int i = 0; i < kMethodNameStackSize + 10; ++i)
        popMethodName();
    // With no names left only the heading remains, 11 characters and a newline.
    EXPECT_EQ(formatStackTrace(buffer, sizeof buffer), 12u);
    testing::internal::CaptureStdout();
    // One pop too many prints a message and leaves the depth at 0 instead of making it negative.
    popMethodName();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "method-name stack is empty\n");
    EXPECT_EQ(exceptionState().methodDepth, 0);
    EXPECT_EQ(formatStackTrace(buffer, 5), 4u);
    EXPECT_STREQ(buffer, "stac");
}

TEST_P(ExceptionsTest, ThrowingNullThrowsANullPointerException) {
    testing::internal::CaptureStdout();
    athrow(nullptr);
    // rfind() with position 0 tests for a prefix, so further output after these lines is accepted.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("NullPointer\nstacktrace:\n", 0), 0u);
    ASSERT_NE(pendingException(), nullptr);
    EXPECT_EQ(pendingException()->classId(), classTable().idOf(Cls::java_lang_NullPointerException));
}

TEST_P(ExceptionsTest, OperandStackThrowPopsTheThrowable) {
    OperandStackN<2> stack;
    java_lang_Throwable* e = make(Cls::java_lang_IllegalStateException);
    stack.pushRef(e);
    stack.athrow();
    EXPECT_EQ(stack.depth(), 0);
    EXPECT_EQ(pendingException(), e);
    EXPECT_EQ(text(e->backtrace), "stacktrace:\n");

    // Only throwables can be thrown.
    testing::internal::CaptureStdout();
    stack.pushRef(newObject<Object>(Cls::java_util_Vector));
    // A Vector fails the cast to a throwable, and the null left in its place is thrown as a
    // NullPointerException, which replaces the one pending from above.
    stack.athrow();
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("check cast\nstacktrace:\nNullPointer\n", 0), 0u);
    EXPECT_EQ(pendingException()->classId(), classTable().idOf(Cls::java_lang_NullPointerException));
}

TEST_P(ExceptionsTest, EachThreadHasItsOwnPendingException) {
    java_lang_Throwable* mine = make(Cls::java_lang_Exception);
    java_lang_Throwable* theirs = make(Cls::java_io_IOException);
    athrow(mine);

    std::mutex lock;
    std::condition_variable changed;
    int step = 0;
    int32_t pendingSeenByThread = -1;
    std::thread other([&] {
        // The main thread has an exception pending at this moment, but this one must see none. The
        // start value -1 would show that the check had not run.
        pendingSeenByThread = exceptionPending(0);
        pushMethodName("other()");
        athrow(theirs);
        std::unique_lock<std::mutex> guard(lock);
        step = 1;
        changed.notify_all();
        // Keeps the thread alive, and its record with it, while the main thread inspects both.
        changed.wait(guard, [&] { return step == 2; });
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        // Once step is 1 the other thread has finished its throw, so its backtrace can be read
        // here.
        changed.wait(guard, [&] { return step == 1; });
    }
    EXPECT_EQ(pendingSeenByThread, 0);
    EXPECT_EQ(pendingException(), mine);
    EXPECT_EQ(text(theirs->backtrace), "stacktrace:\nother()\n");

    // The collector reaches every live thread's pending exception.
    std::set<java_lang_Throwable*> roots;
    // Captures nothing; the set travels through the context pointer instead. A thread with nothing
    // pending adds a null, which does not affect the checks.
    auto collect = [](ThreadExceptionState& state, void* context) {
        static_cast<std::set<java_lang_Throwable*>*>(context)->insert(state.pendingException);
    };
    forEachExceptionState(collect, &roots);
    EXPECT_TRUE(roots.count(mine));
    EXPECT_TRUE(roots.count(theirs));

    {
        std::lock_guard<std::mutex> guard(lock);
        step = 2;
    }
    changed.notify_all();
    // The second scan has to wait for the join, because the record disappears only when the thread
    // ends.
    other.join();
    roots.clear();
    forEachExceptionState(collect, &roots);
    EXPECT_FALSE(roots.count(theirs)); // an ended thread's record is gone
    EXPECT_TRUE(roots.count(mine));
}

KELVRA_BOTH_VARIANTS(ExceptionsTest);

} // namespace
} // namespace kelvra
