#pragma once
// The machine's physical memory as the system reports it.
#include <cstdint>

namespace kelvra::host {

struct MemoryStatus {
    int64_t totalPhysical = 0;     // bytes installed
    int64_t availablePhysical = 0; // bytes a program could still get without swapping
};

// Zeroes when the system does not say.
MemoryStatus memoryStatus();

} // namespace kelvra::host
