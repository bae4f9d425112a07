// The play-mode-1 loads on fixture levels built here (chunk packs of small chunks whose every byte tells
// its chunk and cell, object packs of hand-made records), beside the sample interface: the step counts,
// the packs each level uses, the map assembled from its sections, the objects of a chunk filed once per
// section, the record walk, a failed step, the release of kind 6, and a play-mode-0 level loaded after it.
#include <map>
#include <string>
#include <vector>

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/Entity.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/entities/standin/Mode1HeroStandIn.h"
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
namespace {

constexpr int kMapColumns = 4, kBackColumns = 3, kBackRows = 2;
constexpr int kMode1Tile = 20, kStartTile = 32;
constexpr int kBackSlot = 0, kMapSlot = 1;

struct ChunkSpec {
    int rows = 2; // rows of map layer 3
    Bytes objects;
    // Bytes dropped from the end of the collision codes (sizes that do not add up).
    int codesShort = 0;
};

ChunkSpec chunk(int rows, Bytes objects = {}, int codesShort = 0) {
    ChunkSpec c;
    c.rows = rows;
    c.objects = std::move(objects);
    c.codesShort = codesShort;
    return c;
}

// Every byte of an element tells its chunk, element and cell, so a misplaced copy shows.
Bytes cells(int chunk, int element, int count) {
    Bytes out;
    for (int i = 0; i < count; ++i)
        out.push_back(uint8_t(chunk * 64 + element * 8 + i * 3 + 1));
    return out;
}
Bytes header(int columns, int rows) {
    return record({{columns}, {rows}});
}
Bytes codesOf(int k, const ChunkSpec& c) {
    return cells(k, kChunkCodes, kMapColumns * c.rows);
}
Bytes mapOf(int k, const ChunkSpec& c) {
    return cells(k, kChunkMapCells, 2 * kMapColumns * c.rows);
}
Bytes mapFlagsOf(int k, const ChunkSpec& c) {
    return cells(k, kChunkMapFlags, kMapColumns * c.rows);
}
Bytes backMap() {
    return cells(0, kChunkBackMap, 2 * kBackColumns * kBackRows);
}
Bytes backFlags() {
    return cells(0, kChunkBackFlags, kBackColumns * kBackRows);
}

Bytes typedBytes(std::vector<int64_t> values) {
    tools::TypedArraySource a;
    a.kind = 0;
    a.values = std::move(values);
    return tools::encodeTypedArray(a);
}

Bytes sprite() {
    tools::RectangleFrame frame;
    frame.width = frame.height = 4;
    return tools::encodeSprite(tools::rectangleSprite({frame}));
}

// Chunk object records.
Bytes triggerRecord(int id, int x, int y, int kind, int param) {
    return record({{kMode1TriggerRecord}, {id}, {x}, {y}, {16}, {16}, {kind}, {param}, {0}});
}
Bytes mover46(int id, int x, int y, int filter) {
    return record({{46, 1}, {id}, {x}, {y}, {0}, {-1, 1}, {0, 1}, {0, 1}, {filter, 1}, {2, 1}, {0}, {0, 1}});
}
Bytes mover48(int id, int x, int y, int filter) {
    return record({{48, 1}, {id}, {x}, {y}, {-1, 1}, {filter, 1}, {2, 1}, {0, 1}, {0, 1}});
}
Bytes mover57(int id, int x, int y, int filter) {
    return record({{57, 1}, {id}, {x}, {y}, {0, 1}, {filter, 1}, {2, 1}, {0, 1}, {0, 1}});
}
Bytes mover75(int type, int id, int filter) {
    return record({{type, 1}, {id}, {0}, {0}, {1, 1}, {0, 1}, {-1, 1}, {0, 1}, {0, 1}, {filter, 1}, {0, 1}});
}
Bytes pickupRecord(int x, int y) {
    return record({{30, 1}, {x}, {y}, {3, 1}});
}

class Mode1LoadTest : public SampleLevelFixture {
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
    void serveLevel(const std::vector<ChunkSpec>& chunks, const std::vector<int>& sections, int index = 0) {
        std::vector<int64_t> h{2, int64_t(chunks.size()), 0, kBackSlot, kMapSlot, 0};
        for (int s : sections)
            h.push_back(s);
        std::map<int, Bytes> chunkPack{
            {0, typedBytes(h)}, {2, header(kBackColumns, kBackRows)}, {3, backMap()}, {4, backFlags()}};
        std::map<int, Bytes> objectPack{{0, {0}}};
        for (int k = 0; k < int(chunks.size()); ++k) {
            const ChunkSpec& c = chunks[size_t(k)];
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

    // Kind 5 through the loading driver; the number of steps it ran.
    int loadMode1() {
        TransitionStart(kLoadKindMode1);
        TransitionState& t = flow().transition;
        int steps = 0;
        for (; steps < 200 && !t.loadDone && !t.loadFailed; ++steps)
            LoadStepDriver(nullptr);
        return steps - t.loadFailed;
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
    static Object* featureSlot(int n) { return (*world().level.gameSprites)[n]; }

    // What kind 6 drops, with the tile size and the touch rectangles it puts back.
    static std::vector<std::pair<const char*, const void*>> mode1Statics() {
        return {{"interface sprite", mode1Load().mode1Sprite},
                {"aim tables", mode1Load().mode1AimTables},
                {"tile sprites", levelLoad().sprites.levelSprites},
                {"feature sprites", world().level.gameSprites},
                {"event ids", levelLoad().events.eventIds},
                {"hero", entityTable().hero},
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

TEST_F(Mode1LoadTest, TheStepCountIs29PlusTwiceTheChunks) {
    const struct {
        const char* what;
        std::vector<ChunkSpec> chunks;
        std::vector<int> sections;
        int steps;
    } cases[] = {
        {"one chunk, one section", {ChunkSpec{}}, {0}, 31},
        {"two chunks, four sections", {ChunkSpec{}, ChunkSpec{}}, {0, 1, 0, 1}, 33},
        {"three chunks, one section", {ChunkSpec{}, ChunkSpec{}, ChunkSpec{}}, {2}, 35},
    };
    for (const auto& c : cases) {
        serveLevel(c.chunks, c.sections);
        EXPECT_EQ(loadMode1(), c.steps) << c.what;
        const TransitionState& t = flow().transition;
        EXPECT_EQ(t.loadFailed, 0) << c.what;
        EXPECT_EQ(t.loadDone, 1) << c.what;
        EXPECT_EQ(t.loadStepCount, c.steps) << c.what;
        EXPECT_EQ(mode1Load().mode1ChunkCursor, 0) << c.what;
        EXPECT_EQ(pendingException(), nullptr) << c.what;
        releaseMode1();
    }
}

TEST_F(Mode1LoadTest, ALoadedLevelHasThisModesTileSizeTouchSetSlotsAndHero) {
    serveLevel({ChunkSpec{}}, {0});
    hudStatics().mode1HeroHealth = 1;
    ASSERT_EQ(loadMode1(), 31);
    EXPECT_EQ(levels().play.mode1Active, 1);
    EXPECT_EQ(getStaticClass().screen.tileSize, kMode1Tile);
    EXPECT_EQ(ints(flow().touch.actionRect), (std::vector<int32_t>{5, 6, 7, 8}));
    auto* effect9 = static_cast<IntArray*>((*zrlib().effectParams)[9]);
    const std::vector<int32_t> e = ints(effect9);
    EXPECT_EQ((std::vector<int32_t>{e[0], e[1], e[2], e[3], e[6], e[7], e[10], e[13]}),
              (std::vector<int32_t>{0, 0, 160, 0, 128, 256, 14, 56}));
    ASSERT_EQ(world().level.gameSprites->length(), kMode1FeatureSlotCount);
    for (int slot = 0; slot < kMode1FeatureSlotCount; ++slot) {
        const bool loaded = slot != 2 && slot != 5 && slot != 6 && slot != 8 && slot != 9;
        EXPECT_EQ(featureSlot(slot) != nullptr, loaded) << "feature slot " << slot;
    }
    EXPECT_NE(mode1Load().mode1Sprite, nullptr);
    EXPECT_EQ(mode1Load().mode1AimTables->length(), kMode1AimTableCount);
    EXPECT_EQ(mode1Load().mode1ChunkData, nullptr) << "dropped once the world is assembled";
    EXPECT_NE(world().level.hudIndicatorPlayer, nullptr);
    EXPECT_NE(levelLoad().events.eventIds, nullptr);
    // The hero stands at the middle of the picture, outside the pool.
    cEntity* hero = entityTable().hero;
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->type, kMode1HeroType);
    EXPECT_EQ(entityTable().entityCount, 0);
    ASSERT_NE(hero->player, nullptr);
    EXPECT_EQ(hero->player->m_x, 320);
    EXPECT_EQ(hero->player->m_y, 240);
    EXPECT_EQ(hudStatics().mode1HeroHealth, 3) << "the hearts of a new level";
    EXPECT_EQ(hero->drawParam, -1);
}

TEST_F(Mode1LoadTest, Level6UsesPackIndex1AndLoadsSlot6Levels0And3Index0) {
    const struct { int level, index; } cases[] = {{0, 0}, {3, 0}, {6, 1}};
    for (const auto& c : cases) {
        levels().play.currentLevel = c.level;
        // Only the packs of the expected index exist: a load from the other ones would fail.
        serveLevel({ChunkSpec{}, ChunkSpec{}}, {1, 0}, c.index);
        EXPECT_EQ(Mode1PackIndex(), c.index) << "level " << c.level;
        EXPECT_EQ(loadMode1(), 33) << "level " << c.level;
        EXPECT_EQ(flow().transition.loadFailed, 0) << "level " << c.level;
        EXPECT_EQ(featureSlot(6) != nullptr, c.level == 6) << "level " << c.level;
        releaseMode1();
    }
}

TEST_F(Mode1LoadTest, TheAssembledMapsAndCollisionCodesAreTheSectionsChunksConcatenated) {
    const std::vector<ChunkSpec> chunks{chunk(2), chunk(3)};
    const std::vector<int> sections{1, 0, 1};
    serveLevel(chunks, sections);
    ASSERT_EQ(loadMode1(), 33);
    Bytes codes, map, mapFlags, back, backF;
    for (int k : sections) {
        for (auto [to, part] : {std::pair{&codes, codesOf(k, chunks[size_t(k)])},
                                {&map, mapOf(k, chunks[size_t(k)])},
                                {&mapFlags, mapFlagsOf(k, chunks[size_t(k)])},
                                {&back, backMap()},
                                {&backF, backFlags()}})
            to->insert(to->end(), part.begin(), part.end());
    }
    EXPECT_EQ(bytesOf(world().map.collisionCodes), codes);
    EXPECT_EQ(layerMap(3, 0), map);
    EXPECT_EQ(layerMap(3, 1), mapFlags);
    EXPECT_EQ(layerMap(1, 0), back);
    EXPECT_EQ(layerMap(1, 1), backF);
    EXPECT_EQ(layerWord(3, kTileColumns), kMapColumns);
    EXPECT_EQ(layerWord(3, kTileRows), 3 + 2 + 3);
    EXPECT_EQ(layerWord(1, kTileRows), 3 * kBackRows);
    EXPECT_EQ(PlayMapWidth(), kMapColumns * kMode1Tile);
    EXPECT_EQ(layerSprite(3), (*levelLoad().sprites.levelSprites)[kMapSlot]);
    EXPECT_EQ(layerSprite(1), (*levelLoad().sprites.levelSprites)[kBackSlot]);
    EXPECT_NE(layerSprite(3), nullptr);
    EXPECT_EQ(ints(mode1Load().mode1SectionOffsets),
              (std::vector<int32_t>{0, 3 * kMapColumns, (3 + 2) * kMapColumns}));
    // The chunk heights count the top section's rows with the start-up tile size.
    EXPECT_EQ(mode1Load().mode1MapChunkHeight, 3 * kStartTile);
    EXPECT_EQ(mode1Load().mode1BackChunkHeight, kBackRows * kStartTile);
    EXPECT_NE(world().level.pickups, nullptr);
}

TEST_F(Mode1LoadTest, AChunkUsedByTwoSectionsFilesItsObjectsOnceForEachAtItsTop) {
    // Sections 0 and 2 use chunk 0; section 1 (chunk 1, 24 rows) puts section 2's top at 520.
    const int top2 = (2 + 24) * kMode1Tile, top1 = 2 * kMode1Tile;
    ChunkSpec c0 = chunk(2);
    c0.objects = join({triggerRecord(11, 10, 5, 3, 7), mover57(1, 30, 7, -1), mover46(2, 40, 8, -1),
                       mover48(3, 50, 9, 2), mover75(80, 4, 0), pickupRecord(60, 4)});
    // A record of no known type ends chunk 1's walk: the trigger after it is neither counted nor filed.
    ChunkSpec c1 = chunk(24);
    c1.objects = join({triggerRecord(12, 20, 1, 10, 99), Bytes{99, 0, 0}, triggerRecord(13, 0, 0, 3, 0)});
    serveLevel({c0, c1}, {0, 1, 0});
    ASSERT_EQ(loadMode1(), 33);

    // Chunk 0's trigger for sections 0 and 2, then chunk 1's; a kind-10 trigger takes its section.
    ShortArray* triggers = levelLoad().triggers.triggerTable;
    ASSERT_EQ(triggers->length(), 3 * 10);
    const struct {
        int x, y, kind, param, aux;
    } filed[] = {{10, 5, 3, 7, 11}, {10, 5 + top2, 3, 7, 11}, {20, 1 + top1, 10, 1, 12}};
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(at(triggers, 10 * n + 3), filed[n].x) << "trigger " << n;
        EXPECT_EQ(at(triggers, 10 * n + 4), filed[n].y) << "trigger " << n;
        EXPECT_EQ(at(triggers, 10 * n + 7), filed[n].kind) << "trigger " << n;
        EXPECT_EQ(at(triggers, 10 * n + 8), filed[n].param) << "trigger " << n;
        EXPECT_EQ(at(triggers, 10 * n + 9), filed[n].aux) << "trigger " << n;
    }
    EXPECT_EQ(levelLoad().triggers.triggerTableCopy->length(), 30);
    EXPECT_EQ(levelLoad().triggers.triggerTouchCount->length(), 30);
    EXPECT_EQ(mode1Load().mode1TriggerCursor, 0);

    // Section 0: 57, 46, 75 (its filter names section 0); section 2: 57, 46, 48 (filter 2).
    EntityTable& pool = entityTable();
    ASSERT_EQ(pool.entityCount, 6);
    const int types[] = {57, 46, 80, 57, 46, 48};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(entityAt(i)->type, types[i]) << "entity " << i;
    EXPECT_EQ(entityAt(0)->y, 7 << 8);
    EXPECT_EQ(entityAt(3)->y, (7 + top2) << 8);
    EXPECT_EQ(entityAt(3)->prevY, entityAt(3)->y);
    ShortArray* grid = world().grid.entityGrid;
    EXPECT_EQ(entityAt(3)->gridCell, GridCellAt(grid, 30, 7 + top2)) << "re-filed where it now lies";
    EXPECT_NE(entityAt(3)->gridCell, GridCellAt(grid, 30, 7));
    EXPECT_EQ(EntityRecordWord(entityAt(1), 1), 0) << "a path mover knows its section";
    EXPECT_EQ(EntityRecordWord(entityAt(2), 1), 0);
    EXPECT_EQ(EntityRecordWord(entityAt(4), 1), 2);
    EXPECT_EQ(EntityRecordWord(entityAt(5), 4), 9 + top2) << "the type-48 offset moves by the top";
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(entityAt(i), pool.hero);

    // The pick-up once in each of sections 0 and 2.
    std::vector<int> pickupYs;
    ShortArray* pickups = world().level.pickups;
    for (int p = 0; p + kPickupWords <= pickups->length(); p += kPickupWords)
        if (at(pickups, p + pickup::kKind) == pickup::kPlaced)
            pickupYs.push_back(at(pickups, p + pickup::kY));
    EXPECT_EQ(pickupYs, (std::vector<int>{4, 4 + top2}));
}

TEST_F(Mode1LoadTest, TheObjectWalkKnowsEveryRecordSizeAndStopsAtAnythingElse) {
    const Bytes all =
        join({triggerRecord(1, 0, 0, 3, 0), mover46(1, 0, 0, -1), mover48(1, 0, 0, -1), mover57(1, 0, 0, -1),
              mover75(75, 1, -1), mover75(85, 1, -1), pickupRecord(0, 0)});
    const struct {
        const char* what;
        Bytes data;
        std::vector<int> offsets;
        int end;
    } cases[] = {
        {"every size", all, {0, 18, 35, 47, 59, 73, 87}, 93},
        {"an unknown type stops it",
         join({mover48(1, 0, 0, -1), Bytes(20, 74), mover48(1, 0, 0, -1)}),
         {0},
         12},
        {"type 86 is no mover", join({Bytes{86}, Bytes(13, 0)}), {}, 0},
        {"31 with a high byte is no trigger", join({Bytes{31, 1}, Bytes(16, 0)}), {}, 0},
        {"a record cut short stops it", join({pickupRecord(0, 0), Bytes{46, 0, 0}}), {0}, 6},
    };
    for (const auto& c : cases) {
        ByteArray* data = byteArray(c.data);
        std::vector<int> offsets;
        const int end = Mode1ObjectWalk(data, [&](int32_t offset, int32_t) { offsets.push_back(offset); });
        EXPECT_EQ(offsets, c.offsets) << c.what;
        EXPECT_EQ(end, c.end) << c.what;
    }
}

TEST_F(Mode1LoadTest, AFailedStepStopsTheLoadAndReleasesAsKind6) {
    const struct {
        const char* what;
        std::vector<int> sections;
        int codesShort;
        const char* dropPack;
        int failedStep;
    } cases[] = {
        {"chunk sizes that do not add up", {0, 1}, 1, nullptr, 26 + 2},
        {"a section naming a chunk the level lacks", {0, 2}, 0, nullptr, 1},
        {"no aim tables", {0, 1}, 0, "/m1aim", 2},
        {"no object pack", {0, 1}, 0, "/m1objects1", 25},
    };
    for (const auto& c : cases) {
        serveLevel({ChunkSpec{}, chunk(2, {}, c.codesShort)}, c.sections);
        if (c.dropPack) g_packFiles().erase(c.dropPack);
        loadMode1();
        const TransitionState& t = flow().transition;
        EXPECT_EQ(t.loadFailed, 1) << c.what;
        EXPECT_EQ(t.loadDone, 0) << c.what;
        EXPECT_EQ(t.loadStep, c.failedStep) << c.what;
        EXPECT_EQ(getStaticClass().screen.tileSize, kStartTile) << c.what;
        EXPECT_EQ(ints(flow().touch.actionRect), (std::vector<int32_t>{1, 2, 3, 4})) << c.what;
        EXPECT_EQ(levels().play.mode1Active, 0) << c.what;
        for (const auto& [what, value] : mode1Statics())
            EXPECT_EQ(value, nullptr) << what << " after " << c.what;
        EXPECT_EQ(pendingException(), nullptr) << c.what;
    }
}

TEST_F(Mode1LoadTest, Kind6PutsPlayMode0BackAndLeavesItsStaticsAtNoneTwice) {
    ChunkSpec c0;
    c0.objects = join({triggerRecord(1, 0, 0, 3, 0), mover57(1, 0, 0, -1)});
    serveLevel({c0, ChunkSpec{}}, {0, 1});
    ASSERT_EQ(loadMode1(), 33);
    for (const auto& [what, value] : mode1Statics())
        ASSERT_NE(value, nullptr) << what << " was loaded";
    for (int pass = 0; pass < 2; ++pass) {
        releaseMode1();
        EXPECT_EQ(getStaticClass().screen.tileSize, kStartTile);
        EXPECT_EQ(ints(flow().touch.actionRect), (std::vector<int32_t>{1, 2, 3, 4}));
        EXPECT_EQ(levels().play.mode1Active, 0);
        for (const auto& [what, value] : mode1Statics())
            EXPECT_EQ(value, nullptr) << what << " after release " << pass;
        EXPECT_EQ(pendingException(), nullptr);
    }
}

TEST_F(Mode1LoadTest, APlayMode0LevelLoadedAfterItMatchesAFreshLoad) {
    const std::map<std::string, Bytes> sample = sampleFiles();
    auto playMode0 = [&] {
        levels().play.currentLevel = 1;
        world().map.playMode = 0;
        g_packFiles()["/sprites"] = sample.at("/sprites");
        g_packFiles()["/levels"] = sample.at("/levels");
    };
    playMode0();
    loadLevel();
    const std::vector<int> fresh = summary();
    releaseLevel();

    levels().play.currentLevel = 3;
    world().map.playMode = 1;
    ChunkSpec c0;
    c0.objects = join({triggerRecord(1, 0, 0, 3, 0), mover57(1, 0, 0, -1)});
    serveLevel({c0, ChunkSpec{}}, {0, 1});
    ASSERT_EQ(loadMode1(), 33);
    releaseMode1();

    playMode0();
    loadLevel();
    EXPECT_EQ(summary(), fresh);
    EXPECT_EQ(PlayMapTileSize(), kStartTile);
    EXPECT_EQ(layerWord(3, kTileLayerWidth), 60 * kStartTile);
    EXPECT_EQ(ints(flow().touch.actionRect), (std::vector<int32_t>{1, 2, 3, 4}));
}

} // namespace
} // namespace kelvra::test
