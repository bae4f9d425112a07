/*
 * Builds one loaded, entered play state per process and hands it to whichever benchmark asks. The
 * first call of play() sets the statics, loads through the pack stream opener and enters the
 * state; later calls return the same object. Pack reads go to openFromMemory(), which looks names
 * up in the map that sampleFiles() builds once. Runtime arrays and objects are allocated on the
 * way, so the variant and the memory managers must exist before the first call. Callers check
 * `ready` before they use the picture.
 */
#pragma once
// Level 1 of the sample data set loaded as the program would, for the benchmarks that run or paint play
// frames: the program's statics as the static initialiser and the boot leave them, the start-up load
// (texts and fonts), then level 1 loaded by its 83 load steps from the data set (built by the data
// builder and served from memory) and state 19 entered from the main menu, painting into a 640 x 480
// picture. KELVRA_SOURCE_DIR names the source tree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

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

namespace kelvra::bench {

using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;

inline constexpr int32_t kPlayWidth = 640, kPlayHeight = 480;

namespace playlevel {
// Step numbers run from 0, so the level load makes steps 0 to 82.
inline constexpr int32_t kLevelLoadSteps = 83, kStartupSteps = 6;
inline constexpr int32_t kGameKeys = 20;
inline constexpr int32_t kFontSlots = 3;
} // namespace playlevel
using namespace playlevel;

// Every entry of the sample data set, as kelvra_vga's data builder writes them.
inline std::map<std::string, std::vector<uint8_t>>& sampleFiles() {
    static std::map<std::string, std::vector<uint8_t>> files = [] {
        std::map<std::string, std::vector<uint8_t>> out;
        const auto& kinds = tools::builtinEntryKinds();
        for (tools::ManifestEntry entry : tools::loadManifest(tools::sampleManifestPath(KELVRA_SOURCE_DIR))) {
            // `entry` is a copy, and the setting has to be in place before the builder is called
            // with it below.
            entry.settings["program"] = "kelvra_vga";
            auto kind = kinds.find(entry.kind);
            // An entry of a kind without a builder is left out, so opening its name later gives
            // null.
            if (kind == kinds.end()) continue;
            // One manifest entry may build several files; if a name comes up twice, the later data
            // replaces the earlier.
            for (tools::BuiltEntry& built : kind->second(entry))
                out[built.name] = std::move(built.data);
        }
        return out;
    }();
    return files;
}

// Each character is cut to its low byte to form the key, and a null name looks up the empty key. A
// name not in the map gives null.
inline java_io_InputStream* openFromMemory(String* name) {
    std::string key;
    for (int32_t i = 0; name && i < name->length(); ++i)
        key += static_cast<char>(name->charAt(i));
    auto it = sampleFiles().find(key);
    if (it == sampleFiles().end()) return nullptr;
    // Every open fills a new array, so a reader cannot change the bytes kept in the map.
    ByteArray* bytes = newByteArray(static_cast<int32_t>(it->second.size()));
    // The cast keeps the bits: byte 0xFF is stored as -1.
    for (size_t i = 0; i < it->second.size(); ++i)
        (*bytes)[static_cast<int32_t>(i)] = static_cast<int8_t>(it->second[i]);
    return java_io_ByteArrayInputStream::create(bytes);
}

struct Play {
    Image* picture = nullptr;
    Graphics* g = nullptr;
    // Stays false when setup stops early; `picture` and `g` are then still null.
    bool ready = false;
};

// The program's statics as the static initialiser and the boot leave them, the start-up load (texts and
// fonts), then level 1 loaded and state 19 entered from the main menu.
inline Play& play() {
    // Runs once even when it fails: a result that is not ready is kept and returned again, not
    // retried.
    static Play p = [] {
        Play made;
        std::filesystem::path home = std::filesystem::temp_directory_path() / "kelvra-bench-play";
        std::filesystem::create_directories(home);
        // Set before the reload below, and replaces any value already in the environment. The
        // directory is not emptied, so files from an earlier run stay.
        setenv("KELVRA_HOME", home.c_str(), 1);
        host::reloadFileEnvironment();
        ScreenStatics& screen = getStaticClass().screen;
        // With 32-pixel tiles the 640 x 480 view spans 20 x 15 tiles.
        screen.tileSize = 32;
        screen.viewWidth = kPlayWidth;
        screen.viewHeight = kPlayHeight;
        if (!GameTablesInit() || !EntityConstantsInit()) return made;
        // A fixed seed makes the shared random sequence start the same way in each run.
        SharedRandomSeed(tools::kWorldFixtureSeed);
        test::installSampleStringPool();
        clearPackStatics();
        // Installed after the clear and before the first load.
        setPackStreamOpener(openFromMemory);
        LevelLoadStaticsReset();
        FeatureTablesReset();
        EntityStandInReset();
        PoolStaticsReset();
        SoundChannelDefaults();
        GameSoundDefaults();
        ZRLibStatics& lib = zrlib();
        lib.screenWidth = kPlayWidth;
        lib.screenHeight = kPlayHeight;
        lib.liveKeys = newByteArray(kGameKeys);
        lib.frameKeys = newByteArray(kGameKeys);
        TextStaticInit();
        FlowStatics& f = flow();
        f.canvas.screenWidth = kPlayWidth;
        f.canvas.screenHeight = kPlayHeight;
        f.canvas.fontSlots = newObjectArray(nullptr, kFontSlots);
        TouchTables& touch = f.touch;
        // The first element spells out std::pair to fix the list's type; the bare braces after it
        // rely on that.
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
        // The dispatcher is passed only a step number, so the level must be chosen before the
        // loop.
        levels().play.currentLevel = 1;
        for (int32_t step = 0; step < kLevelLoadSteps; ++step)
            if (!LoadStepDispatcher(nullptr, step)) {
                std::fprintf(stderr, "level 1 did not load: step %d failed\n", step);
                return made;
            }

        made.picture = Image::createImage(kPlayWidth, kPlayHeight);
        made.g = Graphics::create(made.picture);
        // All three point at one Graphics, so drawing through any of them lands in the same
        // picture.
        lib.currentGraphics = lib.paintGraphics = lib.drawGraphics = made.g;
        PlayStateRegister();
        // The states are written directly, so the enter message has to be sent by hand afterwards.
        f.machine.previousState = kStateMainMenu;
        f.machine.currentState = kStatePlay;
        State19Play(nullptr, kMsgEnter);
        made.ready = true;
        return made;
    }();
    // The object is shared: what one benchmark changes in the play state, the next one starts
    // from.
    return p;
}

} // namespace kelvra::bench
