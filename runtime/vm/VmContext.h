#pragma once
// The runtime's process-wide context: the running and visible flags, the thread table and the state of
// stop-the-world.
//
// Stopping the world is cooperative: a collector sets stopTheWorld and waits until every other
// registered thread is parked. A thread parks in Thread.sleep, at each allocation, inside a SafeRegion
// (every blocking call), while it waits to start a collection of its own, and before its first
// instruction of run.
// A parked thread records the lowest address of its stack that the collector must scan
// (gcStackPointer) after spilling its callee-saved registers into that range. A thread parked while a
// collection runs stays parked until that collection ends (collectionEpoch moves on), and the next
// collection does not stop the world before such a thread has resumed, so back-to-back collections
// cannot keep a thread parked. All of this state is guarded by threadTableLock; parked threads wait on
// worldResumed, the collector on threadParked.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "host/Threads.h"

namespace kelvra {

class java_lang_Thread;
class Application;
class DisplayBackend;

// The device's table holds eight threads. Further threads get one of the extra slots after a
// diagnostic, so a program that starts a ninth thread keeps working.
constexpr int32_t kThreadSlotCount = 8;
constexpr int32_t kMaxThreadSlots = 64;

struct ThreadSlot {
    // The registered Thread object; null for a free slot and for a thread registered without one
    // (a test thread or a thread of the shell before its Thread object exists).
    java_lang_Thread* thread = nullptr;
    bool occupied = false;
    host::ThreadId id = 0;        // the platform thread id (never 0 for a live thread)
    uintptr_t stackBase = 0;      // upper end of the scanned range (the real top of the thread's stack)
    uintptr_t gcStackPointer = 0; // lower end, valid while parked
    bool parked = false;
    // Nonzero while the thread waits, parked, for collectionEpoch to reach this value.
    uint64_t resumeEpoch = 0;
    int32_t priority = 3; // the platform level last set (3: the platform's normal level)
};

struct VmContext {
    Application* application = nullptr;
    DisplayBackend* displayBackend = nullptr;
    bool isPocketPC = false;
    bool visible = false;
    bool running = true;
    uint16_t* backBuffer = nullptr;
    uint32_t volume = 0;

    ThreadSlot threads[kMaxThreadSlots];
    std::mutex threadTableLock;
    std::condition_variable threadParked; // a thread parked or left the table
    std::condition_variable worldResumed; // a collection ended
    std::condition_variable threadEnded;  // a slot was released (joiners wait on it)
    // Read without the lock on the fast path of Thread.sleep; written under it.
    std::atomic<bool> stopTheWorld{false};
    // Counts finished collections (stop-the-world periods).
    uint64_t collectionEpoch = 0;
    // The thread running the current collection (platform id), 0 when none. Taking this role is the
    // collection lock: a thread waiting for it counts as parked.
    uint32_t collectingThread = 0;

    uint32_t lastCollectionTick = 0;

    // The one-thread program: an address in its entry function's frame, stored before the runtime
    // starts. The collector then scans the one stack from its own stack pointer up to here, stops no
    // world and reads no thread table. 0 in the threaded program.
    uintptr_t stackBase = 0;
};

VmContext& getVmContext();

// The calling thread's platform id.
uint32_t currentThreadId();

// Slot index of the first free slot, now holding thread (not yet bound to a platform thread: it counts
// as parked with an empty stack until the thread binds itself), or -1 when the table is full. When a
// slot holds thread already, answers that slot and sets *alreadyHeld (when given) instead: the check
// and the take are one step under the table lock, so of two threads starting one Thread only one takes
// a slot.
int32_t ThreadSlotAlloc(VmContext& vm, java_lang_Thread* thread, bool* alreadyHeld = nullptr);
// Index of the slot holding thread (or of the calling thread's platform id), or -1.
int32_t ThreadSlotOfThread(VmContext& vm, const java_lang_Thread* thread);
int32_t ThreadSlotOfId(VmContext& vm, uint32_t id);
// The calling thread's slot index, or -1 when the runtime does not know the thread.
int32_t currentThreadSlot();
// Number of occupied slots.
int32_t ThreadSlotCount(VmContext& vm);

// Binds the calling thread to slot index (allocated by ThreadSlotAlloc): records its id and
// stack top, then leaves the parked state (waiting while a collection runs). When the host cannot tell
// the top of the thread's stack, its objects could not be found: it says so, frees the slot (the
// Thread object becomes collectable) and answers false.
bool ThreadSlotBindCurrent(VmContext& vm, int32_t index);
// Registers the calling thread with an optional Thread object: in slot preferredSlot when given and
// free, else in the first free slot. Answers the slot index, or -1 when the table is full, the
// thread is already registered under another slot, or (with a diagnostic) the host cannot tell the
// top of its stack.
int32_t registerCurrentThread(java_lang_Thread* thread = nullptr, int32_t preferredSlot = -1);
// Frees the calling thread's slot. A collection waiting for this thread stops waiting for it.
void unregisterCurrentThread();
// Frees slot index on behalf of the thread that ran in it (the end of a started thread); the Thread
// object, when set, becomes collectable under the table lock.
void ThreadSlotRelease(VmContext& vm, int32_t index, bool makeThreadCollectable);

// For a parked thread, with threadTableLock held through lock: waits out the collection running now,
// if any, then leaves the parked state.
void resumeAfterCollection(VmContext& vm, std::unique_lock<std::mutex>& lock, ThreadSlot& slot);

// Takes the collection lock and stops the world: when it returns, every registered thread except the
// caller is parked and stays parked until ResumeAllThreads, which also releases the lock. While the
// caller waits for the lock it counts as parked with its stack scanned from stackPointer (the caller
// has spilled its registers above it; 0 = the address of a local of this function). Threads the
// runtime does not know are not stopped. The caller's slot, if any, records stackPointer.
void SuspendAllThreads(VmContext& vm, uintptr_t stackPointer = 0);
void ResumeAllThreads(VmContext& vm);
// True on the thread that runs the current collection (between the two calls above).
bool isCollectingThread();

// The top of the calling thread's stack as the host tells it, 0 when unknown. Tests replace the source
// (null restores the host's).
uintptr_t threadStackTop();
void setStackTopSource(uintptr_t (*source)());

// Called around a park in Thread.sleep, with the calling thread's id, when the thread does park.
using ParkNotice = void (*)(uint32_t threadId);
// Parks the calling thread while a collection runs (the cooperative stop of Thread.sleep and of every
// allocation): spills its registers, records its stack pointer, sets parked and waits for the end of
// the collection. Answers true when it did park. Does nothing on a thread the runtime does not know, on the
// collecting thread and when no collection runs.
bool parkIfWorldStopped(ParkNotice beforePark = nullptr, ParkNotice afterWake = nullptr);

} // namespace kelvra
