#pragma once
// The world's tests start from fresh pools with the game tables and entity constants made in the static
// initialiser's order, a play map drawn as text art installed as map layer 3 with its collision codes,
// the shared generator seeded and the frame clock stepped by hand.
#include <gtest/gtest.h>

#include <cmath>

#include <map>
#include <string>
#include <vector>

#include "classlib/vm/StaticClass.h"
#include "game/ConstantTables.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityFrame.h"
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/world/WorldState.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"
#include "tests/runtime/support/RuntimeFixture.h"
#include "tools/lib/WorldFixtures.h"

namespace kelvra::test {

// The art characters the world tests use beside the builder's own: floors and steps by digit, 'W' the
// wall (24), 'S' solid ground (25); slopes rising to the right: '/' 1:1 (26), '<' and '>' the lower and
// upper cell of a 1:2 slope (28, 29); 'C' and 'D' beam cells (67, 68).
inline const std::map<char, int> kTestLegend{{'0', 0},  {'1', 1},  {'2', 2},  {'3', 3},  {'W', 24}, {'S', 25},
                                             {'/', 26}, {'<', 28}, {'>', 29}, {'C', 67}, {'D', 68}};

class WorldFixture : public RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        resetGameStatics();
        ScreenStatics& screen = getStaticClass().screen;
        screen.tileSize = 32;
        screen.viewWidth = 640;
        screen.viewHeight = 480;
        ASSERT_TRUE(GameTablesInit());
        ASSERT_TRUE(EntityConstantsInit());
        zrlib().sharedRandom = nullptr;
        SharedRandomSeed(tools::kWorldFixtureSeed);
    }
    void TearDown() override {
        resetGameStatics();
        clearTileLayerStatics();
        getStaticClass().screen = ScreenStatics{};
        zrlib().screenWidth = 240;
        zrlib().screenHeight = 320;
        zrlib().frameDelta = zrlib().frameCount = zrlib().elapsedTotal = 0;
        zrlib().sharedRandom = nullptr; // it lived in this test's pools
        zrlib().effectParams = nullptr; // so did the blitter's effect records
        RuntimeFixture::TearDown();
    }

    static void resetGameStatics() {
        FlowStaticsReset();
        LevelsStaticsReset();
        // The level's loaded tables (events among them) live in the test's pools.
        LevelLoadStaticsReset();
        ConstantTablesReset();
        WorldStaticsReset();
        EntityTableReset();
        EntityConstantsReset();
        EntityOpsReset();
        EntityTypesReset();
    }

    // Installs the art as map layer 3 and its codes as the collision table, with the tile size of the art.
    // A canvas of canvasW x canvasH (the size the rectangle tests measure the view with).
    tools::PlayMapArt installMap(const std::vector<std::string>& rows, int tileSize = 32, int viewX = 0,
                                 int viewY = 0, int canvasW = 640, int canvasH = 480) {
        tools::PlayMapArt art = tools::playMapFromArt(rows, tileSize, viewX, kTestLegend);
        getStaticClass().screen.tileSize = tileSize;
        clearTileLayerStatics();
        TileLayerSetup(getStaticClass().screen.viewWidth, getStaticClass().screen.viewHeight, tileSize,
                       tileSize);
        TileLayerAlloc(3, false);
        auto* info = static_cast<IntArray*>((*tileLayers().layerInfo)[3]);
        for (int i = 0; i < tools::kLayerInfoSize; ++i)
            (*info)[i] = art.info[i];
        (*info)[kTileViewY] = viewY;
        ByteArray* codes = newByteArray(static_cast<int32_t>(art.codes.size()));
        for (size_t i = 0; i < art.codes.size(); ++i)
            (*codes)[static_cast<int32_t>(i)] = static_cast<int8_t>(art.codes[i]);
        world().map.collisionCodes = codes;
        zrlib().screenWidth = canvasW;
        zrlib().screenHeight = canvasH;
        return art;
    }

    // A quarter-turn cosine table in 8.8, as the math pack holds it, as the library's table (the boot
    // loads it; slopes and angles need it).
    static void installCosineTable() {
        IntArray* trig = newIntArray(65);
        for (int32_t i = 0; i <= 64; ++i)
            (*trig)[i] = static_cast<int32_t>(std::lround(256 * std::cos(i * M_PI / 128)));
        zrlib().trigTable = trig;
    }

    // The next frame, as the frame update would start it.
    void stepFrame(int32_t ms) {
        const tools::FakeFrameClock::Tick tick = clock.step(ms);
        zrlib().frameDelta = tick.frameDelta;
        zrlib().frameCount = tick.frameCount;
        zrlib().elapsedTotal = tick.gameTime;
    }

    // A new entity in table slot `slot`, with its pixel box.
    cEntity* entityWithBox(int32_t slot, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           int32_t facing = 0) {
        EntityTable& t = entityTable();
        if (!t.entities) t.entities = newObjectArray(nullptr, kEntityTableSize);
        auto* e = newObject<cEntity>();
        e->poolIndex = slot;
        e->boxLeft = left;
        e->boxTop = top;
        e->boxRight = right;
        e->boxBottom = bottom;
        e->facing = facing;
        (*t.entities)[slot] = e;
        t.entityCount = std::max(t.entityCount, slot + 1);
        return e;
    }

    tools::FakeFrameClock clock;
};

} // namespace kelvra::test
