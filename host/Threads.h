#pragma once
// What the runtime needs to know about platform threads: how to start one, their ids, the bounds of
// their stacks and their scheduling priority.
#include <cstdint>

namespace kelvra::host {

// A platform thread's identity as the system knows it; never 0 for a live thread.
using ThreadId = uint32_t;

// The calling thread's id.
ThreadId currentThreadId();

// Starts a detached platform thread that runs entry(argument) and ends when entry returns. 0 when it
// started, else the platform's error number (entry then never runs).
int startThread(void (*entry)(void*), void* argument);

// The upper end (one past the highest address) of the calling thread's stack; 0 when unknown.
uintptr_t currentStackTop();

// Gives up the processor to another ready thread.
void yieldThread();

} // namespace kelvra::host
