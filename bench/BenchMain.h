#pragma once
// The shape the benchmark programs on kelvra_vga's runtime share: the variant selected and the memory
// managers made before any benchmark runs, the registered benchmarks run through the ratio reporter,
// then the program's own ratio lines, and last what the benchmarks kept freed.
#include <cstdio>
#include <functional>

#include "bench/BenchRatio.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"

namespace kelvra::bench {

// `release` runs after the library has shut down; it destroys the memory managers itself when the
// benchmarks' statics hold nothing that outlives them.
inline int runOnVgaRuntime(int argc, char** argv, const std::function<void(const RatioReporter&)>& report,
                           const std::function<void()>& release = {}) {
    selectVariant(vgaVariant());
    createMemoryManagers();
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    std::printf("\n");
    report(reporter);
    benchmark::Shutdown();
    if (release) release();
    return 0;
}

} // namespace kelvra::bench
