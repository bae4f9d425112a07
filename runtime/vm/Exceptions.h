#pragma once
// Exceptions of the class model never unwind the native stack. Throwing makes the exception pending on
// the throwing thread; every method checks after each call that can throw (exceptionPending) and either
// hands the exception to one of its handlers (findExceptionHandler) or returns at once, so its caller
// checks in turn.
//
// The pending exception, the throw site and the method-name stack belong to the thread: a check point
// never sees another thread's exception. Each thread's record is registered while the thread lives, so
// the collector can reach every pending exception as a root (forEachExceptionState).
#include <cstddef>
#include <cstdint>

#include "runtime/vm/ClassId.h"

namespace kelvra {

class java_lang_Throwable;

constexpr int32_t kMethodNameStackSize = 256;
// The stack-trace text is built in a buffer of this size; a longer trace is cut.
constexpr size_t kStackTraceBufferSize = 512;

// One handler of a method. The catch class is named, not numbered, because the two programs number
// their classes differently; it is matched against the running program's id.
struct ExceptionHandlerEntry {
    Cls catchClass;
    int32_t firstSite; // first call site covered
    int32_t endSite;   // first call site after the covered range
};

// Ends every handler table.
constexpr ExceptionHandlerEntry kEndOfHandlers{Cls::None, 0, 0};

// A method's handlers in handler order, ended by kEndOfHandlers. The entry index is the handler number.
using ExceptionHandlerTable = const ExceptionHandlerEntry*;

struct ThreadExceptionState {
    // Names of the runtime operations in progress, innermost last. Pushes beyond the capacity are
    // counted in methodDepth but not stored, so pushes and pops stay paired.
    const char* methodNames[kMethodNameStackSize] = {};
    int32_t methodDepth = 0;
    java_lang_Throwable* pendingException = nullptr;
    int32_t throwSite = 0;
};

// The calling thread's record; created and registered on the thread's first use.
ThreadExceptionState& exceptionState();

// Visits the record of every live thread that has used exceptions, under the registry lock. The
// collector calls it with the world stopped to mark each pending exception.
void forEachExceptionState(void (*visit)(ThreadExceptionState& state, void* context), void* context);

// Stores the stack-trace text in the throwable's backtrace and makes it the pending exception,
// replacing any already pending. The caller then returns 0 (or null) at once. A null throwable is
// reported and a NullPointerException is thrown in its place.
void athrow(java_lang_Throwable* throwable);

// 0 when nothing is pending; otherwise records site as the throw site and answers 1.
int32_t exceptionPending(int32_t site);
// The pending exception, which stays pending; null when none.
java_lang_Throwable* pendingException();
void clearPendingException();
// The translated code's "catch (Exception e) {}": a pending java_lang_Exception (or subclass) is
// cleared and the answer is true; any other throwable stays pending (false); nothing pending is true.
bool dropPendingException();
// The site given at the last check point that found an exception.
int32_t throwSite();

// The index of the first entry whose site range covers the throw site and whose class matches the
// pending exception (an interface it answers, or its class or a superclass); the exception is then no
// longer pending. -1 when nothing is pending or nothing matches; the exception stays pending.
int32_t findExceptionHandler(ExceptionHandlerTable table);

void pushMethodName(const char* name);
void popMethodName();

// Keeps a name on the method-name stack for a scope, so an early return cannot leave it behind.
class MethodNameScope {
  public:
    explicit MethodNameScope(const char* name) { pushMethodName(name); }
    ~MethodNameScope() { popMethodName(); }
    MethodNameScope(const MethodNameScope&) = delete;
    MethodNameScope& operator=(const MethodNameScope&) = delete;
};

// Writes "stacktrace:\n" and the calling thread's method names, innermost first, one per line, cut to
// fit size bytes with its terminating 0. Answers the length written.
size_t formatStackTrace(char* buffer, size_t size);
// Prints the stack-trace text through the debug output.
void printStackTrace();
// The diagnostic of a failed null check: "NullPointer" and the stack trace; execution goes on.
void reportNullPointer();

} // namespace kelvra
