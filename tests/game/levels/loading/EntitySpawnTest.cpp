// The entity layer: the walk over the level's records, the section reload that meets the entities of the
// first load again, the id index, the spawner creatures, and the walk's stops for records that spawn
// nothing or do not fit.
#include <array>

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityStates.h"
#include "game/world/pickups/Pickups.h"
#include "tests/game/levels/loading/LevelLoadFixture.h"

namespace kelvra::test {
namespace {

// Entry of the entities pack that the tests fill. A pack holding only entry 0 makes the load for
// level 1 fail, as the last test checks.
constexpr int kEntityEntry = 1;

// In record() a pair is a value and its size in bytes, and a lone value takes two bytes, so this
// record is 7 bytes long: type, id 0, x and y.
Bytes hero(int x, int y) {
    return record({{7, 1}, {0}, {x}, {y}});
}
// The values after sub are fixed so that the tests can check what is worked out from them: the 1
// and 2 give (2 + 1) x 80 = 240 for sub-kind 3.
Bytes type8(int id, int x, int y, int sub) {
    return record({{8, 1}, {id}, {x}, {y}, {sub, 1}, {1}, {2}, {5}, {4}, {5}, {6}, {9, 1}});
}
// d is a signed distance from x. With x 400 and d -64 the entity's words 0 and 2 become 336 and
// 400, so the lower end comes first.
Bytes type26(int id, int x, int y, int d) {
    return record({{26, 1}, {id}, {x}, {y}, {d}, {2, 1}});
}
Bytes type91(int id, int x, int y) {
    return record({{91, 1}, {id}, {x}, {y}});
}
// Unlike the entity records, this one has no id, and it takes no slot in the entity pool.
Bytes pickup(int x, int y) {
    return record({{30, 1}, {x}, {y}, {1, 1}});
}

class EntitySpawnTest : public LevelLoadFixture {
  protected:
    void SetUp() override {
        LevelLoadFixture::SetUp();
        installMap(std::vector<std::string>(30, std::string(60, '.')));
        ASSERT_TRUE(PickupTableCreate());
    }
    // Packs served earlier are dropped first, so a second call within a test replaces the layer.
    void serveLayer(const Bytes& layer) {
        resetPacks();
        servePack("/entities", {{kEntityEntry, layer}});
    }
    static cEntity* slot(int i) { return entityAt(i); }
    // Gives the pool index for an id, or -1 if the id was not entered; 0 is a valid index, the
    // hero's.
    static int idIndex(int id) { return at(entityTable().entityIdToIndex, id); }
};

// Five records give four entities: the pick-up in third place takes no slot, so the type 26 record
// after it lands in slot 2. Id 255 is the last one the index can hold.
TEST_F(EntitySpawnTest, TheLayerFillsThePoolInRecordOrder) {
    serveLayer(join({hero(40, 300), type8(5, 200, 310, 3), pickup(100, 100), type26(-1, 400, 320, -64),
                     type91(255, 500, 330)}));
    ASSERT_TRUE(EntityLayerReload());
    EntityTable& t = entityTable();
    ASSERT_EQ(t.entityCount, 4);
    EXPECT_EQ(t.heroEntity, slot(0));
    // Positions carry 8 fraction bits: pixel 40 is stored as 10240.
    EXPECT_EQ(slot(0)->x, 40 << 8);
    EXPECT_EQ(slot(0)->y, 300 << 8);
    EXPECT_EQ(slot(1)->type, 8);
    EXPECT_EQ(EntityRecordWord(slot(1), 0), 3);
    EXPECT_EQ(EntityRecordWord(slot(1), 5), 5 * 32 / 5) << "word 5 in tile units over 5";
    EXPECT_EQ(EntityRecordWord(slot(1), 1), (2 + 1) * 80) << "sub-kind 3: (word 4 + word 3) x 80";
    EXPECT_EQ(slot(1)->requestedState, 6);
    EXPECT_EQ(slot(1)->health, 20) << "difficulty 0";
    EXPECT_EQ(slot(2)->type, 26);
    EXPECT_EQ(EntityRecordWord(slot(2), 0), 336);
    EXPECT_EQ(EntityRecordWord(slot(2), 2), 400);
    EXPECT_EQ(EntityLayerOf(slot(2)), 2);
    EXPECT_EQ(slot(3)->type, 91);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(slot(i)->poolIndex, i);
        EXPECT_EQ(slot(i)->drawParam, -1);
        EXPECT_EQ(slot(i)->lastHitId, -1);
        EXPECT_NE(slot(i)->gridCell, -1) << "filed in the entity grid";
    }
    EXPECT_EQ(idIndex(5), 1);
    EXPECT_EQ(idIndex(255), 3);
    EXPECT_EQ(idIndex(0), 0) << "the hero's id";
    // The load leaves this flag set so that the first section start does not read the same layer a
    // second time.
    EXPECT_EQ(levelLoad().entityLayerSkipOnce, 1);
    EXPECT_TRUE(LevelPickupsPresent());
}

TEST_F(EntitySpawnTest, ASectionReloadSkipsTheDeadAndReinitialisesTheLiving) {
    serveLayer(join({hero(40, 300), type8(5, 200, 310, 0), type26(6, 400, 320, 64)}));
    ASSERT_TRUE(EntityLayerReload());
    cEntity* dead = slot(1);
    cEntity* living = slot(2);
    dead->health = 0;
    // Both entities are moved away from their records, so a position read again from the layer
    // shows up in the checks below.
    dead->x = 999 << 8;
    living->x = 10 << 8;
    living->health = 3;
    // The first section start only clears the skip flag; the next reads the layer into the same slots.
    ASSERT_TRUE(LevelEntityLayerLoad());
    EXPECT_EQ(living->x, 10 << 8);
    ASSERT_TRUE(LevelEntityLayerLoad());
    EXPECT_EQ(entityTable().entityCount, 3);
    EXPECT_EQ(slot(1), dead);
    EXPECT_EQ(slot(2), living);
    EXPECT_EQ(dead->health, 0) << "stays dead";
    EXPECT_EQ(dead->x, 999 << 8) << "its record is skipped";
    EXPECT_EQ(living->x, 400 << 8);
    // The record's start health replaces the 3 set above.
    EXPECT_EQ(living->health, 19);
}

TEST_F(EntitySpawnTest, TheLevelsLoadForgetsTheLastRespawnPointAndTheHeroStartsAtItsRecord) {
    serveLayer(hero(40, 300));
    CheckpointSet(900, 100, 1); // left by the level played before
    ASSERT_TRUE(EntityLayerReload());
    cEntity* h = entityTable().heroEntity;
    ASSERT_EQ(h, slot(0));
    EXPECT_EQ((std::array{h->x, h->y}), (std::array{40 << 8, 300 << 8}));
    EXPECT_EQ((std::array{entityTable().checkpointX, entityTable().checkpointY}),
              (std::array{40 << 8, 300 << 8}))
        << "the record is the first respawn point";
    EXPECT_EQ(h->requestedState, 10) << "it falls onto the ground first";
    EXPECT_EQ(EntityLayerOf(h), 3);

    // A section reload with the respawn point stored leaves the hero where the restart put it.
    CheckpointSet(500, 200, 0);
    // Differs from the record's x of 40, so a hero put back at its record would be noticed.
    h->x = 500 << 8;
    ASSERT_TRUE(LevelEntityLayerLoad()); // the first section start only clears the skip flag
    ASSERT_TRUE(LevelEntityLayerLoad());
    EXPECT_EQ(entityTable().heroEntity, h);
    EXPECT_EQ(h->x, 500 << 8);
}

TEST_F(EntitySpawnTest, SpawnersMakeTheirCreaturesAfterTheLayer) {
    serveLayer(hero(40, 300));
    ASSERT_TRUE(EntityLayerReload());
    ShortArray* table = newShortArray(20);
    levelLoad().triggers.triggerTable = table;
    // An entry is ten shorts. Here index 3 is the creatures' x and index 8 how many to make; index
    // 9 starts at 0 and is written by the call. The entry before it, all ones, is not a spawner.
    const int16_t spawner[10] = {0, 0, 0, 300, 200, 32, 32, 21, 2, 0};
    for (int i = 0; i < 10; ++i) {
        (*table)[i] = 1;
        (*table)[10 + i] = spawner[i];
    }
    SpawnerEntitiesCreate();
    EXPECT_EQ(at(table, 19), 2) << "the spawner's aux";
    EXPECT_EQ(at(table, 9), 1) << "other kinds are left alone";
    // The hero keeps slot 0 and the two creatures are added behind it.
    ASSERT_EQ(entityTable().entityCount, 3);
    for (int i : {1, 2}) {
        EXPECT_EQ(slot(i)->type, 90);
        EXPECT_EQ(slot(i)->x, 300 << 8);
        EXPECT_EQ(EntityRecordWord(slot(i), 0), 10);
        // Word 3 may differ between creatures, so only its range, 90 to 119, is checked.
        EXPECT_GE(EntityRecordWord(slot(i), 3), 90);
        EXPECT_LT(EntityRecordWord(slot(i), 3), 120);
    }
    EXPECT_EQ(entityStandIn().currentSpawner, -1);
}

// The walk moves on by the length each record's handler answers, so an answer of 0 has to end it.
// In the first case the type 91 record behind the bad type is never reached and its id 3 stays out
// of the index; in the second both entities get slots although their ids are not entered.
TEST_F(EntitySpawnTest, WalksThatCannotAdvanceStopAndIdsOutsideTheIndexAreNotEntered) {
    struct Case {
        const char* what;
        Bytes layer;
        int count;
    } cases[] = {
        {"a type outside the table takes a slot and stops the walk",
         join({hero(1, 1), Bytes{5, 0, 0}, type91(3, 1, 1)}), 2},
        {"ids outside 0..255 are not entered", join({hero(1, 1), type91(300, 1, 1), type91(-5, 2, 2)}), 3},
    };
    for (const Case& c : cases) {
        // As the level release leaves them.
        EntityTableRelease();
        // The previous case's load left the flag at 1.
        levelLoad().entityLayerSkipOnce = 0;
        serveLayer(c.layer);
        ASSERT_TRUE(EntityLayerReload()) << c.what;
        EXPECT_EQ(entityTable().entityCount, c.count) << c.what;
        for (int id = 1; id < 256; ++id)
            EXPECT_EQ(idIndex(id), -1) << c.what << ": id " << id;
    }
    EXPECT_EQ(slot(0)->type, 7);

    // A slot held by a spawner's creature answers 0: the reload stops there instead of looping.
    serveLayer(join({hero(1, 1), type91(2, 1, 1)}));
    levelLoad().entityLayerSkipOnce = 0;
    ASSERT_TRUE(EntityLayerReload());
    ShortArray* table = newShortArray(10);
    const int16_t spawner[10] = {0, 0, 0, 300, 200, 32, 32, 21, 1, 0};
    for (int i = 0; i < 10; ++i)
        (*table)[i] = spawner[i];
    levelLoad().triggers.triggerTable = table;
    SpawnerEntitiesCreate();
    // The third record would fall on slot 2, which the creature holds.
    serveLayer(join({hero(1, 1), type91(2, 1, 1), type91(3, 5, 5), type91(4, 6, 6)}));
    // With the flag at 0 a single call reads the layer, where a section start right after a load
    // would only clear the flag.
    levelLoad().entityLayerSkipOnce = 0;
    ASSERT_TRUE(LevelEntityLayerLoad());
    // The reload counts afresh and stops at slot 2, so the count is 2 while the creature is still
    // in its slot, unchanged.
    EXPECT_EQ(entityTable().entityCount, 2);
    EXPECT_EQ(slot(2)->type, 90);
    EXPECT_EQ(slot(2)->health, slot(2)->startHealth);
}

TEST_F(EntitySpawnTest, ThePoolTakes256AndTheWalkGoesPastTheRest) {
    Bytes layer = hero(1, 1);
    for (int i = 0; i < 300; ++i) {
        const Bytes r = type91(-1, i, 10);
        layer.insert(layer.end(), r.begin(), r.end());
    }
    serveLayer(join({layer, pickup(7, 7)}));
    ASSERT_TRUE(EntityLayerReload());
    EXPECT_EQ(entityTable().entityCount, 256);
    // Slot 0 is the hero, so slot 255 holds the record with i = 254; the remaining 45 are stepped
    // over without a slot.
    EXPECT_EQ(slot(255)->x, 254 << 8);
    EXPECT_TRUE(LevelPickupsPresent()) << "the walk reached the pick-up after the full pool";
}

// Level 0 has no entity layer, and for level 1 the pack lacks the entry. Both are reported by the
// false result alone, with no exception left pending.
TEST_F(EntitySpawnTest, ALevelWithoutAnEntityLayerOrEntryFails) {
    levels().play.currentLevel = 0;
    EXPECT_FALSE(EntityLayerReload());
    levels().play.currentLevel = 1;
    servePack("/entities", {{0, hero(1, 1)}});
    EXPECT_FALSE(EntityLayerReload());
    EXPECT_EQ(pendingException(), nullptr);
}

} // namespace
} // namespace kelvra::test
