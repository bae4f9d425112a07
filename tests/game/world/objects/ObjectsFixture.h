#pragma once
// Level object tests: a 3072 x 2048 play map (3 x 2 object cells of 1024 pixels), the object tables and
// grid made, records built by the data builder, and a check of every chain and both free lists.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/world/map/SpatialGrid.h"
#include "game/world/objects/LevelObjects.h"
#include "tests/game/world/WorldFixture.h"
#include "tools/lib/LevelObjectRecords.h"

namespace kelvra::test {

class ObjectsFixture : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        installMap(std::vector<std::string>(64, std::string(96, '.')));
        ASSERT_TRUE(LevelObjectsCreate());
    }

    static ShortArray& objects() { return *levelObjectState().levelObjects; }
    static IntArray& points() { return *levelObjectState().chainPoints; }
    static int32_t word(int32_t object, int32_t w) { return objects()[object + w]; }
    static int32_t& pt(int32_t point, int32_t w) { return points()[point + w]; }

    static ByteArray* recordBytes(const std::vector<tools::LevelObjectRecordSource>& records) {
        const std::vector<uint8_t> bytes = tools::levelObjectRecordBytes(records);
        ByteArray* data = newByteArray(static_cast<int32_t>(bytes.size()));
        for (size_t i = 0; i < bytes.size(); ++i)
            (*data)[static_cast<int32_t>(i)] = static_cast<int8_t>(bytes[i]);
        return data;
    }
    static int32_t load(const tools::LevelObjectRecordSource& r) {
        return LevelObjectRecordLoad(recordBytes({r}), 0);
    }

    // The chain's points, first to last.
    static std::vector<int32_t> chain(int32_t object) {
        std::vector<int32_t> out;
        for (int32_t p = word(object, lobj::kFirstPoint); p != -1 && out.size() <= kChainPointCount;
             p = pt(p, cpt::kNext))
            out.push_back(p);
        return out;
    }
    // A point's map position in whole pixels.
    static int32_t mapX(int32_t object, int32_t p) {
        return LevelObjectCellOriginX(word(object, lobj::kGridCell)) + ((pt(p, cpt::kX) + 128) >> 8);
    }
    static int32_t mapY(int32_t object, int32_t p) {
        return LevelObjectCellOriginY(word(object, lobj::kGridCell)) + ((pt(p, cpt::kY) + 128) >> 8);
    }

    // The level's trigger table (entries x, y, width, height, kind code, parameter) filed in a grid of
    // picture-sized cells, and an objective check that records each call.
    void makeTriggers(const std::vector<std::array<int16_t, 6>>& entries) {
        LevelObjectStatics& s = levelObjectState();
        s.levelTriggers = newShortArray(static_cast<int32_t>(entries.size()) * kTriggerWords);
        s.levelTriggerGrid = GridCreate(5, 5, 640, 480);
        for (size_t i = 0; i < entries.size(); ++i) {
            const int32_t e = static_cast<int32_t>(i) * kTriggerWords;
            for (int32_t w = 0; w < 6; ++w)
                (*s.levelTriggers)[e + trig::kX + w] = entries[i][w];
            GridInsert(s.levelTriggerGrid, s.levelTriggers, e,
                       GridCellAt(s.levelTriggerGrid, entries[i][0], entries[i][1]));
        }
        fired().clear();
        s.triggerObjectiveCheck = [](int32_t entry) { fired().push_back(entry); };
    }
    static std::vector<int32_t>& fired() {
        static std::vector<int32_t> calls;
        return calls;
    }
    cEntity* makeHero() {
        cEntity* hero = entityWithBox(0, 0, 0, 10, 10);
        hero->heldSegment = -1;
        hero->heldObject = -1;
        entityTable().heroEntity = hero;
        return hero;
    }

    // Every filed object's chain is a well-formed list of its own points, the free lists are disjoint from
    // them and everything adds up to the table sizes.
    static void expectIntact() {
        const LevelObjectStatics& s = levelObjectState();
        const ShortArray& grid = *s.levelObjectGrid;
        std::set<int32_t> usedPoints, usedObjects;
        for (int32_t k = 1; k <= s.levelObjectGridColumns * s.levelObjectGridRows; ++k)
            for (int32_t m = grid[k * 4 + 3]; m != -1; m = word(m, lobj::kGridNext)) {
                ASSERT_TRUE(usedObjects.insert(m).second) << "object filed twice " << m;
                ASSERT_EQ(word(m, lobj::kGridCell), k * 4);
                const std::vector<int32_t> c = chain(m);
                ASSERT_EQ(static_cast<int32_t>(c.size()), word(m, lobj::kPointCount)) << m;
                int32_t prev = -1;
                for (int32_t p : c) {
                    ASSERT_TRUE(usedPoints.insert(p).second) << "point in two chains " << p;
                    EXPECT_EQ(pt(p, cpt::kOwner), m);
                    EXPECT_EQ(pt(p, cpt::kPrev), prev);
                    prev = p;
                }
                EXPECT_EQ(word(m, lobj::kLastPoint), prev);
            }
        int32_t freeObjects = 0;
        for (int32_t r = s.levelObjectFreeHead; r != -1; r = word(r, lobj::kGridNext)) {
            ASSERT_FALSE(usedObjects.count(r)) << r;
            ASSERT_LE(++freeObjects, kLevelObjectCount);
        }
        int32_t freePoints = 0;
        for (int32_t p = s.chainPointFreeHead; p != -1; p = pt(p, cpt::kNext)) {
            ASSERT_FALSE(usedPoints.count(p)) << p;
            ASSERT_LE(++freePoints, kChainPointCount);
        }
        EXPECT_EQ(freeObjects + static_cast<int32_t>(usedObjects.size()), kLevelObjectCount);
        EXPECT_EQ(freePoints + static_cast<int32_t>(usedPoints.size()), kChainPointCount);
        EXPECT_EQ(freeObjects, s.levelObjectFreeCount);
        EXPECT_EQ(freePoints, s.chainPointFreeCount);
    }
};

} // namespace kelvra::test
