/*
 * Keeps the table of threads known to the runtime and carries out the stop-the-world handshake
 * over it. A thread enters the table either by having a slot allocated and later binding itself,
 * or by registering in one step; both paths end in the same wait that holds back a newcomer while
 * the world is stopped. A collector first claims the collecting role, then raises the stop flag
 * and sleeps until the other occupied slots read as parked. Ending the collection advances an
 * epoch, and parked threads leave by comparing that epoch with the one they noted. Suspend and
 * resume must be called on the same thread, because the collecting mark is thread-local.
 */
#include "runtime/vm/VmContext.h"

#include "host/Threads.h"
#include "runtime/lang/Thread.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/StackScan.h"

namespace kelvra {

namespace {

// The calling thread's slot, -1 while the runtime does not know it. Only the thread itself binds
// and releases its slot, so this never goes stale.
thread_local int32_t t_slot = -1;
thread_local bool t_collecting = false;

// The caller holds threadTableLock. A collector without a slot passes -1, which matches no index,
// so every occupied slot must then be parked.
bool allOthersParked(const VmContext& vm, int32_t self) {
    for (int32_t i = 0; i < kMaxThreadSlots; ++i) {
        const ThreadSlot& slot = vm.threads[i];
        if (i != self && slot.occupied && !slot.parked) return false;
    }
    return true;
}

void clearSlot(ThreadSlot& slot) {
    slot = ThreadSlot{};
}

std::atomic<uintptr_t (*)()> s_stackTopSource{nullptr};

// Fills slot index for the calling thread; the stack range starts out empty.
void bindSlot(ThreadSlot& slot, uintptr_t stackTop) {
    // Both ends get the same address, so the range to scan is empty until a park lowers
    // gcStackPointer.
    slot.id = host::currentThreadId();
    slot.stackBase = stackTop;
    slot.gcStackPointer = slot.stackBase;
}

void reportUnknownStack(const char* caller) {
    DebugPrintf("%s: the top of thread 0x%X's stack is unknown, so its references could not be found; "
                "the thread is not registered\n",
                caller, host::currentThreadId());
}

// A thread that parked at epoch 4 noted 5. Once the epoch reaches 5 it counts as due, and it stays
// due until it wakes and zeroes resumeEpoch.
bool dueToResume(const VmContext& vm) {
    for (const ThreadSlot& slot : vm.threads)
        if (slot.occupied && slot.resumeEpoch != 0 && slot.resumeEpoch <= vm.collectionEpoch) return true;
    return false;
}

// Carries arguments in and the result out through the single void pointer of the spill call; it
// lives in the frame of parkIfWorldStopped, which outlasts the park.
struct ParkRequest {
    VmContext* vm;
    int32_t index;
    ParkNotice beforePark;
    ParkNotice afterWake;
    bool parked;
};

// Runs with the thread's registers pushed above stackPointer.
void parkSpilled(void* context, uintptr_t stackPointer) {
    auto& request = *static_cast<ParkRequest*>(context);
    VmContext& vm = *request.vm;
    std::unique_lock lock(vm.threadTableLock);
    ThreadSlot& slot = vm.threads[request.index];
    // Inside a safe region the thread already counts as parked, and stays so until it leaves it.
    if (!vm.stopTheWorld || slot.parked) return;
    // The notices run without the table lock, which is not recursive, so they may use functions
    // that take it. The slot is still unparked during beforePark, so the collector keeps waiting
    // for it.
    if (request.beforePark) {
        lock.unlock();
        request.beforePark(slot.id);
        lock.lock();
    }
    slot.gcStackPointer = stackPointer;
    slot.parked = true;
    vm.threadParked.notify_all();
    resumeAfterCollection(vm, lock, slot);
    request.parked = true;
    if (request.afterWake) {
        lock.unlock();
        request.afterWake(slot.id);
    }
}

} // namespace

VmContext& getVmContext() {
    static VmContext context;
    return context;
}

uint32_t currentThreadId() {
    return host::currentThreadId();
}

int32_t ThreadSlotAlloc(VmContext& vm, java_lang_Thread* thread, bool* alreadyHeld) {
    std::lock_guard lock(vm.threadTableLock);
    if (alreadyHeld) *alreadyHeld = false;
    // A null thread skips this search, so slots taken without a Thread object are never treated as
    // duplicates of each other.
    for (int32_t i = 0; thread && i < kMaxThreadSlots; ++i) {
        if (vm.threads[i].occupied && vm.threads[i].thread == thread) {
            if (alreadyHeld) *alreadyHeld = true;
            return i;
        }
    }
    for (int32_t i = 0; i < kMaxThreadSlots; ++i) {
        ThreadSlot& slot = vm.threads[i];
        if (slot.occupied) continue;
        // Indices 0 to 7 are the ordinary slots; with those full, the next thread gets index 8 and
        // the message.
        if (i >= kThreadSlotCount)
            DebugPrintf("ThreadSlotAlloc(): more than %d threads, slot %d taken from the reserve\n",
                        kThreadSlotCount, i);
        clearSlot(slot);
        slot.thread = thread;
        slot.occupied = true;
        // Not running yet: nothing of it to stop or scan until it binds itself.
        slot.parked = true;
        return i;
    }
    return -1;
}

int32_t ThreadSlotOfThread(VmContext& vm, const java_lang_Thread* thread) {
    if (!thread) return -1;
    std::lock_guard lock(vm.threadTableLock);
    for (int32_t i = 0; i < kMaxThreadSlots; ++i)
        if (vm.threads[i].occupied && vm.threads[i].thread == thread) return i;
    return -1;
}

int32_t ThreadSlotOfId(VmContext& vm, uint32_t id) {
    // An allocated slot that is not bound yet has id 0, so searching for 0 would find it.
    if (id == 0) return -1;
    std::lock_guard lock(vm.threadTableLock);
    for (int32_t i = 0; i < kMaxThreadSlots; ++i)
        if (vm.threads[i].occupied && vm.threads[i].id == id) return i;
    return -1;
}

int32_t currentThreadSlot() {
    return t_slot;
}

int32_t ThreadSlotCount(VmContext& vm) {
    std::lock_guard lock(vm.threadTableLock);
    int32_t count = 0;
    for (const ThreadSlot& slot : vm.threads)
        count += slot.occupied ? 1 : 0;
    return count;
}

bool ThreadSlotBindCurrent(VmContext& vm, int32_t index) {
    const uintptr_t stackTop = threadStackTop();
    if (stackTop == 0) {
        reportUnknownStack("ThreadSlotBindCurrent()");
        // Called before this function takes the table lock, since the release locks it itself.
        ThreadSlotRelease(vm, index, true);
        return false;
    }
    std::unique_lock lock(vm.threadTableLock);
    ThreadSlot& slot = vm.threads[index];
    bindSlot(slot, stackTop);
    t_slot = index;
    // Its stack holds nothing collectable yet, so it may wait out a running collection as parked.
    resumeAfterCollection(vm, lock, slot);
    return true;
}

int32_t registerCurrentThread(java_lang_Thread* thread, int32_t preferredSlot) {
    VmContext& vm = getVmContext();
    // A registered thread skips the query; the 0 it gets here is never reported, because the
    // t_slot test below returns first.
    const uintptr_t stackTop = t_slot >= 0 ? 0 : threadStackTop();
    std::unique_lock lock(vm.threadTableLock);
    // A thread in slot 2 gets 2 when it asks for 2 or for no particular slot, and -1 when it asks
    // for 5.
    if (t_slot >= 0) return t_slot == preferredSlot || preferredSlot < 0 ? t_slot : -1;
    if (stackTop == 0) {
        reportUnknownStack("registerCurrentThread()");
        return -1;
    }
    int32_t index = -1;
    // An occupied or out-of-range preference falls back to the first free slot, so the answer can
    // differ from preferredSlot.
    if (preferredSlot >= 0 && preferredSlot < kMaxThreadSlots && !vm.threads[preferredSlot].occupied) {
        index = preferredSlot;
    } else {
        for (int32_t i = 0; i < kMaxThreadSlots && index < 0; ++i)
            if (!vm.threads[i].occupied) index = i;
    }
    if (index < 0) return -1;
    if (index >= kThreadSlotCount)
        DebugPrintf("registerCurrentThread(): more than %d threads, slot %d taken from the reserve\n",
                    kThreadSlotCount, index);
    ThreadSlot& slot = vm.threads[index];
    clearSlot(slot);
    slot.thread = thread;
    slot.occupied = true;
    slot.parked = true;
    bindSlot(slot, stackTop);
    t_slot = index;
    resumeAfterCollection(vm, lock, slot);
    return index;
}

void unregisterCurrentThread() {
    if (t_slot < 0) return;
    ThreadSlotRelease(getVmContext(), t_slot, false);
}

void ThreadSlotRelease(VmContext& vm, int32_t index, bool makeThreadCollectable) {
    if (index < 0 || index >= kMaxThreadSlots) return;
    std::lock_guard lock(vm.threadTableLock);
    ThreadSlot& slot = vm.threads[index];
    // The Thread pointer and the id must both be used before clearSlot wipes them.
    if (makeThreadCollectable && slot.thread) slot.thread->setCollectable(true);
    if (slot.id == host::currentThreadId()) t_slot = -1;
    clearSlot(slot);
    vm.threadParked.notify_all();
    vm.threadEnded.notify_all();
}

void SuspendAllThreads(VmContext& vm, uintptr_t stackPointer) {
    if (stackPointer == 0) stackPointer = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const uint32_t self = host::currentThreadId();
    std::unique_lock lock(vm.threadTableLock);
    ThreadSlot* own = t_slot >= 0 ? &vm.threads[t_slot] : nullptr;
    if (own) own->gcStackPointer = stackPointer;
    // Parking here lets the running collector finish; otherwise two would-be collectors would wait
    // for each other. Of several waiters, the first to regain the lock takes the role and the
    // others find collectingThread nonzero again.
    if (vm.collectingThread != 0) {
        // Another collection runs: wait for it as a parked thread.
        if (own) {
            own->parked = true;
            vm.threadParked.notify_all();
        }
        vm.worldResumed.wait(lock, [&] { return vm.collectingThread == 0; });
        if (own) own->parked = false;
    }
    // Claimed before the waits below, which release the lock, so no second collector can slip in.
    vm.collectingThread = self;
    t_collecting = true;
    // Threads parked through the previous collection run before the world stops again.
    vm.threadParked.wait(lock, [&] { return !dueToResume(vm); });
    vm.stopTheWorld = true;
    vm.threadParked.wait(lock, [&] { return allOthersParked(vm, t_slot); });
}

void ResumeAllThreads(VmContext& vm) {
    std::lock_guard lock(vm.threadTableLock);
    vm.stopTheWorld = false;
    vm.collectingThread = 0;
    t_collecting = false;
    ++vm.collectionEpoch;
    // Threads waiting for the role and threads waiting for the epoch share this condition, so all
    // must be woken to test their own predicate.
    vm.worldResumed.notify_all();
}

// It waits for the epoch to move rather than for stopTheWorld to clear:
// another collection may set stopTheWorld again before this thread runs, but it waits for every
// thread due to resume first (SuspendAllThreads), so no thread stays parked through two collections.
void resumeAfterCollection(VmContext& vm, std::unique_lock<std::mutex>& lock, ThreadSlot& slot) {
    // With no stop in force the thread unparks at once. Otherwise the wait releases the lock while
    // the slot still reads as parked.
    if (vm.stopTheWorld) {
        slot.resumeEpoch = vm.collectionEpoch + 1;
        vm.worldResumed.wait(lock, [&] { return vm.collectionEpoch >= slot.resumeEpoch; });
        slot.resumeEpoch = 0;
        vm.threadParked.notify_all();
    }
    slot.parked = false;
}

uintptr_t threadStackTop() {
    auto source = s_stackTopSource.load();
    return source ? source() : host::currentStackTop();
}

void setStackTopSource(uintptr_t (*source)()) {
    s_stackTopSource = source;
}

bool isCollectingThread() {
    return t_collecting;
}

bool parkIfWorldStopped(ParkNotice beforePark, ParkNotice afterWake) {
    VmContext& vm = getVmContext();
    // A stale false only delays the park until a later call, and a stale true is caught by the
    // test under the lock in parkSpilled. The collecting thread is excluded because it would wait
    // for an end only it can bring about.
    if (t_slot < 0 || t_collecting || !vm.stopTheWorld.load(std::memory_order_relaxed)) return false;
    ParkRequest request{&vm, t_slot, beforePark, afterWake, false};
    kelvra_call_with_registers_spilled(parkSpilled, &request);
    return request.parked;
}

} // namespace kelvra
