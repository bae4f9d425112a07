#pragma once
// Play-mode-1 fixture levels built in memory: chunk packs of small chunks whose every byte tells its chunk
// and cell, object packs of hand-made records, beside the sample interface; a level served under the
// pack names of its index, loaded with kind 5 and released with kind 6.
#include <map>
#include <string>
#include <vector>

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/entities/movers/Movers.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/FlowState.h"
#include "game/flow/loading/Transition.h"
#include "game/levels/hud/Hud.h"
#include "game/levels/loading/LevelLoad.h"
#include "game/levels/loading/Mode1Load.h"
#include "game/levels/loading/Mode1LoadState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/map/SpatialGrid.h"
#include "game/world/pickups/Pickups.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"
#include "tests/game/levels/loading/SampleLevelFixture.h"
#include "tools/lib/PackWriter.h"
#include "tools/lib/SpriteWriter.h"
#include "tools/lib/WorldFixtures.h"

namespace kelvra::test {

inline constexpr int kMapColumns = 4, kBackColumns = 3, kBackRows = 2;
inline constexpr int kMode1Tile = 20, kStartTile = 32;
inline constexpr int kBackSlot = 0, kMapSlot = 1;

struct ChunkShape {
    int rows = 2; // rows of map layer 3
    Bytes objects;
    // Bytes dropped from the end of the collision codes (sizes that do not add up).
    int codesShort = 0;
};

inline ChunkShape chunk(int rows, Bytes objects = {}, int codesShort = 0) {
    ChunkShape c;
    c.rows = rows;
    c.objects = std::move(objects);
    c.codesShort = codesShort;
    return c;
}

// Every byte of an element tells its chunk, element and cell, so a misplaced copy shows.
inline Bytes cells(int chunk, int element, int count) {
    Bytes out;
    for (int i = 0; i < count; ++i)
        out.push_back(uint8_t(chunk * 64 + element * 8 + i * 3 + 1));
    return out;
}
inline Bytes header(int columns, int rows) {
    return record({{columns}, {rows}});
}
inline Bytes codesOf(int k, const ChunkShape& c) {
    return cells(k, kChunkCodes, kMapColumns * c.rows);
}
inline Bytes mapOf(int k, const ChunkShape& c) {
    return cells(k, kChunkMapCells, 2 * kMapColumns * c.rows);
}
inline Bytes mapFlagsOf(int k, const ChunkShape& c) {
    return cells(k, kChunkMapFlags, kMapColumns * c.rows);
}
inline Bytes backMap() {
    return cells(0, kChunkBackMap, 2 * kBackColumns * kBackRows);
}
inline Bytes backFlags() {
    return cells(0, kChunkBackFlags, kBackColumns * kBackRows);
}

inline Bytes typedBytes(std::vector<int64_t> values) {
    tools::TypedArraySource a;
    a.kind = 0;
    a.values = std::move(values);
    return tools::encodeTypedArray(a);
}

inline Bytes sprite() {
    tools::RectangleFrame frame;
    frame.width = frame.height = 4;
    return tools::encodeSprite(tools::rectangleSprite({frame}));
}

// Chunk object records.
inline Bytes triggerRecord(int id, int x, int y, int kind, int param) {
    return record({{kMode1TriggerRecord}, {id}, {x}, {y}, {16}, {16}, {kind}, {param}, {0}});
}
inline Bytes mover46(int id, int x, int y, int filter) {
    return record({{46, 1}, {id}, {x}, {y}, {0}, {-1, 1}, {0, 1}, {0, 1}, {filter, 1}, {2, 1}, {0}, {0, 1}});
}
inline Bytes mover48(int id, int x, int y, int filter) {
    return record({{48, 1}, {id}, {x}, {y}, {-1, 1}, {filter, 1}, {2, 1}, {0, 1}, {0, 1}});
}
inline Bytes mover57(int id, int x, int y, int filter) {
    return record({{57, 1}, {id}, {x}, {y}, {0, 1}, {filter, 1}, {2, 1}, {0, 1}, {0, 1}});
}
inline Bytes mover75(int type, int id, int filter) {
    return record({{type, 1}, {id}, {0}, {0}, {1, 1}, {0, 1}, {-1, 1}, {0, 1}, {0, 1}, {filter, 1}, {0, 1}});
}
inline Bytes pickupRecord(int x, int y) {
    return record({{30, 1}, {x}, {y}, {3, 1}});
}

class Mode1LevelFixture : public SampleLevelFixture {
  protected:
    void SetUp() override {
        SampleLevelFixture::SetUp();
        levels().play.currentLevel = 3;
        world().map.playMode = 1;
        TouchTables& t = flow().touch;
        t.actionRect = intArray({1, 2, 3, 4});
        t.actionRectMode0 = intArray({1, 2, 3, 4});
        t.actionRectMode1 = intArray({5, 6, 7, 8});
        flow().canvas.imageSlots = newObjectArray(nullptr, 2);
        // The screen buffer and the background layer's own buffer are as large as the view: a small view
        // keeps them inside the test pools.
        zrlib().screenWidth = 64;
        zrlib().screenHeight = 48;
    }

    static IntArray* intArray(std::vector<int32_t> values) {
        IntArray* a = newIntArray(int32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            (*a)[int32_t(i)] = values[i];
        return a;
    }
    static std::vector<int32_t> ints(const IntArray* a) {
        std::vector<int32_t> out;
        for (int32_t i = 0; a && i < a->length(); ++i)
            out.push_back((*a)[i]);
        return out;
    }

    // The packs of a level of these chunks and sections, under the names of pack index `index`; the
    // sprites and aim tables every play-mode-1 load reads.
    void serveLevel(const std::vector<ChunkShape>& chunks, const std::vector<int>& sections, int index = 0) {
        std::vector<int64_t> h{2, int64_t(chunks.size()), 0, kBackSlot, kMapSlot, 0};
        for (int s : sections)
            h.push_back(s);
        std::map<int, Bytes> chunkPack{
            {0, typedBytes(h)}, {2, header(kBackColumns, kBackRows)}, {3, backMap()}, {4, backFlags()}};
        std::map<int, Bytes> objectPack{{0, {0}}};
        for (int k = 0; k < int(chunks.size()); ++k) {
            const ChunkShape& c = chunks[size_t(k)];
            Bytes codes = codesOf(k, c);
            codes.resize(codes.size() - size_t(c.codesShort));
            // Chunk 0 is entries 1 and 5..7; chunk k > 0 entries 4(k + 1) on.
            const int layer3 = k == 0 ? 5 : 4 * (k + 1) + 1;
            chunkPack[k == 0 ? 1 : 4 * (k + 1)] = codes;
            chunkPack[layer3] = header(kMapColumns, c.rows);
            chunkPack[layer3 + 1] = mapOf(k, c);
            chunkPack[layer3 + 2] = mapFlagsOf(k, c);
            objectPack[k + 1] = c.objects;
        }
        for (const char* name : {"/m1chunks1", "/m1chunks2", "/m1objects1", "/m1objects2"})
            g_packFiles().erase(name);
        servePack(index == 0 ? "/m1chunks1" : "/m1chunks2", chunkPack);
        servePack(index == 0 ? "/m1objects1" : "/m1objects2", objectPack);
        std::map<int, Bytes> sprites;
        for (int e : {1, 3, 6, 7, 9, 10})
            sprites[e] = sprite();
        servePack("/m1sprites", sprites);
        servePack("/m1background", {{0, sprite()}});
        std::map<int, Bytes> aim;
        for (int i = 0; i < kMode1AimTableCount; ++i)
            aim[i] = typedBytes({i, i + 1});
        servePack("/m1aim", aim);
        std::map<int, Bytes> hud;
        for (int e : {11, 24, 32, 33, 34, 35, 37, 41})
            hud[e] = sprite();
        servePack("/sprites", hud);
        servePack("/levels", {{1, sprite()}, {2, sprite()}});
    }

    static void releaseMode1() {
        for (int step = 0; step < 10; ++step) {
            flow().transition.loadStep = step;
            ASSERT_TRUE(ReleaseStepDispatcherMode1(nullptr));
        }
    }

    static Bytes layerMap(int layer, int which) {
        auto* maps = static_cast<ObjectArray*>((*tileLayers().layerMaps)[layer]);
        return bytesOf((*maps)[which]);
    }
    // A layer's tile sprite, none before the layers were set up.
    static Object* tileSprite(int layer) {
        ObjectArray* sprites = tileLayers().layerTileSprites;
        return sprites ? (*sprites)[layer] : nullptr;
    }
    static Object* featureSlot(int n) { return (*world().level.featureSprites)[n]; }

    // What kind 6 drops, with the tile size and the touch rectangles it puts back.
    static std::vector<std::pair<const char*, const void*>> mode1Statics() {
        return {{"interface sprite", mode1Load().mode1Sprite},
                {"aim tables", mode1Load().mode1AimTables},
                {"tile sprites", levelLoad().sprites.levelSprites},
                {"feature sprites", world().level.featureSprites},
                {"event ids", levelLoad().events.eventIds},
                {"hero", entityTable().heroEntity},
                {"entities", entityTable().entities},
                {"trigger table", levelLoad().triggers.triggerTable},
                {"trigger grid", levelLoad().triggers.triggerGrid},
                {"touch counts", levelLoad().triggers.triggerTouchCount},
                {"effect pool", effectState().effectPool},
                {"indicator", world().level.hudIndicatorPlayer},
                {"collision", world().map.collisionCodes},
                {"pick-ups", world().level.pickups},
                {"pick-up grid", world().level.pickupGrid},
                {"layer 3 sprite", tileSprite(3)},
                {"layer 1 sprite", tileSprite(1)}};
    }
};

} // namespace kelvra::test
