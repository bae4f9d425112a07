// Tile layer frames: a 640 x 480 view of 32 x 32 tiles (cached, keyed 32 x 32 image modules) scrolling one
// pixel right per frame, drawn as a buffered layer (new columns painted into the ring buffer, the view
// copied in at most four pieces) against a direct layer (every visible cell painted each frame). The
// ratio is printed after the runs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/BenchSprites.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "tools/lib/SpriteWriter.h"

namespace {

using namespace kelvra;
using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;

constexpr int32_t kViewWidth = 640, kViewHeight = 480, kTile = 32;
constexpr int32_t kColumns = 200, kRows = 16, kModules = 16;
constexpr int32_t kBufferedLayer = 1, kDirectLayer = 3;

struct Scene {
    Image* screen = nullptr;
    Graphics* g = nullptr;
};

// Sixteen patterned tiles with every eleventh pixel transparent, their images cached as a loaded level
// sprite's are; a map of kColumns x kRows cells naming them in a scattered order.
Scene& scene() {
    static Scene s = [] {
        Scene made;
        made.screen = Image::createImage(kViewWidth, kViewHeight);
        made.g = Graphics::create(made.screen);
        tools::SpriteSource src = bench::patternedModules(kModules, kTile, 0x0F0D0Bu, [](size_t i, int m) {
            return i % 11 == 0 ? uint8_t(0) : uint8_t(1 + (i / kTile + size_t(m)) % 15);
        });
        src.flags = tools::fitSpriteFlags(src);
        ASprite* sprite = bench::loadCachedSprite(src);

        std::vector<uint8_t> header = {kColumns & 255, kColumns >> 8, kRows & 255, kRows >> 8};
        std::vector<uint8_t> cells;
        for (int32_t i = 0; i < kColumns * kRows; ++i) {
            cells.push_back(uint8_t((i * 7 + i / kColumns) % kModules));
            cells.push_back(0);
        }
        TileLayerSetup(kViewWidth, kViewHeight, kTile, kTile);
        TileLayerInitBuffered(kBufferedLayer, bench::byteArray(header), bench::byteArray(cells), nullptr,
                              sprite, true, 0, 1, 0);
        TileLayerInitBuffered(kDirectLayer, bench::byteArray(header), bench::byteArray(cells), nullptr,
                              sprite, false, 0, 1, 0);
        return made;
    }();
    return s;
}

void scrollLayer(benchmark::State& state, int32_t layer) {
    Scene& s = scene();
    int32_t x = 0;
    TileLayerReset(layer);
    for (auto _ : state) {
        TileLayerSetPosition(layer, x++, 0);
        TileLayerDraw(s.g, 0, 0, layer);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void bufferedLayer(benchmark::State& state) {
    scrollLayer(state, kBufferedLayer);
}
void directLayer(benchmark::State& state) {
    scrollLayer(state, kDirectLayer);
}

BENCHMARK(bufferedLayer)->Name("tiles/buffered");
BENCHMARK(directLayer)->Name("tiles/direct");

} // namespace

int main(int argc, char** argv) {
    return bench::runOnVgaRuntime(
        argc, argv,
        [](const bench::RatioReporter& reporter) {
            reporter.printRatio("640 x 480 frame, direct layer / buffered layer", "tiles/direct",
                                "tiles/buffered");
        },
        [] {
            clearTileLayerStatics();
            destroyMemoryManagers();
        });
}
