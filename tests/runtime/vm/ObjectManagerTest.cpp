/*
 * Tests the garbage collector by building small object graphs, running collections and then
 * counting destructor calls or looking up disguised addresses. Graphs meant to survive hang from
 * file-level pointers registered as root slots; graphs meant to die are built in separate noinline
 * functions, so that the test's own frame holds no pointer to them. Other tests reach the
 * collector through the runtime hooks, or fill a small data pool until an allocation forces
 * collection and compaction. The dump and report tests recompute the expected output from the
 * pools, so nothing may allocate there between the output and the comparison.
 */
#include "runtime/vm/ObjectManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "host/Files.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Thread.h"
#include "runtime/lang/Throwable.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/VirtualMemoryManager.h"
#include "tests/runtime/vm/GcTestSupport.h"

namespace kelvra {
namespace {

using test::checksum;
using test::clearStackBelow;
using test::GcNode;
using test::GcTask;
using test::HiddenAddress;
using test::newChain;
using test::newNode;

class ObjectManagerTest : public test::GcFixture {};

// The addresses of these variables are registered as root slots, so the collector follows whatever
// they hold when it runs. Setting one to null is enough to release its graph.
GcNode* g_kept = nullptr;
ObjectArray* g_keptArray = nullptr;

// A rooted graph: a chain whose nodes point back at the head, and an array of nodes.
[[gnu::noinline]] void buildKeptGraph() {
    g_kept = newChain(50);
    // Every node, the head included, refers back to the head, so marking meets objects it has
    // already visited and has to stop there.
    for (GcNode* node = g_kept; node; node = node->next)
        node->other = g_kept;
    // The 20 nodes are reachable only through the array's elements, which makes their survival
    // depend on the collector tracing array storage.
    g_keptArray = newObjectArray(nullptr, 20);
    for (int32_t i = 0; i < 20; ++i)
        (*g_keptArray)[i] = newNode(1000 + i);
}

// 30 objects reachable from nowhere: a ring of 10, a tree of 19 with cross links, one self-loop.
[[gnu::noinline]] void buildGarbage() {
    GcNode* ring = newChain(10);
    GcNode* last = ring;
    while (last->next)
        last = last->next;
    // Once closed, each of the ten nodes is referenced by another, so only reachability from the
    // roots can tell that they are dead.
    last->next = ring;
    std::vector<GcNode*> tree;
    for (int32_t i = 0; i < 19; ++i) {
        tree.push_back(newNode(i));
        // Parents are numbered as in a binary heap, but a node has one next: i = 1 and i = 2 both
        // write tree[0]->next, which ends as tree[2].
        if (i > 0) tree[(i - 1) / 2]->next = tree[i];
        // These links run back towards the start, so cycles arise: tree[0]->next is tree[2] and
        // tree[2]->other is tree[0].
        if (i > 1) tree[i]->other = tree[i / 3];
    }
    GcNode* loop = newNode(7);
    loop->next = loop;
}

int64_t keptArraySum() {
    int64_t sum = 0;
    for (int32_t i = 0; i < g_keptArray->length(); ++i)
        sum += static_cast<GcNode*>((*g_keptArray)[i])->value;
    return sum;
}

TEST_F(ObjectManagerTest, FreesUnreachableGraphsAndCyclesOnceAndKeepsTheRootedOnes) {
    buildKeptGraph();
    addRootSlot(reinterpret_cast<Object* const*>(&g_kept));
    addRootSlot(reinterpret_cast<Object* const*>(&g_keptArray));
    // 50 chain nodes, the array itself and its 20 elements: 71 objects, or 101 together with the
    // garbage.
    const int32_t keptObjects = 50 + 1 + 20;
    buildGarbage();

    ASSERT_EQ(manager().objectCount(), keptObjects + 30);

    collect();
    EXPECT_EQ(GcNode::destroyed, 30);
    EXPECT_EQ(manager().objectCount(), keptObjects);
    // The expected checksum has the node count in the upper 32 bits and the sum of the values 0 to
    // 49, which is 1225, in the lower ones.
    EXPECT_EQ(checksum(g_kept), (int64_t{50} << 32) + 49 * 50 / 2);
    EXPECT_EQ(keptArraySum(), 20 * 1000 + 19 * 20 / 2);
    for (GcNode* node = g_kept; node; node = node->next)
        EXPECT_EQ(node->other, g_kept);

    // A second collection frees nothing more.
    collect();
    EXPECT_EQ(GcNode::destroyed, 30);

    g_kept = nullptr;
    g_keptArray = nullptr;
    collect();
    // The counter accumulates over the collections and counts GcNode objects only. The array is
    // not among these 100; the object count of zero covers it.
    EXPECT_EQ(GcNode::destroyed, 30 + 50 + 20);
    EXPECT_EQ(manager().objectCount(), 0);
}

// Kept out of line so that the pointers used while building do not stay in the frame of the test.
[[gnu::noinline]] void buildLongChain(int32_t count) {
    g_kept = newChain(count);
}

TEST_F(ObjectManagerTest, MarksAChainOfAHundredThousandObjectsWithoutRecursion) {
    constexpr int32_t kCount = 100000;
    // The pools are sized before anything is built: 8 MiB for 100000 nodes leaves about 83 bytes
    // for each, block overhead included.
    usePools(8 << 20, 1 << 20);
    buildLongChain(kCount);
    ASSERT_NE(g_kept, nullptr);
    addRootSlot(reinterpret_cast<Object* const*>(&g_kept));

    collect();
    EXPECT_EQ(GcNode::destroyed, 0);
    // The values sum to 4999950000, more than 32 bits hold, so the sum carries into the half with
    // the count. The first factor is widened because the product would overflow an int.
    EXPECT_EQ(checksum(g_kept), (int64_t{kCount} << 32) + int64_t{kCount - 1} * kCount / 2);

    g_kept = nullptr;
    collect();
    EXPECT_EQ(GcNode::destroyed, kCount);
}

// A clock the test moves by hand. It is a global because the lambda installed as tick source
// captures nothing.
uint32_t g_now = 0;

TEST_F(ObjectManagerTest, OrdinaryRequestsWaitTwoSecondsAfterTheLastCollection) {
    ObjectManager::setTickSource([] { return g_now; });
    g_now = 50000;
    // The advance is relative to the step before, so the order of the table matters. The requests
    // fall at 50000, 51999, 51999, 53998, 53999 and 53999; the fifth runs because exactly 2000
    // ticks have passed since the forced collection at 51999.
    struct Step {
        uint32_t advance;
        int32_t flags;
        bool runs;
    };
    const Step steps[] = {
        {0, gcflags::kOrdinary, true},                                    // long after anything
        {1999, gcflags::kOrdinary, false}, {0, gcflags::kWhenFull, true}, // forced requests are never skipped
        {1999, gcflags::kOrdinary, false}, // the forced one restarted the interval
        {1, gcflags::kOrdinary, true},     {0, gcflags::kOrdinary, false},
    };
    for (const Step& step : steps) {
        g_now += step.advance;
        // The count is read afresh for each step, so the difference shows whether this one request
        // ran.
        const uint64_t before = manager().collectionCount();
        manager().gc(step.flags);
        EXPECT_EQ(manager().collectionCount() - before, step.runs ? 1u : 0u) << "at " << g_now;
    }
    // System.gc goes through the hook with flags 0.
    g_now += 2000;
    const uint64_t before = manager().collectionCount();
    runtimeHooks().collect(gcflags::kOrdinary);
    EXPECT_EQ(manager().collectionCount(), before + 1);
}

// The members are disguised addresses and not pointers: the test keeps this struct on its stack,
// where plain pointers would keep the objects alive.
struct NeverCollected {
    HiddenAddress thread;
    HiddenAddress pooled;
    HiddenAddress plain;
};

[[gnu::noinline]] NeverCollected buildNeverCollected() {
    String* pooled = String::initFromCString("a pooled literal");
    // Clearing the collectable flag is what sets this string apart from the plain one created
    // below.
    pooled->setCollectable(false);
    return {HiddenAddress(java_lang_Thread::create()), HiddenAddress(pooled),
            HiddenAddress(String::initFromCString("plain"))};
}

TEST_F(ObjectManagerTest, ThreadsAndPooledStringsOutliveOrdinaryCollectionsButNotFreeAll) {
    const NeverCollected objects = buildNeverCollected();
    collect();
    EXPECT_TRUE(registered(objects.thread));
    EXPECT_TRUE(registered(objects.pooled));
    // The plain string is the control: its disappearance shows that the collection ran and that
    // the other two were not spared by chance.
    EXPECT_FALSE(registered(objects.plain));

    collect(gcflags::kFreeAll);
    EXPECT_FALSE(registered(objects.thread));
    EXPECT_FALSE(registered(objects.pooled));
    EXPECT_EQ(manager().objectCount(), 0);
}

// A task known only by its Runnable sub-object, which does not start the object.
[[gnu::noinline]] uintptr_t newTaskInterface(HiddenAddress& task) {
    GcTask* object = newObject<GcTask>();
    const auto runnable = reinterpret_cast<uintptr_t>(static_cast<java_lang_Runnable*>(object));
    // A precondition of the test: if the Runnable part began at the object's own address, the
    // pointer would be an ordinary reference and prove nothing about interior ones.
    EXPECT_NE(runnable, reinterpret_cast<uintptr_t>(object));
    EXPECT_EQ(ObjectManager::current()->objectContaining(reinterpret_cast<void*>(runnable)), object);
    // The caller gets the object's address only in disguised form, which leaves the returned
    // interior address as the one plain trace of the object.
    task = HiddenAddress(object);
    return runnable;
}

TEST_F(ObjectManagerTest, AnInterfacePointerOnTheStackKeepsItsObject) {
    HiddenAddress task;
    // The volatile qualifier forces the value into the frame, where the stack scan can find it; an
    // otherwise unused variable could be optimized away.
    [[maybe_unused]] volatile uintptr_t runnable = newTaskInterface(task);
    collect();
    EXPECT_EQ(GcTask::destroyed, 0);
    EXPECT_TRUE(registered(task));

    // Being volatile, the slot is really overwritten, so the next collection finds no address
    // inside the task.
    runnable = 0;
    collect();
    EXPECT_EQ(GcTask::destroyed, 1);
    EXPECT_FALSE(registered(task));
}

TEST_F(ObjectManagerTest, ResolvesAddressesInsideObjectsOnly) {
    GcNode* node = newNode(1);
    const char* start = reinterpret_cast<const char*>(node);
    EXPECT_EQ(manager().objectContaining(start), node);
    EXPECT_EQ(manager().objectContaining(&node->value), node);
    // The last byte still belongs to the object, while isRegisteredObject below accepts nothing
    // but the exact start address.
    EXPECT_EQ(manager().objectContaining(start + sizeof(GcNode) - 1), node);
    EXPECT_TRUE(manager().isRegisteredObject(node));
    EXPECT_FALSE(manager().isRegisteredObject(&node->next));
    // Past the block's end lies the next block's size word, then free space.
    const size_t payload = memoryManagers().objectPool->payloadSize(node);
    EXPECT_EQ(manager().objectContaining(start + payload), nullptr);
    EXPECT_EQ(manager().objectContaining(start + payload + 4096), nullptr);
    // An address on the test's own stack lies outside the object pool and resolves to no object,
    // just as null does.
    EXPECT_EQ(manager().objectContaining(&payload), nullptr);
    EXPECT_EQ(manager().objectContaining(nullptr), nullptr);
}

[[gnu::noinline]] void throwPendingException() {
    java_lang_Throwable* exception = newThrowable(Cls::java_lang_IllegalStateException, nullptr);
    athrow(exception);
}

TEST_F(ObjectManagerTest, APendingExceptionIsARoot) {
    testing::internal::CaptureStdout();
    throwPendingException();
    // Wrapped at once, so that the runtime's pending exception is the reference under test and not
    // a local pointer.
    const HiddenAddress exception(pendingException());
    collect();
    EXPECT_TRUE(registered(exception));
    clearPendingException();
    collect();
    EXPECT_FALSE(registered(exception));
    // The text is discarded, but the call is needed: it ends the redirection of standard output,
    // and gtest allows one capture at a time.
    testing::internal::GetCapturedStdout();
}

// Returns nothing because the fatal gtest assertions inside need a void function; the holder
// therefore comes back through a reference. The 60 arrays take 61440 of 65536 bytes before block
// headers, so the free tail is also smaller than 4 KiB.
[[gnu::noinline]] void fillDataPool(std::vector<HiddenAddress>& kept, ObjectArray*& holder) {
    // 1 KiB arrays fill the 64 KiB pool; every other one is dropped, leaving holes too small alone.
    holder = newObjectArray(nullptr, 32);
    for (int32_t i = 0; i < 60; ++i) {
        ByteArray* bytes = newByteArray(1024);
        ASSERT_NE(bytes, nullptr);
        // Storage served from elsewhere would leave the pool unfilled and the compaction untested.
        ASSERT_TRUE(memoryManagers().dataPool->contains(bytes->m_data));
        for (int32_t b = 0; b < 1024; ++b)
            (*bytes)[b] = static_cast<int8_t>(i);
        // Even values of i go to slots i / 2, so slot n holds an array filled with 2n. Slots 30
        // and 31 of the holder stay null.
        if (i % 2 == 0) {
            (*holder)[i / 2] = bytes;
            kept.emplace_back(bytes);
        }
    }
}

// Shared through a global because the hooks are plain function pointers and the callback captures
// nothing. With the defaults, a callback that never runs is still noticed: worldStoppedInside
// stays false and movedInside stays 0.
struct CompactionWatch {
    void (*realCollectThen)(int, void (*)(void*), void*) = nullptr;
    ObjectArray* holder = nullptr;
    std::vector<void*> dataBefore;
    bool worldStoppedInside = false;
    bool unmovedBeforeRetry = true;
    int32_t movedInside = 0;
};
CompactionWatch g_watch;

// Collects the current storage address of each kept array. The bound is 30 and not the holder's
// length of 32, since the last two elements are null and would be dereferenced.
std::vector<void*> elementBlocks(ObjectArray* holder) {
    std::vector<void*> blocks;
    for (int32_t i = 0; i < 30; ++i)
        blocks.push_back(static_cast<ByteArray*>((*holder)[i])->m_data);
    return blocks;
}

// Wraps the allocator's retry to see where the blocks move.
void watchingCollectThen(int flags, void (*inWorld)(void*), void* context) {
    // Packs the allocator's callback and its context into the single pointer that the real hook
    // passes on.
    struct Inner {
        void (*inWorld)(void*);
        void* context;
    } inner{inWorld, context};
    g_watch.realCollectThen(
        flags,
        [](void* p) {
            auto* inner = static_cast<Inner*>(p);
            g_watch.worldStoppedInside = getVmContext().stopTheWorld && isCollectingThread();
            // Compared before the allocator's own callback runs, so any later difference comes
            // from that callback.
            g_watch.unmovedBeforeRetry = elementBlocks(g_watch.holder) == g_watch.dataBefore;
            inner->inWorld(inner->context);
            const std::vector<void*> after = elementBlocks(g_watch.holder);
            // Each comparison adds 0 or 1, which gives the number of blocks that changed address.
            for (size_t i = 0; i < after.size(); ++i)
                g_watch.movedInside += after[i] != g_watch.dataBefore[i];
        },
        &inner);
}

TEST_F(ObjectManagerTest, AFullDataPoolCompactsInsideTheStoppedWorld) {
    usePools(1 << 20, 64 << 10);
    std::vector<HiddenAddress> kept;
    ObjectArray* holder = nullptr;
    fillDataPool(kept, holder);
    // A fatal assertion in the helper returns only from the helper, so the test has to stop itself
    // here.
    ASSERT_FALSE(HasFatalFailure());
    g_watch = CompactionWatch{};
    g_watch.holder = holder;
    g_watch.dataBefore = elementBlocks(holder);
    // The real hook must be saved before it is replaced: the wrapper calls it, and it is put back
    // after the allocation.
    g_watch.realCollectThen = runtimeHooks().collectThen;
    runtimeHooks().collectThen = watchingCollectThen;

    // No hole holds 4 KiB, but the pool has room once the dropped arrays are gone and the rest moves.
    clearStackBelow();
    IntArray* big = newIntArray(1024);
    // Restored before the first assertion that could leave the test, so that later tests never run
    // with the wrapper.
    runtimeHooks().collectThen = g_watch.realCollectThen;
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(memoryManagers().dataPool->contains(big->m_data));
    EXPECT_TRUE(g_watch.worldStoppedInside);
    EXPECT_TRUE(g_watch.unmovedBeforeRetry);
    EXPECT_GT(g_watch.movedInside, 0);
    // Moved blocks must keep their contents. Every 97th byte is sampled, 11 in each array, and
    // slot i must still hold 2 * i.
    for (int32_t i = 0; i < 30; ++i) {
        auto* bytes = static_cast<ByteArray*>((*holder)[i]);
        for (int32_t b = 0; b < 1024; b += 97)
            ASSERT_EQ((*bytes)[b], static_cast<int8_t>(2 * i)) << i;
    }
    std::string fault;
    EXPECT_TRUE(memoryManagers().dataPool->checkIntegrity(&fault)) << fault;
}

TEST_F(ObjectManagerTest, AnArrayWhoseStorageMakesThePoolCollectIsMarkedWhileItIsBuilt) {
    usePools(1 << 20, 64 << 10);
    // The elements cannot come from the data pool: it collects, keeping the newest object, which is this
    // array with its constructor still running, and the process heap then serves them.
    const uint64_t before = manager().collectionCount();
    // With eight-byte references the elements need 131072 bytes, twice the size of the data pool,
    // so even an empty pool could not hold them.
    ObjectArray* big = newObjectArray(nullptr, 16384);
    ASSERT_NE(big, nullptr);
    EXPECT_GT(manager().collectionCount(), before);
    ASSERT_EQ(big->length(), 16384);
    (*big)[16383] = test::newNode(7);
    collect();
    EXPECT_EQ(static_cast<GcNode*>((*big)[16383])->value, 7);
    // The elements live on the process heap, which the pools' release does not cover.
    collect(gcflags::kFreeAll);
}

// Reads what MemDump writes.
class DumpReader {
  public:
    explicit DumpReader(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    // Counts and name lengths are stored with the high byte first, whereas the fields of the
    // records are read by word(), low byte first.
    uint32_t bigEndian32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | next();
        return value;
    }
    uint16_t bigEndian16() {
        // Read in a statement of its own because C++ does not fix which operand of | is evaluated
        // first; two calls in one expression could swap the bytes.
        const uint16_t high = next();
        return static_cast<uint16_t>(high << 8 | next());
    }
    uint32_t word() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(next()) << (8 * i);
        return value;
    }
    std::string text(size_t length) {
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text += static_cast<char>(next());
        return text;
    }
    // Reading past the end records a failure and yields 0 without advancing, so the callers' loops
    // still finish.
    uint8_t next() {
        if (m_at >= m_bytes.size()) {
            ADD_FAILURE() << "dump ends early";
            return 0;
        }
        return m_bytes[m_at++];
    }
    bool atEnd() const { return m_at == m_bytes.size(); }

  private:
    std::vector<uint8_t> m_bytes;
    size_t m_at = 0;
};

TEST_F(ObjectManagerTest, MemDumpWritesClassesObjectsAndBothFreeLists) {
    GcNode* node = newNode(3);
    IntArray* ints = newIntArray(10);
    String* text = String::initFromCString("a text longer than the inline buffer");
    // A device path: the host's mapping puts it in the process's private folder, lower-cased.
    ASSERT_TRUE(manager().MemDump("\\Temp\\MemDump.dat"));
    const std::optional<std::string> path = host::diskPathOf("\\Temp\\MemDump.dat");
    ASSERT_TRUE(path);
    EXPECT_EQ(std::filesystem::path(*path).filename(), "memdump.dat");
    std::ifstream file(*path, std::ios::binary);
    ASSERT_TRUE(file);
    DumpReader in(std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}));
    // The bytes are in memory by now, and removing the file here means that no later assertion can
    // leave it behind.
    std::filesystem::remove(*path);

    EXPECT_EQ(in.next(), 1);
    in.text(3);
    const uint32_t classes = in.bigEndian32();
    ASSERT_EQ(classes, static_cast<uint32_t>(classTable().count()));
    for (uint32_t id = 0; id < classes; ++id) {
        const std::string name = in.text(in.bigEndian16());
        const Class* record = classTable().classById(static_cast<int32_t>(id));
        // A class id without a record or a name is expected as empty text, which keeps the
        // position in the list equal to the id.
        EXPECT_EQ(name, record && record->name ? record->name : "");
    }

    VirtualMemoryManager& objects = *memoryManagers().objectPool;
    VirtualMemoryManager& data = *memoryManagers().dataPool;
    auto offset = [](VirtualMemoryManager& pool, const void* p) {
        return static_cast<uint32_t>(static_cast<const char*>(p) - static_cast<const char*>(pool.base()));
    };
    ASSERT_EQ(in.bigEndian32(), 3u);
    struct Expected {
        Object* object;
        const void* data;
        uint32_t length;
    };
    // One object of each kind, in order of creation: no data block, 10 ints of 4 bytes, and 36
    // characters of 2 bytes, which makes 72.
    const Expected expected[] = {{node, nullptr, 0}, {ints, ints->m_data, 40}, {text, text->chars(), 72}};
    for (const Expected& e : expected) {
        EXPECT_EQ(in.word(), static_cast<uint32_t>(e.object->classId()));
        EXPECT_EQ(in.word(), offset(objects, e.object));
        EXPECT_EQ(in.word(), objects.payloadSize(e.object) + objects.headerSize());
        EXPECT_EQ(in.word(), 0u);
        // This word tells whether three more follow for the data block; the node's record ends
        // here.
        EXPECT_EQ(in.word(), e.data ? 1u : 0u);
        if (!e.data) continue;
        EXPECT_EQ(in.word(), offset(data, e.data));
        EXPECT_EQ(in.word(), data.payloadSize(e.data) + data.headerSize());
        EXPECT_EQ(in.word(), e.length);
    }
    for (VirtualMemoryManager* pool : {&objects, &data}) {
        std::vector<std::pair<uint32_t, uint32_t>> free;
        pool->forEachFreeBlock([&](void* block, size_t size) {
            // The address expected for a free block lies past its header, while the size is taken
            // as the pool reports it.
            free.emplace_back(offset(*pool, block) + static_cast<uint32_t>(pool->headerSize()),
                              static_cast<uint32_t>(size));
        });
        ASSERT_EQ(in.bigEndian32(), free.size());
        for (const auto& [address, size] : free) {
            EXPECT_EQ(in.word(), address);
            EXPECT_EQ(in.word(), size);
        }
    }
    EXPECT_TRUE(in.atEnd());
}

TEST_F(ObjectManagerTest, MemoryReportCountsBlocksTextAndElements) {
    GcNode* nodes[] = {newNode(1), newNode(2)};
    IntArray* ints = newIntArray(10);
    const int64_t nodeBytes = memoryManagers().objectPool->payloadSize(nodes[0]) + 8;
    const int64_t intsBytes = memoryManagers().objectPool->payloadSize(ints) + 8 + 40;
    // The static block adds 100 to the total bytes but not to the object count, which stays 3. It
    // is a static setting and is therefore reset to 0 after the report.
    ObjectManager::setStaticBlockSize(100);
    testing::internal::CaptureStdout();
    manager().memoryReport();
    const std::string report = testing::internal::GetCapturedStdout();
    ObjectManager::setStaticBlockSize(0);
    const std::string expected =
        "Memory allocation:\n\tIntArray: " + std::to_string(intsBytes) +
        " (1)\n\tjava_util_Vector: " + std::to_string(2 * nodeBytes) +
        " (2)\n\tStaticClass: 100\n\tTOTAL: " + std::to_string(2 * nodeBytes + intsBytes + 100) + " (3)\n";
    EXPECT_EQ(report, expected);
    EXPECT_EQ(manager().totalObjectBytes(), 3 * 8 + 40);
}

TEST_F(ObjectManagerTest, DestroyingTheManagerClearsItsHooks) {
    {
        // Created while the fixture's manager exists, the second one takes over as current.
        // Destroying it leaves null in the hooks and does not bring the earlier manager back.
        ObjectManager second;
        EXPECT_EQ(ObjectManager::current(), &second);
        EXPECT_NE(runtimeHooks().registerObject, nullptr);
        EXPECT_NE(runtimeHooks().collect, nullptr);
        EXPECT_NE(runtimeHooks().collectThen, nullptr);
    }
    EXPECT_EQ(ObjectManager::current(), nullptr);
    EXPECT_EQ(runtimeHooks().registerObject, nullptr);
    EXPECT_EQ(runtimeHooks().collect, nullptr);
    EXPECT_EQ(runtimeHooks().collectThen, nullptr);
}

} // namespace
} // namespace kelvra
