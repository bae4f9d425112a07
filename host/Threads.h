#pragma once
// What the runtime needs to know about platform threads: their ids, the bounds of their stacks and
// their scheduling priority.
#include <cstdint>

namespace kelvra::host {

// The calling thread's id as the system knows it; never 0.
uint32_t currentThreadId();

// The upper end (one past the highest address) of the calling thread's stack; 0 when unknown.
uintptr_t currentStackTop();

// Gives up the processor to another ready thread.
void yieldThread();

} // namespace kelvra::host
