#pragma once
// The effect pool's tests: a fresh pool over an open play map, one rectangle sprite (36 animations of a
// 16 x 16 frame, each one aframe of 40 ms) in the level's sprite slots, and a stand-in hero whose seam
// operations record what the world asked of it.
#include <string>
#include <vector>

#include "game/world/pool/EffectPool.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/world/WorldFixture.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::test {

inline constexpr int32_t kPoolSpriteAnims = 36;
inline constexpr int32_t kPoolFrameSide = 16;

// What the stand-in hero was asked, in order ("state 2", "flag 26", "damage 5").
struct HeroLog {
    std::vector<std::string> calls;
    bool invulnerable = false; // refuses state requests, as a hero with invulnerable time does
    int32_t attackRect[4] = {0, 0, 0, 0};
    bool hasAttackRect = false;
};
inline HeroLog& heroLog() {
    static HeroLog log;
    return log;
}

class PoolFixture : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        heroLog() = HeroLog{};
        installCosineTable();
        openMap();
        stepFrame(40);
        installSprites(tools::rectangleSprite(frames()));
        ASSERT_TRUE(EffectPoolCreate());
    }
    void TearDown() override {
        zrlib().trigTable = nullptr; // it lived in this test's pools
        WorldFixture::TearDown();
    }

    // Frames of the test sprite: every frame a 16 x 16 rectangle, frame 0 with a marker (the burst's hit
    // points).
    static std::vector<tools::RectangleFrame> frames() {
        tools::RectangleFrame square;
        square.width = square.height = kPoolFrameSide;
        std::vector<tools::RectangleFrame> f(kPoolSpriteAnims, square);
        f[0].markers = {{8, 8}};
        return f;
    }

    // An open 60 x 45 map (three screens each way) with the view at (viewX, viewY).
    void openMap(int viewX = 640, int viewY = 480) {
        installMap(std::vector<std::string>(45, std::string(60, '.')), 32, viewX, viewY);
    }

    ASprite* loadSprite(const tools::SpriteSource& source) {
        const std::vector<uint8_t> bytes = tools::encodeSprite(source);
        ByteArray* data = newByteArray(static_cast<int32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(data->data()));
        auto* sprite = newObject<ASprite>();
        EXPECT_TRUE(sprite->loadDefault(data, 0));
        return sprite;
    }

    // The same sprite in every slot of the level.
    void installSprites(const tools::SpriteSource& source) {
        sprite = loadSprite(source);
        world().level.featureSprites = newObjectArray(nullptr, 41);
        for (int32_t i = 0; i < 41; ++i)
            (*world().level.featureSprites)[i] = sprite;
    }

    // The stand-in hero with its box in pixels.
    cEntity* standInHero(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        cEntity* h = entityWithBox(0, left, top, right, bottom);
        h->type = kHeroType;
        entityTable().heroEntity = h;
        EntityOps& ops = entityOps();
        ops.requestState = [](cEntity* e, int32_t s) {
            heroLog().calls.push_back("state " + std::to_string(s));
            if (heroLog().invulnerable) return false;
            e->state = s;
            return true;
        };
        ops.applyDamage = [](cEntity*, int32_t amount, cEntity*) {
            heroLog().calls.push_back("damage " + std::to_string(amount));
            return true;
        };
        ops.hasFlag = [](const cEntity* e, int32_t bit) { return ((e->flags >> bit) & 1) != 0; };
        ops.setFlag = [](cEntity* e, int32_t bit) {
            heroLog().calls.push_back("flag " + std::to_string(bit));
            e->flags |= 1 << bit;
        };
        // The boxes are given by hand here.
        ops.refreshBox = [](cEntity*) {};
        ops.attackFrameRect = [](cEntity*, IntArray* rect) {
            for (int32_t i = 0; i < 4; ++i)
                (*rect)[i] = heroLog().attackRect[i];
            return heroLog().hasAttackRect;
        };
        return h;
    }

    static int32_t& field(int32_t index, int32_t f) { return poolField(index * kPoolRecordInts, f); }
    static int32_t kindOf(int32_t index) { return field(index, poolrec::kKind); }
    static ZRLibPlayer* player(int32_t index) { return poolPlayer(index); }

    // A frame of the play update: the clock, then the pool.
    void poolFrame(int32_t ms = 40) {
        stepFrame(ms);
        EffectPoolFrameUpdate();
    }

    // Runs frames until the record is freed or `limit` frames have passed; the animations it showed, in
    // order, without repeats.
    std::vector<int32_t> runRecord(int32_t index, int32_t limit = 200) {
        std::vector<int32_t> shown;
        for (int32_t n = 0; n < limit && kindOf(index) != poolrec::kFree; ++n) {
            poolFrame();
            const int32_t a = player(index)->m_animation;
            if (shown.empty() || shown.back() != a) shown.push_back(a);
        }
        return shown;
    }

    // Every record live as kind 0 at the view.
    void fillPool(int32_t kind = 0) {
        for (int32_t i = 0; i < kPoolRecordCount; ++i)
            ASSERT_EQ(EffectPoolAlloc(sprite, kind, 1, 800 << 8, 600 << 8, 0, 0, 1), i);
    }

    ASprite* sprite = nullptr;
};

} // namespace kelvra::test
