// Sprite paint throughput: a 480 x 640 screen covered with 32 x 32 sprite frames of four cached, keyed
// 16 x 16 image modules, painted plain and under every flip flag, reported as modules and megapixels per
// second, against one opaque drawImage of the same area in the same run. The ratio is printed after the
// runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/BenchSprites.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "tools/lib/SpriteWriter.h"

namespace {

using namespace kelvra;
using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;

constexpr int32_t kScreenWidth = 480, kScreenHeight = 640;
constexpr int32_t kFrameSize = 32, kModuleSize = 16;
constexpr int32_t kFramesAcross = kScreenWidth / kFrameSize, kFramesDown = kScreenHeight / kFrameSize;
constexpr int64_t kModulesPerScreen = int64_t{kFramesAcross} * kFramesDown * 4;
constexpr int64_t kScreenPixels = int64_t{kScreenWidth} * kScreenHeight;

struct Scene {
    Image* screen = nullptr;
    Graphics* g = nullptr;
    ASprite* sprite = nullptr;
    Image* opaque = nullptr;
};

// Four modules with a pattern and every seventh pixel transparent, placed 2 x 2 in frame 0; the module
// images are built into the cache once, as a loaded game sprite's are.
Scene& scene() {
    static Scene s = [] {
        Scene made;
        made.screen = Image::createImage(kScreenWidth, kScreenHeight);
        made.g = Graphics::create(made.screen);
        tools::SpriteSource src = bench::patternedModules(4, kModuleSize, 0x111111u, [](size_t i, int m) {
            return i % 7 == 0 ? uint8_t(0) : uint8_t(1 + (i + size_t(m)) % 15);
        });
        for (int m = 0; m < 4; ++m)
            src.fmodules.push_back({m, (m & 1) * kModuleSize, (m >> 1) * kModuleSize, 0});
        src.frames = {{4, 0, 0, {0, 0, kFrameSize, kFrameSize}}};
        made.sprite = bench::loadCachedSprite(src);
        made.opaque = Image::createImage(kScreenWidth, kScreenHeight);
        return made;
    }();
    return s;
}

void paintScreen(benchmark::State& state, int32_t flags) {
    Scene& s = scene();
    for (auto _ : state) {
        for (int32_t fy = 0; fy < kFramesDown; ++fy)
            for (int32_t fx = 0; fx < kFramesAcross; ++fx)
                SpriteFrameDraw(s.sprite, s.g, 0, fx * kFrameSize, fy * kFrameSize, flags, 0, 0);
        benchmark::ClobberMemory();
    }
    state.counters["modules/s"] =
        benchmark::Counter(double(kModulesPerScreen), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["Mpixels/s"] =
        benchmark::Counter(double(kScreenPixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void spritesPlain(benchmark::State& state) {
    paintScreen(state, 0);
}
void spritesFlipped(benchmark::State& state) {
    paintScreen(state, int32_t(state.range(0)));
}

void drawImageScreen(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.g->drawImage(s.opaque, 0, 0, 0);
        benchmark::ClobberMemory();
    }
    state.counters["Mpixels/s"] =
        benchmark::Counter(double(kScreenPixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(spritesPlain)->Name("sprites/kelvra");
BENCHMARK(spritesFlipped)->Name("spritesFlags")->DenseRange(1, 7);
BENCHMARK(drawImageScreen)->Name("sprites/drawImage");

} // namespace

int main(int argc, char** argv) {
    return bench::runOnVgaRuntime(
        argc, argv,
        [](const bench::RatioReporter& reporter) {
            reporter.printRatio("screen of keyed sprite frames / opaque drawImage", "sprites/kelvra",
                                "sprites/drawImage");
        },
        destroyMemoryManagers);
}
