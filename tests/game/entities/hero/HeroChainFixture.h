#pragma once
// The hero on beams, chains and ropes: the map fixture with the hero's real state table, a sprite of one
// rectangle per animation up to the hook's (each a single 40 ms aframe with a hand marker 10 px up, so a
// once-played animation is over after one frame), the emitters the dust and sparks need, and one play
// frame of the hero followed by the tile collision.
#include <array>
#include <string>
#include <vector>

#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroChain.h"
#include "game/entities/hero/HeroFrame.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/world/pool/Anchors.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "tests/game/entities/hero/HeroMapFixture.h"

namespace kelvra::test {

class HeroChainFixture : public HeroMapFixture {
  protected:
    static constexpr int32_t kHalfWidth = 10, kHeight = 64;
    static constexpr int32_t kAnimations = 160;

    void SetUp() override {
        heroStart.health = 3;
        heroStart.params = 2;
        HeroMapFixture::SetUp();
        // The clipped points the library's initialiser would make (the hazard and line contacts).
        zrlib().clipPoints = newObjectArray(nullptr, 2);
        for (int32_t i = 0; i < 2; ++i)
            (*zrlib().clipPoints)[i] = newIntArray(2);
        HeroFrameHooksReset();
        registerHero([](cEntity* e, int32_t, int32_t message) { HeroStateDispatcher(e, message); },
                     heroBoxOf<kHalfWidth, kHeight>);
    }
    void TearDown() override {
        zrlib().clipPoints = nullptr; // it lived in this test's pools
        HeroFrameHooksReset();
        HeroMapFixture::TearDown();
    }

    ASprite* heroSprite() override {
        tools::RectangleFrame f = heroRect(2 * kHalfWidth, kHeight);
        f.markers = {{0, -10}};
        return loadSprite(tools::rectangleSprite(std::vector<tools::RectangleFrame>(kAnimations, f)));
    }

    void useMap(const std::vector<std::string>& rows, int tileSize = 32) {
        HeroMapFixture::useMap(rows, tileSize);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(EmitterTableInit());
    }

    // Ground from row 15 (y 480) down; a hero standing on it is at y 479.
    static constexpr int32_t kGroundY = 479;
    static std::vector<std::string> groundMap() {
        std::vector<std::string> rows(20, std::string(40, '.'));
        for (int r = 15; r < 20; ++r)
            rows[r] = std::string(40, 'S');
        return rows;
    }
    // Anchors as x, y, the shortest rope, the blocking value, into the anchor grid.
    static void anchors(const std::vector<std::array<int16_t, 4>>& list) {
        ByteArray* entry = newByteArray(static_cast<int32_t>(list.size()) * kAnchorRecordBytes);
        auto* b = reinterpret_cast<uint8_t*>(entry->data());
        for (const auto& a : list)
            for (int16_t v : a) {
                *b++ = uint8_t(v);
                *b++ = uint8_t(uint16_t(v) >> 8);
            }
        ASSERT_TRUE(AnchorPointsRead(entry));
    }

    // A four-point chain of kind k, 100 px between points: horizontal at y 300 from x 100 to 400, or
    // (`hanging`, by default for kinds 0, 4 and 10) hanging at x 200 from y 100 to 400.
    int32_t makeObject(int32_t kind, int32_t material = 0, int hanging = -1) {
        const int32_t o = LevelObjectCreate(kind, 100, 100, 4, 50, 0, 0, material, 2, 0);
        EXPECT_NE(o, -1);
        const bool down = hanging == -1 ? kind == 0 || kind == 4 || kind == 10 : hanging == 1;
        const int32_t ox = LevelObjectCellOriginX(word(o, lobj::kGridCell));
        const int32_t oy = LevelObjectCellOriginY(word(o, lobj::kGridCell));
        int32_t i = 0;
        for (int32_t p : chain(o)) {
            const int32_t x = down ? 200 : 100 + 100 * i, y = down ? 100 + 100 * i : 300;
            pt(p, cpt::kX) = pt(p, cpt::kOldX) = (x - ox) << 8;
            pt(p, cpt::kY) = pt(p, cpt::kOldY) = (y - oy) << 8;
            pt(p, cpt::kSegmentLength) = i == 0 ? 0 : 100 << 8;
            ++i;
        }
        return o;
    }
    // The hero's grip on object o, `along` (24.8) past its point `after` (0 the first), the hero there.
    int32_t gripOn(cEntity* h, int32_t o, int32_t after, int32_t along) {
        const std::vector<int32_t> c = chain(o);
        const int32_t next = c[after + 1];
        const int32_t ox = LevelObjectCellOriginX(word(o, lobj::kGridCell));
        const int32_t oy = LevelObjectCellOriginY(word(o, lobj::kGridCell));
        const int32_t len = pt(next, cpt::kSegmentLength);
        const int32_t x =
            pt(c[after], cpt::kX) +
            static_cast<int32_t>(int64_t{pt(next, cpt::kX) - pt(c[after], cpt::kX)} * along / len);
        const int32_t y =
            pt(c[after], cpt::kY) +
            static_cast<int32_t>(int64_t{pt(next, cpt::kY) - pt(c[after], cpt::kY)} * along / len);
        const int32_t g = ChainPointAlloc(o, next, x, y, 2);
        pt(g, cpt::kSegmentLength) = along;
        pt(next, cpt::kSegmentLength) = len - along;
        h->heldSegment = g;
        h->x = h->prevX = x + (ox << 8);
        h->y = h->prevY = y + (oy << 8);
        return g;
    }

    static void releaseAll() {
        for (int32_t k = 0; k < kGameKeyCount; ++k)
            release(k);
    }
    // Key k goes down in this frame (pressed), and stays held until released.
    static void press(int32_t k) { hold(k); }

    static int32_t anim(const cEntity* h) { return h->player->m_animation; }
    static int32_t px(int32_t v) { return (v + 128) >> 8; }

    void frame(cEntity* h, int32_t ms = 40) { playFrame(h, ms); }
};

} // namespace kelvra::test
