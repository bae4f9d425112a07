/*
 * Runs scheduled tasks on a worker thread that takes them from a binary heap ordered by next
 * execution time. A schedule call checks its arguments and passes through sched, which marks the
 * task, adds it to the heap and wakes the thread if the task became the earliest. The thread's
 * loop waits until the head is due, removes or reschedules it, and then runs it with no lock held.
 * The queue's monitor guards the heap and the thread's flags, a task's own lock guards its state
 * and times, and where both are needed the queue's comes first. A thread whose queue stays empty
 * ends, and sched starts another on demand.
 */
#include "classlib/util/Timer.h"

#include <cstdlib>
#include <limits>
#include <mutex>

#include "classlib/util/Date.h"
#include "runtime/StringPool.h"
#include "runtime/lang/System.h"
#include "runtime/lang/Throwable.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/Monitors.h"
#include "runtime/vm/StringLiteralPool.h"
#include "runtime/vm/VmContext.h"

namespace kelvra {

namespace {

// a + b held at the top of the range, so a huge period or delay means "never" instead of wrapping
// into the past and firing at once.
int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // Two addends of opposite sign cannot overflow, so the sign of b alone tells which end of the
    // range was passed.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

void throwWith(Cls cls, int32_t literal) {
    throwNew(cls, StringLiteralPool(literal));
}

} // namespace

// All four classes must be present; the caller's name serves only the debug message.
bool timerClassesAvailable(const char* caller) {
    ClassTable& table = classTable();
    if (table.idOf(Cls::java_util_Timer) >= 0 && table.idOf(Cls::java_util_TimerTask) >= 0 &&
        table.idOf(Cls::java_util_TaskQueue) >= 0 && table.idOf(Cls::java_util_TimerThread) >= 0)
        return true;
    DebugPrintf("%s: this program has no Timer classes\n", caller);
    return false;
}

// ---- TimerTask ----

java_util_TimerTask::java_util_TimerTask(Cls cls) : Object(cls) {
    void* const fields[] = {&lock};
    registerReferenceFields(this, fields, 1);
}

void java_util_TimerTask::init() {
    // sched, cancel and the timer thread all lock through this object, so init has to run before a
    // task is handed to them.
    lock = newObject<Object>(Cls::Object);
    state = VIRGIN;
    nextExecutionTime = 0;
    period = 0;
}

// Answers 1 only if a run was still to come, so a one-shot task that has already fired gives 0.
// The heap is not touched: the timer thread drops the entry when it reaches the head. A task
// cancelled before scheduling can no longer be scheduled, since sched accepts only VIRGIN.
int32_t java_util_TimerTask::cancel() {
    Synchronized guard(lock);
    const int32_t wasScheduled = state == SCHEDULED ? 1 : 0;
    state = CANCELLED;
    return wasScheduled;
}

int64_t java_util_TimerTask::scheduledExecutionTime() {
    Synchronized guard(lock);
    // The thread moves nextExecutionTime on before it runs a repeating task, so one period is
    // taken off again. A task due at 5000 with period 1000 holds 6000 during its run and answers
    // 5000. The sign of period marks the kind of repetition, hence the two branches; a one-shot
    // task has period 0.
    return period < 0 ? nextExecutionTime + period : nextExecutionTime - period;
}

void* java_util_TimerTask::getInterface(int32_t interfaceClassId) {
    // The cast yields the address of the Runnable base, which need not be the address of the
    // object itself.
    if (interfaceClassId == classTable().idOf(Cls::java_lang_Runnable))
        return static_cast<java_lang_Runnable*>(this);
    return Object::getInterface(interfaceClassId);
}

// ---- TaskQueue ----

java_util_TaskQueue::java_util_TaskQueue() : Object(Cls::java_util_TaskQueue) {
    void* const fields[] = {&queue};
    registerReferenceFields(this, fields, 1);
}

java_util_TaskQueue* java_util_TaskQueue::create() {
    if (!timerClassesAvailable("java_util_TaskQueue")) return nullptr;
    java_util_TaskQueue* taskQueue = newObject<java_util_TaskQueue>();
    if (!taskQueue) return nullptr;
    taskQueue->queue = newObjectArray(nullptr, kInitialSlots);
    // Storage is tested as well as the array object, because add writes to the slots without
    // checking.
    if (!taskQueue->queue || !taskQueue->queue->m_data) return nullptr;
    return taskQueue;
}

int32_t java_util_TaskQueue::isEmpty() {
    return count == 0 ? 1 : 0;
}

void java_util_TaskQueue::clear() {
    // Slot 0 is unused and the heap starts at 1, so the children of k are 2k and 2k + 1. Emptying
    // the slots keeps the array from holding on to the dropped tasks.
    for (int32_t i = 1; i <= count; ++i)
        (*queue)[i] = nullptr;
    count = 0;
}

bool java_util_TaskQueue::add(java_util_TimerTask* task) {
    // The new task goes to index count + 1, which must lie below the length: with 4 slots and 3
    // tasks the array grows to 8. On failure the old heap is left as it was.
    if (count + 1 >= queue->length()) {
        ObjectArray* larger = newObjectArray(nullptr, queue->length() * 2);
        if (!larger || !larger->m_data) return false;
        java_lang_System::arraycopy(queue, 0, larger, 0, count + 1);
        queue = larger;
    }
    (*queue)[++count] = task;
    siftUp(count);
    return true;
}

java_util_TimerTask* java_util_TaskQueue::getMin() {
    return count > 0 ? at(1) : nullptr;
}

// The last task takes the root's place and sinks from there. With a single task the slot is copied
// to itself and then cleared, which leaves the heap empty.
void java_util_TaskQueue::removeMin() {
    if (count == 0) return;
    (*queue)[1] = (*queue)[count];
    (*queue)[count] = nullptr;
    --count;
    siftDown(1);
}

void java_util_TaskQueue::rescheduleMin(int64_t newTime) {
    if (count == 0) return;
    at(1)->nextExecutionTime = newTime;
    // The root has no parent, so after a change of its time it can only need to move down.
    siftDown(1);
}

void java_util_TaskQueue::swap(int32_t a, int32_t b) {
    Object* held = (*queue)[a];
    (*queue)[a] = (*queue)[b];
    (*queue)[b] = held;
}

void java_util_TaskQueue::siftUp(int32_t k) {
    while (k > 1) {
        const int32_t j = k / 2;
        // Equal times stop the climb, so a new task does not displace an earlier head with the
        // same time.
        if (timeAt(j) <= timeAt(k)) break;
        swap(j, k);
        k = j;
    }
}

void java_util_TaskQueue::siftDown(int32_t k) {
    // The test for j > 0 ends the loop if doubling k wraps to a negative index.
    for (int32_t j = 2 * k; j <= count && j > 0; j = 2 * k) {
        // The smaller child must move up, or it would end below a larger one: with 90 over 40 and
        // 20, the 20 becomes the parent.
        if (j < count && timeAt(j) > timeAt(j + 1)) ++j;
        if (timeAt(k) <= timeAt(j)) break;
        swap(j, k);
        k = j;
    }
}

// ---- TimerThread ----

std::atomic<int32_t> java_util_TimerThread::s_idleSlice{kDefaultIdleSlice};

java_util_TimerThread::java_util_TimerThread(java_util_TaskQueue* queue)
    : java_lang_Thread(Cls::java_util_TimerThread, nullptr), queue(queue) {
    // Thread registers only for its own class: the complete list is registered here.
    void* const fields[] = {&this->target, &this->queue};
    registerReferenceFields(this, fields, 2);
}

java_util_TimerThread* java_util_TimerThread::create(java_util_TaskQueue* queue) {
    if (!timerClassesAvailable("java_util_TimerThread")) return nullptr;
    return newObject<java_util_TimerThread>(queue);
}

void java_util_TimerThread::setIdleSlice(int32_t milliseconds) {
    // A value of zero or less restores the default. A wait already in progress keeps the slice it
    // started with.
    s_idleSlice.store(milliseconds > 0 ? milliseconds : kDefaultIdleSlice);
}

int32_t java_util_TimerThread::idleSlice() {
    return s_idleSlice.load();
}

bool java_util_TimerThread::hasEnded() {
    // loopEnded covers the time between leaving the loop and the end of the thread itself, when
    // isAlive can still answer yes.
    return loopEnded || !isAlive(this);
}

void java_util_TimerThread::stopAll() {
    VmContext& vm = getVmContext();
    const int32_t timerThreadId = classTable().idOf(Cls::java_util_TimerThread);
    if (timerThreadId < 0) return;
    // Gathered under the table lock, cancelled outside it: entering a queue's monitor may block. A
    // thread that ends meanwhile stays reachable from this frame.
    java_util_TimerThread* running[kMaxThreadSlots];
    int32_t count = 0;
    {
        std::lock_guard lock(vm.threadTableLock);
        for (const ThreadSlot& slot : vm.threads)
            if (slot.occupied && slot.thread && slot.thread->classId() == timerThreadId)
                running[count++] = static_cast<java_util_TimerThread*>(slot.thread);
    }
    for (int32_t i = 0; i < count; ++i) {
        java_util_TaskQueue* queue = running[i]->queue;
        if (!queue) continue;
        Synchronized queueLock(queue);
        // As in Timer's cancel, the flag is lowered before the thread is woken, so it finds an
        // empty queue that takes no more tasks and leaves its loop. A task already running is not
        // interrupted, and this method does not wait for it.
        running[i]->newTasksMayBeScheduled = 0;
        queue->clear();
        ObjectNotify(queue, 1);
    }
}

void java_util_TimerThread::run() {
    if (!queue) {
        reportNullPointer();
        loopEnded = 1;
        return;
    }
    for (;;) {
        java_util_TimerTask* task = nullptr;
        bool fired = false;
        {
            Synchronized queueLock(queue);
            // One idle slice on an empty queue, then the thread ends; a cancel wakes it at once.
            if (queue->isEmpty() && newTasksMayBeScheduled) ObjectWait(queue, idleSlice());
            // Tested again after the wait, as sched may have added a task meanwhile. loopEnded is
            // set while the monitor is held, so sched sees either a thread that will still look at
            // the queue or one that has ended.
            if (queue->isEmpty()) {
                loopEnded = 1;
                return;
            }
            task = queue->getMin();
            int64_t waitFor = 0;
            {
                Synchronized taskLock(task->lock);
                // Cancelled tasks are discarded here, and the loop starts over with the next head.
                if (task->state == java_util_TimerTask::CANCELLED) {
                    queue->removeMin();
                    continue;
                }
                const int64_t now = java_lang_System::currentTimeMillis();
                const int64_t executionTime = task->nextExecutionTime;
                fired = executionTime <= now;
                if (!fired) {
                    // The remaining time is kept for a wait outside the task's lock, so the task
                    // can be cancelled while the thread sleeps.
                    waitFor = executionTime - now;
                } else if (task->period == 0) {
                    queue->removeMin();
                    task->state = java_util_TimerTask::EXECUTED;
                } else if (task->period < 0) {
                    // Fixed delay, stored as a negative period, counts from now. A task due at
                    // 1000 with period 100 that fires at 1350 is next due at 1450.
                    queue->rescheduleMin(saturatingAdd(now, -task->period));
                } else {
                    // Fixed rate counts from the planned time. The same late task is next due at
                    // 1100, so missed runs follow one another until it has caught up.
                    queue->rescheduleMin(saturatingAdd(executionTime, task->period));
                }
            }
            if (!fired) ObjectWait(queue, waitFor);
        }
        // After the wait the head is read afresh, since an earlier task may have arrived or the
        // queue may have been cleared.
        if (!fired) continue;
        // Both locks are released by now, so the task may schedule or cancel on this timer, and
        // other threads are not held up while it runs.
        if (java_lang_Runnable* runnable = asRunnable(task))
            runnable->run();
        else
            reportNullPointer();
        // An exception that escapes a task is reported here, so it never reaches the next task or the
        // loop's own calls.
        if (java_lang_Throwable* escaped = pendingException()) {
            clearPendingException();
            DebugPrintf("java_util_TimerThread: an exception escaped a task's run\n");
            escaped->printStackTrace();
        }
    }
}

// ---- Timer ----

java_util_Timer::java_util_Timer() : Object(Cls::java_util_Timer) {
    void* const fields[] = {&queue, &thread};
    registerReferenceFields(this, fields, 2);
}

java_util_Timer* java_util_Timer::create() {
    if (!timerClassesAvailable("java_util_Timer")) return nullptr;
    java_util_Timer* timer = newObject<java_util_Timer>();
    if (!timer) return nullptr;
    timer->init();
    // A missing queue also leaves thread null, so this one test covers both failures of init.
    return timer->thread ? timer : nullptr;
}

void java_util_Timer::init() {
    queue = java_util_TaskQueue::create();
    if (!queue) return;
    thread = java_util_TimerThread::create(queue);
    if (thread) thread->start();
}

void java_util_Timer::schedule(java_util_TimerTask* task, int64_t delay) {
    if (delay < 0) return throwWith(Cls::java_lang_IllegalArgumentException, pool::kNegativeDelay);
    sched(task, saturatingAdd(java_lang_System::currentTimeMillis(), delay), 0);
}

void java_util_Timer::schedule(java_util_TimerTask* task, java_util_Date* time) {
    if (!time) return reportNullPointer();
    sched(task, time->getTime(), 0);
}

void java_util_Timer::schedule(java_util_TimerTask* task, int64_t delay, int64_t period) {
    if (delay < 0) return throwWith(Cls::java_lang_IllegalArgumentException, pool::kNegativeDelay);
    if (period <= 0) return throwWith(Cls::java_lang_IllegalArgumentException, pool::kNonPositivePeriod);
    // The negated period marks fixed delay for the timer thread; scheduleAtFixedRate passes it
    // positive.
    sched(task, saturatingAdd(java_lang_System::currentTimeMillis(), delay), -period);
}

void java_util_Timer::schedule(java_util_TimerTask* task, java_util_Date* firstTime, int64_t period) {
    if (period <= 0) return throwWith(Cls::java_lang_IllegalArgumentException, pool::kNonPositivePeriod);
    if (!firstTime) return reportNullPointer();
    sched(task, firstTime->getTime(), -period);
}

void java_util_Timer::scheduleAtFixedRate(java_util_TimerTask* task, int64_t delay, int64_t period) {
    if (delay < 0) return throwWith(Cls::java_lang_IllegalArgumentException, pool::kNegativeDelay);
    if (period <= 0) return throwWith(Cls::java_lang_IllegalArgumentException, pool::kNonPositivePeriod);
    sched(task, saturatingAdd(java_lang_System::currentTimeMillis(), delay), period);
}

void java_util_Timer::scheduleAtFixedRate(java_util_TimerTask* task, java_util_Date* firstTime,
                                          int64_t period) {
    if (period <= 0) return throwWith(Cls::java_lang_IllegalArgumentException, pool::kNonPositivePeriod);
    if (!firstTime) return reportNullPointer();
    sched(task, firstTime->getTime(), period);
}

void java_util_Timer::cancel() {
    Synchronized queueLock(queue);
    // The flag makes later calls of sched throw, and lets the woken thread end without waiting out
    // an idle slice.
    if (thread) thread->newTasksMayBeScheduled = 0;
    queue->clear();
    ObjectNotify(queue, 1);
}

void java_util_Timer::sched(java_util_TimerTask* task, int64_t time, int64_t period) {
    if (!task) return reportNullPointer();
    if (time < 0) return throwWith(Cls::java_lang_IllegalArgumentException, pool::kIllegalExecutionTime);
    Synchronized queueLock(queue);
    if (thread && !thread->newTasksMayBeScheduled)
        return throwWith(Cls::java_lang_IllegalStateException, pool::kTimerCancelled);
    // A thread that has left its loop counts as ended even before its slot is released, so a task
    // added meanwhile gets a thread of its own.
    if (!thread || thread->hasEnded()) {
        java_util_TimerThread* fresh = java_util_TimerThread::create(queue);
        if (fresh) {
            thread = fresh;
            thread->start();
        }
    }
    {
        Synchronized taskLock(task->lock);
        if (task->state != java_util_TimerTask::VIRGIN)
            return throwWith(Cls::java_lang_IllegalStateException, pool::kTaskAlreadyScheduled);
        // The time must be set before add, because the heap places the task by it.
        task->nextExecutionTime = time;
        task->period = period;
        task->state = java_util_TimerTask::SCHEDULED;
    }
    if (!queue->add(task)) {
        // No room for a larger heap: the task stays unscheduled rather than silently lost.
        DebugPrintf("java_util_Timer::sched(): no memory for the task queue\n");
        Synchronized taskLock(task->lock);
        task->state = java_util_TimerTask::VIRGIN;
        throwNew(Cls::java_lang_Error);
        return;
    }
    // Only a new head changes when the thread has to wake; for a later task its present wait is
    // still right.
    if (queue->getMin() == task) ObjectNotify(queue, 1);
}

} // namespace kelvra
