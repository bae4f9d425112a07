#pragma once
// Monitors behind synchronized blocks and methods and Object.wait/notify. An object gets a monitor
// slot on its first enter; the slot is bound to the object until the object is destroyed. The
// monitor locks recursively: a thread inside it may enter again, and must leave as often.
//
// Locks, in the only order they are taken: the table lock (slot allocation and release) is never
// held while blocking on a monitor or while allocating; a monitor's waiter lock is held only for
// short list updates and is released by a waiting thread while it sleeps. Every blocking wait
// (a contended entry, a wait with or without time-out) is a safe region, so a collection never
// waits for a blocked thread.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace kelvra {

class Object;

// The table's first capacity; more monitors grow the table (with one diagnostic per growth).
constexpr int32_t kMonitorSlotCount = 128;
// Waiters a monitor lists without comment; a longer list works too, after a diagnostic.
constexpr int32_t kMonitorListedWaiters = 8;

// The lock, owner and waiter list of one monitor, created with its slot (defined in Monitors.cpp).
struct MonitorState;

// A free slot has a null object. Lookups read both fields without the table lock: a slot is
// published by storing its state before its object, and freed by clearing them in reverse order.
struct MonitorSlot {
    std::atomic<Object*> object{nullptr};
    std::atomic<MonitorState*> state{nullptr};
};

class MonitorTable {
  public:
    MonitorTable();
    ~MonitorTable();
    MonitorTable(const MonitorTable&) = delete;
    MonitorTable& operator=(const MonitorTable&) = delete;

    // The index of the object's slot. When it has none: -1, or with create a new slot in the first
    // free place (-1 only when the process heap cannot supply it).
    int32_t find(Object* object, bool create);
    // The slot at an index find answered; null outside the table.
    MonitorSlot* slot(int32_t index);
    // The number of slots, kMonitorSlotCount until the table has grown.
    int32_t capacity() const;
    int32_t slotsInUse();
    // Frees the object's slot, if it has one (the object is being destroyed).
    void release(Object* object);
    // Frees every slot and shrinks the table to its first capacity. For shut-down and test fixtures:
    // no thread may use a monitor meanwhile.
    void reset();

  private:
    // The table grows by whole chunks that never move, so lookups without the lock stay valid.
    struct Chunk {
        MonitorSlot slots[kMonitorSlotCount];
        std::atomic<Chunk*> next{nullptr};
    };
    // Calls visit(index, slot) in index order until it answers true; answers the index or -1.
    template <typename Visit> int32_t scan(Visit visit);
    // Under the table lock: binds the first free slot to the object, or answers -1 when all are taken.
    int32_t bindFreeSlot(Object* object, MonitorState* state);

    Chunk m_first;
    Chunk* m_last = &m_first; // changed only under m_lock
    std::atomic<int32_t> m_chunks{1};
    std::mutex m_lock; // slot allocation and release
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
