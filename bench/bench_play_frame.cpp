// One frame of play mode 0 on the sample level 1, as state 19 runs it: the update (the hero walking to and
// fro before the first trigger) and the paint of the five scene
// passes with the overlays and the HUD, into a 640 x 480 picture. The level is loaded by its 83 load steps
// from the sample data set, built by the data builder and served from memory. No collector runs: the objects
// the frames leave stay in the pools (and the table of monitors grows), as between two of the program's
// collections. After the runs the frame's time is printed as a share of the 40 ms frame budget.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/BenchPlayLevel.h"
#include "game/entities/core/Entity.h"
#include "game/levels/play/PlayState.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"

namespace {

using namespace kelvra;
using bench::Play;
using bench::play;

constexpr int32_t kFrameMs = 40;
// The hero walks between these x (pixels): left of level 1's first trigger (x 416), so no fade or restart
// takes part in the measured frames.
constexpr int32_t kWalkLeft = 96, kWalkRight = 384;
constexpr int32_t kWarmUpFrames = 100;
constexpr int32_t kKeyRight = 12, kKeyLeft = 10;

void frame() {
    static bool right = true;
    if (const cEntity* hero = entityTable().heroEntity) {
        const int32_t x = (hero->x + 128) >> 8;
        if (x >= kWalkRight) right = false;
        if (x <= kWalkLeft) right = true;
    }
    ZRLibStatics& lib = zrlib();
    lib.frameDelta = kFrameMs;
    lib.frameCount += 1;
    lib.elapsedTotal += kFrameMs;
    (*lib.frameKeys)[kKeyRight] = 0;
    (*lib.frameKeys)[kKeyLeft] = 0;
    (*lib.frameKeys)[right ? kKeyRight : kKeyLeft] = 2;
    PlayStateUpdate();
    PlayStateDraw();
}

void playFrame(benchmark::State& state) {
    Play& p = play();
    if (!p.ready) {
        state.SkipWithError("level 1 could not be set up");
        return;
    }
    // The section start (the restart the load asks for) and the hero's landing come before the measure.
    for (int32_t n = 0; n < kWarmUpFrames; ++n)
        frame();
    for (auto _ : state) {
        frame();
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(playFrame)->Name("play/frame")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runOnVgaRuntime(argc, argv, [](const bench::RatioReporter& reporter) {
        reporter.printBudgetShare("state-19 frame of level 1 / 40 ms frame budget", "play/frame",
                                  kFrameMs / 1000.0);
    });
}
