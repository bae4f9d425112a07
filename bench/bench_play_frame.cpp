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

#include "bench/BenchRatio.h"
#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/vm/StaticClass.h"
#include "game/ConstantTables.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/FlowState.h"
#include "game/flow/boot/Boot.h"
#include "game/flow/canvas/StateMachine.h"
#include "game/flow/layout/LayoutState.h"
#include "game/flow/loading/Transition.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoad.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/play/PlayState.h"
#include "game/world/WorldState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/Pack.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sound/SoundChannels.h"
#include "gamelib/tile/TileLayers.h"
#include "host/Files.h"
#include "runtime/StringPool.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Variant.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/runtime/support/SampleStringPool.h"
#include "tools/lib/DataSet.h"
#include "tools/lib/WorldFixtures.h"

namespace {

using namespace kelvra;
using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int32_t kFrameMs = 40;
constexpr int32_t kLevelLoadSteps = 83, kStartupSteps = 6;
// The hero walks between these x (pixels): left of level 1's first trigger (x 416), so no fade or restart
// takes part in the measured frames.
constexpr int32_t kWalkLeft = 96, kWalkRight = 384;
constexpr int32_t kWarmUpFrames = 100;
constexpr int32_t kKeyRight = 12, kKeyLeft = 10;
constexpr int32_t kGameKeys = 20;
constexpr int32_t kFontSlots = 3;

// Every entry of the sample data set, as kelvra_vga's data builder writes them.
std::map<std::string, std::vector<uint8_t>>& sampleFiles() {
    static std::map<std::string, std::vector<uint8_t>> files = [] {
        std::map<std::string, std::vector<uint8_t>> out;
        const auto& kinds = tools::builtinEntryKinds();
        for (tools::ManifestEntry entry : tools::loadManifest(tools::sampleManifestPath(KELVRA_SOURCE_DIR))) {
            entry.settings["program"] = "kelvra_vga";
            auto kind = kinds.find(entry.kind);
            if (kind == kinds.end()) continue;
            for (tools::BuiltEntry& built : kind->second(entry))
                out[built.name] = std::move(built.data);
        }
        return out;
    }();
    return files;
}

java_io_InputStream* openFromMemory(String* name) {
    std::string key;
    for (int32_t i = 0; name && i < name->length(); ++i)
        key += static_cast<char>(name->charAt(i));
    auto it = sampleFiles().find(key);
    if (it == sampleFiles().end()) return nullptr;
    ByteArray* bytes = newByteArray(static_cast<int32_t>(it->second.size()));
    for (size_t i = 0; i < it->second.size(); ++i)
        (*bytes)[static_cast<int32_t>(i)] = static_cast<int8_t>(it->second[i]);
    return java_io_ByteArrayInputStream::create(bytes);
}

struct Play {
    Image* picture = nullptr;
    Graphics* g = nullptr;
    bool ready = false;
};

// The program's statics as the static initialiser and the boot leave them, the start-up load (texts and
// fonts), then level 1 loaded and state 19 entered from the main menu.
Play& play() {
    static Play p = [] {
        Play made;
        std::filesystem::path home = std::filesystem::temp_directory_path() / "kelvra-bench-play";
        std::filesystem::create_directories(home);
        setenv("KELVRA_HOME", home.c_str(), 1);
        host::reloadFileEnvironment();
        ScreenStatics& screen = getStaticClass().screen;
        screen.tileSize = 32;
        screen.viewWidth = kWidth;
        screen.viewHeight = kHeight;
        if (!GameTablesInit() || !EntityConstantsInit()) return made;
        SharedRandomSeed(tools::kWorldFixtureSeed);
        test::installSampleStringPool();
        clearPackStatics();
        setPackStreamOpener(openFromMemory);
        LevelLoadStaticsReset();
        FeatureTablesReset();
        EntityStandInReset();
        PoolStaticsReset();
        SoundChannelDefaults();
        GameSoundDefaults();
        ZRLibStatics& lib = zrlib();
        lib.screenWidth = kWidth;
        lib.screenHeight = kHeight;
        lib.liveKeys = newByteArray(kGameKeys);
        lib.frameKeys = newByteArray(kGameKeys);
        TextStaticInit();
        FlowStatics& f = flow();
        f.canvas.screenWidth = kWidth;
        f.canvas.screenHeight = kHeight;
        f.canvas.fontSlots = newObjectArray(nullptr, kFontSlots);
        TouchTables& touch = f.touch;
        for (auto [field, size] : {std::pair{&touch.touchRectsScreen1, 44},
                                   {&touch.touchRectsScreen2, 12},
                                   {&touch.touchRectsSoftkeys, 8},
                                   {&touch.touchRectsScreen4, 12},
                                   {&touch.touchRectsScreen6, 16},
                                   {&touch.touchRectsScreen11, 16},
                                   {&touch.touchCentresScreen1, 4},
                                   {&touch.touchCentresScreen2, 4}})
            *field = newIntArray(size);
        f.menus.menuPageScreens = newIntArray(kMenuPageCount);
        f.layout.menuPageOffsets = newShortArray(kMenuPageCount);

        if (!MathTablesLoad(StringLiteralPool(pool::kPackMath), 0, 1)) return made;
        TransitionStart(kLoadKindStartup);
        for (int32_t step = 0; step < kStartupSteps; ++step)
            LoadStepDriver(nullptr);
        levels().play.currentLevel = 1;
        for (int32_t step = 0; step < kLevelLoadSteps; ++step)
            if (!LoadStepDispatcher(nullptr, step)) {
                std::fprintf(stderr, "level 1 did not load: step %d failed\n", step);
                return made;
            }

        made.picture = Image::createImage(kWidth, kHeight);
        made.g = Graphics::create(made.picture);
        lib.currentGraphics = lib.paintGraphics = made.g;
        PlayStateRegister();
        f.machine.previousState = kStateMainMenu;
        f.machine.currentState = kStatePlay;
        State19Play(nullptr, kMsgEnter);
        made.ready = true;
        return made;
    }();
    return p;
}

void frame() {
    static bool right = true;
    if (const cEntity* hero = entityTable().hero) {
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
    selectVariant(vgaVariant());
    createMemoryManagers();
    bench::RatioReporter reporter;
    if (!bench::runBenchmarks(argc, argv, reporter)) return 1;
    std::printf("\n");
    reporter.printBudgetShare("state-19 frame of level 1 / 40 ms frame budget", "play/frame",
                              kFrameMs / 1000.0);
    benchmark::Shutdown();
    return 0;
}
