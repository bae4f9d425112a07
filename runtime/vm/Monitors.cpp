#include "runtime/vm/Monitors.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <new>
#include <thread>

#include "runtime/platform/Debug.h"
#include "runtime/platform/Variant.h"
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
    return monitorTable().stateOf(object, create);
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

MonitorTable::MonitorTable() {
    reset();
}

MonitorTable::~MonitorTable() {
    reset();
}

MonitorTable::Shard& MonitorTable::shardOf(const Object* object) {
    // Objects lie at least a pool unit apart; a multiplicative hash spreads neighbours over the shards.
    const uint64_t spread = (addressOf(object) >> 3) * 0x9E3779B97F4A7C15ull;
    return m_shards[spread >> (64 - kShardBits)];
}

int32_t MonitorTable::takeSlot(int32_t* grownTo) {
    if (m_free.empty()) {
        const int32_t first = slotCapacity();
        m_chunkUse.push_back(0);
        for (int32_t i = first; i < first + kMonitorSlotCount; ++i)
            m_free.insert(m_free.end(), i);
        // Said once per new size: a table that shrank and grows again has been this large before.
        const int32_t size = slotCapacity();
        if (size > m_largest) {
            m_largest = size;
            *grownTo = size;
        }
    }
    const int32_t slot = *m_free.begin();
    m_free.erase(m_free.begin());
    ++m_chunkUse[static_cast<size_t>(slot / kMonitorSlotCount)];
    return slot;
}

// The last chunk goes back once it and the chunk before it are both unused, so a count of monitors
// that hovers around a chunk boundary does not grow and shrink the table at every step.
void MonitorTable::giveSlot(int32_t slot) {
    --m_chunkUse[static_cast<size_t>(slot / kMonitorSlotCount)];
    m_free.insert(slot);
    while (m_chunkUse.size() > 1 && m_chunkUse.back() == 0 && m_chunkUse[m_chunkUse.size() - 2] == 0) {
        const int32_t first = slotCapacity() - kMonitorSlotCount;
        m_free.erase(m_free.lower_bound(first), m_free.end());
        m_chunkUse.pop_back();
    }
}

MonitorTable::Binding MonitorTable::lookup(Object* object, bool create) {
    if (!object || (!create && !object->hasMonitor())) return {-1, nullptr};
    Shard& shard = shardOf(object);
    {
        std::lock_guard<std::mutex> guard(shard.lock);
        auto found = shard.bindings.find(object);
        if (found != shard.bindings.end()) return found->second;
    }
    if (!create) return {-1, nullptr};

    // The state is made before taking the lock, and freed after leaving it when another thread bound
    // the object meanwhile.
    MonitorState* state = new (std::nothrow) MonitorState;
    if (!state) {
        DebugPrintf("MonitorSlotFind: no memory for the monitor of 0x%" PRIxPTR "\n", addressOf(object));
        return {-1, nullptr};
    }
    Binding bound{-1, nullptr};
    int32_t grownTo = 0;
    {
        std::lock_guard<std::mutex> guard(shard.lock);
        auto found = shard.bindings.find(object);
        if (found != shard.bindings.end()) {
            bound = found->second;
        } else {
            {
                std::lock_guard<std::mutex> numbering(m_numbering);
                bound = {takeSlot(&grownTo), state};
            }
            shard.bindings.emplace(object, bound);
            object->markHasMonitor();
            state = nullptr;
        }
    }
    if (grownTo)
        DebugPrintf("MonitorSlotFind: all %d monitor slots are taken; the table grows to %d\n",
                    grownTo - kMonitorSlotCount, grownTo);
    delete state;
    return bound;
}

int32_t MonitorTable::find(Object* object, bool create) {
    return lookup(object, create).slot;
}

MonitorState* MonitorTable::stateOf(Object* object, bool create) {
    return lookup(object, create).state;
}

int32_t MonitorTable::capacity() {
    std::lock_guard<std::mutex> numbering(m_numbering);
    return slotCapacity();
}

int32_t MonitorTable::slotsInUse() {
    std::lock_guard<std::mutex> numbering(m_numbering);
    int32_t count = 0;
    for (int32_t use : m_chunkUse)
        count += use;
    return count;
}

void MonitorTable::release(Object* object) {
    if (!object || !object->hasMonitor()) return;
    Binding bound{-1, nullptr};
    {
        Shard& shard = shardOf(object);
        std::lock_guard<std::mutex> guard(shard.lock);
        auto found = shard.bindings.find(object);
        if (found == shard.bindings.end()) return;
        bound = found->second;
        shard.bindings.erase(found);
        std::lock_guard<std::mutex> numbering(m_numbering);
        giveSlot(bound.slot);
    }
    retireState(bound.state, object);
}

void MonitorTable::reset() {
    for (Shard& shard : m_shards) {
        std::unordered_map<Object*, Binding> bindings;
        {
            std::lock_guard<std::mutex> guard(shard.lock);
            bindings.swap(shard.bindings);
        }
        for (auto& [object, bound] : bindings)
            retireState(bound.state, object);
    }
    std::lock_guard<std::mutex> numbering(m_numbering);
    m_chunkUse.assign(1, 0);
    m_largest = kMonitorSlotCount;
    m_free.clear();
    for (int32_t i = 0; i < kMonitorSlotCount; ++i)
        m_free.insert(m_free.end(), i);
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
    // On the one thread synchronized code takes no lock.
    if (!currentVariant().multithreaded) return;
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
    if (!currentVariant().multithreaded) return;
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
    {
        std::lock_guard<std::mutex> guard(state->waitLock);
        state->list(self);
        // Said before the lock is left: whoever sees the ninth waiter counted has seen it said.
        if (state->listed == kMonitorListedWaiters + 1)
            DebugPrintf("ObjectWait: more than %d threads wait on 0x%" PRIxPTR "; the list grows\n",
                        kMonitorListedWaiters, addressOf(object));
    }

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
