// Several threads build, check and drop linked structures while collections run back to back on
// other threads. Nothing a thread still holds may be freed, and what it dropped must go within a
// few collections (the stack scan is conservative, so a few stale words may keep a little alive).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "runtime/lang/Thread.h"
#include "runtime/vm/SafeRegion.h"
#include "tests/runtime/vm/GcTestSupport.h"

namespace kelvra {
namespace {

using test::checksum;
using test::GcNode;
using test::newChain;
using test::newNode;

constexpr int kBuilders = 4;
constexpr int kCollectors = 2;
constexpr auto kDuration = std::chrono::milliseconds(2500);
constexpr int kKept = 8;

class GcStressTest : public test::GcFixture {};

struct Shared {
    std::atomic<bool> stop{false};
    std::atomic<int64_t> failures{0};
    std::atomic<int64_t> rounds{0};
    std::atomic<int64_t> built{0};
};

// One round: replace one kept structure (a chain with a second chain hanging off its head, plus a
// short-lived one that is dropped at once), then check every kept structure.
[[gnu::noinline]] void buildRound(GcNode* (&kept)[kKept], int64_t (&sums)[kKept], int round, Shared& shared) {
    const int slot = round % kKept;
    const int32_t length = 20 + round % 50;
    GcNode* head = newChain(length, round);
    GcNode* side = newChain(length / 2, -round);
    newChain(30, round); // garbage as soon as it is made
    if (!head || !side) {
        shared.failures++;
        return;
    }
    head->other = side;
    side->other = head; // a cycle between the two
    kept[slot] = head;
    sums[slot] = checksum(head) * 31 + checksum(side);
    shared.built += length + length / 2 + 30;
    for (int i = 0; i < kKept; ++i) {
        if (!kept[i]) continue;
        auto* second = static_cast<GcNode*>(kept[i]->other);
        if (checksum(kept[i]) * 31 + checksum(second) != sums[i]) shared.failures++;
    }
}

[[gnu::noinline]] void builder(Shared& shared) {
    registerCurrentThread();
    GcNode* kept[kKept] = {};
    int64_t sums[kKept] = {};
    for (int round = 0; !shared.stop; ++round) {
        buildRound(kept, sums, round, shared);
        shared.rounds++;
        java_lang_Thread::yield();
    }
    unregisterCurrentThread();
}

void collector(Shared& shared) {
    registerCurrentThread();
    while (!shared.stop) {
        ObjectManager::current()->gc(gcflags::kWhenFull);
        java_lang_Thread::sleep(1);
    }
    unregisterCurrentThread();
}

TEST_F(GcStressTest, BuildersKeepTheirStructuresWhileCollectionsRun) {
    usePools(4 << 20, 1 << 20);
    Shared shared;
    std::vector<std::thread> threads;
    for (int i = 0; i < kBuilders; ++i)
        threads.emplace_back(builder, std::ref(shared));
    for (int i = 0; i < kCollectors; ++i)
        threads.emplace_back(collector, std::ref(shared));
    {
        SafeRegion waiting;
        std::this_thread::sleep_for(kDuration);
        shared.stop = true;
        for (std::thread& thread : threads)
            thread.join();
    }
    EXPECT_EQ(shared.failures, 0);
    EXPECT_GT(shared.rounds, 100);
    EXPECT_GT(manager().collectionCount(), 10u);

    // Every builder's frames have returned: all it built is garbage now.
    for (int i = 0; i < 3; ++i)
        collect();
    const int64_t survivors = manager().objectCount();
    EXPECT_LE(survivors, 200) << "of " << shared.built << " built";
    EXPECT_EQ(GcNode::destroyed + survivors, shared.built);
}

} // namespace
} // namespace kelvra
