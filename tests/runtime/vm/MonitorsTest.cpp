#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/lang/Throwable.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/Monitors.h"
#include "runtime/vm/Object.h"
#include "runtime/vm/VmContext.h"
#include "tests/runtime/support/RuntimeFixture.h"

namespace kelvra {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Polls until the condition holds; gives up after two seconds so a fault fails instead of hanging.
bool eventually(const std::function<bool()>& condition) {
    const auto giveUp = Clock::now() + std::chrono::seconds(2);
    while (!condition()) {
        if (Clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

void notify(Object* object, int32_t n) {
    Synchronized inside(object);
    ObjectNotify(object, n);
}

// A thread that enters the monitor, waits on it and leaves; it tells what the wait answered.
class Waiter {
  public:
    Waiter(Object* object, int64_t milliseconds)
        : m_object(object), m_thread([this, milliseconds] {
              MonitorEnter(m_object);
              m_notified = ObjectWait(m_object, milliseconds);
              m_heldAfterWait = monitorHeldByCurrentThread(m_object);
              MonitorExit(m_object);
              m_done = true;
          }) {}
    // A test that failed early still ends its waiters.
    ~Waiter() {
        if (m_thread.joinable() && !m_done) notify(m_object, -1);
        join();
    }
    void join() {
        if (m_thread.joinable()) m_thread.join();
    }
    bool done() const { return m_done; }
    bool notified() const { return m_notified; }
    bool heldAfterWait() const { return m_heldAfterWait; }

  private:
    Object* m_object;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_notified{false};
    std::atomic<bool> m_heldAfterWait{false};
    std::thread m_thread;
};

class MonitorsTest : public test::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        monitorTable().reset();
    }
    void TearDown() override {
        monitorTable().reset();
        RuntimeFixture::TearDown();
    }
    Object* newPlainObject() { return newObject<Object>(Cls::Object); }

    // Starts a waiter and returns once it is listed, so waiters are listed in the order started. A
    // timed waiter on a loaded machine can be listed, time out and leave between two polls: done
    // counts as having been listed.
    std::unique_ptr<Waiter> startWaiter(Object* object, int64_t milliseconds) {
        int32_t before = monitorWaiterCount(object);
        auto waiter = std::make_unique<Waiter>(object, milliseconds);
        EXPECT_TRUE(eventually([&] { return monitorWaiterCount(object) == before + 1 || waiter->done(); }));
        return waiter;
    }
};

TEST_F(MonitorsTest, TheOneThreadProgramTakesNoLock) {
    selectVariant(qvgaVariant());
    Object* object = newPlainObject();
    testing::internal::CaptureStdout();
    MonitorEnter(object);
    MonitorEnter(object);
    EXPECT_EQ(MonitorSlotFind(object, false), -1);
    MonitorExit(object);
    MonitorExit(object);
    MonitorExit(object);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(MonitorsTest, ThreadsEnteringANewObjectShareOneSlot) {
    constexpr int kRounds = 100;
    std::vector<Object*> objects;
    for (int i = 0; i < kRounds; ++i)
        objects.push_back(newPlainObject());
    int32_t found[2][kRounds];
    std::barrier start(2);
    auto run = [&](int t) {
        for (int round = 0; round < kRounds; ++round) {
            start.arrive_and_wait();
            MonitorEnter(objects[round]);
            found[t][round] = MonitorSlotFind(objects[round], false);
            MonitorExit(objects[round]);
        }
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    for (int round = 0; round < kRounds; ++round) {
        EXPECT_GE(found[0][round], 0);
        EXPECT_EQ(found[0][round], found[1][round]) << "round " << round;
    }
    EXPECT_EQ(monitorTable().slotsInUse(), kRounds);
}

TEST_F(MonitorsTest, MonitorReentersAndExcludesOthersUntilLeftAsOften) {
    Object* o = newPlainObject();
    MonitorEnter(o);
    MonitorEnter(o);
    MonitorEnter(o);
    EXPECT_TRUE(monitorHeldByCurrentThread(o));
    std::atomic<bool> inside{false};
    std::thread other([&] {
        Synchronized sync(o);
        inside = true;
    });
    MonitorExit(o);
    MonitorExit(o);
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_FALSE(inside) << "entered while the owner was still one level deep";
    MonitorExit(o);
    EXPECT_FALSE(monitorHeldByCurrentThread(o));
    EXPECT_TRUE(eventually([&] { return inside.load(); }));
    other.join();

    // Leaving a monitor one is not inside changes nothing and says so.
    testing::internal::CaptureStdout();
    MonitorExit(o);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(occurrences(out, "MonitorExit: the calling thread is not inside the monitor"), 1) << out;
}

TEST_F(MonitorsTest, TimedWaitReturnsAfterItsTimeOutInsideTheMonitor) {
    Object* o = newPlainObject();
    Synchronized sync(o);
    const auto start = Clock::now();
    EXPECT_FALSE(ObjectWait(o, 50));
    EXPECT_GE(Clock::now() - start, milliseconds(50));
    EXPECT_TRUE(monitorHeldByCurrentThread(o));
    EXPECT_EQ(monitorWaiterCount(o), 0);

    // A negative time has already passed: no wait, and the monitor is never left.
    EXPECT_FALSE(ObjectWait(o, -1));
    EXPECT_TRUE(monitorHeldByCurrentThread(o));
}

// The waiter leaves every nested level while it waits (else the notifier could never get in) and
// gets all of them back.
TEST_F(MonitorsTest, WaitLeavesEveryNestedLevelAndRestoresThem) {
    Object* o = newPlainObject();
    MonitorEnter(o);
    MonitorEnter(o);
    std::thread notifier([&] {
        EXPECT_TRUE(eventually([&] { return monitorWaiterCount(o) == 1; }));
        notify(o, 1);
    });
    EXPECT_TRUE(ObjectWait(o, 2000));
    notifier.join();
    MonitorExit(o);
    EXPECT_TRUE(monitorHeldByCurrentThread(o));
    MonitorExit(o);
    EXPECT_FALSE(monitorHeldByCurrentThread(o));
}

TEST_F(MonitorsTest, NotifyAllWakesEveryWaiter) {
    Object* o = newPlainObject();
    std::vector<std::unique_ptr<Waiter>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(startWaiter(o, 0));
    {
        Synchronized sync(o);
        ObjectNotifyAll(o);
        EXPECT_EQ(monitorWaiterCount(o), 0);
    }
    for (auto& w : waiters) {
        w->join();
        EXPECT_TRUE(w->notified());
        EXPECT_TRUE(w->heldAfterWait());
    }
}

TEST_F(MonitorsTest, NotifyWakesTheFirstListedWaiterOnly) {
    Object* o = newPlainObject();
    std::vector<std::unique_ptr<Waiter>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(startWaiter(o, 0));

    notify(o, 1);
    waiters[0]->join();
    EXPECT_TRUE(waiters[0]->notified());
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_FALSE(waiters[1]->done());
    EXPECT_FALSE(waiters[2]->done());
    EXPECT_EQ(monitorWaiterCount(o), 2);

    notify(o, 1);
    waiters[1]->join();
    EXPECT_TRUE(waiters[1]->notified());
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_FALSE(waiters[2]->done());

    notify(o, 5); // more than are listed: wakes the one left
    waiters[2]->join();
    EXPECT_TRUE(waiters[2]->notified());
    notify(o, 1); // nobody listed: nothing to do
    EXPECT_EQ(monitorWaiterCount(o), 0);
}

// A timed waiter whose time-out runs out around a notify is either woken by it or not counted: then the
// notify goes to the next listed waiter, and no wake-up is left over for a later wait.
TEST_F(MonitorsTest, TimeOutRacingANotifyLosesNoWakeUpAndLeavesNoneOver) {
    Object* o = newPlainObject();
    for (int round = 0; round < 30; ++round) {
        const auto timedStart = Clock::now();
        auto timed = startWaiter(o, 20);
        // Listed behind the timed waiter (which may already have timed out and left).
        auto patient = std::make_unique<Waiter>(o, 0);
        // Done is read first: a timed waiter that leaves between the two reads cannot pass off a
        // patient waiter not yet listed as listed.
        ASSERT_TRUE(eventually([&] {
            const bool timedLeft = timed->done();
            return monitorWaiterCount(o) == (timedLeft ? 1 : 2);
        }));
        // The notify lands from 1.5 ms before to 1.5 ms after the time-out, over the rounds.
        std::this_thread::sleep_until(timedStart + milliseconds(20) - std::chrono::microseconds(1500) +
                                      std::chrono::microseconds((round % 10) * 300));
        notify(o, 1);
        timed->join();
        if (timed->notified()) {
            std::this_thread::sleep_for(milliseconds(1));
            EXPECT_FALSE(patient->done()) << "round " << round;
            notify(o, 1);
        }
        patient->join();
        EXPECT_TRUE(patient->notified()) << "round " << round;

        Synchronized sync(o);
        const auto start = Clock::now();
        EXPECT_FALSE(ObjectWait(o, 5)) << "a stale wake-up in round " << round;
        EXPECT_GE(Clock::now() - start, milliseconds(5));
        EXPECT_EQ(monitorWaiterCount(o), 0);
    }
}

TEST_F(MonitorsTest, NinthWaiterIsListedAfterOneDiagnostic) {
    Object* o = newPlainObject();
    std::vector<std::unique_ptr<Waiter>> waiters;
    testing::internal::CaptureStdout();
    for (int i = 0; i < kMonitorListedWaiters + 1; ++i)
        waiters.push_back(startWaiter(o, 0));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(occurrences(out, "ObjectWait: more than 8 threads wait on"), 1) << out;

    // Each notify wakes the next in line, the ninth included.
    for (auto& w : waiters) {
        notify(o, 1);
        w->join();
        EXPECT_TRUE(w->notified());
    }
    EXPECT_EQ(monitorWaiterCount(o), 0);
}

TEST_F(MonitorsTest, TableGrowsPastItsSlotsAndReusesTheFirstFreeSlot) {
    std::vector<Object*> objects;
    for (int i = 0; i < kMonitorSlotCount; ++i) {
        objects.push_back(newPlainObject());
        EXPECT_EQ(MonitorSlotFind(objects.back(), true), i);
    }
    Object* extra = newPlainObject();
    testing::internal::CaptureStdout();
    EXPECT_EQ(MonitorSlotFind(extra, true), kMonitorSlotCount);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(occurrences(out, "MonitorSlotFind: all 128 monitor slots are taken; the table grows to 256"), 1)
        << out;

    // The extra monitor works like any other.
    Waiter waiter(extra, 0);
    ASSERT_TRUE(eventually([&] { return monitorWaiterCount(extra) == 1; }));
    notify(extra, 1);
    waiter.join();
    EXPECT_TRUE(waiter.notified());

    // Destroying an object frees its slot, and the next new monitor takes the first free one.
    objects[5]->destroy();
    EXPECT_EQ(MonitorSlotFind(objects[5], false), -1);
    Object* late = newPlainObject();
    testing::internal::CaptureStdout();
    EXPECT_EQ(MonitorSlotFind(late, true), 5);
    extra->destroy();
    EXPECT_EQ(MonitorSlotFind(extra, false), -1);
    EXPECT_EQ(MonitorSlotFind(newPlainObject(), true), kMonitorSlotCount);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(monitorTable().capacity(), 2 * kMonitorSlotCount);
}

TEST_F(MonitorsTest, TheTableGivesBackItsChunksAndObjectsNeverLockedAreNotLookedUp) {
    std::vector<Object*> objects;
    for (int i = 0; i < 3 * kMonitorSlotCount; ++i) {
        objects.push_back(newPlainObject());
        EXPECT_EQ(MonitorSlotFind(objects.back(), true), i);
    }
    EXPECT_EQ(monitorTable().capacity(), 3 * kMonitorSlotCount);
    // One chunk goes back only when the chunk below it is unused too.
    for (int i = 3 * kMonitorSlotCount; i-- > kMonitorSlotCount;)
        objects[static_cast<size_t>(i)]->destroy();
    EXPECT_EQ(monitorTable().capacity(), 2 * kMonitorSlotCount);
    for (int i = 0; i < kMonitorSlotCount; ++i)
        objects[static_cast<size_t>(i)]->destroy();
    EXPECT_EQ(monitorTable().capacity(), kMonitorSlotCount);
    EXPECT_EQ(monitorTable().slotsInUse(), 0);

    // Growing again to a size the table has had says nothing.
    testing::internal::CaptureStdout();
    std::vector<Object*> again;
    for (int i = 0; i < kMonitorSlotCount + 1; ++i) {
        again.push_back(newPlainObject());
        MonitorEnter(again.back());
        MonitorExit(again.back());
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(MonitorSlotFind(again.back(), false), kMonitorSlotCount);

    Object* never = newPlainObject();
    EXPECT_EQ(MonitorSlotFind(never, false), -1);
    EXPECT_FALSE(never->hasMonitor()) << "a lookup alone binds nothing";
    EXPECT_FALSE(monitorHeldByCurrentThread(never));
    MonitorEnter(never);
    EXPECT_TRUE(never->hasMonitor());
    MonitorExit(never);
}

TEST_F(MonitorsTest, WaitAndNotifyOutsideTheMonitorAreReported) {
    Object* o = newPlainObject();
    MonitorSlotFind(o, true);
    testing::internal::CaptureStdout();
    const auto start = Clock::now();
    EXPECT_FALSE(ObjectWait(o, 0)); // returns at once instead of waiting forever
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    ObjectNotify(o, 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(occurrences(out, "ObjectWait: the calling thread is not inside the monitor"), 1) << out;
    EXPECT_EQ(occurrences(out, "ObjectNotify: the calling thread is not inside the monitor"), 1) << out;
    EXPECT_FALSE(monitorHeldByCurrentThread(o));
}

// A thread blocked in a wait or on a contended monitor counts as parked, so stopping the world for a
// collection does not wait for it. Should it wait, it would return only after the blocked threads
// gave up (after three seconds), which the checks below tell apart.
TEST_F(MonitorsTest, StoppingTheWorldDoesNotWaitForBlockedThreads) {
    Object* waitedOn = newPlainObject();
    Object* contended = newPlainObject();
    std::atomic<bool> holding{false}, release{false}, waiterDone{false}, entered{false};
    std::thread holder([&] { // unknown to the runtime, so never stopped
        Synchronized sync(contended);
        holding = true;
        const auto giveUp = Clock::now() + std::chrono::seconds(3);
        while (!release && Clock::now() < giveUp)
            std::this_thread::sleep_for(milliseconds(1));
    });
    ASSERT_TRUE(eventually([&] { return holding.load(); }));
    std::thread waiter([&] {
        registerCurrentThread();
        {
            Synchronized sync(waitedOn);
            ObjectWait(waitedOn, 3000);
        }
        waiterDone = true;
        unregisterCurrentThread();
    });
    std::thread blocked([&] {
        registerCurrentThread();
        {
            Synchronized sync(contended);
            entered = true;
        }
        unregisterCurrentThread();
    });
    EXPECT_TRUE(eventually([&] { return monitorWaiterCount(waitedOn) == 1; }));
    std::this_thread::sleep_for(milliseconds(10)); // lets the second thread block on the monitor

    VmContext& vm = getVmContext();
    SuspendAllThreads(vm);
    const bool waiterStillWaiting = !waiterDone && monitorWaiterCount(waitedOn) == 1;
    const bool stillBlocked = !entered;
    ResumeAllThreads(vm);
    EXPECT_TRUE(waiterStillWaiting);
    EXPECT_TRUE(stillBlocked);

    notify(waitedOn, 1);
    release = true;
    holder.join();
    waiter.join();
    blocked.join();
    EXPECT_TRUE(entered);
}

// A synchronized method leaves its monitor on every way out, also on an early return with an
// exception left pending for the caller.
int32_t synchronizedMethod(Object* self, bool fail) {
    Synchronized sync(self);
    if (fail) {
        athrow(newThrowable(Cls::java_lang_IllegalStateException, nullptr));
        return 0;
    }
    return 1;
}

TEST_F(MonitorsTest, SynchronizedLeavesOnEveryExit) {
    Object* o = newPlainObject();
    EXPECT_EQ(synchronizedMethod(o, false), 1);
    EXPECT_FALSE(monitorHeldByCurrentThread(o));
    EXPECT_EQ(synchronizedMethod(o, true), 0);
    EXPECT_TRUE(exceptionPending(0));
    clearPendingException();
    EXPECT_FALSE(monitorHeldByCurrentThread(o));
    std::thread other([&] { EXPECT_EQ(synchronizedMethod(o, false), 1); });
    other.join();
}

TEST_F(MonitorsTest, SynchronizedStaticTakesNoLockAndSaysSoOnEntryAndExit) {
    MethodNameScope method("cGame::loadLevel");
    testing::internal::CaptureStdout();
    { SynchronizedStatic sync; }
    const std::string once = "static method's synchronization is still not implemented\n"
                             "stacktrace:\n"
                             "cGame::loadLevel\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), once + once);
    EXPECT_EQ(monitorTable().slotsInUse(), 0);
}

} // namespace
} // namespace kelvra
