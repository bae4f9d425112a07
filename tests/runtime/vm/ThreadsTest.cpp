// Stopping the world: parked and blocked threads, safe regions, and collections started on several
// threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "runtime/lang/Thread.h"
#include "runtime/vm/Monitors.h"
#include "runtime/vm/SafeRegion.h"
#include "runtime/vm/VmContext.h"
#include "tests/runtime/vm/GcTestSupport.h"

namespace kelvra {
namespace {

using test::checksum;
using test::GcNode;
using test::joinParked;
using test::newChain;
using test::newNode;

class ThreadsTest : public test::GcFixture {};

// Polls inside a SafeRegion, so the caller counts as parked and a collection started by another
// thread need not wait for it. Leaving the region on return may in turn wait for a running
// collection to end.
void waitFor(const std::atomic<bool>& flag) {
    SafeRegion waiting;
    while (!flag)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

enum class Stop { AtYield, BlockedInSafeRegion, OnContendedMonitor, InObjectWait };

// Shared by the test thread and its worker. The stop and monitor are set before the worker starts;
// ready goes from worker to test, release the other way. The id and sumAfter are not atomic and
// are read only after the join.
struct Hold {
    Stop stop;
    Object* monitor = nullptr;
    std::atomic<bool> ready{false};
    std::atomic<bool> release{false};
    std::mutex lock;
    std::condition_variable released;
    uint32_t id = 0;
    int64_t sumAfter = 0;
};

// The chain lives only in this frame of the worker's stack.
[[gnu::noinline]] void holdChain(Hold& hold) {
    GcNode* chain = newChain(1000);
    hold.id = currentThreadId();
    switch (hold.stop) {
    case Stop::AtYield:
        hold.ready = true;
        // Each yield is a safe point. A bare spin on release would never park, and the collection
        // would wait for this thread.
        while (!hold.release)
            java_lang_Thread::yield();
        break;
    case Stop::BlockedInSafeRegion: {
        hold.ready = true;
        // Declared before guard, so it is destroyed after it: the mutex is free again before the
        // thread leaves the region, where it may have to wait for a collection.
        SafeRegion blocked;
        std::unique_lock guard(hold.lock);
        hold.released.wait(guard, [&] { return hold.release.load(); });
        break;
    }
    case Stop::OnContendedMonitor:
        // The test thread holds the monitor until release.
        hold.ready = true;
        // Blocks until the test thread exits the monitor. Were ready raised after this call, the
        // two threads would wait for each other.
        MonitorEnter(hold.monitor);
        MonitorExit(hold.monitor);
        break;
    case Stop::InObjectWait:
        // Entered before ready is raised, so the test thread's own MonitorEnter succeeds only once
        // ObjectWait has given the monitor up, and its notification cannot come too early.
        MonitorEnter(hold.monitor);
        hold.ready = true;
        while (!hold.release)
            ObjectWait(hold.monitor, 0);
        MonitorExit(hold.monitor);
        break;
    }
    // Using chain after the stop keeps the pointer live in this frame across it, and the sum shows
    // whether the nodes are still intact.
    hold.sumAfter = checksum(chain);
}

class StoppedThreadTest : public ThreadsTest, public testing::WithParamInterface<Stop> {};

TEST_P(StoppedThreadTest, ObjectsOnlyOnAnotherThreadsStackSurviveACollectionStartedHere) {
    Hold hold;
    hold.stop = GetParam();
    hold.monitor = newNode(0);
    // Taken before the worker exists, so the worker is sure to find the monitor held.
    if (hold.stop == Stop::OnContendedMonitor) MonitorEnter(hold.monitor);
    std::thread worker([&] {
        registerCurrentThread();
        holdChain(hold);
        unregisterCurrentThread();
    });
    waitFor(hold.ready);
    if (hold.stop == Stop::OnContendedMonitor || hold.stop == Stop::InObjectWait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let it block

    // Captured until the worker has ended: its "is awake" line may come after the collections return.
    testing::internal::CaptureStdout();
    // The second collection checks that what survived one round also survives the next.
    collect();
    collect();
    EXPECT_EQ(GcNode::destroyed, 0);

    // Set before any wake-up below: a worker woken while release is still false would go back to
    // waiting.
    hold.release = true;
    if (hold.stop == Stop::OnContendedMonitor) MonitorExit(hold.monitor);
    if (hold.stop == Stop::InObjectWait) {
        MonitorEnter(hold.monitor);
        ObjectNotifyAll(hold.monitor);
        MonitorExit(hold.monitor);
    }
    {
        // With the lock held, the worker is either not yet testing release or already waiting, so
        // the notification cannot fall between its test and its sleep. For the other stops nobody
        // waits here.
        std::lock_guard guard(hold.lock);
        hold.released.notify_all();
    }
    joinParked(worker);
    const std::string output = testing::internal::GetCapturedStdout();
    // The high half is the 1000 nodes, the low half the sum of 0 to 999, which is 499500.
    EXPECT_EQ(hold.sumAfter, (int64_t{1000} << 32) + 999 * 1000 / 2);

    // Only a thread stopped in Thread.sleep/yield announces it.
    char suspending[96], awake[96];
    std::snprintf(suspending, sizeof suspending, "java_lang_Thread::sleep(): thread 0x%X suspending...\n",
                  hold.id);
    std::snprintf(awake, sizeof awake, "java_lang_Thread::sleep(): thread 0x%X is awake\n", hold.id);
    const bool announced =
        output.find(suspending) != std::string::npos && output.find(awake) != std::string::npos;
    // Comparing for equality checks both directions: a yielding worker must print both lines under
    // its own id, and a worker stopped in another way must not.
    EXPECT_EQ(announced, hold.stop == Stop::AtYield) << output;
}

std::string stopName(const testing::TestParamInfo<Stop>& info) {
    // Indexed by the enum's value, so the entries must keep the order of Stop; InObjectWait, for
    // example, is 3.
    static const char* const kNames[] = {"AtYield", "BlockedInSafeRegion", "OnContendedMonitor",
                                         "InObjectWait"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedThreadTest,
                         testing::Values(Stop::AtYield, Stop::BlockedInSafeRegion, Stop::OnContendedMonitor,
                                         Stop::InObjectWait),
                         stopName);

TEST_F(ThreadsTest, TwoThreadsCollectingAtOnceBothFinish) {
    constexpr int kRounds = 20;
    const uint64_t before = manager().collectionCount();
    std::atomic<int> waiting{2};
    auto collector = [&] {
        registerCurrentThread();
        // Start together; the spin yields, so it parks for the other's collection.
        --waiting;
        while (waiting > 0)
            java_lang_Thread::yield();
        for (int i = 0; i < kRounds; ++i) {
            test::newChain(10);
            ObjectManager::current()->gc(gcflags::kWhenFull);
        }
        unregisterCurrentThread();
    };
    std::thread first(collector), second(collector);
    // The test thread is registered too, so it must count as parked while it waits; a plain join
    // would hold up the workers' collections.
    joinParked(first);
    joinParked(second);
    // Two threads with 20 rounds each must give 40: a request made during the other thread's
    // collection is neither dropped nor merged into it.
    EXPECT_EQ(manager().collectionCount() - before, 2u * kRounds);
    EXPECT_FALSE(getVmContext().stopTheWorld);
}

TEST_F(ThreadsTest, OnlyTheOutermostSafeRegionParksAndUnknownThreadsAreLeftAlone) {
    ThreadSlot& slot = getVmContext().threads[currentThreadSlot()];
    EXPECT_FALSE(slot.parked);
    {
        SafeRegion outer;
        EXPECT_TRUE(slot.parked);
        {
            SafeRegion inner;
            EXPECT_TRUE(slot.parked);
        }
        // Leaving the inner region must not unpark the thread, since it is still inside the outer
        // one.
        EXPECT_TRUE(slot.parked);
    }
    EXPECT_FALSE(slot.parked);

    std::thread unknown([] {
        SafeRegion region;
        // A thread that never registered has no slot to mark, so the region must do nothing for
        // it. The count of 1 below shows that no slot was made on its behalf.
        EXPECT_EQ(currentThreadSlot(), -1);
    });
    joinParked(unknown);
    EXPECT_EQ(ThreadSlotCount(getVmContext()), 1);
}

TEST_F(ThreadsTest, LeavingASafeRegionWaitsForTheEndOfTheCollection) {
    std::atomic<bool> inside{false}, leave{false}, left{false};
    std::thread worker([&] {
        registerCurrentThread();
        {
            SafeRegion blocking;
            inside = true;
            while (!leave)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        left = true;
        unregisterCurrentThread();
    });
    waitFor(inside);
    VmContext& vm = getVmContext();
    // This thread plays the collector without collecting, which lets the test choose how long the
    // world stays stopped.
    SuspendAllThreads(vm);
    leave = true;
    // Gives the worker ample time to get out if the region failed to hold it. A region that does
    // hold it passes however slowly the threads are scheduled.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(left);
    ResumeAllThreads(vm);
    joinParked(worker);
    EXPECT_TRUE(left);
}

TEST_F(ThreadsTest, ASleepInsideASafeRegionKeepsTheThreadParked) {
    std::atomic<bool> inside{false}, sleep{false}, slept{false}, leave{false};
    std::atomic<bool> parkedAfterSleep{false};
    std::thread worker([&] {
        const int32_t slot = registerCurrentThread();
        {
            SafeRegion blocking;
            inside = true;
            while (!sleep)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            java_lang_Thread::sleep(1); // the world is stopped: it must neither wait nor unpark
            // Sampled before slept is raised and while the world is still stopped, so the test
            // reads the state the sleep left behind.
            parkedAfterSleep = getVmContext().threads[slot].parked;
            slept = true;
            while (!leave)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        unregisterCurrentThread();
    });
    waitFor(inside);
    VmContext& vm = getVmContext();
    SuspendAllThreads(vm);
    sleep = true;
    // Bounded to 2000 short sleeps, so a worker whose sleep waits for the world to resume fails
    // the check below instead of hanging the test.
    for (int i = 0; i < 2000 && !slept; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(slept);
    EXPECT_TRUE(parkedAfterSleep);
    ResumeAllThreads(vm);
    leave = true;
    joinParked(worker);
}

// A node whose destructor blocks briefly, as a destructor releasing a contended lock would.
class BlockingNode : public GcNode {
  public:
    void destroy() override {
        SafeRegion blocking;
        GcNode::destroy();
    }
};

// Kept out of line so that the only pointer to the node lived in a frame that is gone when the
// collection scans the stack.
[[gnu::noinline]] void dropBlockingNode() {
    newObject<BlockingNode>();
}

TEST_F(ThreadsTest, ASafeRegionOnTheCollectingThreadDoesNotWaitForItself) {
    dropBlockingNode();
    // Runs destroy() on this thread in the middle of its own collection. If leaving the region
    // waited for that collection to end, this call would never return.
    collect();
    EXPECT_EQ(GcNode::destroyed, 1);
}

TEST_F(ThreadsTest, ARegisteringThreadWaitsOutARunningCollection) {
    VmContext& vm = getVmContext();
    std::atomic<bool> registered{false};
    SuspendAllThreads(vm);
    std::thread late([&] {
        registerCurrentThread();
        registered = true;
        unregisterCurrentThread();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The world is still stopped, so registerCurrentThread() must not have returned yet.
    EXPECT_FALSE(registered);
    ResumeAllThreads(vm);
    joinParked(late);
    EXPECT_TRUE(registered);
}

uint64_t collectionEpoch() {
    VmContext& vm = getVmContext();
    std::lock_guard lock(vm.threadTableLock);
    return vm.collectionEpoch;
}

// The worker's only safe point is its allocation; collections run back to back from this thread. Each
// one must finish (without the safe point the first would wait for ever), and a parked worker must
// resume after each collection, not sit through the next one too.
TEST_F(ThreadsTest, AThreadAllocatingInATightLoopLetsEachCollectionThroughAndIsNeverHeldThroughTwo) {
    std::atomic<bool> started{false}, stop{false};
    std::atomic<uint64_t> allocations{0}, longestPark{0};
    std::thread worker([&] {
        registerCurrentThread();
        started = true;
        while (!stop) {
            // The two readings enclose only the allocation. A worker parked there through one
            // collection sees the epoch move by at most 1; a difference of 2 means it was held
            // through the next as well.
            const uint64_t before = collectionEpoch();
            void* block = allocDataBlock(16);
            const uint64_t after = collectionEpoch();
            freeDataBlock(block);
            if (after - before > longestPark) longestPark = after - before;
            ++allocations;
        }
        unregisterCurrentThread();
    });
    waitFor(started);
    constexpr uint64_t kCollections = 300;
    const uint64_t before = manager().collectionCount();
    for (uint64_t i = 0; i < kCollections; ++i)
        manager().gc(gcflags::kForced);
    EXPECT_EQ(manager().collectionCount() - before, kCollections);
    stop = true;
    joinParked(worker);
    // Shows that the worker made progress; without a single allocation the limit on longestPark
    // would hold trivially.
    EXPECT_GT(allocations, 0u);
    EXPECT_LE(longestPark, 1u) << "a parked thread stayed parked through back-to-back collections";
}

[[gnu::noinline]] void dropNode() {
    test::newNode(7);
}

// Without the top of a thread's stack nothing it holds can be found: it is not registered, and a
// collection it runs frees nothing.
TEST_F(ThreadsTest, AThreadWhoseStackTopIsUnknownIsRefusedAndItsCollectionFreesNothing) {
    dropNode();
    // The starting values are the opposite of what is expected, so a thread that failed to set
    // them could not pass.
    int32_t registered = 0;
    bool bound = true, slotFreed = false;
    testing::internal::CaptureStdout();
    setStackTopSource([]() -> uintptr_t { return 0; });
    std::thread unknown([&] {
        registered = registerCurrentThread();
        VmContext& vm = getVmContext();
        // Tries the second way in, allocating a slot and binding it by hand. The refused bind must
        // also give the slot back, leaving only the test thread's.
        const int32_t slot = ThreadSlotAlloc(vm, nullptr);
        bound = ThreadSlotBindCurrent(vm, slot);
        slotFreed = ThreadSlotCount(vm) == 1;
        ObjectManager::current()->gc(gcflags::kForced);
    });
    joinParked(unknown);
    setStackTopSource(nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(registered, -1);
    EXPECT_FALSE(bound);
    EXPECT_TRUE(slotFreed);
    EXPECT_EQ(GcNode::destroyed, 0);
    EXPECT_NE(out.find("registerCurrentThread(): the top of thread"), std::string::npos) << out;
    EXPECT_NE(out.find("ThreadSlotBindCurrent(): the top of thread"), std::string::npos) << out;
    EXPECT_NE(out.find("the top of the collecting thread's stack is unknown; nothing is freed"),
              std::string::npos)
        << out;
    // The same node goes once a thread with a known stack top collects, so it was garbage all
    // along and the earlier collection spared it only because of the unknown top.
    collect();
    EXPECT_EQ(GcNode::destroyed, 1);
}

} // namespace
} // namespace kelvra
