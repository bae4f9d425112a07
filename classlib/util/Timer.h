#pragma once
// java.util.Timer: tasks run one after another on a background timer thread, once or repeatedly at a
// fixed rate or with a fixed delay. Times are milliseconds on the tick base of
// System.currentTimeMillis.
//
// The tasks wait in a TaskQueue, a binary min-heap on their next execution time held in slots 1..size
// of an object array. The timer thread waits on the queue's monitor; when the queue has stayed empty
// for one idle slice (30 s unless set otherwise) the thread ends, and the next schedule starts a new
// one over the same queue.
//
// Locks: the queue's monitor first, then a task's lock. A task's run is called with no lock held, so
// it may schedule or cancel tasks, or cancel its timer.
//
// kelvra_qvga has no Timer classes: creating any of them there prints a diagnostic and answers null.
#include <atomic>
#include <cstdint>
#include <utility>

#include "runtime/lang/Runnable.h"
#include "runtime/lang/Thread.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class java_util_Date;

// Whether the running program has the Timer classes; prints a diagnostic naming the caller when not.
bool timerClassesAvailable(const char* caller);

// A task: a concrete class derives from it and supplies run (the Runnable's one entry).
class java_util_TimerTask : public Object, public java_lang_Runnable {
  public:
    static constexpr int32_t VIRGIN = 0;
    static constexpr int32_t SCHEDULED = 1;
    static constexpr int32_t EXECUTED = 2;
    static constexpr int32_t CANCELLED = 3;

    // The header constructor: registers the reference field. Use create.
    explicit java_util_TimerTask(Cls cls = Cls::java_util_TimerTask);

    // Allocates a concrete task and runs the constructor body; null without the Timer classes or
    // without memory.
    template <class T, class... Args> static T* create(Args&&... args) {
        if (!timerClassesAvailable("java_util_TimerTask")) return nullptr;
        T* task = newObject<T>(std::forward<Args>(args)...);
        if (!task) return nullptr;
        task->init();
        return task->lock ? task : nullptr;
    }
    // The constructor body: makes lock; state virgin, times 0.
    void init();

    // True when the task was scheduled and would still run (a one-shot task that has not run, or a
    // repeating task); the task is cancelled in every case, so only the first call answers true.
    int32_t cancel();
    // The time the latest run was due (for a repeating task during its run: this run's).
    int64_t scheduledExecutionTime();

    // The Runnable sub-object for interface 43.
    void* getInterface(int32_t interfaceClassId) override;

    Object* lock = nullptr; // guards state, nextExecutionTime and period
    int32_t state = VIRGIN;
    int64_t nextExecutionTime = 0;
    // 0 one-shot; above 0 fixed rate; below 0 fixed delay, the delay being its magnitude.
    int64_t period = 0;
};

// The heap of scheduled tasks. Callers hold the queue's monitor.
class java_util_TaskQueue : public Object {
  public:
    static constexpr int32_t kInitialSlots = 4;

    // The header constructor: registers the reference field. Use create.
    java_util_TaskQueue();
    // An empty queue of kInitialSlots slots; null without the Timer classes or without memory.
    static java_util_TaskQueue* create();

    // ---- The table entries after the six of Object, in this order ----
    virtual int32_t isEmpty();
    // Drops every task.
    virtual void clear();

    // Adds a task, doubling the array when it is full; false (nothing added) when no larger array
    // can be made.
    bool add(java_util_TimerTask* task);
    // The earliest task (slot 1); null when empty.
    java_util_TimerTask* getMin();
    void removeMin();
    // Gives the earliest task a new time and restores the heap order.
    void rescheduleMin(int64_t newTime);

    int32_t size() const { return count; }
    java_util_TimerTask* at(int32_t slot) { return static_cast<java_util_TimerTask*>((*queue)[slot]); }

    ObjectArray* queue = nullptr; // slot 0 unused; the heap is slots 1..count
    int32_t count = 0;

  private:
    int64_t timeAt(int32_t slot) { return at(slot)->nextExecutionTime; }
    void swap(int32_t a, int32_t b);
    // Ties stay where they are: a sift stops at equality.
    void siftUp(int32_t k);
    void siftDown(int32_t k);
};

// The timer thread: a Thread whose run is the timer loop over a queue.
class java_util_TimerThread : public java_lang_Thread {
  public:
    static constexpr int32_t kDefaultIdleSlice = 30000;

    // The header constructor (registers the reference fields, queue included). Use create.
    explicit java_util_TimerThread(java_util_TaskQueue* queue);
    // Null without the Timer classes or without memory. The thread is not started.
    static java_util_TimerThread* create(java_util_TaskQueue* queue);

    // The timer loop. Returns when the queue has stayed empty for an idle slice, or is empty after
    // the timer was cancelled.
    void run() override;

    // Whether the loop has ended, or the thread is not (or no longer) registered: a schedule then
    // needs a new thread. Read under the queue's monitor.
    bool hasEnded();

    // The runtime is stopping: every running timer thread is cancelled as Timer.cancel does (no new
    // tasks, the queue emptied) and woken, so it leaves its loop now rather than after an idle slice
    // or a task's far execution time.
    static void stopAll();

    // How long the loop waits on an empty queue before the thread ends: a setting of the process,
    // kDefaultIdleSlice unless set; 0 or less restores the default.
    static void setIdleSlice(int32_t milliseconds);
    static int32_t idleSlice();

    uint8_t newTasksMayBeScheduled = 1;
    java_util_TaskQueue* queue = nullptr;
    // Set under the queue's monitor as the loop is left, before the thread's slot is released.
    uint8_t loopEnded = 0;

  private:
    static std::atomic<int32_t> s_idleSlice;
};

class java_util_Timer : public Object {
  public:
    // The header constructor: registers the reference fields. Use create.
    java_util_Timer();
    // A timer with its thread started; null (with a diagnostic) without the Timer classes, or
    // without memory.
    static java_util_Timer* create();
    // The constructor body: the queue and a started timer thread.
    void init();

    // One run after delay ms; a negative delay throws IllegalArgumentException "Negative delay".
    void schedule(java_util_TimerTask* task, int64_t delay);
    // One run at the date's time.
    void schedule(java_util_TimerTask* task, java_util_Date* time);
    // Fixed delay: each run is due period ms after the previous one ran. A period of 0 or less throws
    // "Non-positive period".
    void schedule(java_util_TimerTask* task, int64_t delay, int64_t period);
    void schedule(java_util_TimerTask* task, java_util_Date* firstTime, int64_t period);
    // Fixed rate: each run is due period ms after the previous one was due, so late runs catch up.
    void scheduleAtFixedRate(java_util_TimerTask* task, int64_t delay, int64_t period);
    void scheduleAtFixedRate(java_util_TimerTask* task, java_util_Date* firstTime, int64_t period);
    // Drops every task and lets the thread end; every later schedule throws IllegalStateException.
    void cancel();

    // The common step: a time below 0 throws IllegalArgumentException "Illegal execution time"; a
    // cancelled timer and a task scheduled before (or cancelled) throw IllegalStateException. Starts a
    // new timer thread when the current one has ended.
    void sched(java_util_TimerTask* task, int64_t time, int64_t period);

    java_util_TaskQueue* queue = nullptr;
    java_util_TimerThread* thread = nullptr;
};

} // namespace kelvra
