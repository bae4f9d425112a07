#pragma once
// The chain creature tests: the creature fixture with a hand marker (8, 8) and a frame rectangle on every
// frame of the sprite, fresh level object tables, and type-8 creatures made from their 21-byte record.
#include <array>

#include "game/entities/creatures/Type8.h"
#include "game/world/objects/LevelObjects.h"
#include "runtime/platform/Variant.h"
#include "tests/game/entities/creatures/CreatureFixture.h"

namespace kelvra::test {

// Parameters A to G of the record.
struct ChainParams {
    int32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0;
};

class Type8Fixture : public CreatureFixture {
  protected:
    void SetUp() override {
        CreatureFixture::SetUp();
        std::vector<tools::RectangleFrame> f = frames();
        for (tools::RectangleFrame& frame : f) {
            frame.markers = {{8, 8}};
            frame.rects = {{0, 0, kPoolFrameSide, kPoolFrameSide}};
        }
        installSprites(tools::rectangleSprite(f));
        LevelObjectStaticsReset();
        ASSERT_TRUE(LevelObjectsCreate());
    }
    void TearDown() override {
        selectVariant(vgaVariant());
        LevelObjectStaticsReset();
        CreatureFixture::TearDown();
    }

    cEntity* chainCreature(int32_t sub, int32_t x, int32_t y, ChainParams p = ChainParams(),
                           int32_t slot = 1) {
        cEntity* e = entityWithBox(slot, 0, 0, 0, 0);
        e->type = 8;
        ByteArray* r = newByteArray(21);
        auto put16 = [&](int32_t at, int32_t v) {
            (*r)[at] = int8_t(v & 255);
            (*r)[at + 1] = int8_t((v >> 8) & 255);
        };
        (*r)[0] = 8;
        put16(3, x);
        put16(5, y);
        (*r)[7] = int8_t(sub);
        put16(8, p.a);
        put16(10, p.b);
        put16(12, p.c);
        put16(14, p.d);
        put16(16, p.e);
        put16(18, p.f);
        (*r)[20] = int8_t(p.g);
        EXPECT_EQ(Type8RecordInit(e, r, 0), 21);
        return e;
    }
    static int32_t word(const cEntity* e, int32_t n) { return (*e->params)[n]; }
    void placeHero(int32_t px, int32_t py) {
        hero->x = hero->prevX = px << 8;
        hero->y = hero->prevY = py << 8;
    }
    // Absolute map position (pixels) of a chain point.
    static std::pair<int32_t, int32_t> pointAt(int32_t point) {
        const LevelObjectStatics& s = levelObjectState();
        const IntArray& c = *s.chainPoints;
        const int32_t cell = (*s.levelObjects)[c[point + cpt::kOwner] + lobj::kGridCell];
        return {(c[point + cpt::kX] + 128) / 256 + LevelObjectCellOriginX(cell),
                (c[point + cpt::kY] + 128) / 256 + LevelObjectCellOriginY(cell)};
    }
    static int32_t objectWord(int32_t object, int32_t w) {
        return (*levelObjectState().levelObjects)[object + w];
    }
};

} // namespace kelvra::test
