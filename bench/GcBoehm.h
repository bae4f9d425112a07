#pragma once
// bench_gc's comparison with the Boehm-Demers-Weiser collector on the same graph (GcBoehm.cpp registers
// its benchmarks itself); after the runs, the ratios of ms per MB, ours / theirs.
#include "bench/BenchRatio.h"

namespace kelvra::bench {

void printBoehmRatios(const RatioReporter& reporter);

} // namespace kelvra::bench
