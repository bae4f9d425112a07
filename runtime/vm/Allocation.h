#pragma once
// Where objects and element blocks come from: the object pool, the relocatable data pool, and the
// process heap when the data pool cannot help.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "runtime/vm/VirtualMemoryManager.h"

namespace kelvra {

// Build settings (CMakeLists.txt says why these defaults).
#ifndef KELVRA_OBJECT_POOL_SIZE
#define KELVRA_OBJECT_POOL_SIZE 0x600000
#endif
#ifndef KELVRA_DATA_POOL_SIZE
#define KELVRA_DATA_POOL_SIZE 0x1000000
#endif
constexpr size_t kObjectPoolSize = KELVRA_OBJECT_POOL_SIZE;
constexpr size_t kDataPoolSize = KELVRA_DATA_POOL_SIZE;

// The two pools of the running Application.
struct MemoryManagers {
    VirtualMemoryManager* objectPool = nullptr;
    VirtualMemoryManager* dataPool = nullptr;
};

// Creates both pools (the object pool first); destroyMemoryManagers returns their memory.
void createMemoryManagers(size_t objectPoolSize = kObjectPoolSize, size_t dataPoolSize = kDataPoolSize);
void destroyMemoryManagers();
// The current pools; both null before createMemoryManagers.
MemoryManagers& memoryManagers();

// Zeroed object memory. Pool flag 0: from the object pool, handed to the object manager so it can be
// collected; null when the pool cannot supply it. Any other flag: from the data pool or the process
// heap, not registered. Without pools (tools, early start-up) the process heap serves.
void* allocObject(size_t size, int poolFlag = 0);
// A zeroed block from the data pool, or the process heap when the pool fails.
void* allocDataBlock(size_t size);
// Offered to the data pool, then the object pool, then returned to the process heap. Null is ignored.
void freeDataBlock(void* block);
// Records the pointer that refers to a data-pool block so compaction can rewrite it.
// Does nothing for a block outside the data pool.
void setDataBlockOwner(void* block, void* ownerAddress);

// The handler for the runtime's own allocations from the process heap: prints
// "ERROR: Operator new failed: out of store.\n" and raises the standard allocation failure.
void installOutOfMemoryHandler();

// Allocates a T from the object pool and runs its header constructor; null when the pool is full.
template <class T, class... Args> T* newObject(Args&&... args) {
    static_assert(alignof(T) <= pool::kUnit, "pool payloads are aligned only to the pool unit");
    void* memory = allocObject(sizeof(T), 0);
    if (!memory) return nullptr;
    return new (memory) T(std::forward<Args>(args)...);
}

} // namespace kelvra
