// A full collection over live heaps of about 2, 10 and 20 MB of small linked objects: the time per MB
// of live heap and per live object. Everything stays alive, so each run marks and sweeps the whole
// heap and frees nothing. Established collectors take about 0.2 ms per MB on this kind of machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

#include "bench/BenchRatio.h"
#include "bench/GcBoehm.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/VirtualMemoryManager.h"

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

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    kelvra::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nFull collection (anchor: about 0.2 ms/MB for established collectors)\n");
    for (const auto& [megabytes, figures] : results())
        std::printf("  %3lld MB heap: %.3f ms/MB, %.1f ns/object\n", static_cast<long long>(megabytes),
                    figures.first, figures.second);
    std::printf("\n");
    kelvra::bench::printBoehmRatios(reporter);
    return 0;
}
