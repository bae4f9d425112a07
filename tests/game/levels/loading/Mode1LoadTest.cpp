// The play-mode-1 loads on the fixture levels of Mode1LevelFixture.h: the step counts,
// the packs each level uses, the map assembled from its sections, the objects of a chunk filed once per
// section, the record walk, a failed step, the release of kind 6, and a play-mode-0 level loaded after it.
#include <map>
#include <string>
#include <vector>

#include "tests/game/levels/loading/Mode1LevelFixture.h"

namespace kelvra::test {
namespace {

// Loads small generated levels from start to finish and checks the world they leave behind. Each
// test serves a level's packs, runs the load step by step to its end or its failure, then reads
// the shared map, trigger, entity and pick-up state. Sections are positions in the finished map
// and name the chunk they show, so one chunk may appear several times and its objects with it. A
// load has to be released before the next comparison, because both write to the same shared state.
class Mode1LoadTest : public Mode1LevelFixture {};

// Only the number of chunks counts: 29 + 2 * 2 = 33 steps for two chunks, even with four sections.
// The third case shows just chunk 2 and still takes 29 + 2 * 3 = 35, so chunks no section uses are
// counted too.
TEST_F(Mode1LoadTest, TheStepCountIs29PlusTwiceTheChunks) {
    const struct {
        const char* what;
        std::vector<ChunkShape> chunks;
        std::vector<int> sections;
        int steps;
    } cases[] = {
        {"one chunk, one section", {ChunkShape{}}, {0}, 31},
        {"two chunks, four sections", {ChunkShape{}, ChunkShape{}}, {0, 1, 0, 1}, 33},
        {"three chunks, one section", {ChunkShape{}, ChunkShape{}, ChunkShape{}}, {2}, 35},
    };
    for (const auto& c : cases) {
        serveLevel(c.chunks, c.sections);
        EXPECT_EQ(loadMode1(), c.steps) << c.what;
        const TransitionState& t = flow().transition;
        EXPECT_EQ(t.loadFailed, 0) << c.what;
        EXPECT_EQ(t.loadDone, 1) << c.what;
        EXPECT_EQ(t.loadStepCount, c.steps) << c.what;
        // The cursor must be back at 0, or the next load would not begin with chunk 0.
        EXPECT_EQ(mode1Load().mode1ChunkCursor, 0) << c.what;
        EXPECT_EQ(pendingException(), nullptr) << c.what;
        // Each case starts from released state, so the counts do not depend on the level before.
        releaseMode1();
    }
}

TEST_F(Mode1LoadTest, ALoadedLevelHasThisModesTileSizeTouchSetSlotsAndHero) {
    serveLevel({ChunkShape{}}, {0});
    // A value other than 3, so that the check below proves the load sets it.
    levels().play.screenClearStock = 1;
    ASSERT_EQ(loadMode1(), 31);
    EXPECT_EQ(levels().play.mode1Active, 1);
    EXPECT_EQ(getStaticClass().screen.tileSize, kMode1Tile);
    EXPECT_EQ(ints(flow().touch.actionRect), (std::vector<int32_t>{5, 6, 7, 8}));
    auto* effect9 = static_cast<IntArray*>((*zrlib().effectParams)[9]);
    const std::vector<int32_t> e = ints(effect9);
    EXPECT_EQ((std::vector<int32_t>{e[0], e[1], e[2], e[3], e[6], e[7], e[10], e[13]}),
              (std::vector<int32_t>{0, 0, 160, 0, 128, 256, 14, 56}));
    ASSERT_EQ(world().level.featureSprites->length(), kMode1FeatureSlotCount);
    for (int slot = 0; slot < kMode1FeatureSlotCount; ++slot) {
        // Level 3 leaves these five slots null. Slot 6 is filled for level 6 only, as the next
        // test shows.
        const bool loaded = slot != 2 && slot != 5 && slot != 6 && slot != 8 && slot != 9;
        EXPECT_EQ(featureSlot(slot) != nullptr, loaded) << "feature slot " << slot;
    }
    EXPECT_NE(mode1Load().mode1Sprite, nullptr);
    EXPECT_EQ(mode1Load().mode1AimTables->length(), kMode1AimTableCount);
    EXPECT_EQ(mode1Load().mode1ChunkData, nullptr) << "dropped once the world is assembled";
    EXPECT_NE(world().level.hudIndicatorPlayer, nullptr);
    EXPECT_NE(levelLoad().events.eventIds, nullptr);
    // The hero stands at the middle of the picture, outside the pool.
    cEntity* hero = entityTable().heroEntity;
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->type, kCraftType);
    // The hero exists as an entity of its own, so a level without movers still counts 0 entities.
    EXPECT_EQ(entityTable().entityCount, 0);
    ASSERT_NE(hero->player, nullptr);
    // Half of 640 x 480; the fixture's small 64 x 48 view has no influence on it.
    EXPECT_EQ(hero->player->m_x, 320);
    EXPECT_EQ(hero->player->m_y, 240);
    EXPECT_EQ(levels().play.screenClearStock, 3) << "the hearts of a new level";
    EXPECT_EQ(hero->drawParam, -1);
}

// Levels 0 and 3 share one set of packs and level 6 has the other. With two chunks, each load
// takes 33 steps.
TEST_F(Mode1LoadTest, Level6UsesPackIndex1AndLoadsSlot6Levels0And3Index0) {
    const struct { int level, index; } cases[] = {{0, 0}, {3, 0}, {6, 1}};
    for (const auto& c : cases) {
        levels().play.currentLevel = c.level;
        // Only the packs of the expected index exist: a load from the other ones would fail.
        serveLevel({ChunkShape{}, ChunkShape{}}, {1, 0}, c.index);
        EXPECT_EQ(Mode1PackIndex(), c.index) << "level " << c.level;
        EXPECT_EQ(loadMode1(), 33) << "level " << c.level;
        EXPECT_EQ(flow().transition.loadFailed, 0) << "level " << c.level;
        EXPECT_EQ(featureSlot(6) != nullptr, c.level == 6) << "level " << c.level;
        releaseMode1();
    }
}

// The chunks differ in height, 2 and 3 rows, and the order 1, 0, 1 repeats one of them, so a wrong
// order, a wrong offset or a missing repeat changes the bytes.
TEST_F(Mode1LoadTest, TheAssembledMapsAndCollisionCodesAreTheSectionsChunksConcatenated) {
    const std::vector<ChunkShape> chunks{chunk(2), chunk(3)};
    const std::vector<int> sections{1, 0, 1};
    serveLevel(chunks, sections);
    ASSERT_EQ(loadMode1(), 33);
    Bytes codes, map, mapFlags, back, backF;
    for (int k : sections) {
        // The expected data is built the plain way, by appending each section's chunk in turn. Map
        // cells take two bytes each, codes and flags one. The back layer has a single picture,
        // which is repeated for each section whatever its chunk.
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
    // 3 + 2 + 3 = 8 rows, while the back layer gets 2 rows for each of the 3 sections, 6 in all.
    EXPECT_EQ(layerWord(3, kTileRows), 3 + 2 + 3);
    EXPECT_EQ(layerWord(1, kTileRows), 3 * kBackRows);
    EXPECT_EQ(PlayMapWidth(), kMapColumns * kMode1Tile);
    EXPECT_EQ(layerSprite(3), (*levelLoad().sprites.levelSprites)[kMapSlot]);
    EXPECT_EQ(layerSprite(1), (*levelLoad().sprites.levelSprites)[kBackSlot]);
    EXPECT_NE(layerSprite(3), nullptr);
    // Offsets count cells, not bytes or rows: section 1 starts after 3 * 4 = 12 cells and section
    // 2 after (3 + 2) * 4 = 20.
    EXPECT_EQ(ints(mode1Load().mode1SectionOffsets),
              (std::vector<int32_t>{0, 3 * kMapColumns, (3 + 2) * kMapColumns}));
    // The chunk heights count the top section's rows with the start-up tile size.
    EXPECT_EQ(mode1Load().mode1MapChunkHeight, 3 * kStartTile);
    EXPECT_EQ(mode1Load().mode1BackChunkHeight, kBackRows * kStartTile);
    EXPECT_NE(world().level.pickups, nullptr);
}

// Follows each kind of object from its chunk record to the world. Positions in a record are
// relative to the chunk, so the section's top is added on filing: a trigger at y 5 ends up at 5 in
// section 0 and at 525 in section 2.
TEST_F(Mode1LoadTest, AChunkUsedByTwoSectionsFilesItsObjectsOnceForEachAtItsTop) {
    // Sections 0 and 2 use chunk 0; section 1 (chunk 1, 24 rows) puts section 2's top at 520.
    const int top2 = (2 + 24) * kMode1Tile, top1 = 2 * kMode1Tile;
    ChunkShape c0 = chunk(2);
    // The filter limits a mover to one section: -1 files it in each section of the chunk, 2 puts
    // the type 48 mover in section 2 only, and 0 puts the type 80 mover in section 0 only.
    c0.objects = join({triggerRecord(11, 10, 5, 3, 7), mover57(1, 30, 7, -1), mover46(2, 40, 8, -1),
                       mover48(3, 50, 9, 2), mover75(80, 4, 0), pickupRecord(60, 4)});
    // A record of no known type ends chunk 1's walk: the trigger after it is neither counted nor filed.
    ChunkShape c1 = chunk(24);
    c1.objects = join({triggerRecord(12, 20, 1, 10, 99), Bytes{99, 0, 0}, triggerRecord(13, 0, 0, 3, 0)});
    serveLevel({c0, c1}, {0, 1, 0});
    ASSERT_EQ(loadMode1(), 33);

    // Chunk 0's trigger for sections 0 and 2, then chunk 1's; a kind-10 trigger takes its section.
    ShortArray* triggers = levelLoad().triggers.triggerTable;
    // Ten words a trigger, and three triggers: two from chunk 0's single record and one from chunk
    // 1.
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
    // Entity positions carry 8 fraction bits, so y 7 is stored as 1792 and y 527 as 134912.
    EXPECT_EQ(entityAt(0)->y, 7 << 8);
    EXPECT_EQ(entityAt(3)->y, (7 + top2) << 8);
    // The previous position has to be shifted together with the current one, or the two would
    // differ by the section's top.
    EXPECT_EQ(entityAt(3)->prevY, entityAt(3)->y);
    ShortArray* grid = world().grid.entityGrid;
    EXPECT_EQ(entityAt(3)->gridCell, GridCellAt(grid, 30, 7 + top2)) << "re-filed where it now lies";
    EXPECT_NE(entityAt(3)->gridCell, GridCellAt(grid, 30, 7));
    EXPECT_EQ(EntityRecordWord(entityAt(1), 1), 0) << "a path mover knows its section";
    EXPECT_EQ(EntityRecordWord(entityAt(2), 1), 0);
    EXPECT_EQ(EntityRecordWord(entityAt(4), 1), 2);
    EXPECT_EQ(EntityRecordWord(entityAt(5), 4), 9 + top2) << "the type-48 offset moves by the top";
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(entityAt(i), pool.heroEntity);

    // The pick-up once in each of sections 0 and 2.
    std::vector<int> pickupYs;
    ShortArray* pickups = world().level.pickups;
    // The table is walked in whole rows and only placed ones are taken, so rows not in use do not
    // count.
    for (int p = 0; p + kPickupWords <= pickups->length(); p += kPickupWords)
        if (at(pickups, p + pickup::kKind) == pickup::kPlaced)
            pickupYs.push_back(at(pickups, p + pickup::kY));
    EXPECT_EQ(pickupYs, (std::vector<int>{4, 4 + top2}));
}

// The walk has no length field to go by: the type alone gives the record size. The sizes here are
// 18, 17, 12, 12, 14, 14 and 6 bytes, which add up to the offsets listed and the end at 93.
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
        // The return value is the offset of the first byte not consumed, so an unknown type at the
        // very start gives 0.
        const int end = Mode1ObjectWalk(data, [&](int32_t offset, int32_t) { offsets.push_back(offset); });
        EXPECT_EQ(offsets, c.offsets) << c.what;
        EXPECT_EQ(end, c.end) << c.what;
    }
}

// The cases fail at different depths, from step 1 to step 28, and must all end in the same
// released state, whether much or little had been loaded.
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
        // In the first case chunk 1 has 2 * 4 = 8 cells but only 7 collision codes.
        serveLevel({ChunkShape{}, chunk(2, {}, c.codesShort)}, c.sections);
        // The pack is removed after serving, since serveLevel writes all of its packs anew.
        if (c.dropPack) g_packFiles().erase(c.dropPack);
        loadMode1();
        const TransitionState& t = flow().transition;
        EXPECT_EQ(t.loadFailed, 1) << c.what;
        EXPECT_EQ(t.loadDone, 0) << c.what;
        EXPECT_EQ(t.loadStep, c.failedStep) << c.what;
        EXPECT_EQ(getStaticClass().screen.tileSize, kStartTile) << c.what;
        EXPECT_EQ(ints(flow().touch.actionRect), (std::vector<int32_t>{1, 2, 3, 4})) << c.what;
        EXPECT_EQ(levels().play.mode1Active, 0) << c.what;
        // Tables that the failed load never reached are checked too, so the release has to accept
        // them as null.
        for (const auto& [what, value] : mode1Statics())
            EXPECT_EQ(value, nullptr) << what << " after " << c.what;
        EXPECT_EQ(pendingException(), nullptr) << c.what;
    }
}

// The first pass has a complete level to drop, the second nothing at all, and both must end with
// the same tile size, touch rectangles and null tables.
TEST_F(Mode1LoadTest, Kind6PutsPlayMode0BackAndLeavesItsStaticsAtNoneTwice) {
    ChunkShape c0;
    c0.objects = join({triggerRecord(1, 0, 0, 3, 0), mover57(1, 0, 0, -1)});
    serveLevel({c0, ChunkShape{}}, {0, 1});
    ASSERT_EQ(loadMode1(), 33);
    // Without this check, a table the level never filled would pass the release check for nothing.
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

// Loads the same play-mode-0 level before and after a play-mode-1 level and compares the two
// summaries, so any shared state the release leaves changed and the summary covers shows up as a
// difference.
TEST_F(Mode1LoadTest, APlayMode0LevelLoadedAfterItMatchesAFreshLoad) {
    const std::map<std::string, Bytes> sample = sampleFiles();
    auto playMode0 = [&] {
        levels().play.currentLevel = 1;
        world().map.playMode = 0;
        // The play-mode-1 level is served under these two names as well, so the sample's own packs
        // have to be put back before each play-mode-0 load.
        g_packFiles()["/sprites"] = sample.at("/sprites");
        g_packFiles()["/levels"] = sample.at("/levels");
    };
    playMode0();
    loadLevel();
    // The summary is a list of plain numbers and stays valid after the level is released.
    const std::vector<int> fresh = summary();
    releaseLevel();

    levels().play.currentLevel = 3;
    world().map.playMode = 1;
    ChunkShape c0;
    c0.objects = join({triggerRecord(1, 0, 0, 3, 0), mover57(1, 0, 0, -1)});
    serveLevel({c0, ChunkShape{}}, {0, 1});
    ASSERT_EQ(loadMode1(), 33);
    releaseMode1();

    playMode0();
    loadLevel();
    EXPECT_EQ(summary(), fresh);
    EXPECT_EQ(PlayMapTileSize(), kStartTile);
    // 60 columns of 32 pixels give 1920; with the tile size of play mode 1 left in place it would
    // be 1200.
    EXPECT_EQ(layerWord(3, kTileLayerWidth), 60 * kStartTile);
    EXPECT_EQ(ints(flow().touch.actionRect), (std::vector<int32_t>{1, 2, 3, 4}));
}

} // namespace
} // namespace kelvra::test
