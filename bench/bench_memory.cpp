// Allocation and release through the pools against the process heap on the same workloads: small
// objects, array blocks, and small objects in a pool already cut into thousands of free blocks.
// After the runs it prints the pool/malloc time ratio of each workload.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/VirtualMemoryManager.h"

namespace {

using kelvra::VirtualMemoryManager;

// A batch of requests and the order in which the batch is released.
struct Workload {
    std::vector<size_t> sizes;
    std::vector<size_t> releaseOrder;

    Workload(size_t count, size_t smallest, size_t largest, unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<size_t> size(smallest, largest);
        for (size_t i = 0; i < count; ++i)
            sizes.push_back(size(random));
        releaseOrder.resize(count);
        for (size_t i = 0; i < count; ++i)
            releaseOrder[i] = i;
        std::shuffle(releaseOrder.begin(), releaseOrder.end(), random);
    }
};

const Workload& smallObjects() {
    static const Workload workload(1000, 16, 64, 1);
    return workload;
}
const Workload& arrayBlocks() {
    static const Workload workload(500, 64, 4096, 2);
    return workload;
}

struct PoolHeap {
    VirtualMemoryManager& pool;
    void* take(size_t size) { return pool.Alloc(size); }
    void give(void* block) { pool.FreeFragment(block); }
};
struct ProcessHeap {
    void* take(size_t size) { return std::malloc(size); }
    void give(void* block) { std::free(block); }
};

template <class Heap> void runBatch(benchmark::State& state, Heap heap, const Workload& workload) {
    std::vector<void*> blocks(workload.sizes.size());
    for (auto _ : state) {
        for (size_t i = 0; i < blocks.size(); ++i) {
            blocks[i] = heap.take(workload.sizes[i]);
            static_cast<char*>(blocks[i])[0] = 1;
        }
        benchmark::DoNotOptimize(blocks.data());
        for (size_t i : workload.releaseOrder)
            heap.give(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(blocks.size()));
}

// Leaves several thousand small free blocks between live ones, the way a long run leaves a pool.
template <class Heap> std::vector<void*> fragment(Heap heap) {
    std::mt19937 random(3);
    std::uniform_int_distribution<size_t> size(16, 96);
    std::vector<void*> blocks(12000);
    for (void*& block : blocks)
        block = heap.take(size(random));
    std::vector<void*> live;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i % 2 == 0)
            heap.give(blocks[i]);
        else
            live.push_back(blocks[i]);
    }
    return live;
}

void smallPool(benchmark::State& state) {
    VirtualMemoryManager pool(kelvra::kObjectPoolSize, false);
    runBatch(state, PoolHeap{pool}, smallObjects());
}
void smallMalloc(benchmark::State& state) {
    runBatch(state, ProcessHeap{}, smallObjects());
}

void arraysPool(benchmark::State& state) {
    VirtualMemoryManager pool(kelvra::kDataPoolSize, true);
    runBatch(state, PoolHeap{pool}, arrayBlocks());
}
void arraysMalloc(benchmark::State& state) {
    runBatch(state, ProcessHeap{}, arrayBlocks());
}

void fragmentedPool(benchmark::State& state) {
    VirtualMemoryManager pool(kelvra::kObjectPoolSize, false);
    fragment(PoolHeap{pool});
    state.counters["free blocks"] = pool.freeCount();
    runBatch(state, PoolHeap{pool}, smallObjects());
}
void fragmentedMalloc(benchmark::State& state) {
    std::vector<void*> live = fragment(ProcessHeap{});
    runBatch(state, ProcessHeap{}, smallObjects());
    for (void* block : live)
        std::free(block);
}

BENCHMARK(smallPool)->Name("small/pool")->MinTime(0.2);
BENCHMARK(smallMalloc)->Name("small/malloc")->MinTime(0.2);
BENCHMARK(arraysPool)->Name("arrays/pool")->MinTime(0.2);
BENCHMARK(arraysMalloc)->Name("arrays/malloc")->MinTime(0.2);
BENCHMARK(fragmentedPool)->Name("fragmented/pool")->MinTime(0.2);
BENCHMARK(fragmentedMalloc)->Name("fragmented/malloc")->MinTime(0.2);

} // namespace

int main(int argc, char** argv) {
    kelvra::bench::RatioReporter reporter;
    if (!kelvra::bench::runBenchmarks(argc, argv, reporter)) return 1;
    for (const char* workload : {"small", "arrays", "fragmented"})
        reporter.printRatio((std::string("pool/malloc ") + workload).c_str(), std::string(workload) + "/pool",
                            std::string(workload) + "/malloc");
    benchmark::Shutdown();
    return 0;
}
