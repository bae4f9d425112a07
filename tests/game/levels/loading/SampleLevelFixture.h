#pragma once
// The sample data set's level packs, built once by the data builder and served from memory, and a
// fixture that loads and releases the sample level 1 as kinds 3 and 4 run it (the save record of step 0
// goes to a folder of the test).
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/entities/core/Entity.h"
#include "game/flow/FlowState.h"
#include "game/flow/loading/Transition.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoad.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/world/camera/CameraState.h"
#include "gamelib/data/TextPack.h"
#include "gamelib/tile/TileLayers.h"
#include "host/Files.h"
#include "tests/game/levels/loading/LevelLoadFixture.h"
#include "tests/tools/support/TempFolder.h"
#include "tools/lib/DataSet.h"

namespace kelvra::test {

inline constexpr int kLoadSteps = 83, kReleaseSteps = 18, kRestartSteps = 101;

// The sample entries a level load reads, built once per program: the texts, the fonts, the interface
// sprites and layouts, and every level pack; kelvra_qvga's loads preload sounds, so its sound pack too.
inline const std::map<std::string, Bytes>& sampleFiles(const std::string& program = "kelvra_vga") {
    static std::map<std::string, std::map<std::string, Bytes>> built;
    auto [it, fresh] = built.try_emplace(program);
    if (!fresh) return it->second;
    const auto& kinds = tools::builtinEntryKinds();
    for (tools::ManifestEntry entry : tools::loadManifest(tools::sampleManifestPath(KELVRA_SOURCE_DIR))) {
        if (entry.name != "/en" && entry.name != "/interface" && entry.name != "/layouts" &&
            entry.name != "/fonts" && entry.kind != "level-set" &&
            (entry.name != "/sounds" || program != "kelvra_qvga"))
            continue;
        entry.settings["program"] = program;
        for (tools::BuiltEntry& file : kinds.at(entry.kind)(tools::programEntry(entry)))
            it->second[file.name] = std::move(file.data);
    }
    return it->second;
}

class SampleLevelFixture : public LevelLoadFixture {
  protected:
    // The sample data set's packs are read whole: they outgrow the small test pools.
    SampleLevelFixture() { dataPoolSize_ = 4 << 20; }

    void SetUp() override {
        LevelLoadFixture::SetUp();
        // The save record of step 0 goes to a folder of this test.
        if (const char* old = std::getenv("KELVRA_HOME")) oldHome = old;
        setenv("KELVRA_HOME", home.path().c_str(), 1);
        host::reloadFileEnvironment();
        zrlib().screenWidth = 640;
        zrlib().screenHeight = 480;
        TextStaticInit();
        // The layout pack's touch buttons fill the canvas's touch tables.
        TouchTables& touch = flow().touch;
        for (auto [field, size] : {std::pair{&touch.touchRectsScreen1, 44},
                                   {&touch.touchRectsScreen2, 12},
                                   {&touch.touchRectsSoftkeys, 8},
                                   {&touch.touchRectsScreen4, 12},
                                   {&touch.touchRectsScreen6, 16},
                                   {&touch.touchRectsScreen11, 16},
                                   {&touch.touchCentresScreen1, 4},
                                   {&touch.touchCentresScreen2, 4}})
            *field = newIntArray(size);
        flow().menus.menuPageScreens = newIntArray(kMenuPageCount);
        flow().layout.menuPageOffsets = newShortArray(kMenuPageCount);
        for (const auto& [name, data] : sampleFiles())
            g_packFiles()[name] = data;
    }
    void TearDown() override {
        clearTextStatics();
        if (oldHome)
            setenv("KELVRA_HOME", oldHome->c_str(), 1);
        else
            unsetenv("KELVRA_HOME");
        host::reloadFileEnvironment();
        LevelLoadFixture::TearDown();
    }

    void loadLevel() {
        for (int step = 0; step < kLoadSteps; ++step)
            ASSERT_TRUE(LoadStepDispatcher(nullptr, step)) << "step " << step;
        ASSERT_EQ(pendingException(), nullptr);
    }
    // Kind 5 through the loading driver; the number of steps it ran.
    int loadMode1() {
        TransitionStart(kLoadKindMode1);
        TransitionState& t = flow().transition;
        int steps = 0;
        for (; steps < 200 && !t.loadDone && !t.loadFailed; ++steps)
            LoadStepDriver(nullptr);
        return steps - t.loadFailed;
    }
    // What kind 5 reads of the canvas and the levels for a play-mode-1 level: its number, the play mode,
    // the touch sets it switches between and the image slot it drops.
    static void mode1LevelState(int level) {
        levels().play.currentLevel = level;
        world().map.playMode = 1;
        TouchTables& t = flow().touch;
        t.actionRect = newIntArray(4);
        t.actionRectMode0 = newIntArray(4);
        t.actionRectMode1 = newIntArray(4);
        flow().canvas.imageSlots = newObjectArray(nullptr, 2);
    }
    void releaseLevel() {
        for (int step = 0; step < kReleaseSteps; ++step) {
            flow().transition.loadStep = step;
            ASSERT_TRUE(ReleaseStepDispatcher(nullptr));
        }
    }

    static int32_t layerWord(int layer, int word) {
        return at(static_cast<IntArray*>((*tileLayers().layerInfo)[layer]), word);
    }
    static Object* layerSprite(int layer) { return (*tileLayers().layerTileSprites)[layer]; }
    static int16_t trig(int entry, int word) {
        return at(levelLoad().triggers.triggerTable, 10 * entry + word);
    }

    // What a loaded level 1 holds, for comparing two loads.
    static std::vector<int> summary() {
        std::vector<int> out;
        for (ShortArray* a : {levelLoad().triggers.triggerTable, levelLoad().triggers.triggerTableCopy,
                              camera().cameraZones, camera().cameraBoundsTable, levelLoad().events.eventIds})
            for (int i = 0; a && i < a->length(); ++i)
                out.push_back(at(a, i));
        for (int layer : {2, 3})
            for (int word : {kTileColumns, kTileRows, kTileLayerWidth, kTileLayerHeight})
                out.push_back(layerWord(layer, word));
        out.push_back(world().map.collisionCodes ? world().map.collisionCodes->length() : -1);
        out.push_back(entityTable().entityCount);
        for (int i = 0; i < entityTable().entityCount; ++i) {
            out.push_back(entityAt(i)->type);
            out.push_back(entityAt(i)->x);
            out.push_back(entityAt(i)->health);
        }
        return out;
    }

    tools::testing::TempFolder home;
    std::optional<std::string> oldHome;
};

} // namespace kelvra::test
