#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "runtime/vm/KeptBlocks.h"
#include "runtime/vm/RuntimeHooks.h"
#include "runtime/vm/VirtualMemoryManager.h"

namespace kelvra {
namespace {

using pool::kObjectHeaderSize;
using pool::kRelocatableHeaderSize;

// Keeps each test's collect hook from leaking into the next.
class VirtualMemoryManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedHooks_ = runtimeHooks();
        runtimeHooks().collect = nullptr;
    }
    void TearDown() override { runtimeHooks() = savedHooks_; }

    static void expectIntact(VirtualMemoryManager& pool) {
        std::string fault;
        EXPECT_TRUE(pool.checkIntegrity(&fault)) << fault;
    }

  private:
    RuntimeHooks savedHooks_;
};

// Size words of every block in address order (negative when used).
std::vector<int64_t> layoutOf(VirtualMemoryManager& pool) {
    std::vector<int64_t> sizes;
    pool.forEachBlock([&](void*, int64_t size, void*) { sizes.push_back(size); });
    return sizes;
}

char* blockOf(VirtualMemoryManager& pool, void* payload) {
    return static_cast<char*>(payload) - pool.headerSize();
}

// Tiles a pool of exactly the listed block sizes from its base (negative sizes stay used, positive
// ones are freed afterwards); returns every block's payload.
std::vector<char*> buildLayout(VirtualMemoryManager& pool, const std::vector<int64_t>& sizes) {
    std::vector<char*> payloads;
    for (int64_t size : sizes) {
        size_t length = static_cast<size_t>(size < 0 ? -size : size);
        payloads.push_back(static_cast<char*>(pool.Alloc(length - pool.headerSize())));
    }
    for (size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] > 0) pool.FreeFragment(payloads[i]);
    EXPECT_EQ(layoutOf(pool), sizes);
    return payloads;
}

// The block the address-ordered free-list walk picks: the smallest that fits, an exact fit at once,
// the first of equal sizes.
char* walkBestFit(VirtualMemoryManager& pool, size_t need) {
    char* best = nullptr;
    size_t bestSize = 0;
    bool exact = false;
    pool.forEachFreeBlock([&](void* block, size_t size) {
        if (exact || size < need || (best && size >= bestSize)) return;
        best = static_cast<char*>(block);
        bestSize = size;
        exact = size == need;
    });
    return best;
}

TEST_F(VirtualMemoryManagerTest, SmallestBlocksAndRounding) {
    struct Case {
        bool relocatable;
        size_t request;
        int64_t blockSize;
    };
    const Case cases[] = {
        {false, 1, 24}, {false, 16, 24}, {false, 17, 32}, {false, 0, 24},
        {true, 1, 24},  {true, 8, 24},   {true, 9, 32},   {true, 100, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "relocatable " << c.relocatable << " request " << c.request);
        VirtualMemoryManager pool(1024, c.relocatable);
        void* payload = pool.Alloc(c.request);
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(payload) % pool::kUnit, 0u);
        EXPECT_EQ(layoutOf(pool).front(), -c.blockSize);
        EXPECT_EQ(pool.payloadSize(payload), static_cast<size_t>(c.blockSize) - pool.headerSize());
        EXPECT_EQ(pool.heapUsed(), c.blockSize);
        EXPECT_EQ(pool.blockCount(), 2);
        expectIntact(pool);
    }
}

TEST_F(VirtualMemoryManagerTest, SmallLeftoverIsHandedOutWithTheBlock) {
    // A 200-byte free block between two used ones; the request leaves header + 32 or 8 more.
    for (bool relocatable : {false, true}) {
        size_t header = relocatable ? kRelocatableHeaderSize : kObjectHeaderSize;
        for (size_t extra : {size_t{0}, pool::kUnit}) {
            SCOPED_TRACE(testing::Message() << "relocatable " << relocatable << " extra " << extra);
            VirtualMemoryManager pool(1024, relocatable);
            auto payloads = buildLayout(pool, {-40, 200, -784});
            size_t leftover = header + pool::kUnsplitSlack + extra;
            size_t need = 200 - leftover;
            void* got = pool.Alloc(need - header);
            EXPECT_EQ(got, payloads[1]);
            if (extra == 0) {
                EXPECT_EQ(layoutOf(pool), (std::vector<int64_t>{-40, -200, -784}));
                EXPECT_EQ(pool.freeCount(), 0);
                EXPECT_EQ(pool.payloadSize(got), 200 - header);
            } else {
                EXPECT_EQ(layoutOf(pool),
                          (std::vector<int64_t>{-40, -int64_t(need), int64_t(leftover), -784}));
                EXPECT_EQ(pool.freeCount(), 1);
            }
            expectIntact(pool);
        }
    }
}

TEST_F(VirtualMemoryManagerTest, BestFitTakesTheSmallestAndTheLowestOfEqualSizes) {
    VirtualMemoryManager pool(1024, false);
    auto payloads = buildLayout(pool, {64, -24, 48, -24, 48, -24, 96, -696});
    EXPECT_EQ(pool.Alloc(48 - kObjectHeaderSize), payloads[2]); // exact, first of two
    EXPECT_EQ(pool.Alloc(48 - kObjectHeaderSize), payloads[4]);
    EXPECT_EQ(pool.Alloc(56 - kObjectHeaderSize), payloads[0]); // 64 beats 96
    EXPECT_EQ(pool.Alloc(56 - kObjectHeaderSize), payloads[6]);
    expectIntact(pool);
}

// Random traffic against the walk's choice, with every payload's contents checked on release. The
// second mix also keeps many free blocks above the size index's exact bins.
TEST_F(VirtualMemoryManagerTest, RandomTrafficMatchesTheFreeListWalk) {
    struct Mix {
        size_t poolSize;
        size_t largestRequest;
        size_t commonRequest; // most requests are at most this; few sizes make bins of many blocks
    };
    for (bool relocatable : {false, true}) {
        for (Mix mix : {Mix{64 * 1024, 2000, 120}, Mix{1024 * 1024, 40000, 120}, Mix{64 * 1024, 2000, 24}}) {
            SCOPED_TRACE(testing::Message() << (relocatable ? "data pool " : "object pool ")
                                            << mix.largestRequest << " " << mix.commonRequest);
            VirtualMemoryManager pool(mix.poolSize, relocatable);
            expectIntact(pool);
            std::mt19937 random(1234);
            struct Live {
                unsigned char* payload;
                size_t size;
                unsigned char fill;
            };
            std::vector<Live> live;
            for (int step = 0; step < 4000; ++step) {
                bool allocate = live.empty() || random() % 100 < 55;
                if (allocate) {
                    size_t request =
                        1 + random() % (random() % 8 == 0 ? mix.largestRequest : mix.commonRequest);
                    char* expected = walkBestFit(pool, pool.blockSizeFor(request));
                    if (!expected) continue;
                    auto* payload = static_cast<unsigned char*>(pool.Alloc(request));
                    ASSERT_EQ(reinterpret_cast<char*>(payload), expected + pool.headerSize())
                        << "step " << step;
                    auto fill = static_cast<unsigned char>(step);
                    std::memset(payload, fill, request);
                    live.push_back({payload, request, fill});
                } else {
                    size_t index = random() % live.size();
                    Live victim = live[index];
                    for (size_t i = 0; i < victim.size; ++i)
                        ASSERT_EQ(victim.payload[i], victim.fill) << "step " << step;
                    ASSERT_EQ(pool.FreeFragment(victim.payload), 1);
                    live[index] = live.back();
                    live.pop_back();
                }
                if (step % 16 == 0) expectIntact(pool);
            }
            EXPECT_GE(pool.peakUsed(), pool.heapUsed());
            for (const Live& l : live)
                pool.FreeFragment(l.payload);
            EXPECT_EQ(layoutOf(pool), std::vector<int64_t>{int64_t(mix.poolSize)});
            EXPECT_EQ(pool.heapUsed(), 0);
            expectIntact(pool);
        }
    }
}

TEST_F(VirtualMemoryManagerTest, FreedNeighboursMerge) {
    // Blocks A B C D of 40 bytes and the free rest; freeing in each order.
    struct Case {
        std::vector<int> frees;
        std::vector<int64_t> layout;
    };
    const Case cases[] = {
        {{0, 1}, {80, -40, -40, 864}},   {{1, 0}, {80, -40, -40, 864}}, {{0, 2, 1}, {120, -40, 864}},
        {{2}, {-40, -40, 40, -40, 864}}, {{3}, {-40, -40, -40, 904}},   {{3, 1, 0, 2}, {1024}},
    };
    for (const Case& c : cases) {
        VirtualMemoryManager pool(1024, false);
        std::vector<void*> blocks;
        for (int i = 0; i < 4; ++i)
            blocks.push_back(pool.Alloc(32));
        for (int index : c.frees)
            EXPECT_EQ(pool.FreeFragment(blocks[index]), 1);
        EXPECT_EQ(layoutOf(pool), c.layout);
        EXPECT_EQ(pool.blockCount(), static_cast<int32_t>(c.layout.size()));
        expectIntact(pool);
    }
}

// A freed small block is kept whole and goes to the next request of its size, the latest first, even
// where a lower free block of the size exists. While kept it is no used block and counts as no used
// bytes; everything that walks or counts sees it merged.
TEST_F(VirtualMemoryManagerTest, AFreedBlockIsKeptForTheNextRequestOfItsSize) {
    for (bool relocatable : {false, true}) {
        SCOPED_TRACE(relocatable ? "data pool" : "object pool");
        VirtualMemoryManager pool(4096, relocatable);
        char* a = static_cast<char*>(pool.Alloc(32));
        pool.Alloc(32);
        char* c = static_cast<char*>(pool.Alloc(32));
        pool.Alloc(32);
        int used = pool.heapUsed();
        const int blockSize = static_cast<int>(pool.blockSizeFor(32));
        void* owner = c;
        pool.setFragmentRelocPointer(c, &owner);
        ASSERT_EQ(pool.FreeFragment(a), 1);
        ASSERT_EQ(pool.FreeFragment(c), 1);
        EXPECT_EQ(pool.heapUsed(), used - 2 * blockSize);
        expectIntact(pool);

        EXPECT_EQ(pool.Alloc(32), c);
        void* ownerWord;
        std::memcpy(&ownerWord, c - pool.headerSize() + pool::kWordSize, sizeof ownerWord);
        // Compaction must not write through the owner the block had before.
        if (relocatable) {
            EXPECT_EQ(ownerWord, nullptr);
        }
        EXPECT_EQ(pool.heapUsed(), used - blockSize);
        EXPECT_EQ(pool.payloadSize(a), 0u);
        testing::internal::CaptureStdout();
        EXPECT_EQ(pool.FreeFragment(a), -1);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("not a used block"), std::string::npos);
        expectIntact(pool);

        const int64_t merged = blockSize;
        EXPECT_EQ(layoutOf(pool),
                  (std::vector<int64_t>{merged, -merged, -merged, -merged, int64_t(4096) - 4 * merged}));
        EXPECT_EQ(pool.freeCount(), 2);
        expectIntact(pool);
    }
}

// One thread's traffic in a shared pool: while it holds fewer than maxLive payloads it allocates with
// a chance of allocPercent (always when it holds none), otherwise it frees a held payload after
// checking its bytes; at the end it frees the rest. Each fault found counts.
void churn(VirtualMemoryManager& pool, unsigned seed, unsigned allocPercent, size_t maxLive,
           size_t (*request)(std::mt19937&), std::atomic<int>& faults) {
    std::mt19937 random(seed);
    std::vector<std::pair<unsigned char*, size_t>> live;
    const auto fill = static_cast<unsigned char>(seed);
    for (int step = 0; step < 20000; ++step) {
        if (live.empty() || (live.size() < maxLive && random() % 100 < allocPercent)) {
            size_t size = request(random);
            auto* payload = static_cast<unsigned char*>(pool.Alloc(size));
            if (!payload) continue;
            std::memset(payload, fill, size);
            live.emplace_back(payload, size);
        } else {
            size_t index = random() % live.size();
            auto [payload, size] = live[index];
            for (size_t i = 0; i < size; ++i)
                if (payload[i] != fill) ++faults;
            if (pool.FreeFragment(payload) != 1) ++faults;
            live[index] = live.back();
            live.pop_back();
        }
    }
    for (auto [payload, size] : live)
        pool.FreeFragment(payload);
}

// Several threads allocating and freeing in one pool, each checking its payloads' contents.
TEST_F(VirtualMemoryManagerTest, ThreadsShareAPool) {
    VirtualMemoryManager pool(1 << 20, false);
    std::vector<std::thread> threads;
    std::atomic<int> faults{0};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        threads.emplace_back([&pool, &faults, seed] {
            churn(
                pool, seed, 52, SIZE_MAX,
                [](std::mt19937& random) -> size_t {
                    return 1 + random() % (random() % 16 == 0 ? 3000 : 100);
                },
                faults);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(faults.load(), 0);
    expectIntact(pool);
    EXPECT_EQ(pool.heapUsed(), 0);
    EXPECT_EQ(layoutOf(pool), std::vector<int64_t>{1 << 20});
}

// More threads than kept slots, so that some share one, free and take small blocks of a few sizes
// (mostly kept blocks) and now and then a large one, while another thread keeps walking and counting
// the pool, which merges every slot's kept blocks back while their threads run.
TEST_F(VirtualMemoryManagerTest, KeptSlotsHoldUpUnderSharingAndWalks) {
    VirtualMemoryManager pool(1 << 20, false);
    std::atomic<bool> stop{false};
    std::atomic<int> faults{0}, walks{0};
    std::vector<std::thread> threads;
    for (unsigned seed = 1; seed <= 2 * pool::kKeptSlots; ++seed) {
        threads.emplace_back([&, seed] {
            churn(
                pool, seed, 50, 16,
                [](std::mt19937& random) -> size_t {
                    return random() % 64 == 0 ? 10000 : 8 * (1 + random() % 6);
                },
                faults);
        });
    }
    std::thread walker([&] {
        while (!stop) {
            // Blocks tile the pool with sane sizes while their neighbours are kept and taken.
            size_t covered = 0;
            pool.forEachBlock([&](void*, int64_t size, void*) {
                size_t length = static_cast<size_t>(size < 0 ? -size : size);
                if (length < pool::kMinBlockSize || length % pool::kUnit != 0) ++faults;
                covered += length;
            });
            if (covered != pool.heapSize()) ++faults;
            if (pool.freeCount() < 1) ++faults;
            ++walks;
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    stop = true;
    walker.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_GT(walks.load(), 0);
    expectIntact(pool);
    EXPECT_EQ(pool.heapUsed(), 0);
    EXPECT_EQ(layoutOf(pool), std::vector<int64_t>{1 << 20});
}

TEST_F(VirtualMemoryManagerTest, FreeingForeignAndStalePointers) {
    VirtualMemoryManager pool(1024, true);
    int outside = 0;
    EXPECT_EQ(pool.FreeFragment(&outside), 0);
    EXPECT_EQ(pool.payloadSize(&outside), 0u);

    char* a = static_cast<char*>(pool.Alloc(40));
    pool.Alloc(40);
    ASSERT_EQ(pool.FreeFragment(a), 1);
    auto before = layoutOf(pool);
    for (void* stale : {static_cast<void*>(a), static_cast<void*>(a + 8), static_cast<void*>(a + 3)}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(pool.FreeFragment(stale), -1);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("not a used block"), std::string::npos);
    }
    EXPECT_EQ(layoutOf(pool), before);
    expectIntact(pool);
}

TEST_F(VirtualMemoryManagerTest, RequestsThatCannotBeMet) {
    struct Case {
        size_t request;
        const char* message;
    };
    const Case cases[] = {
        {2000, "totalFragmentSizeNeeded=2008 m_heapUsed=24 m_heapSize=1024\n"},
        {SIZE_MAX, "totalFragmentSizeNeeded=2147483647 m_heapUsed=24 m_heapSize=1024\n"},
    };
    for (const Case& c : cases) {
        VirtualMemoryManager pool(1024, false);
        pool.Alloc(1);
        testing::internal::CaptureStdout();
        EXPECT_EQ(pool.Alloc(c.request), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        expectIntact(pool);
    }
}

struct CollectRecord {
    static inline std::vector<int> flags;
    static inline VirtualMemoryManager* pool = nullptr;
    static inline void* toFree = nullptr;
    static inline bool lockWasFree = false;
    static void hook(int f) {
        flags.push_back(f);
        // Another thread must be able to take the pool's lock while the collector runs.
        std::thread probe([] {
            lockWasFree = pool->mutex().try_lock();
            if (lockWasFree) pool->mutex().unlock();
        });
        probe.join();
        if (toFree) pool->FreeFragment(toFree);
    }
};

TEST_F(VirtualMemoryManagerTest, FullPoolAsksForACollectionWithFlags9ThenRetries) {
    for (bool collectionFrees : {true, false}) {
        SCOPED_TRACE(collectionFrees ? "collection frees a block" : "collection frees nothing");
        VirtualMemoryManager pool(1024, false);
        auto payloads = buildLayout(pool, {-512, -512});
        CollectRecord::flags.clear();
        CollectRecord::pool = &pool;
        CollectRecord::toFree = collectionFrees ? payloads[0] : nullptr;
        CollectRecord::lockWasFree = false;
        runtimeHooks().collect = CollectRecord::hook;

        testing::internal::CaptureStdout();
        void* got = pool.Alloc(100);
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(CollectRecord::flags, std::vector<int>{9});
        EXPECT_TRUE(CollectRecord::lockWasFree);
        if (collectionFrees) {
            EXPECT_EQ(got, payloads[0]);
            EXPECT_EQ(output, "");
        } else {
            EXPECT_EQ(got, nullptr);
            EXPECT_EQ(output, "totalFragmentSizeNeeded=112 m_heapUsed=1024 m_heapSize=1024\n");
        }
        expectIntact(pool);
    }
}

// Blocks of the data pool with owners, each filled with its own byte.
struct OwnedBlocks {
    std::vector<void*> owners;
    std::vector<size_t> lengths;

    OwnedBlocks(VirtualMemoryManager& pool, const std::vector<char*>& payloads) : owners(payloads.size()) {
        for (size_t i = 0; i < payloads.size(); ++i) {
            size_t length = pool.payloadSize(payloads[i]);
            lengths.push_back(length);
            if (length == 0) continue; // free
            owners[i] = payloads[i];
            pool.setFragmentRelocPointer(payloads[i], &owners[i]);
            std::memset(payloads[i], int(0x40 + i), length);
        }
    }
    void expectContents(VirtualMemoryManager& pool) const {
        for (size_t i = 0; i < owners.size(); ++i) {
            if (!owners[i]) continue;
            SCOPED_TRACE(testing::Message() << "block " << i);
            ASSERT_TRUE(pool.contains(owners[i]));
            ASSERT_GE(pool.payloadSize(owners[i]), lengths[i]);
            auto* bytes = static_cast<unsigned char*>(owners[i]);
            for (size_t b = 0; b < lengths[i]; ++b)
                ASSERT_EQ(bytes[b], static_cast<unsigned char>(0x40 + i));
        }
    }
};

TEST_F(VirtualMemoryManagerTest, Pass1ClosesTheBestGapBetweenTwoFreeBlocks) {
    VirtualMemoryManager pool(1024, true);
    // (F, N) gains 48 + 64 - 40 and D can take the gap; (N, D) has no destination for its 80 bytes.
    auto payloads = buildLayout(pool, {48, -40, 64, -80, 48, -744});
    OwnedBlocks blocks(pool, payloads);
    void* result = pool.Defragment(152);
    EXPECT_EQ(result, blockOf(pool, payloads[0]));
    // The gap went into D whole; its last block covers D's 8 spare bytes.
    EXPECT_EQ(layoutOf(pool), (std::vector<int64_t>{152, -80, -48, -744}));
    EXPECT_EQ(blocks.owners[1], payloads[4]);
    blocks.expectContents(pool);
    expectIntact(pool);

    // Only one free block now: no pair qualifies.
    EXPECT_EQ(pool.Defragment(400), nullptr);

    // Two pairs gain the same and each can move its gap into the other's free block: the first wins.
    VirtualMemoryManager tie(1024, true);
    auto tied = buildLayout(tie, {48, -40, 48, -40, 48, -800});
    EXPECT_EQ(tie.Defragment(136), blockOf(tie, tied[0]));
    expectIntact(tie);
}

// A block carved from a free block that had a free predecessor still holds that link in its owner
// word; compaction would write through it.
TEST_F(VirtualMemoryManagerTest, AFreshDataBlockHasNoOwner) {
    VirtualMemoryManager pool(1024, true);
    void* first = pool.Alloc(32);
    pool.Alloc(24);
    pool.FreeFragment(first); // the rest of the pool now has a free predecessor
    char* fresh = static_cast<char*>(pool.Alloc(100));
    void* owner;
    std::memcpy(&owner, fresh - kRelocatableHeaderSize + pool::kWordSize, sizeof owner);
    EXPECT_EQ(owner, nullptr);
}

TEST_F(VirtualMemoryManagerTest, Pass2GrowsTheLargestFreeBlock) {
    VirtualMemoryManager pool(880, true);
    // The pair (G, D) has a 640-byte gap that no other block can take, so pass 1 finds nothing.
    auto payloads = buildLayout(pool, {96, -40, -600, 48, -96});
    OwnedBlocks blocks(pool, payloads);
    EXPECT_EQ(pool.Defragment(136), nullptr);
    EXPECT_EQ(layoutOf(pool), (std::vector<int64_t>{96, -40, -600, 48, -96}));

    EXPECT_EQ(pool.DefragmentGrow(200), nullptr); // grows to 136, then the 600 bytes have nowhere to go
    EXPECT_EQ(layoutOf(pool), (std::vector<int64_t>{136, -600, -48, -96}));
    EXPECT_EQ(blocks.owners[1], payloads[3]);
    blocks.expectContents(pool);
    expectIntact(pool);

    // A free block that starts within need bytes of the end ends the search, though it is larger.
    VirtualMemoryManager nearEnd(520, true);
    auto near = buildLayout(nearEnd, {160, -40, -40, -104, 176});
    EXPECT_EQ(nearEnd.DefragmentGrow(240), blockOf(nearEnd, near[0]));
    expectIntact(nearEnd);

    // Of two equal candidates the earlier grows.
    VirtualMemoryManager tie(904, true);
    auto tied = buildLayout(tie, {64, -40, -600, 64, -40, -96});
    EXPECT_EQ(tie.DefragmentGrow(104), blockOf(tie, tied[0]));
    expectIntact(tie);

    VirtualMemoryManager objects(1024, false);
    buildLayout(objects, {96, -40, 48, -840});
    EXPECT_EQ(objects.DefragmentGrow(136), nullptr); // objects never move
    EXPECT_EQ(objects.Defragment(136), nullptr);
}

TEST_F(VirtualMemoryManagerTest, DataPoolCompactsOnlyWhenTheFreeBytesCanSuffice) {
    struct Case {
        size_t need;
        bool succeeds;
    };
    // Used bytes are 736 of 880: 136 more fit once compacted; with 144, used + need reaches the size.
    for (Case c : {Case{136, true}, Case{144, false}}) {
        SCOPED_TRACE(testing::Message() << "need " << c.need);
        VirtualMemoryManager pool(880, true);
        auto payloads = buildLayout(pool, {96, -40, -600, 48, -96});
        OwnedBlocks blocks(pool, payloads);
        testing::internal::CaptureStdout();
        void* got = pool.Alloc(c.need - kRelocatableHeaderSize);
        std::string output = testing::internal::GetCapturedStdout();
        if (c.succeeds) {
            EXPECT_EQ(got, payloads[0]);
            EXPECT_EQ(output, "");
            EXPECT_EQ(blocks.owners[1], payloads[3]);
        } else {
            EXPECT_EQ(got, nullptr);
            EXPECT_EQ(output, "totalFragmentSizeNeeded=144 m_heapUsed=736 m_heapSize=880\n");
            EXPECT_EQ(layoutOf(pool), (std::vector<int64_t>{96, -40, -600, 48, -96}));
        }
        blocks.expectContents(pool);
        expectIntact(pool);
    }
}

TEST_F(VirtualMemoryManagerTest, FragmentedDataPoolCompactsForALargeRequest) {
    VirtualMemoryManager pool(16 * 1024, true);
    std::vector<char*> payloads;
    while (walkBestFit(pool, 80))
        payloads.push_back(static_cast<char*>(pool.Alloc(64)));
    for (size_t i = 0; i < payloads.size(); i += 2)
        pool.FreeFragment(payloads[i]);
    // Holes of 80 bytes between used blocks of 80: no free block holds 1000 bytes.
    OwnedBlocks blocks(pool, payloads);
    ASSERT_EQ(walkBestFit(pool, pool.blockSizeFor(1000)), nullptr);
    testing::internal::CaptureStdout();
    void* big = pool.Alloc(1000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(big, nullptr);
    std::memset(big, 0xEE, 1000);
    blocks.expectContents(pool);
    expectIntact(pool);
}

// Kept blocks merge back a few at a time past their bound, and all whenever keeping them could change
// what the pool can do: for a request no free block meets, after a collection, and before compaction.
TEST_F(VirtualMemoryManagerTest, KeptBlocksMergeBackBeforeTheyCouldFailARequest) {
    static VirtualMemoryManager* collecting;
    static std::vector<char*> freedByCollection;
    static int collections;
    enum class Trigger { Bound, UnmetRequest, Collection, Compaction };
    for (Trigger trigger :
         {Trigger::Bound, Trigger::UnmetRequest, Trigger::Collection, Trigger::Compaction}) {
        SCOPED_TRACE(testing::Message() << "trigger " << static_cast<int>(trigger));
        collections = 0;
        runtimeHooks().collect = [](int) {
            ++collections;
            for (char* payload : freedByCollection)
                collecting->FreeFragment(payload);
        };
        testing::internal::CaptureStdout();
        if (trigger == Trigger::Compaction) {
            // Pass 1's choice on the blocks freed: (A, C) gains most and the gap B moves into E.
            VirtualMemoryManager pool(4096, true);
            auto payloads = buildLayout(pool, {-48, -40, -64, -80, -48, -3816});
            for (size_t i : {0, 2, 4})
                pool.FreeFragment(payloads[i]);
            OwnedBlocks blocks(pool, payloads);
            EXPECT_EQ(pool.Defragment(152), blockOf(pool, payloads[0]));
            EXPECT_EQ(layoutOf(pool), (std::vector<int64_t>{152, -80, -48, -3816}));
            blocks.expectContents(pool);
            expectIntact(pool);
        } else {
            // 1024 bytes keep at most 128 bytes of blocks; four 40-byte blocks and the rest used.
            VirtualMemoryManager pool(1024, false);
            auto payloads = buildLayout(pool, {-40, -40, -40, -40, -864});
            collecting = &pool;
            freedByCollection.clear();
            if (trigger == Trigger::Bound) {
                for (char* payload : payloads)
                    if (payload != payloads.back()) pool.FreeFragment(payload);
                // The fourth passed the bound: the newest kept block merged back to make room for it.
                for (size_t i : {3, 1, 0, 2})
                    EXPECT_EQ(pool.Alloc(32), payloads[i]);
            } else {
                if (trigger == Trigger::UnmetRequest) {
                    pool.FreeFragment(payloads[0]);
                    pool.FreeFragment(payloads[1]);
                } else {
                    freedByCollection = {payloads[0], payloads[1]};
                }
                EXPECT_EQ(pool.Alloc(72), payloads[0]);
                EXPECT_EQ(collections, trigger == Trigger::Collection ? 1 : 0);
            }
            expectIntact(pool);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

} // namespace
} // namespace kelvra
