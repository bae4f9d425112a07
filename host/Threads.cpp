/*
 * Thin wrappers over Linux and pthread calls that start a detached thread and tell the calling
 * thread its id and stack top.
 */
#include "host/Threads.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kelvra::host {

namespace {

struct Start {
    void (*entry)(void*);
    void* argument;
};

void* runStart(void* start) {
    // The block is copied and freed before entry runs, so it does not leak even if entry ends the
    // thread without returning.
    const Start copy = *static_cast<Start*>(start);
    delete static_cast<Start*>(start);
    copy.entry(copy.argument);
    return nullptr;
}

} // namespace

ThreadId currentThreadId() {
    return static_cast<ThreadId>(syscall(SYS_gettid));
}

int startThread(void (*entry)(void*), void* argument) {
    pthread_attr_t attributes;
    if (const int status = pthread_attr_init(&attributes); status != 0) return status;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto* start = new Start{entry, argument};
    pthread_t handle;
    const int status = pthread_create(&handle, &attributes, runStart, start);
    pthread_attr_destroy(&attributes);
    // runStart frees the block only if the thread exists; otherwise it is still owned here.
    if (status != 0) delete start;
    return status;
}

uintptr_t currentStackTop() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
    void* low = nullptr;
    size_t size = 0;
    const int status = pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    if (status != 0) return 0;
    // pthread reports the lowest address, so the top is that plus the size.
    return reinterpret_cast<uintptr_t>(low) + size;
}

void yieldThread() {
    sched_yield();
}

} // namespace kelvra::host
