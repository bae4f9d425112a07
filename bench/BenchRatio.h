#pragma once
// What the benchmark programs print after their runs: ratios of one benchmark's time to another's
// (ours against a baseline). The reporter keeps the console output and remembers each benchmark's real
// time per iteration by the name it was given (settings such as a minimum time are not part of it).
// With --benchmark_repetitions the median of the repetitions stands for the benchmark, so one noisy
// repetition on a busy machine does not decide the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kelvra::bench {

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            const std::string& name = run.run_name.function_name;
            if (!median && medians_.count(name)) continue;
            if (median) medians_.insert(name);
            seconds_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
    // Seconds per iteration of the named benchmark; 0 when it did not run.
    double seconds(const std::string& name) const {
        auto it = seconds_.find(name);
        return it == seconds_.end() ? 0.0 : it->second;
    }
    // Prints "ratio <label> <ours / baseline>" when both ran.
    void printRatio(const char* label, const std::string& ours, const std::string& baseline) const {
        const double a = seconds(ours), b = seconds(baseline);
        if (a > 0 && b > 0) std::printf("ratio %-58s %6.2f\n", label, a / b);
    }

    // Prints "ratio <label> <ours / budget>" for a budget in seconds, when the benchmark ran.
    void printBudgetShare(const char* label, const std::string& ours, double budgetSeconds) const {
        const double a = seconds(ours);
        if (a > 0 && budgetSeconds > 0) std::printf("ratio %-58s %6.3f\n", label, a / budgetSeconds);
    }

  private:
    std::map<std::string, double> seconds_;
    std::set<std::string> medians_;
};

// Reads the benchmark flags and runs the registered benchmarks through the reporter; false, after
// naming them, when the command line holds flags the library does not know.
inline bool runBenchmarks(int& argc, char** argv, RatioReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return true;
}

} // namespace kelvra::bench
