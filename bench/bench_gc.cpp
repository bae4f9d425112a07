// A full collection over live heaps of about 2, 10 and 20 MB of small linked objects: the time per MB
// of live heap and per live object. Everything stays alive, so each run marks and sweeps the whole
// heap and frees nothing. Established collectors take about 0.2 ms per MB on this kind of machine.
// Then: the pause per dead object beside 0, 1,000 and 4,000 bound monitors; the collections a data
// pool full of live data makes per 100 failed allocations; and the time to stop the world while
// another thread allocates in a tight loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/GcBoehm.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Monitors.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/VirtualMemoryManager.h"
#include "runtime/vm/VmContext.h"

namespace {

using namespace kelvra;

// A small object with one reference, as lists and trees of the game are made of.
class Link : public Object {
  public:
    explicit Link(int32_t value) : Object(Cls::java_util_Vector), value(value) {
        void* const fields[] = {&next};
        registerReferenceFields(this, fields, 1);
    }
    Link* next = nullptr;
    int32_t value;
};

constexpr int32_t kChainLength = 1000;

struct Heap {
    std::unique_ptr<ObjectManager> manager;
    ObjectArray* chains = nullptr;
    int32_t rootHandle = 0;
    int64_t objects = 0;
    double liveMB = 0;

    explicit Heap(size_t megabytes) {
        const size_t bytes = megabytes << 20;
        createMemoryManagers(bytes + bytes / 4 + (1 << 20), 4 << 20);
        manager = std::make_unique<ObjectManager>();
        VirtualMemoryManager& pool = *memoryManagers().objectPool;
        const size_t perChain = kChainLength * (pool.blockSizeFor(sizeof(Link)));
        const int32_t chainCount = static_cast<int32_t>(bytes / perChain);
        chains = newObjectArray(nullptr, chainCount);
        for (int32_t c = 0; c < chainCount; ++c) {
            Link* head = nullptr;
            for (int32_t i = 0; i < kChainLength; ++i) {
                Link* link = newObject<Link>(i);
                link->next = head;
                head = link;
            }
            (*chains)[c] = head;
        }
        rootHandle = ObjectManager::addRootProvider([this](RootVisitor& roots) { roots.visit(chains); });
        objects = manager->objectCount();
        liveMB = static_cast<double>(pool.heapUsed()) / (1 << 20);
    }
    ~Heap() {
        ObjectManager::removeRootProvider(rootHandle);
        manager.reset();
        destroyMemoryManagers();
    }
};

std::map<int64_t, std::pair<double, double>>& results() {
    static std::map<int64_t, std::pair<double, double>> table;
    return table;
}

void BM_FullCollection(benchmark::State& state) {
    selectVariant(vgaVariant());
    Heap heap(static_cast<size_t>(state.range(0)));
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        heap.manager->gc(gcflags::kWhenFull);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (heap.manager->objectCount() != heap.objects) state.SkipWithError("a live object was freed");
    const double perRun = seconds / static_cast<double>(state.iterations());
    const double msPerMB = perRun * 1e3 / heap.liveMB;
    const double nsPerObject = perRun * 1e9 / static_cast<double>(heap.objects);
    state.counters["live_MB"] = heap.liveMB;
    state.counters["objects"] = static_cast<double>(heap.objects);
    state.counters["ms_per_MB"] = msPerMB;
    state.counters["ns_per_object"] = nsPerObject;
    results()[state.range(0)] = {msPerMB, nsPerObject};
}
BENCHMARK(BM_FullCollection)->Arg(2)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// ---- Dead objects beside bound monitors ----
// Freeing an object that was never locked must not depend on how many other objects have monitors.

constexpr int32_t kDeadObjects = 20000;

std::map<int64_t, double>& deadResults() {
    static std::map<int64_t, double> table;
    return table;
}

void BM_DeadObjects(benchmark::State& state) {
    selectVariant(vgaVariant());
    monitorTable().reset();
    createMemoryManagers(16 << 20, 4 << 20);
    auto manager = std::make_unique<ObjectManager>();
    const int32_t bound = static_cast<int32_t>(state.range(0));
    ObjectArray* locked = newObjectArray(nullptr, bound);
    for (int32_t i = 0; i < bound; ++i) {
        Link* link = newObject<Link>(i);
        MonitorEnter(link);
        MonitorExit(link);
        (*locked)[i] = link;
    }
    const int32_t handle =
        ObjectManager::addRootProvider([&locked](RootVisitor& roots) { roots.visit(locked); });
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < kDeadObjects; ++i)
            newObject<Link>(i);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        manager->gc(gcflags::kForced);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (monitorTable().slotsInUse() != bound) state.SkipWithError("a bound monitor was lost");
    const double nsPerDead = seconds * 1e9 / static_cast<double>(state.iterations()) / kDeadObjects;
    state.counters["ns_per_dead_object"] = nsPerDead;
    deadResults()[bound] = nsPerDead;
    ObjectManager::removeRootProvider(handle);
    manager->gc(gcflags::kFreeAll);
    manager.reset();
    destroyMemoryManagers();
    monitorTable().reset();
}
BENCHMARK(BM_DeadObjects)->Arg(0)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// An uncontended enter and exit (a synchronized method such as Vector.elementAt) beside 0 or 4,000
// other bound monitors: finding a monitor must not depend on how many there are.
void BM_MonitorEnterExit(benchmark::State& state) {
    selectVariant(vgaVariant());
    monitorTable().reset();
    createMemoryManagers(4 << 20, 1 << 20);
    std::vector<Link*> others;
    for (int64_t i = 0; i < state.range(0); ++i) {
        others.push_back(newObject<Link>(0));
        MonitorEnter(others.back());
        MonitorExit(others.back());
    }
    Link* object = newObject<Link>(0);
    for (auto _ : state) {
        MonitorEnter(object);
        MonitorExit(object);
    }
    monitorTable().reset();
    destroyMemoryManagers();
}
BENCHMARK(BM_MonitorEnterExit)->Arg(0)->Arg(4000);

// ---- A data pool full of live data ----
// Every request fails there; after one collection that made no room the pool backs off, so the
// count per 100 failed requests stays a small constant instead of one collection each.

constexpr int32_t kFailedPerRound = 100;
constexpr size_t kFailedRequest = 1000;
double g_collectionsPer100 = -1;

void BM_FullDataPool(benchmark::State& state) {
    selectVariant(vgaVariant());
    createMemoryManagers(4 << 20, 1 << 20);
    auto manager = std::make_unique<ObjectManager>();
    VirtualMemoryManager& dataPool = *memoryManagers().dataPool;
    // Live arrays until one no longer fits in the pool.
    ObjectArray* live = newObjectArray(nullptr, 4096);
    const int32_t handle = ObjectManager::addRootProvider([&live](RootVisitor& roots) { roots.visit(live); });
    for (int32_t i = 0; i < live->length(); ++i) {
        ByteArray* bytes = newByteArray(static_cast<int32_t>(kFailedRequest));
        (*live)[i] = bytes;
        if (!dataPool.contains(bytes->data())) break;
    }
    std::vector<void*> blocks;
    blocks.reserve(kFailedPerRound);
    uint64_t collections = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const uint64_t before = manager->collectionCount();
        for (int32_t i = 0; i < kFailedPerRound; ++i)
            blocks.push_back(allocDataBlock(kFailedRequest));
        collections += manager->collectionCount() - before;
        ++rounds;
        state.PauseTiming();
        for (void* block : blocks)
            freeDataBlock(block);
        blocks.clear();
        state.ResumeTiming();
    }
    g_collectionsPer100 = static_cast<double>(collections) / static_cast<double>(rounds);
    state.counters["collections_per_100_failed"] = g_collectionsPer100;
    ObjectManager::removeRootProvider(handle);
    manager.reset();
    destroyMemoryManagers();
}
BENCHMARK(BM_FullDataPool)->Unit(benchmark::kMicrosecond);

// ---- Compaction over many fragments ----
// A data pool of 100,000 small free fragments between used blocks and a request larger than any of
// them: the compaction that runs with the world stopped is bounded in the blocks it looks at and moves.

double g_compactionMs = -1;

void BM_CompactionPause(benchmark::State& state) {
    constexpr int32_t kFragments = 100000;
    constexpr size_t kSmall = 16;
    constexpr size_t kNeed = 64 << 10;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VirtualMemoryManager pool(static_cast<size_t>(kFragments) * 2 * 32 + 4096, true);
        std::vector<void*> blocks;
        blocks.reserve(2 * kFragments);
        for (int32_t i = 0; i < 2 * kFragments; ++i)
            blocks.push_back(pool.Alloc(kSmall));
        for (int32_t i = 0; i < 2 * kFragments; i += 2)
            pool.FreeFragment(blocks[static_cast<size_t>(i)]);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!pool.Defragment(kNeed)) pool.DefragmentGrow(kNeed);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_compactionMs = seconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["ms_per_compaction"] = g_compactionMs;
}
BENCHMARK(BM_CompactionPause)->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- Stop latency ----
// Time for the world to stop while another thread allocates in a tight loop: each allocation is a safe
// point where it parks.

double g_stopMeanUs = -1;
double g_stopMaxUs = -1;

void BM_StopLatency(benchmark::State& state) {
    selectVariant(vgaVariant());
    createMemoryManagers(4 << 20, 4 << 20);
    auto manager = std::make_unique<ObjectManager>();
    std::atomic<bool> started{false}, stop{false};
    std::thread worker([&] {
        registerCurrentThread();
        started = true;
        while (!stop)
            freeDataBlock(allocDataBlock(64));
        unregisterCurrentThread();
    });
    while (!started)
        std::this_thread::yield();
    VmContext& vm = getVmContext();
    double total = 0, longest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SuspendAllThreads(vm);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ResumeAllThreads(vm);
        total += us;
        longest = std::max(longest, us);
    }
    stop = true;
    worker.join();
    g_stopMeanUs = total / static_cast<double>(state.iterations());
    g_stopMaxUs = longest;
    state.counters["mean_us"] = g_stopMeanUs;
    state.counters["max_us"] = g_stopMaxUs;
    manager.reset();
    destroyMemoryManagers();
}
BENCHMARK(BM_StopLatency)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    kelvra::bench::RatioReporter reporter;
    if (!kelvra::bench::runBenchmarks(argc, argv, reporter)) return 1;
    benchmark::Shutdown();
    std::printf("\nFull collection (anchor: about 0.2 ms/MB for established collectors)\n");
    for (const auto& [megabytes, figures] : results())
        std::printf("  %3lld MB heap: %.3f ms/MB, %.1f ns/object\n", static_cast<long long>(megabytes),
                    figures.first, figures.second);
    if (!deadResults().empty()) {
        double lowest = 1e300, highest = 0;
        std::printf("\nPause per dead object beside bound monitors (goal: within 2x of each other)\n");
        for (const auto& [bound, ns] : deadResults()) {
            std::printf("  %5lld bound: %.1f ns/dead object\n", static_cast<long long>(bound), ns);
            lowest = std::min(lowest, ns);
            highest = std::max(highest, ns);
        }
        std::printf("  highest / lowest: %.2f\n", highest / lowest);
    }
    if (g_collectionsPer100 >= 0)
        std::printf("\nFull data pool: %.2f collections per 100 failed allocations of %zu bytes\n",
                    g_collectionsPer100, kFailedRequest);
    if (g_compactionMs >= 0)
        std::printf("\nCompaction over 100,000 free fragments: %.2f ms\n", g_compactionMs);
    if (g_stopMeanUs >= 0)
        std::printf("\nStop latency with a thread allocating in a loop: mean %.1f us, worst %.1f us\n",
                    g_stopMeanUs, g_stopMaxUs);
    std::printf("\n");
    kelvra::bench::printBoehmRatios(reporter);
    return 0;
}
