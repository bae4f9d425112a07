/*
 * Checks where memory comes from and what state it is in, by exact addresses, byte counts and
 * captured output. Apart from the one that runs without pools and the one for the operator new
 * handler, the tests first create small pools of chosen sizes, then allocate, free and compare.
 * The pools and hooks are process-wide, so the fixture swaps them out around each test. Hook calls
 * are seen through a global list and a static counter. The pool sizes and request sizes are tuned
 * to each other, so changing one number usually means working out the others again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "runtime/vm/Allocation.h"
#include "runtime/vm/RuntimeHooks.h"
#include "runtime/vm/VirtualMemoryManager.h"

namespace kelvra {
namespace {

// At namespace scope because the hook that fills it is a lambda without captures. SetUp empties
// it.
std::vector<void*> registered;

// Sets the process-wide pools and hooks aside for each test and puts them back afterwards.
class AllocationTest : public ::testing::Test {
  protected:
    // The old hooks and pools are saved before anything is changed. Every test starts with no
    // pools and no collector, so a test that wants either sets it up itself.
    void SetUp() override {
        savedHooks_ = runtimeHooks();
        savedManagers_ = memoryManagers();
        memoryManagers() = MemoryManagers{};
        runtimeHooks().collect = nullptr;
        runtimeHooks().registerObject = [](void* block) { registered.push_back(block); };
        registered.clear();
    }
    // The test's own pools must go first: once the saved managers are back, destroying would hit
    // those instead.
    void TearDown() override {
        destroyMemoryManagers();
        memoryManagers() = savedManagers_;
        runtimeHooks() = savedHooks_;
    }

    // Usable only after the test has called createMemoryManagers, since SetUp leaves the managers
    // empty.
    static VirtualMemoryManager& objects() { return *memoryManagers().objectPool; }
    static VirtualMemoryManager& data() { return *memoryManagers().dataPool; }
    static bool allZero(const void* block, size_t size) {
        auto* bytes = static_cast<const unsigned char*>(block);
        for (size_t i = 0; i < size; ++i)
            if (bytes[i]) return false;
        return true;
    }

  private:
    RuntimeHooks savedHooks_;
    MemoryManagers savedManagers_;
};

TEST_F(AllocationTest, ObjectsComeZeroedFromTheirPoolAndOnlyPoolZeroIsRegistered) {
    createMemoryManagers(4096, 4096);
    // A block is filled with 0xAB and freed, so that the next request of the same size gets the
    // same address with old bytes in it. Without that, the zero check could pass on memory that
    // was never written.
    void* dirty = allocObject(48);
    std::memset(dirty, 0xAB, 48);
    freeDataBlock(dirty);
    registered.clear();

    void* object = allocObject(48);
    EXPECT_EQ(object, dirty);
    EXPECT_TRUE(objects().contains(object));
    EXPECT_TRUE(allZero(object, 48));
    EXPECT_EQ(registered, std::vector<void*>{object});

    // Pool 1 takes the object from the data pool and skips the registration hook, so the list
    // still holds one entry.
    void* unregistered = allocObject(48, 1);
    EXPECT_TRUE(data().contains(unregistered));
    EXPECT_TRUE(allZero(unregistered, 48));
    EXPECT_EQ(registered.size(), 1u);

    freeDataBlock(object);
    freeDataBlock(unregistered);
    freeDataBlock(nullptr);
    EXPECT_EQ(objects().heapUsed(), 0);
    EXPECT_EQ(data().heapUsed(), 0);
}

TEST_F(AllocationTest, FullObjectPoolGivesNull) {
    createMemoryManagers(1024, 4096);
    testing::internal::CaptureStdout();
    // 2000 bytes need 2008 in the pool, more than its 1024. The data pool would have room, but
    // pool 0 requests do not fall back to it or to the process heap.
    EXPECT_EQ(allocObject(2000), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "totalFragmentSizeNeeded=2008 m_heapUsed=0 m_heapSize=1024\n"
              "allocObject: the object pool cannot supply 2000 bytes\n");
    EXPECT_TRUE(registered.empty());
}

TEST_F(AllocationTest, DataBlocksFallBackToTheProcessHeap) {
    createMemoryManagers(1024, 1024);
    testing::internal::CaptureStdout();
    for (int flag : {-1, 1}) {
        void* block = flag < 0 ? allocDataBlock(3000) : allocObject(3000, flag);
        ASSERT_NE(block, nullptr);
        EXPECT_FALSE(data().contains(block));
        EXPECT_FALSE(objects().contains(block));
        EXPECT_TRUE(allZero(block, 3000));
        freeDataBlock(block); // to free(); the sanitizer reports anything else
    }
    // The report counts the block with its overhead: 3000 requested bytes become 3016.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("totalFragmentSizeNeeded=3016"), std::string::npos);
    EXPECT_TRUE(registered.empty());

    void* foreign = std::malloc(16);
    freeDataBlock(foreign);
    EXPECT_EQ(data().heapUsed(), 0);
}

// A data pool full of live data: a forced collection cannot help, so after one that made no room the
// failed requests go straight to the process heap until kBackOffBytes more have been asked.
TEST_F(AllocationTest, AFullDataPoolCollectsOnceThenFallsBackUntilEnoughHasBeenAsked) {
    // Static so that the captureless lambda can count in it, and set to 0 by hand because a static
    // keeps its value if the test is repeated.
    static int collections;
    collections = 0;
    runtimeHooks().collect = [](int) { ++collections; };
    createMemoryManagers(1024, 4096);
    // Payload plus header is exactly 4096, so this one live block leaves no room.
    void* live = allocDataBlock(4096 - pool::kRelocatableHeaderSize);
    ASSERT_TRUE(data().contains(live));

    constexpr size_t kRequest = 1000;
    const size_t need = data().blockSizeFor(kRequest);
    std::vector<void*> fallbacks;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 100; ++i)
        fallbacks.push_back(allocDataBlock(kRequest));
    EXPECT_EQ(collections, 1);
    // The first request collected; the asked bytes count from the one after it.
    size_t asked = 99 * need;
    // The upper bound ends the loop if a second collection never comes; the expectations below
    // then fail instead of the test hanging.
    while (collections == 1 && asked < 2 * pool::kBackOffBytes) {
        fallbacks.push_back(allocDataBlock(kRequest));
        asked += need;
    }
    EXPECT_EQ(collections, 2);
    // Together these two pin the moment: the request that collects is the one that brings the
    // asked bytes to kBackOffBytes, not an earlier or later one.
    EXPECT_GE(asked, pool::kBackOffBytes);
    EXPECT_LT(asked - need, pool::kBackOffBytes);
    const std::string out = testing::internal::GetCapturedStdout();
    size_t reports = 0;
    for (size_t at = out.find("totalFragmentSizeNeeded"); at != std::string::npos;
         at = out.find("totalFragmentSizeNeeded", at + 1))
        ++reports;
    EXPECT_EQ(reports, 2u) << "one report per collection that made no room";
    for (void* block : fallbacks) {
        EXPECT_FALSE(data().contains(block));
        freeDataBlock(block);
    }
    freeDataBlock(live);
}

TEST_F(AllocationTest, WithoutPoolsTheProcessHeapServes) {
    // With no pools even a pool 0 object comes from the process heap, zeroed but not registered. A
    // request for 0 bytes still gives a block.
    void* object = allocObject(40);
    void* block = allocDataBlock(0);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(allZero(object, 40));
    EXPECT_TRUE(registered.empty());
    setDataBlockOwner(block, &block); // nothing to record
    freeDataBlock(object);
    freeDataBlock(block);
}

TEST_F(AllocationTest, RegisteredOwnersFollowTheirBlocksWhenThePoolCompacts) {
    createMemoryManagers(4096, 880);
    // 96 free, 40 used (owned), 600 used, 48 free, 96 used: only moving the owned block makes room.
    std::vector<void*> blocks;
    // Each block is its request plus 16, and the five add up to 880. The later request for 120
    // needs 136, but the holes are 96 and 48. Moving the owned 40 into the hole of 48 joins its
    // old place to the 96, which gives exactly 136.
    for (size_t request : {80, 24, 584, 32, 80})
        blocks.push_back(allocDataBlock(request));
    freeDataBlock(blocks[0]);
    freeDataBlock(blocks[3]);
    void* owned = blocks[1];
    // The pool keeps the address of this variable and writes the block's new place into it, so the
    // variable must stay where it is while the block lives.
    setDataBlockOwner(owned, &owned);
    std::memcpy(owned, "sixteen chars!!", 16);
    int notInPool = 0;
    setDataBlockOwner(&notInPool, &owned); // ignored

    void* big = allocDataBlock(120);
    EXPECT_EQ(big, blocks[0]);
    EXPECT_EQ(owned, blocks[3]);
    EXPECT_STREQ(static_cast<char*>(owned), "sixteen chars!!");
    std::string fault;
    EXPECT_TRUE(data().checkIntegrity(&fault)) << fault;
}

TEST_F(AllocationTest, OutOfMemoryHandlerReportsAndThrows) {
    std::new_handler previous = std::get_new_handler();
    installOutOfMemoryHandler();
    std::new_handler handler = std::get_new_handler();
    // The previous handler goes back before any check, so a failed ASSERT cannot leave the
    // runtime's handler installed. The handler is then called directly, without using up memory.
    std::set_new_handler(previous);
    ASSERT_NE(handler, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_THROW(handler(), std::bad_alloc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Operator new failed: out of store.\n");
}

} // namespace
} // namespace kelvra
