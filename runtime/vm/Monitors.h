#pragma once
// Monitors behind synchronized blocks and methods and Object.wait/notify. An object gets a monitor
// slot on its first enter; the slot is bound to the object until the object is destroyed. The
// monitor locks recursively: a thread inside it may enter again, and must leave as often.
//
// Locks, in the only order they are taken: a shard lock of the table, then its numbering lock; neither
// is held while blocking on a monitor or while allocating objects. A monitor's waiter lock is held
// only for short list updates and is released by a waiting thread while it sleeps. Every blocking wait
// (a contended entry, a wait with or without time-out) is a safe region, so a collection never
// waits for a blocked thread.
#include <cstdint>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

namespace kelvra {

class Object;

// Slots come in chunks of this many: the table's first capacity, and the step by which it grows (with
// a diagnostic whenever it passes its largest size so far) and shrinks again (once its last two
// chunks are unused).
constexpr int32_t kMonitorSlotCount = 128;
// Waiters a monitor lists without comment; a longer list works too, after a diagnostic.
constexpr int32_t kMonitorListedWaiters = 8;

// The lock, owner and waiter list of one monitor, created with its slot (defined in Monitors.cpp).
struct MonitorState;

// An object's monitor is found through a map keyed by the object, split into shards with a lock each;
// the object's header says whether it ever had a monitor, so an object never locked costs one bit
// test when it is freed. Slot numbers only name monitors (the lowest free number is taken) and bound
// the table's capacity.
class MonitorTable {
  public:
    MonitorTable();
    ~MonitorTable();
    MonitorTable(const MonitorTable&) = delete;
    MonitorTable& operator=(const MonitorTable&) = delete;

    // The object's slot number. When it has none: -1, or with create a new slot with the lowest free
    // number (-1 only when the process heap cannot supply it).
    int32_t find(Object* object, bool create);
    // The object's monitor, created with create; null when it has none.
    MonitorState* stateOf(Object* object, bool create);
    // The number of slots: kMonitorSlotCount times the chunks in use.
    int32_t capacity();
    int32_t slotsInUse();
    // Frees the object's slot, if it has one (the object is being destroyed).
    void release(Object* object);
    // Frees every slot and makes the table as new (its first capacity). For shut-down and test fixtures:
    // no thread may use a monitor meanwhile.
    void reset();

  private:
    struct Binding {
        int32_t slot;
        MonitorState* state;
    };
    // Its own cache line, so threads locking unrelated objects do not share one.
    struct alignas(64) Shard {
        std::mutex lock;
        std::unordered_map<Object*, Binding> bindings;
    };
    static constexpr int kShardBits = 6;
    static constexpr int32_t kShardCount = 1 << kShardBits;
    Shard& shardOf(const Object* object);
    // Under the numbering lock: the lowest free slot number, growing the table when all are taken.
    int32_t takeSlot(int32_t* grownTo);
    void giveSlot(int32_t slot);
    int32_t slotCapacity() const { return static_cast<int32_t>(m_chunkUse.size()) * kMonitorSlotCount; }

    Binding lookup(Object* object, bool create);

    Shard m_shards[kShardCount];
    std::mutex m_numbering;          // the slot numbers below
    std::vector<int32_t> m_chunkUse; // used slots per chunk
    std::set<int32_t> m_free;        // free numbers below the capacity
    int32_t m_largest = kMonitorSlotCount;
};

// The process's monitor table (never destroyed: threads may still use it while the process ends).
MonitorTable& monitorTable();

// The object's slot index, or -1; creates the slot when create is set.
int32_t MonitorSlotFind(Object* object, bool create);

// Enters the object's monitor, blocking while another thread is inside; re-entry nests.
void MonitorEnter(Object* object);
// Leaves one level of the monitor. A thread that is not inside gets a diagnostic and nothing changes.
void MonitorExit(Object* object);

// Waits for a notify of the object, or until milliseconds have passed (0: no time-out). The caller
// must be inside the monitor: it leaves every nested level while waiting and returns inside it
// again at the same depth. A negative time is a time-out that has already passed: it returns at
// once without leaving the monitor. A caller outside the monitor gets a diagnostic and returns at
// once. Answers true when a notify woke it, false otherwise.
bool ObjectWait(Object* object, int64_t milliseconds);
// Wakes the first n listed waiters, in the order they began to wait (n = -1: all of them). Each gets
// a wake-up of its own; the others stay listed. A caller outside the monitor gets a diagnostic and
// the notify still happens.
void ObjectNotify(Object* object, int32_t n);
inline void ObjectNotifyAll(Object* object) {
    ObjectNotify(object, -1);
}

// Object::destroy: frees the object's slot, if it has one.
void releaseMonitorSlot(Object* object);

// Whether the calling thread is inside the object's monitor.
bool monitorHeldByCurrentThread(Object* object);
// The number of threads waiting on the object and not yet woken.
int32_t monitorWaiterCount(Object* object);

// A synchronized instance method or block: enters the object's monitor and leaves it on every exit
// of the scope, also when an exception is left pending. The reference stays in this frame, where
// the stack scan sees it, for as long as the monitor is held.
class Synchronized {
  public:
    explicit Synchronized(Object* object);
    ~Synchronized();
    Synchronized(const Synchronized&) = delete;
    Synchronized& operator=(const Synchronized&) = delete;

  private:
    Object* m_object;
};

// A synchronized static method: takes no lock, and says so with the method-name stack on entry and
// on exit.
class SynchronizedStatic {
  public:
    SynchronizedStatic();
    ~SynchronizedStatic();
    SynchronizedStatic(const SynchronizedStatic&) = delete;
    SynchronizedStatic& operator=(const SynchronizedStatic&) = delete;
};

} // namespace kelvra
