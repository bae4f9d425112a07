// One world frame at kelvra_vga's picture size (640 x 480, before the quarter turn), painted by the play
// state's scene paint over level 1 of the sample data set with every world painter given work on screen:
// the level's layers and sky bands (upper ones too), screen particles, decorations on the play layers,
// eight more chains, 256 pool records, 30 pickups, the hero with its shadow, and the submerged overlay
// over the hero. A second case paints the same frame under the scene fade at alpha 128. Each is printed
// as a ratio to a memcpy of the picture's 614,400 bytes. Only painting is measured: no update runs, so
// the scene stays as it was set up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/BenchPlayLevel.h"
#include "bench/BenchSprites.h"
#include "game/entities/core/Entity.h"
#include "game/levels/LevelsState.h"
#include "game/levels/play/PlayState.h"
#include "game/world/WorldState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/features/SceneFade.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/paint/Overlay.h"
#include "game/world/pickups/Pickups.h"
#include "game/world/pool/EffectPool.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "tools/lib/SpriteWriter.h"
#include "tools/lib/WorldFixtures.h"

namespace {

using namespace kelvra;

constexpr size_t kScreenBytes = size_t(bench::kPlayWidth) * bench::kPlayHeight * 2;
constexpr int32_t kParticleSlot = 31, kEffectSlot = 31;
constexpr int32_t kChains = 8, kPoolRecords = 256, kPickups = 30, kDecorations = 24;

// Sixteen 12 x 12 squares of their own colours; animation 0 runs through four of them.
ASprite* effectSprite() {
    std::vector<tools::RectangleFrame> frames(16);
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i].width = frames[i].height = 12;
        frames[i].colour = 0xFF000000u | uint32_t(0x101010 * (i + 1));
    }
    tools::SpriteSource source = tools::rectangleSprite(frames);
    source.anims[0].count = 4;
    const std::vector<uint8_t> bytes = tools::encodeSprite(source);
    auto* sprite = newObject<ASprite>();
    if (!sprite || !sprite->loadDefault(bench::byteArray(bytes), 0)) return nullptr;
    return sprite;
}

// Level 1 with the extra work on screen, the view at the level's start.
bool worldReady() {
    static const bool ready = [] {
        bench::Play& p = bench::play();
        if (!p.ready) return false;
        ASprite* sprite = effectSprite();
        if (!sprite) return false;
        (*world().level.featureSprites)[kParticleSlot] = sprite;
        (*world().tables.levelParticleKinds)[levels().play.currentLevel * 3] = 0;
        world().tables.backgroundGapVisible = 1;
        for (int32_t n = 0; n < kChains; ++n)
            LevelObjectCreate(0, 60 + 70 * n, 40, 8, 8, 0, 0, 5, -1, 0);
        for (int32_t n = 0; n < kPoolRecords; ++n)
            EffectPoolAlloc(sprite, 5, 0, (20 + (n * 37) % 600) << 8, (20 + (n * 53) % 440) << 8, 0, 0, 0);
        for (int32_t n = 0; n < kPickups; ++n)
            PickupSpawn(pickup::kPlaced, 40 + 20 * n, 300 - (n % 5) * 20, kEffectSlot, 0, pickup::kCounted);
        // Static decorations of the level's first decoration sprite on layers 2 to 4.
        FeatureTables& f = features();
        if (f.decorationSprites && (*f.decorationSprites)[0]) {
            f.decorationFrames = newIntArray(kDecorations * 4);
            f.decorationFrameStarts = newIntArray(5);
            for (int32_t n = 0; n < kDecorations; ++n) {
                (*f.decorationFrames)[4 * n] = 20 + 26 * n;
                (*f.decorationFrames)[4 * n + 1] = 100 + (n % 3) * 90;
            }
            const int32_t per = kDecorations / 3;
            for (int32_t layer = 0; layer < 5; ++layer)
                (*f.decorationFrameStarts)[layer] = 4 * per * std::max(0, layer - 2);
        }
        return true;
    }();
    return ready;
}

void worldFrame() {
    PlayStateDraw();
    if (cEntity* hero = entityTable().heroEntity)
        OverlayImagesDraw(hero, ((hero->x + 128) >> 8) - 24, ((hero->y + 128) >> 8) - 40, 48, 60);
    zrlib().frameCount += 1;
}

void paintFrame(benchmark::State& state, bool fade) {
    if (!worldReady()) {
        state.SkipWithError("level 1 could not be set up");
        return;
    }
    PlayState& play = levels().play;
    play.sceneFadeState = fade ? kFadeCovering : kFadeNone;
    play.sceneFadeAlpha = fade ? 128 : 0;
    for (auto _ : state) {
        worldFrame();
        benchmark::ClobberMemory();
    }
    play.sceneFadeState = kFadeNone;
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void worldPaint(benchmark::State& state) {
    paintFrame(state, false);
}
void worldPaintFaded(benchmark::State& state) {
    paintFrame(state, true);
}

void screenCopy(benchmark::State& state) {
    std::vector<uint8_t> from(kScreenBytes, 0x5A), to(kScreenBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kScreenBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(worldPaint)->Name("world/frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(worldPaintFaded)->Name("world/frame_fade128")->Unit(benchmark::kMicrosecond);
BENCHMARK(screenCopy)->Name("memcpy/screen")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runOnVgaRuntime(argc, argv, [](const bench::RatioReporter& reporter) {
        reporter.printRatio("world frame / memcpy of the 614,400-byte screen", "world/frame",
                            "memcpy/screen");
        reporter.printRatio("world frame under the fade at alpha 128 / memcpy", "world/frame_fade128",
                            "memcpy/screen");
    });
}
