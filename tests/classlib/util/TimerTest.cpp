#include "classlib/util/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "classlib/util/Date.h"
#include "classlib/vm/LibraryServices.h"
#include "host/Files.h"
#include "runtime/lang/System.h"
#include "runtime/lang/Throwable.h"
#include "runtime/platform/Program.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Monitors.h"
#include "runtime/vm/VmContext.h"
#include "tests/classlib/util/TimeFixture.h"
#include "tests/runtime/vm/GcTestSupport.h"
#include "tests/tools/support/TempFolder.h"

namespace kelvra {
namespace {

using test::takePending;

// A delay of 0 (a bare 0 would also be a null Date).
constexpr int64_t kNow = 0;

int64_t now() {
    return java_lang_System::currentTimeMillis();
}

// What the tasks of one test saw, kept outside the pools.
struct Log {
    std::mutex lock;
    std::vector<int32_t> order;
    void add(int32_t id) {
        std::lock_guard guard(lock);
        order.push_back(id);
    }
    std::vector<int32_t> snapshot() {
        std::lock_guard guard(lock);
        return order;
    }
};

// A task that records its runs; what else it does in run is given as a plain function, because pool
// objects never run their destructors and so must not own heap memory.
class RecordingTask : public java_util_TimerTask {
  public:
    static constexpr int32_t kMaxRuns = 64;
    using Action = void (*)(RecordingTask* self);

    RecordingTask(int32_t id, Log* log, Action action = nullptr) : id(id), log(log), action(action) {}

    void run() override {
        const int32_t n = runs.load();
        if (n < kMaxRuns) {
            due[n] = scheduledExecutionTime();
            started[n] = now();
            pendingAtStart[n] = pendingException() != nullptr;
        }
        if (log) log->add(id);
        if (action) action(this);
        runs.store(n + 1);
    }

    int32_t id;
    Log* log;
    Action action;
    std::atomic<int32_t> runs{0};
    int64_t due[kMaxRuns] = {};
    int64_t started[kMaxRuns] = {};
    bool pendingAtStart[kMaxRuns] = {};
    // Free for the action's use.
    java_util_Timer* timer = nullptr;
    java_util_TimerTask* other = nullptr;
    int32_t stopAfter = 0;
};

class TimerTest : public test::TimeFixture {
  protected:
    void SetUp() override {
        TimeFixture::SetUp();
        java_util_TimerThread::setIdleSlice(2000);
    }
    void TearDown() override {
        // Every timer thread must be gone before its pools are.
        for (java_util_Timer* timer : timers_)
            timer->cancel();
        EXPECT_TRUE(waitFor([] { return java_lang_Thread::activeCount() == 0; }));
        java_util_TimerThread::setIdleSlice(java_util_TimerThread::kDefaultIdleSlice);
        TimeFixture::TearDown();
    }

    java_util_Timer* newTimer() {
        java_util_Timer* timer = java_util_Timer::create();
        if (timer) timers_.push_back(timer);
        return timer;
    }
    RecordingTask* newTask(int32_t id = 0, RecordingTask::Action action = nullptr) {
        return java_util_TimerTask::create<RecordingTask>(id, &log_, action);
    }

    // Polls until the condition holds; false after a generous limit.
    template <class Condition>
    static bool waitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static bool runsReach(RecordingTask* task, int32_t n) {
        return waitFor([&] { return task->runs.load() >= n; });
    }

    Log log_;
    std::vector<java_util_Timer*> timers_;
};

TEST_F(TimerTest, OneShotTasksRunOnceInTimeOrder) {
    java_util_Timer* timer = newTimer();
    ASSERT_NE(timer, nullptr);
    RecordingTask* late = newTask(300);
    RecordingTask* early = newTask(100);
    RecordingTask* middle = newTask(200);
    RecordingTask* dated = newTask(400);
    const int64_t start = now();
    timer->schedule(late, 300);
    timer->schedule(early, 100);
    timer->schedule(middle, 200);
    timer->schedule(dated, java_util_Date::create(start + 400));
    ASSERT_TRUE(runsReach(dated, 1));

    EXPECT_EQ(log_.snapshot(), (std::vector<int32_t>{100, 200, 300, 400}));
    for (RecordingTask* task : {early, middle, late, dated}) {
        SCOPED_TRACE(task->id);
        EXPECT_EQ(task->runs.load(), 1);
        EXPECT_EQ(task->state, java_util_TimerTask::EXECUTED);
        EXPECT_GE(task->started[0], task->due[0]); // never early
        EXPECT_EQ(task->cancel(), 0);              // it has run: nothing left to cancel
    }
    EXPECT_GE(early->due[0], start + 100);
    EXPECT_EQ(dated->due[0], start + 400);
    EXPECT_EQ(timer->queue->size(), 0);
}

// The first run of each task blocks for 150 ms. A fixed-rate task keeps its schedule, so each run is
// due exactly one period after the one before and the late runs catch up; a fixed-delay task is due
// one period after the previous run began, so the block pushes everything after it back.
TEST_F(TimerTest, FixedRateCatchesUpAndFixedDelayDoesNot) {
    constexpr int64_t kPeriod = 20;
    constexpr int32_t kRuns = 6;
    auto blockThenStop = [](RecordingTask* self) {
        if (self->runs.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // A task may cancel itself from run.
        if (self->runs.load() + 1 == self->stopAfter) self->cancel();
    };
    java_util_Timer* rateTimer = newTimer();
    java_util_Timer* delayTimer = newTimer();
    ASSERT_NE(rateTimer, nullptr);
    ASSERT_NE(delayTimer, nullptr);
    RecordingTask* rate = newTask(1, blockThenStop);
    RecordingTask* delay = newTask(2, blockThenStop);
    rate->stopAfter = delay->stopAfter = kRuns;
    rateTimer->scheduleAtFixedRate(rate, kNow, kPeriod);
    delayTimer->schedule(delay, kNow, kPeriod);
    ASSERT_TRUE(runsReach(rate, kRuns));
    ASSERT_TRUE(runsReach(delay, kRuns));

    for (int32_t i = 1; i < kRuns; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rate->due[i] - rate->due[i - 1], kPeriod);
        EXPECT_GE(delay->due[i] - delay->due[i - 1], kPeriod);
        EXPECT_GE(rate->started[i], rate->due[i]);
        EXPECT_GE(delay->started[i], delay->due[i]);
    }
    EXPECT_GE(delay->due[1] - delay->due[0], 150);
    EXPECT_EQ(rate->period, kPeriod);
    EXPECT_EQ(delay->period, -kPeriod);

    // Cancelled from its own run, neither task runs again.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * kPeriod));
    EXPECT_EQ(rate->runs.load(), kRuns);
    EXPECT_EQ(delay->runs.load(), kRuns);
    EXPECT_EQ(rate->state, java_util_TimerTask::CANCELLED);
}

TEST_F(TimerTest, CancelledTasksAndTimersRunNothingMore) {
    java_util_Timer* timer = newTimer();
    ASSERT_NE(timer, nullptr);
    RecordingTask* dropped = newTask(1);
    RecordingTask* marker = newTask(2);
    timer->schedule(dropped, 10000);
    EXPECT_EQ(dropped->cancel(), 1);
    EXPECT_EQ(dropped->cancel(), 0);
    timer->schedule(marker, kNow);
    ASSERT_TRUE(runsReach(marker, 1));
    // The cancelled task leaves the queue as soon as it comes to the top, long before its time.
    EXPECT_TRUE(waitFor([&] {
        Synchronized lock(timer->queue);
        return timer->queue->isEmpty() == 1;
    }));
    EXPECT_EQ(dropped->runs.load(), 0);

    RecordingTask* never = newTask(3);
    timer->schedule(never, 10000);
    java_util_TimerThread* thread = timer->thread;
    timer->cancel();
    EXPECT_TRUE(waitFor([&] { return java_lang_Thread::isAlive(thread) == 0; }));
    EXPECT_EQ(timer->queue->size(), 0);
    EXPECT_EQ(never->runs.load(), 0);
    timer->schedule(newTask(4), kNow);
    EXPECT_EQ(takePending(), "java_lang_IllegalStateException: Timer already cancelled");
}

TEST_F(TimerTest, ATaskMaySchedulePlainlyOrCancelItsTimerFromRun) {
    java_util_Timer* timer = newTimer();
    ASSERT_NE(timer, nullptr);
    RecordingTask* follower = newTask(2);
    RecordingTask* leader = newTask(1, [](RecordingTask* self) { self->timer->schedule(self->other, kNow); });
    leader->timer = timer;
    leader->other = follower;
    timer->schedule(leader, kNow);
    ASSERT_TRUE(runsReach(follower, 1));
    EXPECT_EQ(log_.snapshot(), (std::vector<int32_t>{1, 2}));

    RecordingTask* stopper = newTask(3, [](RecordingTask* self) { self->timer->cancel(); });
    RecordingTask* after = newTask(4);
    stopper->timer = timer;
    timer->schedule(after, 10000);
    timer->schedule(stopper, kNow);
    ASSERT_TRUE(runsReach(stopper, 1));
    java_util_TimerThread* thread = timer->thread;
    EXPECT_TRUE(waitFor([&] { return java_lang_Thread::isAlive(thread) == 0; }));
    EXPECT_EQ(after->runs.load(), 0);
    EXPECT_EQ(after->state, java_util_TimerTask::SCHEDULED); // dropped with the queue, never run
}

TEST_F(TimerTest, AnExceptionEscapingRunIsNotLeftPending) {
    java_util_Timer* timer = newTimer();
    ASSERT_NE(timer, nullptr);
    RecordingTask* thrower =
        newTask(1, [](RecordingTask*) { throwNew(Cls::java_lang_IllegalStateException, test::str("boom")); });
    RecordingTask* next = newTask(2);
    timer->scheduleAtFixedRate(thrower, kNow, 10);
    timer->schedule(next, 5);
    ASSERT_TRUE(runsReach(thrower, 3));
    ASSERT_TRUE(runsReach(next, 1));
    EXPECT_FALSE(next->pendingAtStart[0]);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(thrower->pendingAtStart[i]) << i;
    EXPECT_EQ(takePending(), "none"); // nothing reached this thread either
}

TEST_F(TimerTest, AnIdleThreadEndsAndTheNextScheduleStartsAnother) {
    java_util_TimerThread::setIdleSlice(50);
    java_util_Timer* timer = newTimer();
    ASSERT_NE(timer, nullptr);
    java_util_TimerThread* first = timer->thread;
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(waitFor([&] { return java_lang_Thread::isAlive(first) == 0; }));
    EXPECT_EQ(first->loopEnded, 1);

    RecordingTask* task = newTask(1);
    const int64_t start = now();
    timer->schedule(task, 20);
    EXPECT_NE(timer->thread, first);
    ASSERT_TRUE(runsReach(task, 1));
    EXPECT_GE(task->started[0], start + 20);

    // Waits between the runs of a task are not idle: with a period above the idle slice the same
    // thread serves every run.
    RecordingTask* repeating = newTask(2);
    timer->schedule(repeating, kNow, 80);
    java_util_TimerThread* serving = timer->thread;
    ASSERT_TRUE(runsReach(repeating, 3));
    EXPECT_EQ(timer->thread, serving);
    EXPECT_EQ(java_lang_Thread::isAlive(serving), 1);
}

// The shut-down waits 3 s for the game's threads. A timer idling on an empty queue (30 s by default)
// or waiting for a far task would outlast that wait; the library's stop wakes and ends them at once.
TEST_F(TimerTest, TheLibrarysStopEndsIdleAndWaitingTimerThreadsAtOnce) {
    java_util_TimerThread::setIdleSlice(java_util_TimerThread::kDefaultIdleSlice);
    java_util_Timer* idle = newTimer();
    java_util_Timer* waiting = newTimer();
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(waiting, nullptr);
    RecordingTask* far = newTask(1);
    waiting->schedule(far, 3'600'000);
    ASSERT_EQ(java_lang_Thread::activeCount(), 2);

    const auto start = std::chrono::steady_clock::now();
    libraryServices().stopThreads();
    ASSERT_TRUE(waitFor([] { return java_lang_Thread::activeCount() == 0; }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(idle->thread->loopEnded, 1);
    EXPECT_EQ(waiting->thread->loopEnded, 1);
    EXPECT_EQ(far->runs.load(), 0);
    // Like a cancelled timer, a stopped one takes no new task.
    waiting->schedule(newTask(2), kNow);
    EXPECT_EQ(takePending(), "java_lang_IllegalStateException: Timer already cancelled");
}

// The whole shut-down of a program whose MIDlet holds a Timer with a task an hour away: the timer's
// thread ends with the runtime, so the shut-down neither gives up on it nor waits out its 3 s.
TEST(TimerShutDownTest, ATimerDoesNotDelayTheShutDown) {
    static bool timerMade;
    timerMade = false;
    const tools::testing::TempFolder home;
    setenv("KELVRA_HOME", home.path().c_str(), 1);
    setenv("KELVRA_QUIT_AFTER_MS", "200", 1);
    host::reloadFileEnvironment();
    ProgramServices services;
    services.createMidlet = []() -> Object* { return newObject<Object>(Cls::Object); };
    services.startApp = [](Object*) {
        // startApp runs again on every resume: one timer is enough.
        if (std::exchange(timerMade, true)) return;
        java_util_Timer* timer = java_util_Timer::create();
        ASSERT_NE(timer, nullptr);
        timer->schedule(java_util_TimerTask::create<RecordingTask>(1, nullptr), 3'600'000);
    };
    services.stopThreads = libraryServices().stopThreads;
    ProgramSettings settings;
    settings.debugLog = false;

    const auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStdout();
    const int exitCode = runProgram(vgaVariant(), services, settings);
    const std::string log = testing::internal::GetCapturedStdout();
    const auto took = std::chrono::steady_clock::now() - start;
    unsetenv("KELVRA_QUIT_AFTER_MS");
    unsetenv("KELVRA_HOME");
    host::reloadFileEnvironment();

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(log.find("a thread did not end"), std::string::npos) << log;
    EXPECT_EQ(ThreadSlotCount(getVmContext()), 0);
    EXPECT_LT(took, std::chrono::seconds(3)) << "the shut-down waited out the timer";
}

TEST_F(TimerTest, ArgumentAndStateErrors) {
    java_util_Timer* timer = newTimer();
    ASSERT_NE(timer, nullptr);
    RecordingTask* task = newTask();
    java_util_Date* past = java_util_Date::create(-1);
    java_util_Date* soon = java_util_Date::create(now());
    const std::string negativeDelay = "java_lang_IllegalArgumentException: Negative delay";
    const std::string badPeriod = "java_lang_IllegalArgumentException: Non-positive period";
    const std::string badTime = "java_lang_IllegalArgumentException: Illegal execution time";

    timer->schedule(task, -1);
    EXPECT_EQ(takePending(), negativeDelay);
    timer->schedule(task, -1, 10);
    EXPECT_EQ(takePending(), negativeDelay);
    timer->scheduleAtFixedRate(task, -1, 10);
    EXPECT_EQ(takePending(), negativeDelay);
    for (int64_t period : {int64_t{0}, int64_t{-5}}) {
        timer->schedule(task, 10, period);
        EXPECT_EQ(takePending(), badPeriod);
        timer->schedule(task, soon, period);
        EXPECT_EQ(takePending(), badPeriod);
        timer->scheduleAtFixedRate(task, 10, period);
        EXPECT_EQ(takePending(), badPeriod);
        timer->scheduleAtFixedRate(task, soon, period);
        EXPECT_EQ(takePending(), badPeriod);
    }
    timer->schedule(task, past);
    EXPECT_EQ(takePending(), badTime);
    timer->schedule(task, past, 10);
    EXPECT_EQ(takePending(), badTime);
    // None of these touched the task or the queue.
    EXPECT_EQ(task->state, java_util_TimerTask::VIRGIN);
    EXPECT_EQ(timer->queue->size(), 0);

    timer->schedule(task, 100000);
    EXPECT_EQ(takePending(), "none");
    timer->schedule(task, 100000);
    EXPECT_EQ(takePending(), "java_lang_IllegalStateException: Task already scheduled or cancelled");
    RecordingTask* cancelled = newTask();
    cancelled->cancel();
    timer->schedule(cancelled, kNow);
    EXPECT_EQ(takePending(), "java_lang_IllegalStateException: Task already scheduled or cancelled");
    EXPECT_EQ(timer->queue->size(), 1);
}

// The heap holds slots 1..size of its array: 3 tasks fit in the first 4 slots, a 4th doubles it.
TEST_F(TimerTest, TheQueueIsAMinHeapThatGrows) {
    java_util_TaskQueue* queue = java_util_TaskQueue::create();
    ASSERT_NE(queue, nullptr);
    const int64_t times[] = {50, 20, 90, 20, 70, 10, 60, 30, 80, 40};
    for (int32_t i = 0; i < 3; ++i) {
        RecordingTask* task = newTask(i);
        task->nextExecutionTime = times[i];
        ASSERT_TRUE(queue->add(task));
    }
    EXPECT_EQ(queue->queue->length(), 4);
    for (int32_t i = 3; i < 10; ++i) {
        RecordingTask* task = newTask(i);
        task->nextExecutionTime = times[i];
        ASSERT_TRUE(queue->add(task));
        if (i == 3) {
            EXPECT_EQ(queue->queue->length(), 8);
        }
    }
    EXPECT_EQ(queue->queue->length(), 16);
    EXPECT_EQ(queue->size(), 10);
    EXPECT_EQ((*queue->queue)[0], nullptr);

    queue->rescheduleMin(100); // the 10 moves to the end
    std::vector<int64_t> drained;
    while (!queue->isEmpty()) {
        drained.push_back(queue->getMin()->nextExecutionTime);
        queue->removeMin();
    }
    EXPECT_EQ(drained, (std::vector<int64_t>{20, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(queue->getMin(), nullptr);
    for (int32_t slot = 0; slot < queue->queue->length(); ++slot)
        EXPECT_EQ((*queue->queue)[slot], nullptr) << slot;

    RecordingTask* task = newTask();
    queue->add(task);
    queue->clear();
    EXPECT_EQ(queue->isEmpty(), 1);
    EXPECT_EQ((*queue->queue)[1], nullptr);
}

TEST_F(TimerTest, TheTimerThreadTellsTheCollectorAboutItsQueue) {
    java_util_TaskQueue* queue = java_util_TaskQueue::create();
    java_util_TimerThread* thread = java_util_TimerThread::create(queue);
    ASSERT_NE(thread, nullptr);
    Class* record = classTable().classOf(thread);
    ASSERT_NE(record, nullptr);
    std::vector<int32_t> offsets(record->refOffsets, record->refOffsets + record->refCount);
    const auto offsetOf = [&](void* field) {
        return static_cast<int32_t>(reinterpret_cast<char*>(field) - reinterpret_cast<char*>(thread));
    };
    EXPECT_NE(std::find(offsets.begin(), offsets.end(), offsetOf(&thread->queue)), offsets.end());
    EXPECT_NE(std::find(offsets.begin(), offsets.end(), offsetOf(&thread->target)), offsets.end());
    EXPECT_EQ(thread->newTasksMayBeScheduled, 1);
    EXPECT_EQ(java_lang_Thread::isAlive(thread), 0); // made, not started
}

TEST_F(TimerTest, TheSmallProgramHasNoTimerClasses) {
    selectVariant(qvgaVariant());
    EXPECT_EQ(java_util_Timer::create(), nullptr);
    EXPECT_EQ(java_util_TaskQueue::create(), nullptr);
    EXPECT_EQ(java_util_TimerThread::create(nullptr), nullptr);
    EXPECT_EQ(newTask(), nullptr);
    EXPECT_EQ(java_lang_Thread::activeCount(), 0);
}

// With the collector installed and the test thread registered: blocking waits go through
// Thread.sleep, which parks for a collection.
class TimerCollectionTest : public test::GcFixture {
  protected:
    void TearDown() override {
        EXPECT_TRUE(sleepUntil([] { return java_lang_Thread::activeCount() == 1; }));
        java_util_TimerThread::setIdleSlice(java_util_TimerThread::kDefaultIdleSlice);
        GcFixture::TearDown();
    }
    template <class Condition> static bool sleepUntil(Condition condition) {
        for (int32_t i = 0; i < 10000; ++i) {
            if (condition()) return true;
            java_lang_Thread::sleep(1);
        }
        return false;
    }
    static int32_t runsOf(const test::HiddenAddress& task) {
        return static_cast<const RecordingTask*>(task.get())->runs.load();
    }
};

// Starts a repeating task that stops itself after 20 runs and forgets the timer: only the timer thread
// still reaches the queue.
[[gnu::noinline]] test::HiddenAddress startForgottenTimer() {
    java_util_Timer* timer = java_util_Timer::create();
    RecordingTask* task = java_util_TimerTask::create<RecordingTask>(1, nullptr, [](RecordingTask* self) {
        if (self->runs.load() + 1 == self->stopAfter) self->cancel();
    });
    if (!timer || !task) return test::HiddenAddress();
    task->stopAfter = 20;
    timer->scheduleAtFixedRate(task, kNow, 5);
    return test::HiddenAddress(task);
}

TEST_F(TimerCollectionTest, ARunningTimerKeepsItsTasksThroughCollections) {
    java_util_TimerThread::setIdleSlice(50);
    const test::HiddenAddress task = startForgottenTimer();
    // (Checked without unmasking the address in this frame, where the scan would find it.)
    ASSERT_TRUE(registered(task));
    collect();
    ASSERT_TRUE(registered(task));
    ASSERT_TRUE(sleepUntil([&] { return runsOf(task) >= 5; }));
    collect();
    ASSERT_TRUE(registered(task));
    ASSERT_TRUE(sleepUntil([&] { return runsOf(task) >= 20; }));
    // Once the idle thread has ended nothing holds the task any more.
    ASSERT_TRUE(sleepUntil([] { return java_lang_Thread::activeCount() == 1; }));
    EXPECT_EQ(runsOf(task), 20);
    collect();
    EXPECT_FALSE(registered(task));
}

} // namespace
} // namespace kelvra
