/*
 * Checks a first-party heap that carves blocks out of one fixed buffer and keeps the free ones in
 * a doubly linked list in address order. Each block is a header followed by its payload, so
 * expected offsets and sizes are sums of header sizes and rounded requests. Tests record the
 * buffer start from head() before the first allocation, since the head changes afterwards. Most
 * layout checks compare the complete free list, which also exposes a missed merge or a broken
 * link.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/platform/Debug.h"
#include "runtime/vm/CMemory.h"
#include "runtime/vm/RuntimeHooks.h"

namespace kelvra {
namespace {

constexpr size_t kHeader = CMemory::kHeaderSize;

// The free list as (offset from the buffer, payload size) pairs, checked against its back links.
std::vector<std::pair<size_t, size_t>> freeList(const CMemory& memory, const void* buffer) {
    std::vector<std::pair<size_t, size_t>> nodes;
    const CMemory::Node* previous = nullptr;
    memory.forEachFreeNode([&](const CMemory::Node* node) {
        EXPECT_EQ(node->pPrev, previous);
        previous = node;
        nodes.emplace_back(reinterpret_cast<const char*>(node) - static_cast<const char*>(buffer),
                           node->size);
    });
    // The tail must be the last node visited, or null when the list is empty.
    EXPECT_EQ(memory.tail(), previous);
    return nodes;
}

using Nodes = std::vector<std::pair<size_t, size_t>>;

// The hooks are global, so they are saved and put back around each test. The replacement prints a
// fixed line, which lets a test compare the whole diagnostic.
class CMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = runtimeHooks();
        runtimeHooks().printStackTrace = [] { DebugPrintf("<trace>\n"); };
    }
    void TearDown() override { runtimeHooks() = saved_; }

  private:
    RuntimeHooks saved_;
};

TEST_F(CMemoryTest, MallocRoundsToTheUnitSplitsAndZeroes) {
    CMemory memory(4096);
    const void* buffer = memory.head();
    // A new heap is a single free node that covers the buffer, less its own header.
    EXPECT_EQ(freeList(memory, buffer), (Nodes{{0, 4096 - kHeader}}));

    auto* a = static_cast<unsigned char*>(memory.Malloc(1));
    ASSERT_EQ(static_cast<const void*>(a - kHeader), buffer);
    EXPECT_EQ(CMemory::payloadSize(a), 8u);
    auto* b = static_cast<unsigned char*>(memory.Malloc(9));
    EXPECT_EQ(CMemory::payloadSize(b), 16u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % CMemory::kUnit, 0u);
    // Requests of 1 and 9 bytes become 8 and 16, or 24 in total. The free node thus starts after
    // two headers and 24 bytes, and its own header is the third one subtracted.
    EXPECT_EQ(freeList(memory, buffer), (Nodes{{2 * kHeader + 24, 4096 - 3 * kHeader - 24}}));

    // The payload is dirtied before it is freed, so the zeros read later must come from the second
    // Malloc.
    std::memset(b, 0xAA, 16);
    EXPECT_TRUE(memory.Free(b));
    auto* again = static_cast<unsigned char*>(memory.Malloc(16));
    ASSERT_EQ(again, b);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(again[i], 0);
}

TEST_F(CMemoryTest, NodeStaysWholeWhenLessThan257BytesWouldRemain) {
    // The remainder includes the header a new node would need. Asking for 344 of 600 leaves 256
    // and the caller gets all 600; asking for 336 leaves 264 and the node is split.
    for (size_t remainder : {size_t{256}, size_t{264}}) {
        SCOPED_TRACE(remainder);
        CMemory memory(2048);
        const void* buffer = memory.head();
        void* hole = memory.Malloc(600);
        // Without this block the freed hole would merge with the free space behind it and no
        // longer be 600 bytes.
        void* guard = memory.Malloc(8);
        ASSERT_NE(guard, nullptr);
        ASSERT_TRUE(memory.Free(hole));
        void* got = memory.Malloc(600 - remainder);
        ASSERT_EQ(got, hole);
        Nodes rest = freeList(memory, buffer);
        if (remainder == 256) {
            EXPECT_EQ(CMemory::payloadSize(got), 600u);
            EXPECT_EQ(rest.size(), 1u);
        } else {
            EXPECT_EQ(CMemory::payloadSize(got), 600 - remainder);
            ASSERT_EQ(rest.size(), 2u);
            EXPECT_EQ(rest[0], (std::pair<size_t, size_t>{kHeader + 600 - remainder, remainder - kHeader}));
        }
    }
}

TEST_F(CMemoryTest, FreeKeepsAddressOrderAndMergesInAnyOrder) {
    // Between them the orders make a freed block join a neighbour before it, after it, or on both
    // sides; in 0, 2, 1 the last free closes the gap between two nodes.
    for (std::vector<int> order : {std::vector<int>{0, 2, 1}, {2, 0, 1}, {1, 0, 2}, {1, 2, 0}}) {
        CMemory memory(1024);
        const void* buffer = memory.head();
        std::vector<void*> nodes;
        for (int i = 0; i < 3; ++i)
            nodes.push_back(memory.Malloc(32));
        void* guard = memory.Malloc(memory.head()->size); // the rest, whole
        ASSERT_NE(guard, nullptr);
        EXPECT_EQ(memory.head(), nullptr);
        for (int index : order)
            ASSERT_TRUE(memory.Free(nodes[index]));
        // One node must remain: three blocks of header plus 32, less the header that the merged
        // node keeps, since the two inner headers become payload.
        EXPECT_EQ(freeList(memory, buffer), (Nodes{{0, 3 * (kHeader + 32) - kHeader}}));
    }
}

TEST_F(CMemoryTest, BestFitPrefersTheSmallestThenTheLowest) {
    CMemory memory(4096);
    std::vector<void*> nodes;
    // The 8-byte blocks stay allocated and keep the freed 64, 40 and 40 byte holes apart.
    for (size_t size : {64, 8, 40, 8, 40, 8})
        nodes.push_back(memory.Malloc(size));
    for (int index : {0, 2, 4})
        memory.Free(nodes[index]);
    EXPECT_EQ(memory.Malloc(40), nodes[2]);
    // 33 rounds up to 40 and takes the second hole of that size. The next request, 48, fits
    // neither, so it gets the 64-byte hole ahead of the larger free space at the end.
    EXPECT_EQ(memory.Malloc(33), nodes[4]);
    EXPECT_EQ(memory.Malloc(48), nodes[0]);
}

TEST_F(CMemoryTest, FailuresAndDoubleFreesPrintTheirDiagnostics) {
    CMemory memory(1024);
    const void* buffer = memory.head();
    testing::internal::CaptureStdout();
    EXPECT_EQ(memory.Malloc(2000), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CMemory::Malloc\n<trace>\n");

    void* a = memory.Malloc(64);
    void* b = memory.Malloc(64);
    // Stays allocated so that the node merged from a and b does not also join the free tail.
    memory.Malloc(64);
    ASSERT_TRUE(memory.Free(a));
    ASSERT_TRUE(memory.Free(b)); // merged into a's node
    Nodes before = freeList(memory, buffer);
    struct Case {
        void* pointer;
        const char* output;
    };
    const Case cases[] = {
        {a, "<= m_pMemHead\n<trace>\n"},
        {b, "pNode->pPrev\n<trace>\n"}, // merged into the head, its old links remain
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(memory.Free(c.pointer));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    }
    int outside = 0;
    EXPECT_FALSE(memory.Free(&outside));
    EXPECT_FALSE(memory.Free(nullptr));
    // A rejected Free must leave the list as it was, including after a foreign address and a null
    // pointer.
    EXPECT_EQ(freeList(memory, buffer), before);
}

} // namespace
} // namespace kelvra
