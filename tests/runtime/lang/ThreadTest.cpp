#include "runtime/lang/Thread.h"

#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/Clock.h"
#include "runtime/StringPool.h"
#include "runtime/lang/Runtime.h"
#include "runtime/lang/String.h"
#include "runtime/lang/StringCText.h"
#include "runtime/lang/System.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/SafeRegion.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/runtime/vm/GcTestSupport.h"

namespace kelvra {
namespace {

using test::GcTask;
using test::HiddenAddress;
using test::joinParked;

// The test thread is registered as the GUI thread, with the string pool's Thread texts.
class ThreadTest : public test::GcFixture {
  protected:
    void afterSetUp() override {
        unregisterCurrentThread();
        ASSERT_NE(registerGuiThread(), nullptr);
        exceptionState() = ThreadExceptionState{};
        ObjectArray* pool = newObjectArray(nullptr, 200);
        for (int32_t i = 0; i < pool->length(); ++i)
            (*pool)[i] = String::initFromCString("");
        (*pool)[pool::kThreadPrefix] = String::initFromCString("Thread[");
        (*pool)[pool::kComma] = String::initFromCString(",");
        (*pool)[pool::kCloseBracket] = String::initFromCString("]");
        setStringPool(pool);
    }
    void TearDown() override {
        setStringPool(nullptr);
        exceptionState() = ThreadExceptionState{};
        GcFixture::TearDown();
    }
    static java_lang_Thread* gui() { return java_lang_Thread::currentThread(); }
};

TEST_F(ThreadTest, TheGuiThreadHoldsSlotZeroWithAThreadThatIsNeverCollected) {
    EXPECT_EQ(currentThreadSlot(), 0);
    ASSERT_NE(gui(), nullptr);
    EXPECT_EQ(getVmContext().threads[0].thread, gui());
    EXPECT_FALSE(gui()->isCollectable());
    EXPECT_EQ(java_lang_Thread::activeCount(), 1);
    EXPECT_EQ(java_lang_Thread::isAlive(gui()), 1);
    EXPECT_EQ(java_lang_Thread::isPocketPC(), 0);

    java_lang_Thread* seen = gui();
    std::thread unknown([&] { seen = java_lang_Thread::currentThread(); });
    joinParked(unknown);
    EXPECT_EQ(seen, nullptr);
}

TEST_F(ThreadTest, SetPriorityAcceptsOneToTenAndThrowsOutside) {
    java_lang_Thread* thread = java_lang_Thread::create();
    struct Case {
        int32_t priority;
        bool accepted;
    };
    for (const Case c : {Case{0, false}, Case{11, false}, Case{-3, false}, Case{1, true}, Case{10, true}}) {
        SCOPED_TRACE(c.priority);
        thread->setPriority(3);
        thread->setPriority(c.priority);
        if (c.accepted) {
            EXPECT_EQ(pendingException(), nullptr);
            EXPECT_EQ(thread->getPriority(), c.priority);
        } else {
            ASSERT_NE(pendingException(), nullptr);
            EXPECT_EQ(instanceOf(pendingException(), Cls::java_lang_IllegalArgumentException), 1);
            EXPECT_EQ(thread->getPriority(), 3);
            clearPendingException();
        }
    }
}

TEST_F(ThreadTest, ANewThreadInheritsItsCreatorsPriority) {
    gui()->setPriority(7);
    EXPECT_EQ(java_lang_Thread::create()->getPriority(), 7);
    int32_t priority = 0;
    std::thread unknown([&] { priority = java_lang_Thread::create()->getPriority(); });
    joinParked(unknown);
    EXPECT_EQ(priority, 5);
}

TEST_F(ThreadTest, ThePriorityNativeMapsToPlatformLevels) {
    EXPECT_EQ(java_lang_Thread::setPriorityNative(java_lang_Thread::create(), 5), -1); // not registered
    struct Case {
        int32_t priority;
        int32_t result;
        int32_t level;
    };
    for (const Case c : {Case{1, 1, 7}, Case{5, 1, 4}, Case{9, 1, 0}, Case{10, 0, 0}}) {
        SCOPED_TRACE(c.priority);
        EXPECT_EQ(java_lang_Thread::setPriorityNative(gui(), c.priority), c.result);
        EXPECT_EQ(getVmContext().threads[0].priority, c.level); // 10 is rejected: the level stays
    }
}

TEST_F(ThreadTest, ToStringIsPrefixHashCommaPriorityBracket) {
    java_lang_Thread* thread = java_lang_Thread::create();
    thread->setPriority(6);
    const std::string expected = "Thread[" + std::to_string(thread->Object::hashCode()) + ",6]";
    EXPECT_EQ(toCText(thread->toString()), expected);
}

// A Thread that runs its own run and waits to be let go.
class WaitingThread : public java_lang_Thread {
  public:
    WaitingThread() = default;
    void run() override {
        ran = true;
        while (!release)
            java_lang_Thread::sleep(1);
    }
    std::atomic<bool> ran{false};
    std::atomic<bool> release{false};
};

[[gnu::noinline]] HiddenAddress runAThreadToItsEnd() {
    auto* thread = newObject<WaitingThread>();
    EXPECT_FALSE(thread->isCollectable());
    const int32_t slot = thread->start();
    EXPECT_GT(slot, 0);
    EXPECT_EQ(thread->start(), slot); // starting again starts nothing
    EXPECT_EQ(java_lang_Thread::activeCount(), 2);
    EXPECT_EQ(java_lang_Thread::isAlive(thread), 1);
    while (!thread->ran)
        java_lang_Thread::sleep(1);

    thread->release = true;
    thread->join();
    EXPECT_EQ(java_lang_Thread::isAlive(thread), 0);
    EXPECT_EQ(java_lang_Thread::activeCount(), 1);
    EXPECT_TRUE(thread->isCollectable());
    return HiddenAddress(thread);
}

TEST_F(ThreadTest, AFinishedThreadFreesItsSlotAndBecomesCollectable) {
    const HiddenAddress thread = runAThreadToItsEnd();
    EXPECT_TRUE(registered(thread));
    collect();
    EXPECT_FALSE(registered(thread));
}

[[gnu::noinline]] void startTargetThread(GcTask*& task) {
    task = newObject<GcTask>();
    java_lang_Thread* thread = java_lang_Thread::create(task);
    ASSERT_GE(thread->start(), 0);
    thread->join();
}

TEST_F(ThreadTest, AThreadRunsItsTargetThroughTheRunnableInterface) {
    GcTask* task = nullptr;
    startTargetThread(task);
    EXPECT_EQ(task->runs, 1);
    // A Thread without a target runs its own (empty) run.
    java_lang_Thread* idle = java_lang_Thread::create();
    ASSERT_GE(idle->start(), 0);
    idle->join();
    EXPECT_EQ(java_lang_Thread::activeCount(), 1);
}

TEST_F(ThreadTest, JoinReturnsAtOnceForTheCurrentThreadAndAThreadNeverStarted) {
    gui()->join();
    java_lang_Thread::create()->join();
    SUCCEED();
}

TEST_F(ThreadTest, ANinthThreadIsReportedOnceAndRunsAllTheSame) {
    std::vector<WaitingThread*> threads;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 8; ++i) {
        threads.push_back(newObject<WaitingThread>());
        ASSERT_GE(threads.back()->start(), 0);
    }
    const std::string output = testing::internal::GetCapturedStdout();
    // The GUI thread holds slot 0, so the eighth start takes slot 8.
    EXPECT_EQ(output, "ThreadSlotAlloc(): more than 8 threads, slot 8 taken from the reserve\n");
    EXPECT_EQ(java_lang_Thread::activeCount(), 9);
    for (WaitingThread* thread : threads)
        while (!thread->ran)
            java_lang_Thread::sleep(1);
    for (WaitingThread* thread : threads)
        thread->release = true;
    for (WaitingThread* thread : threads)
        thread->join();
    EXPECT_EQ(java_lang_Thread::activeCount(), 1);
}

// A Thread whose run counts itself and then blocks until it is let go.
class GatedThread : public java_lang_Thread {
  public:
    GatedThread() = default;
    void run() override {
        runs.fetch_add(1);
        SafeRegion waiting;
        release.wait(false);
    }
    void letGo() {
        release = true;
        release.notify_all();
    }
    std::atomic<int32_t> runs{0};
    std::atomic<bool> release{false};
};

// Two threads racing to start one Thread: only one of them may take a slot and start it. The Thread
// runs until both starts have returned, so a second run could not be a legitimate restart.
TEST_F(ThreadTest, TwoThreadsStartingOneThreadRunItOnce) {
    std::atomic<GatedThread*> current{nullptr};
    std::atomic<bool> done{false};
    int32_t slots[2] = {-2, -2};
    // Each round: the test thread hands out a new Thread, both starters start it, all three meet.
    std::barrier meet(3);
    auto arrive = [&] {
        SafeRegion waiting;
        meet.arrive_and_wait();
    };
    auto starter = [&](int32_t i) {
        registerCurrentThread();
        for (arrive(); !done; arrive()) {
            slots[i] = current.load()->start();
            arrive();
        }
        unregisterCurrentThread();
    };
    std::thread first(starter, 0), second(starter, 1);
    for (int round = 0; round < 1000; ++round) {
        auto* thread = newObject<GatedThread>();
        if (!thread) {
            ADD_FAILURE() << "no Thread in round " << round;
            break;
        }
        current = thread;
        arrive(); // go
        arrive(); // both starts returned
        thread->letGo();
        thread->join();
        if (thread->runs != 1 || slots[0] <= 0 || slots[0] != slots[1]) {
            ADD_FAILURE() << "round " << round << ": " << thread->runs << " runs, slots " << slots[0]
                          << " and " << slots[1];
            break;
        }
    }
    done = true;
    arrive();
    joinParked(first);
    joinParked(second);
    EXPECT_EQ(java_lang_Thread::activeCount(), 1);
}

// The joiner blocks instead of spinning: over a join of about 300 ms its thread uses a small part
// of a processor (a spinning join uses nearly all of it). The bound is loose for sanitizer builds.
TEST_F(ThreadTest, AJoinerWaitsWithoutSpinning) {
    auto cpuNanos = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
    };
    auto* thread = newObject<WaitingThread>();
    ASSERT_GT(thread->start(), 0);
    while (!thread->ran)
        java_lang_Thread::sleep(1);
    std::thread releaser([thread] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        thread->release = true;
    });
    const auto wallStart = std::chrono::steady_clock::now();
    const int64_t cpuStart = cpuNanos();
    thread->join();
    const int64_t cpu = cpuNanos() - cpuStart;
    const int64_t wall =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - wallStart)
            .count();
    joinParked(releaser);
    EXPECT_EQ(java_lang_Thread::isAlive(thread), 0);
    EXPECT_GE(wall, 250'000'000);
    EXPECT_LT(cpu, wall / 10) << "cpu " << cpu << " ns over " << wall << " ns";
}

// A collection started by another thread does not wait for a joiner.
TEST_F(ThreadTest, ACollectionRunsWhileAThreadJoins) {
    auto* thread = newObject<WaitingThread>();
    ASSERT_GT(thread->start(), 0);
    while (!thread->ran)
        java_lang_Thread::sleep(1);
    std::atomic<bool> collected{false};
    std::thread collector([&] {
        registerCurrentThread();
        collect();
        collected = true;
        thread->release = true;
        unregisterCurrentThread();
    });
    thread->join();
    joinParked(collector);
    EXPECT_TRUE(collected);
}

TEST_F(ThreadTest, SleepLastsTheRequestedTime) {
    const uint32_t start = host::tickCount();
    java_lang_Thread::sleep(30);
    EXPECT_GE(host::tickCount() - start, 30u);
    java_lang_Thread::sleep(-5); // a negative time returns at once
    java_lang_Thread::yield();
}

// Under a fixed frame clock game time stands still between frames; a sleep still lasts real time, so
// neither does it wait for frames that only its own thread would present, nor return at once and spin.
TEST_F(ThreadTest, SleepRunsOnRealTimeUnderAFrameClock) {
    host::setFrameClock(40);
    const int64_t gameStart = java_lang_System::currentTimeMillis();
    const uint32_t start = host::realTickCount();
    java_lang_Thread::sleep(30);
    const uint32_t slept = host::realTickCount() - start;
    const int64_t gameNow = java_lang_System::currentTimeMillis();
    host::setFrameClock(0);
    EXPECT_GE(slept, 30u);
    EXPECT_LT(slept, 1000u);
    EXPECT_EQ(gameNow, gameStart);
}

TEST_F(ThreadTest, RuntimeIsOneObjectAndReportsTheMachinesMemory) {
    java_lang_Runtime::staticInit();
    java_lang_Runtime* runtime = java_lang_Runtime::getRuntime();
    ASSERT_NE(runtime, nullptr);
    const HiddenAddress address(runtime);
    runtime = nullptr;
    collect();
    EXPECT_TRUE(registered(address)); // kept by its static field
    EXPECT_GT(java_lang_Runtime::totalMemory(), 0);
    EXPECT_GT(java_lang_Runtime::freeMemory(), 0);
    EXPECT_LE(java_lang_Runtime::freeMemory(), java_lang_Runtime::totalMemory());
    java_lang_Runtime::currentRuntime = nullptr;
}

} // namespace
} // namespace kelvra
