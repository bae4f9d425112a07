/*
 * Backs the Java thread calls with a slot table in the VmContext. ThreadStart takes a slot for the
 * Thread object, then starts a platform thread on threadTrampoline, which finds that slot again,
 * runs the Runnable and releases the slot; join waits for that release. A variant that is not
 * multithreaded starts nothing, and its sleep and yield run the installed frame step on the
 * calling thread. The GUI thread enters the table through registerGuiThread instead of
 * ThreadStart.
 */
#include "runtime/lang/Thread.h"

#include <climits>

#include "host/Clock.h"
#include "host/Threads.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringBuffer.h"
#include "runtime/lang/Throwable.h"
#include "runtime/platform/Debug.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/SafeRegion.h"
#include "runtime/vm/StringLiteralPool.h"
#include "runtime/vm/VmContext.h"

namespace kelvra {

namespace {

constexpr int32_t kMinPriority = 1;
constexpr int32_t kMaxPriority = 10;
constexpr int32_t kDefaultPriority = 5;
// The platform's levels run from 0 (time-critical) to 7 (idle).
constexpr int32_t kLowestPlatformLevel = 7;

void announceSuspending(uint32_t id) {
    DebugPrintf("java_lang_Thread::sleep(): thread 0x%X suspending...\n", id);
}
void announceAwake(uint32_t id) {
    DebugPrintf("java_lang_Thread::sleep(): thread 0x%X is awake\n", id);
}

// The entry point of every started thread: binds the slot ThreadStart took, runs the Runnable, then
// gives the slot back and lets the Thread object be collected.
// Read and written on the one thread only.
FrameStep s_frameStep = nullptr;

void runFrameStep(uint32_t milliseconds) {
    if (s_frameStep)
        s_frameStep(milliseconds);
    else if (milliseconds > 0)
        host::sleepMs(milliseconds);
}

void threadTrampoline(void* argument) {
    auto* thread = static_cast<java_lang_Thread*>(argument);
    VmContext& vm = getVmContext();
    const int32_t index = ThreadSlotOfThread(vm, thread);
    if (index < 0) return;
    if (!ThreadSlotBindCurrent(vm, index)) return;
    // A target is run directly, without passing through the Thread's own run; a Thread without one
    // is its own Runnable, which reaches the run a subclass supplies.
    java_lang_Runnable* runnable = thread->target ? asRunnable(thread->target) : asRunnable(thread);
    if (runnable)
        runnable->run();
    else
        reportNullPointer();
    ThreadSlotRelease(vm, index, true);
}

} // namespace

java_lang_Thread::java_lang_Thread() : java_lang_Thread(Cls::java_lang_Thread, nullptr) {}

java_lang_Thread::java_lang_Thread(Object* target) : java_lang_Thread(Cls::java_lang_Thread, target) {}

java_lang_Thread::java_lang_Thread(Cls cls, Object* target) : Object(cls) {
    void* const fields[] = {&this->target};
    // target is registered under Thread's class id rather than cls, which may be a subclass's id.
    registerReferenceFieldsOf(Cls::java_lang_Thread, this, fields, 1);
    priority = kDefaultPriority;
    // A new thread inherits its creator's priority.
    if (java_lang_Thread* creator = currentThread()) priority = creator->getPriority();
    this->target = target;
    setPriority(priority);
}

java_lang_Thread* java_lang_Thread::create(Object* target) {
    return newObject<java_lang_Thread>(target);
}

String* java_lang_Thread::toString() {
    StringBuffer* text = StringBuffer::create(16);
    if (!text) return nullptr;
    text->append(StringLiteralPool(pool::kThreadPrefix));
    text->append(Object::hashCode());
    text->append(StringLiteralPool(pool::kComma));
    text->append(getPriority());
    text->append(StringLiteralPool(pool::kCloseBracket));
    return text->toString();
}

void* java_lang_Thread::getInterface(int32_t interfaceClassId) {
    // The Runnable base lies at its own offset inside the object and the cast adjusts the pointer
    // to it; a bare this would be the wrong address.
    if (interfaceClassId == classTable().idOf(Cls::java_lang_Runnable))
        return static_cast<java_lang_Runnable*>(this);
    return Object::getInterface(interfaceClassId);
}

int32_t java_lang_Thread::start() {
    return ThreadStart(this);
}

int32_t java_lang_Thread::getPriority() {
    return priority;
}

void java_lang_Thread::run() {
    if (!target) return;
    if (java_lang_Runnable* runnable = asRunnable(target)) runnable->run();
}

void java_lang_Thread::setPriority(int32_t p) {
    if (p < kMinPriority || p > kMaxPriority) {
        throwNew(Cls::java_lang_IllegalArgumentException);
        return;
    }
    priority = p;
    // -1 for a Thread not started yet: the field alone keeps the priority.
    setPriorityNative(this, p);
}

void java_lang_Thread::join() {
    // A thread's own slot stays occupied until its run returns, so waiting for it here would never
    // end.
    if (this == currentThread()) return;
    VmContext& vm = getVmContext();
    // Only the object's address is compared while parked: the region touches no collectable memory.
    const java_lang_Thread* const self = this;
    // Declared before the lock, so it is destroyed after it: threadTableLock is already released
    // when this thread leaves the safe region.
    SafeRegion joining;
    std::unique_lock lock(vm.threadTableLock);
    // Each wake-up searches the whole table again, since the signal may belong to another Thread's
    // end or be spurious.
    vm.threadEnded.wait(lock, [&] {
        for (const ThreadSlot& slot : vm.threads)
            if (slot.occupied && slot.thread == self) return false;
        return true;
    });
}

java_lang_Thread* java_lang_Thread::currentThread() {
    // Null also comes from a registered thread whose slot holds no Thread yet, as in
    // registerGuiThread while its Thread is being built.
    const int32_t index = currentThreadSlot();
    return index < 0 ? nullptr : getVmContext().threads[index].thread;
}

void java_lang_Thread::sleep(int64_t milliseconds) {
    // Clamped to 32 bits: -5 becomes 0, and 5,000,000,000 becomes 4,294,967,295 instead of
    // wrapping to 705,032,704.
    const uint32_t requested = milliseconds <= 0            ? 0
                               : milliseconds >= UINT32_MAX ? UINT32_MAX
                                                            : static_cast<uint32_t>(milliseconds);
    if (!currentVariant().multithreaded) {
        runFrameStep(requested);
        return;
    }
    // Real ticks, because currentTimeMillis may stand still between frames. For a 50 ms sleep, a
    // stop of 60 ms returns without sleeping, while after a stop of 30 ms the full 50 ms are still
    // slept.
    const uint32_t start = host::realTickCount();
    // A thread stops for a collection only here and in blocking calls; the time it spent stopped
    // counts towards its sleep.
    if (parkIfWorldStopped(announceSuspending, announceAwake) && host::realTickCount() - start > requested)
        return;
    if (requested == 0) {
        host::yieldThread();
        return;
    }
    SafeRegion sleeping;
    host::sleepMs(requested);
}

void java_lang_Thread::yield() {
    if (!currentVariant().multithreaded) {
        runFrameStep(kYieldStepMs);
        return;
    }
    // Going through sleep makes yield a stopping point for collections too.
    sleep(0);
}

int32_t java_lang_Thread::activeCount() {
    return ThreadSlotCount(getVmContext());
}

int32_t java_lang_Thread::isAlive(java_lang_Thread* thread) {
    if (!currentVariant().multithreaded) return 1;
    return ThreadSlotOfThread(getVmContext(), thread) >= 0 ? 1 : 0;
}

// The platform rejects a level outside 0 to 7 (priority 10 maps to -1) and the thread keeps its
// level. This host records the level; the platform thread's scheduling is left as it is.
int32_t java_lang_Thread::setPriorityNative(java_lang_Thread* thread, int32_t priority) {
    VmContext& vm = getVmContext();
    const int32_t index = ThreadSlotOfThread(vm, thread);
    if (index < 0) return -1;
    const int32_t level = platformPriorityOf(priority);
    if (level < 0 || level > kLowestPlatformLevel) return 0;
    std::lock_guard lock(vm.threadTableLock);
    // The index was found before the lock was taken; meanwhile the thread may have ended and its
    // slot gone to another, whose level must not change.
    if (vm.threads[index].thread != thread) return -1;
    vm.threads[index].priority = level;
    return 1;
}

int32_t java_lang_Thread::isPocketPC() {
    return 0;
}

void setFrameStep(FrameStep step) {
    s_frameStep = step;
}

int32_t ThreadStart(java_lang_Thread* thread) {
    if (!currentVariant().multithreaded) {
        DebugPrintf("WARNING: multithread not supported\n");
        return 0;
    }
    if (!thread) {
        reportNullPointer();
        return -1;
    }
    VmContext& vm = getVmContext();
    bool alreadyStarted = false;
    const int32_t index = ThreadSlotAlloc(vm, thread, &alreadyStarted);
    if (alreadyStarted) return index;
    if (index < 0) {
        DebugPrintf("ThreadStart(): all %d thread slots are taken, the thread is not started\n",
                    kMaxThreadSlots);
        return -1;
    }
    // The slot must be filled before the platform thread exists: the trampoline looks itself up by
    // Thread object and returns without running anything when it finds no slot.
    if (const int status = host::startThread(threadTrampoline, thread); status != 0) {
        DebugPrintf("ThreadStart(): the platform cannot create a thread (%d)\n", status);
        // With the slot still occupied the Thread would count as alive, and a join on it would
        // wait forever.
        ThreadSlotRelease(vm, index, false);
        return -1;
    }
    return index;
}

java_lang_Thread* registerGuiThread() {
    // The slot is taken without a Thread first, so the constructor run by create finds
    // currentThread null and the priority stays 5.
    const int32_t index = registerCurrentThread(nullptr, 0);
    if (index < 0) {
        DebugPrintf("registerGuiThread(): the thread table has no room\n");
        return nullptr;
    }
    java_lang_Thread* thread = java_lang_Thread::create();
    if (!thread) return nullptr;
    thread->setCollectable(false);
    VmContext& vm = getVmContext();
    std::lock_guard lock(vm.threadTableLock);
    vm.threads[index].thread = thread;
    return thread;
}

void unregisterGuiThread() {
    unregisterCurrentThread();
}

} // namespace kelvra
