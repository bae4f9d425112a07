/*
 * Keeps one exception record per thread and carries a throw from where it is raised to the handler
 * that takes it. athrow sets the pending exception, exceptionPending notes the call site that saw
 * it, and findExceptionHandler matches both against a method's table, so the check has to come
 * before the search. The records are thread-local but also linked into one locked list, through
 * which forEachExceptionState reaches those of other threads. The method-name stack supplies the
 * trace text stored in a thrown object.
 */
#include "runtime/vm/Exceptions.h"

#include <cstdio>
#include <mutex>

#include "runtime/lang/String.h"
#include "runtime/lang/Throwable.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/RuntimeHooks.h"

namespace kelvra {

namespace {

// A thread's record linked into the registry for as long as the thread lives.
struct RegisteredState {
    ThreadExceptionState state;
    RegisteredState* prev = nullptr;
    RegisteredState* next = nullptr;

    RegisteredState();
    ~RegisteredState();
    RegisteredState(const RegisteredState&) = delete;
    RegisteredState& operator=(const RegisteredState&) = delete;
};

// The lock guards only the head and the links. A thread uses its own state without it, so a
// visitor that reads states needs their owners stopped.
struct Registry {
    std::mutex lock;
    RegisteredState* head = nullptr;
};

// Never destroyed: threads may end after static destruction has begun.
Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

RegisteredState::RegisteredState() {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    next = r.head;
    if (next) next->prev = this;
    r.head = this;
}

RegisteredState::~RegisteredState() {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (prev)
        prev->next = next;
    else
        r.head = next;
    if (next) next->prev = prev;
}

thread_local RegisteredState t_state;

} // namespace

ThreadExceptionState& exceptionState() {
    return t_state.state;
}

// The mutex is not recursive and stays held during visit: a visitor whose thread has no record yet
// must not call exceptionState(), because the new record's constructor would wait for the same
// lock.
void forEachExceptionState(void (*visit)(ThreadExceptionState& state, void* context), void* context) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (RegisteredState* s = r.head; s; s = s->next)
        visit(s->state, context);
}

size_t formatStackTrace(char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    size_t used = 0;
    // Appends with snprintf so a long trace is cut at the buffer's end instead of overrunning it.
    auto append = [&](const char* text) {
        if (used >= size - 1) return;
        int n = snprintf(buffer + used, size - used, "%s", text);
        // snprintf answers the untruncated length, so a cut text counts only what fitted. With
        // size 8, used 5 and "abcd", it answers 4 but stores 2 characters, and used becomes 7.
        if (n > 0) used += static_cast<size_t>(n) < size - used ? static_cast<size_t>(n) : size - 1 - used;
    };
    buffer[0] = '\0';
    append("stacktrace:\n");
    const ThreadExceptionState& state = exceptionState();
    // The depth can exceed the array: at depth 300 the trace starts from entry 255, and the 44
    // innermost names are absent.
    int32_t stored = state.methodDepth < kMethodNameStackSize ? state.methodDepth : kMethodNameStackSize;
    for (int32_t i = stored - 1; i >= 0; --i) {
        append(state.methodNames[i] ? state.methodNames[i] : "");
        append("\n");
    }
    return used;
}

void printStackTrace() {
    if (auto override = runtimeHooks().printStackTrace) {
        override();
        return;
    }
    char text[kStackTraceBufferSize];
    formatStackTrace(text, sizeof text);
    DebugPrintf("%s", text);
}

void reportNullPointer() {
    DebugPrintf("NullPointer\n");
    printStackTrace();
}

void athrow(java_lang_Throwable* throwable) {
    if (!throwable) {
        reportNullPointer();
        throwable = newThrowable(Cls::java_lang_NullPointerException);
        // Without a replacement object nothing new becomes pending, and the caller's next check
        // may find no exception.
        if (!throwable) return;
    }
    char text[kStackTraceBufferSize];
    formatStackTrace(text, sizeof text);
    throwable->backtrace = String::initFromCString(text);
    ThreadExceptionState& state = exceptionState();
    state.pendingException = throwable;
}

int32_t exceptionPending(int32_t site) {
    ThreadExceptionState& state = exceptionState();
    if (!state.pendingException) return 0;
    state.throwSite = site;
    return 1;
}

java_lang_Throwable* pendingException() {
    return exceptionState().pendingException;
}

void clearPendingException() {
    exceptionState().pendingException = nullptr;
}

int32_t throwSite() {
    return exceptionState().throwSite;
}

int32_t findExceptionHandler(ExceptionHandlerTable table) {
    ThreadExceptionState& state = exceptionState();
    java_lang_Throwable* exception = state.pendingException;
    if (!exception || !table) return -1;
    ClassTable& classes = classTable();
    for (int32_t i = 0; table[i].catchClass != Cls::None; ++i) {
        const ExceptionHandlerEntry& entry = table[i];
        // The range is half open: firstSite 3 and endSite 5 cover sites 3 and 4.
        if (state.throwSite < entry.firstSite || state.throwSite >= entry.endSite) continue;
        int32_t catchId = classes.idOf(entry.catchClass);
        if (catchId < 0) continue; // a class this program does not have catches nothing
        if (exception->getInterface(catchId) ||
            isSubclassOf(classes.classOf(exception), classes.classById(catchId))) {
            // Only the index is returned, so a caller that needs the exception object must fetch
            // it with pendingException() before this call.
            state.pendingException = nullptr;
            return i;
        }
    }
    return -1;
}

// Only the pointer is kept, so the name must stay valid until its pop.
void pushMethodName(const char* name) {
    ThreadExceptionState& state = exceptionState();
    if (state.methodDepth < kMethodNameStackSize) state.methodNames[state.methodDepth] = name;
    ++state.methodDepth;
}

void popMethodName() {
    ThreadExceptionState& state = exceptionState();
    if (state.methodDepth == 0) {
        DebugPrintf("method-name stack is empty\n");
        return;
    }
    --state.methodDepth;
}

bool dropPendingException() {
    java_lang_Throwable* thrown = pendingException();
    if (!thrown) return true;
    if (!instanceOf(thrown, Cls::java_lang_Exception)) return false;
    clearPendingException();
    return true;
}

} // namespace kelvra
