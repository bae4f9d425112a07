#include "runtime/vm/Allocation.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/platform/Debug.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/ArgumentChecks.h"
#include "runtime/vm/RuntimeHooks.h"
#include "runtime/vm/VirtualMemoryManager.h"
#include "runtime/vm/VmContext.h"

namespace kelvra {

namespace {

// The process heap's zeroed memory, for requests no pool serves. A zero-byte request still gets a
// distinct block so that it can be freed like any other.
void* heapBlock(size_t size) {
    void* block = std::calloc(1, size == 0 ? 1 : size);
    if (!block) DebugPrintf("ERROR: process heap cannot supply %zu bytes\n", size);
    return block;
}

void* zeroed(void* payload, size_t size) {
    if (payload) std::memset(payload, 0, size);
    return payload;
}

// Every allocation is a safe point: a thread that computes and allocates for a long stretch (a level
// load decompressing packs) would otherwise hold back every other thread's collection until it next
// sleeps or blocks. Callers already expect an allocation to collect, so parking here changes nothing
// they may rely on.
inline void safePoint() {
    if (getVmContext().stopTheWorld.load(std::memory_order_relaxed)) parkIfWorldStopped();
}

[[noreturn]] void outOfStore() {
    DebugPrintf("ERROR: Operator new failed: out of store.\n");
    throw std::bad_alloc();
}

} // namespace

MemoryManagers& memoryManagers() {
    static MemoryManagers managers;
    return managers;
}

// Creating again replaces the pools; whatever they held is gone.
void createMemoryManagers(size_t objectPoolSize, size_t dataPoolSize) {
    destroyMemoryManagers();
    MemoryManagers& managers = memoryManagers();
    managers.objectPool = new VirtualMemoryManager(objectPoolSize, false);
    managers.dataPool = new VirtualMemoryManager(dataPoolSize, true);
}

void destroyMemoryManagers() {
    MemoryManagers& managers = memoryManagers();
    delete managers.dataPool;
    delete managers.objectPool;
    managers = MemoryManagers{};
}

// Without pools the process heap serves and nothing is registered: there is no object manager yet
// either, and freeDataBlock returns such blocks to the process heap.
void* allocObject(size_t size, int poolFlag) {
    safePoint();
    MemoryManagers& managers = memoryManagers();
    if (poolFlag != 0) {
        void* block = managers.dataPool ? zeroed(managers.dataPool->Alloc(size), size) : nullptr;
        return block ? block : heapBlock(size);
    }
    if (!managers.objectPool) return heapBlock(size);
    void* object = managers.objectPool->Alloc(size);
    if (!object) {
        // Callers count on the forced collection having made room; they get null to check instead.
        if (currentVariant().runtimeArgumentChecks)
            reportCheck("Malloc returned null");
        else
            DebugPrintf("allocObject: the object pool cannot supply %zu bytes\n", size);
        return nullptr;
    }
    std::memset(object, 0, size);
    if (auto registerObject = runtimeHooks().registerObject) registerObject(object);
    return object;
}

void* allocDataBlock(size_t size) {
    safePoint();
    VirtualMemoryManager* dataPool = memoryManagers().dataPool;
    void* block = dataPool ? zeroed(dataPool->Alloc(size), size) : nullptr;
    if (!block) block = heapBlock(size);
    if (!block) reportCheck("zrl_malloc returned null");
    return block;
}

void freeDataBlock(void* block) {
    if (!block) return;
    MemoryManagers& managers = memoryManagers();
    if (managers.dataPool && managers.dataPool->FreeFragment(block) != 0) return;
    if (managers.objectPool && managers.objectPool->FreeFragment(block) != 0) return;
    std::free(block);
}

void setDataBlockOwner(void* block, void* ownerAddress) {
    if (VirtualMemoryManager* dataPool = memoryManagers().dataPool)
        dataPool->setFragmentRelocPointer(block, ownerAddress);
}

void installOutOfMemoryHandler() {
    std::set_new_handler(outOfStore);
}

} // namespace kelvra
