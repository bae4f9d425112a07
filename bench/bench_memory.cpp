// Allocation and release through the pools against the process heap on the same workloads: small
// objects, array blocks, and small objects in a pool already cut into thousands of free blocks.
// After the runs it prints the pool/malloc time ratio of each workload, by the wall clock and by the
// CPU time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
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

// Pool and process heap of each workload, registered in pairs.
struct Pair {
    const char* workload;
    void (*pool)(benchmark::State&);
    void (*malloc)(benchmark::State&);
};
constexpr Pair kPairs[] = {
    {"small", smallPool, smallMalloc},
    {"arrays", arraysPool, arraysMalloc},
    {"fragmented", fragmentedPool, fragmentedMalloc},
};

// Seconds per iteration by benchmark name, from the CPU time: on a loaded machine the wall clock also
// counts the time the benchmark waited for a processor.
class CpuRatioReporter : public kelvra::bench::RatioReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        RatioReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
            const std::string& name = run.run_name.function_name;
            if (!median && medians_.count(name)) continue;
            if (median) medians_.insert(name);
            cpu_[name] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
    void printCpuRatio(const std::string& label, const std::string& ours, const std::string& baseline) const {
        auto a = cpu_.find(ours), b = cpu_.find(baseline);
        if (a != cpu_.end() && b != cpu_.end() && b->second > 0)
            std::printf("ratio %-58s %6.2f\n", label.c_str(), a->second / b->second);
    }

  private:
    std::map<std::string, double> cpu_;
    std::set<std::string> medians_;
};

bool hasFlag(int argc, char** argv, const char* prefix) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

} // namespace

// Without flags of its own the program takes the median of 9 repetitions, run in random order so that
// a pool run and its malloc run see the same moments of a busy machine. --iterations=N runs every
// benchmark exactly N iterations once, for instruction counts under callgrind.
int main(int argc, char** argv) {
    long iterations = 0;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--iterations=", 13) == 0)
            iterations = std::strtol(argv[i] + 13, nullptr, 10);
        else
            args.push_back(argv[i]);
    }
    static char repetitions[] = "--benchmark_repetitions=9";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (iterations == 0 && !hasFlag(argc, argv, "--benchmark_repetitions")) args.push_back(repetitions);
    if (iterations == 0 && !hasFlag(argc, argv, "--benchmark_enable_random_interleaving"))
        args.push_back(interleave);
    for (const Pair& pair : kPairs) {
        for (bool pool : {true, false}) {
            std::string name = std::string(pair.workload) + (pool ? "/pool" : "/malloc");
            auto* benchmark = benchmark::RegisterBenchmark(name.c_str(), pool ? pair.pool : pair.malloc);
            if (iterations > 0)
                benchmark->Iterations(iterations);
            else
                benchmark->MinTime(0.2);
        }
    }
    int count = static_cast<int>(args.size());
    CpuRatioReporter reporter;
    if (!kelvra::bench::runBenchmarks(count, args.data(), reporter)) return 1;
    for (const Pair& pair : kPairs) {
        const std::string workload = pair.workload;
        reporter.printRatio(("pool/malloc " + workload).c_str(), workload + "/pool", workload + "/malloc");
        reporter.printCpuRatio("pool/malloc " + workload + " (cpu time)", workload + "/pool",
                               workload + "/malloc");
    }
    benchmark::Shutdown();
    return 0;
}
