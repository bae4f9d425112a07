#include "runtime/vm/Monitors.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <new>
#include <thread>

#include "runtime/platform/Debug.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/Object.h"
#include "runtime/vm/SafeRegion.h"

namespace kelvra {

namespace {

// One waiting thread, kept on that thread's stack. Each waiter has a wake-up of its own, so a notify
// wakes exactly the waiter it took off the list, and a wake-up can never be left over for another.
struct Waiter {
    std::condition_variable wakeUp;
    bool notified = false; // under the monitor's waitLock
    Waiter* next = nullptr;
};

// Longer waits are cut to this, which keeps the deadline inside the clock's range (about a century).
constexpr int64_t kLongestWaitMs = int64_t(100) * 365 * 24 * 3600 * 1000;

} // namespace

struct MonitorState {
    // The monitor itself. Nesting is counted here instead of in a recursive mutex, so a wait can leave
    // every level at once and take them all back.
    std::mutex lock;
    std::atomic<std::thread::id> owner{};
    int32_t depth = 0; // read and written only by the owner

    // Guards the waiter list, oldest first, and the listed waiters' flags.
    std::mutex waitLock;
    Waiter* first = nullptr;
    Waiter* last = nullptr;
    int32_t listed = 0;

    // Only the owner ever stores its own id, so a relaxed load answers this question exactly.
    bool heldByMe() const { return owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

    void list(Waiter& waiter) {
        (last ? last->next : first) = &waiter;
        last = &waiter;
        ++listed;
    }

    void unlist(Waiter& waiter) {
        Waiter* previous = nullptr;
        for (Waiter* w = first; w; previous = w, w = w->next) {
            if (w != &waiter) continue;
            (previous ? previous->next : first) = w->next;
            if (last == w) last = previous;
            --listed;
            return;
        }
    }

    // Takes the lock, in a safe region only when it is contended, and becomes its owner at depth.
    void acquire(int32_t atDepth) {
        if (!lock.try_lock()) {
            SafeRegion blocking;
            lock.lock();
        }
        owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        depth = atDepth;
    }

    void releaseAll() {
        depth = 0;
        owner.store(std::thread::id(), std::memory_order_relaxed);
        lock.unlock();
    }
};

namespace {

// Frees the state of a slot that was just unbound. A monitor still in use (its object is being
// destroyed while a thread is inside or waiting) is kept, so that thread never touches freed memory.
void retireState(MonitorState* state, Object* object) {
    bool inUse;
    {
        std::lock_guard<std::mutex> guard(state->waitLock);
        inUse = state->listed > 0 || state->owner.load(std::memory_order_relaxed) != std::thread::id();
    }
    if (inUse) {
        DebugPrintf("releaseMonitorSlot: 0x%" PRIxPTR " is destroyed while its monitor is in use\n",
                    addressOf(object));
        return;
    }
    delete state;
}

MonitorState* stateOf(Object* object, bool create) {
    MonitorTable& table = monitorTable();
    MonitorSlot* slot = table.slot(table.find(object, create));
    return slot ? slot->state.load(std::memory_order_acquire) : nullptr;
}

void reportNotInside(const char* operation, Object* object) {
    DebugPrintf("%s: the calling thread is not inside the monitor of 0x%" PRIxPTR "\n", operation,
                addressOf(object));
    printStackTrace();
}

void reportStaticSynchronization() {
    DebugPrintf("static method's synchronization is still not implemented\n");
    printStackTrace();
}

} // namespace

MonitorTable::MonitorTable() = default;

MonitorTable::~MonitorTable() {
    reset();
}

template <typename Visit> int32_t MonitorTable::scan(Visit visit) {
    int32_t index = 0;
    for (Chunk* chunk = &m_first; chunk; chunk = chunk->next.load(std::memory_order_acquire)) {
        for (MonitorSlot& slot : chunk->slots) {
            if (visit(slot)) return index;
            ++index;
        }
    }
    return -1;
}

int32_t MonitorTable::bindFreeSlot(Object* object, MonitorState* state) {
    return scan([&](MonitorSlot& slot) {
        if (slot.object.load(std::memory_order_relaxed)) return false;
        slot.state.store(state, std::memory_order_relaxed);
        slot.object.store(object, std::memory_order_release);
        return true;
    });
}

int32_t MonitorTable::find(Object* object, bool create) {
    if (!object) return -1;
    auto isBound = [object](MonitorSlot& slot) {
        return slot.object.load(std::memory_order_acquire) == object;
    };
    int32_t index = scan(isBound);
    if (index >= 0 || !create) return index;

    // Everything that may be needed is allocated before taking the table lock, and whatever turned
    // out to be unneeded is freed after leaving it.
    MonitorState* state = new (std::nothrow) MonitorState;
    if (!state) {
        DebugPrintf("MonitorSlotFind: no memory for the monitor of 0x%" PRIxPTR "\n", addressOf(object));
        return -1;
    }
    Chunk* spare = nullptr;
    bool bound = false;
    int32_t grownTo = 0;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Another thread may have bound the object since the scan above.
            index = scan(isBound);
            if (index < 0) {
                index = bindFreeSlot(object, state);
                if (index < 0 && spare) {
                    m_last->next.store(spare, std::memory_order_release);
                    m_last = spare;
                    spare = nullptr;
                    grownTo = (m_chunks.fetch_add(1, std::memory_order_relaxed) + 1) * kMonitorSlotCount;
                    index = bindFreeSlot(object, state);
                }
                bound = index >= 0;
            }
        }
        if (index >= 0) break;
        spare = new (std::nothrow) Chunk;
        if (!spare) {
            DebugPrintf("MonitorSlotFind: all %d monitor slots are taken and the table cannot grow\n",
                        capacity());
            delete state;
            return -1;
        }
    }
    if (grownTo)
        DebugPrintf("MonitorSlotFind: all %d monitor slots are taken; the table grows to %d\n",
                    grownTo - kMonitorSlotCount, grownTo);
    if (!bound) delete state;
    delete spare;
    return index;
}

MonitorSlot* MonitorTable::slot(int32_t index) {
    if (index < 0) return nullptr;
    Chunk* chunk = &m_first;
    while (chunk && index >= kMonitorSlotCount) {
        chunk = chunk->next.load(std::memory_order_acquire);
        index -= kMonitorSlotCount;
    }
    return chunk ? &chunk->slots[index] : nullptr;
}

int32_t MonitorTable::capacity() const {
    return m_chunks.load(std::memory_order_relaxed) * kMonitorSlotCount;
}

int32_t MonitorTable::slotsInUse() {
    int32_t count = 0;
    scan([&count](MonitorSlot& slot) {
        if (slot.object.load(std::memory_order_acquire)) ++count;
        return false;
    });
    return count;
}

void MonitorTable::release(Object* object) {
    if (!object) return;
    MonitorState* state = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        scan([&](MonitorSlot& slot) {
            if (slot.object.load(std::memory_order_relaxed) != object) return false;
            state = slot.state.exchange(nullptr, std::memory_order_relaxed);
            slot.object.store(nullptr, std::memory_order_release);
            return true;
        });
    }
    if (state) retireState(state, object);
}

void MonitorTable::reset() {
    for (int32_t index = 0; index < capacity(); ++index) {
        Object* object = nullptr;
        MonitorState* state = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            MonitorSlot* bound = slot(index);
            object = bound->object.load(std::memory_order_relaxed);
            state = bound->state.exchange(nullptr, std::memory_order_relaxed);
            bound->object.store(nullptr, std::memory_order_release);
        }
        if (state) retireState(state, object);
    }
    Chunk* grown;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        grown = m_first.next.exchange(nullptr, std::memory_order_acq_rel);
        m_last = &m_first;
        m_chunks.store(1, std::memory_order_relaxed);
    }
    while (grown) {
        Chunk* next = grown->next.load(std::memory_order_acquire);
        delete grown;
        grown = next;
    }
}

MonitorTable& monitorTable() {
    static MonitorTable* table = new MonitorTable;
    return *table;
}

int32_t MonitorSlotFind(Object* object, bool create) {
    return monitorTable().find(object, create);
}

void MonitorEnter(Object* object) {
    if (!object) {
        reportNullPointer();
        return;
    }
    MonitorState* state = stateOf(object, true);
    if (!state) return; // already reported
    if (state->heldByMe()) {
        ++state->depth;
        return;
    }
    state->acquire(1);
}

void MonitorExit(Object* object) {
    if (!object) {
        reportNullPointer();
        return;
    }
    MonitorState* state = stateOf(object, false);
    if (!state || !state->heldByMe()) {
        reportNotInside("MonitorExit", object);
        return;
    }
    if (--state->depth == 0) state->releaseAll();
}

bool ObjectWait(Object* object, int64_t milliseconds) {
    if (!object) {
        reportNullPointer();
        return false;
    }
    MonitorState* state = stateOf(object, false);
    if (!state || !state->heldByMe()) {
        reportNotInside("ObjectWait", object);
        return false;
    }
    if (milliseconds < 0) return false;
    using Clock = std::chrono::steady_clock;
    const bool timed = milliseconds > 0;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(std::min(milliseconds, kLongestWaitMs));

    // Listed before the monitor is left, so a notify made by the next thread inside cannot miss it.
    Waiter self;
    bool crowded;
    {
        std::lock_guard<std::mutex> guard(state->waitLock);
        state->list(self);
        crowded = state->listed == kMonitorListedWaiters + 1;
    }
    if (crowded)
        DebugPrintf("ObjectWait: more than %d threads wait on 0x%" PRIxPTR "; the list grows\n",
                    kMonitorListedWaiters, addressOf(object));

    const int32_t depth = state->depth;
    state->releaseAll();
    bool notified;
    {
        SafeRegion blocking;
        std::unique_lock<std::mutex> guard(state->waitLock);
        auto woken = [&self] { return self.notified; };
        if (!timed)
            self.wakeUp.wait(guard, woken);
        else if (!self.wakeUp.wait_until(guard, deadline, woken))
            // Timed out and not taken by a notify: leaving the list means no notify counts this
            // waiter, so its wake-up goes to the next one instead.
            state->unlist(self);
        notified = self.notified;
    }
    state->acquire(depth);
    return notified;
}

void ObjectNotify(Object* object, int32_t n) {
    if (!object) {
        reportNullPointer();
        return;
    }
    MonitorState* state = stateOf(object, false);
    if (!state || !state->heldByMe()) reportNotInside("ObjectNotify", object);
    if (!state) return; // nobody has ever waited on it
    std::lock_guard<std::mutex> guard(state->waitLock);
    if (n < 0 || n > state->listed) n = state->listed;
    for (; n > 0; --n) {
        Waiter* waiter = state->first;
        state->unlist(*waiter);
        waiter->notified = true;
        // Signalled under waitLock: the waiter cannot leave, and so destroy its wake-up, before this
        // returns.
        waiter->wakeUp.notify_one();
    }
}

void releaseMonitorSlot(Object* object) {
    monitorTable().release(object);
}

bool monitorHeldByCurrentThread(Object* object) {
    MonitorState* state = stateOf(object, false);
    return state && state->heldByMe();
}

int32_t monitorWaiterCount(Object* object) {
    MonitorState* state = stateOf(object, false);
    if (!state) return 0;
    std::lock_guard<std::mutex> guard(state->waitLock);
    return state->listed;
}

Synchronized::Synchronized(Object* object) : m_object(object) {
    MonitorEnter(object);
}

Synchronized::~Synchronized() {
    if (m_object) MonitorExit(m_object);
}

SynchronizedStatic::SynchronizedStatic() {
    reportStaticSynchronization();
}

SynchronizedStatic::~SynchronizedStatic() {
    reportStaticSynchronization();
}

} // namespace kelvra
