// Several threads build, check and drop linked structures while collections run back to back on
// other threads. Nothing a thread still holds may be freed, and what it dropped must go within a
// few collections (the stack scan is conservative, so a few stale words may keep a little alive).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/lang/Thread.h"
#include "runtime/vm/SafeRegion.h"
#include "runtime/vm/VirtualMemoryManager.h"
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

// Raw blocks of the data pool held by one worker, each with its owner slot registered, so that a
// compaction during a collection rewrites the slot; every byte of a block holds the block's tag.
struct HeldBlocks {
    static constexpr int kSlots = 48;
    void* block[kSlots] = {};
    size_t size[kSlots] = {};
    unsigned char tag[kSlots] = {};
};

bool intact(const HeldBlocks& held, int i) {
    const auto* bytes = static_cast<const unsigned char*>(held.block[i]);
    for (size_t b = 0; b < held.size[i]; ++b)
        if (bytes[b] != held.tag[i]) return false;
    return true;
}

void dropBlock(HeldBlocks& held, int i) {
    freeDataBlock(held.block[i]);
    held.block[i] = nullptr;
}

// Mostly sizes the kept blocks serve, some that only a best fit serves, a few past the kept lists'
// limit, and garbage objects that keep the collector busy.
[[gnu::noinline]] void poolWorker(Shared& shared, unsigned seed) {
    registerCurrentThread();
    std::mt19937 random(seed);
    HeldBlocks held;
    VirtualMemoryManager& dataPool = *memoryManagers().dataPool;
    for (int step = 0; !shared.stop; ++step) {
        const int i = static_cast<int>(random() % HeldBlocks::kSlots);
        if (held.block[i]) {
            if (!intact(held, i)) shared.failures++;
            dropBlock(held, i);
            continue;
        }
        const unsigned kind = random() % 100;
        const size_t size = kind < 70 ? 8 + random() % 120 : kind < 97 ? 200 + random() % 4000 : 9000;
        void* block = allocDataBlock(size);
        if (!block) {
            shared.failures++;
            continue;
        }
        held.block[i] = block;
        held.size[i] = size;
        held.tag[i] = static_cast<unsigned char>(seed * 16 + step);
        std::memset(block, held.tag[i], size);
        if (dataPool.contains(block)) setDataBlockOwner(block, &held.block[i]);
        if (step % 8 == 0) newChain(6, step);
        shared.rounds++;
    }
    for (int i = 0; i < HeldBlocks::kSlots; ++i) {
        if (!held.block[i]) continue;
        if (!intact(held, i)) shared.failures++;
        dropBlock(held, i);
    }
    unregisterCurrentThread();
}

// Workers allocate and free in the same pools, through their kept blocks and the pools' best fit, while
// collections run and the data pool compacts: no block changes under its holder, and the pools are
// whole afterwards with nothing left in use.
TEST_F(GcStressTest, WorkersShareThePoolsWhileCollectionsRun) {
    usePools(1 << 20, 512 << 10);
    VirtualMemoryManager& dataPool = *memoryManagers().dataPool;
    VirtualMemoryManager& objectPool = *memoryManagers().objectPool;
    const int32_t dataUsedBefore = dataPool.heapUsed();
    Shared shared;
    std::vector<std::thread> threads;
    for (unsigned seed = 1; seed <= 4; ++seed)
        threads.emplace_back(poolWorker, std::ref(shared), seed);
    threads.emplace_back(collector, std::ref(shared));
    {
        SafeRegion waiting;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        shared.stop = true;
        for (std::thread& thread : threads)
            thread.join();
    }
    EXPECT_EQ(shared.failures, 0);
    EXPECT_GT(shared.rounds, 1000);
    EXPECT_GT(manager().collectionCount(), 10u);
    std::string fault;
    EXPECT_TRUE(dataPool.checkIntegrity(&fault)) << fault;
    EXPECT_TRUE(objectPool.checkIntegrity(&fault)) << fault;
    EXPECT_EQ(dataPool.heapUsed(), dataUsedBefore);
    EXPECT_GE(dataPool.peakUsed(), dataPool.heapUsed());
}

} // namespace
} // namespace kelvra
