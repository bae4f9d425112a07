#pragma once
// The hero on maps drawn as text: the object fixture's map and tables, the game keys, the cosine table
// the slope step needs, a hero sprite of rectangles, and the hero placed at a pixel. Each test names the
// hero's state handlers, its box and its sprite, and drives its own frame.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/world/camera/CameraState.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "tests/game/world/objects/ObjectsFixture.h"
#include "tools/lib/SpriteWriter.h"

namespace kelvra::test {

// The hero's box: 2 * HalfWidth x Height standing on its position.
template <int32_t HalfWidth, int32_t Height> void heroBoxOf(cEntity* e) {
    IntArray& r = *entityConstants().sharedRect;
    const int32_t x = (e->x + 128) >> 8, y = (e->y + 128) >> 8;
    r[0] = x - HalfWidth;
    r[1] = y - Height;
    r[2] = x + HalfWidth;
    r[3] = y;
}

class HeroMapFixture : public ObjectsFixture {
  public:
    // What the states a test leaves out were sent ("enter 17"); fresh with each map.
    static std::vector<std::string>& otherStates() {
        static std::vector<std::string> log;
        return log;
    }

  protected:
    // How heroAt leaves the hero beyond its place and state: the state it came from, its health (-1:
    // untouched), on the ground or not, and the size of its parameter array (0: none).
    struct HeroStart {
        int32_t prevState = 10;
        int32_t health = -1;
        bool onGround = true;
        int32_t params = 0;
    };

    static constexpr int32_t kHeroWalk = 81920; // 320 px/s

    void SetUp() override {
        ObjectsFixture::SetUp();
        HeroStaticsReset();
        otherStates().clear();
        zrlib().frameKeys = newByteArray(kGameKeyCount);
        zrlib().liveKeys = newByteArray(kGameKeyCount);
        levels().play.heroBaseAnim = 4;   // the stand's idle form
        camera().presetFrameReported = 1; // no preset sprite here: the camera's note is not wanted
        // A quarter-turn cosine table in 8.8, as the math pack holds it: the slope step needs it.
        IntArray* trig = newIntArray(65);
        for (int32_t i = 0; i <= 64; ++i)
            (*trig)[i] = static_cast<int32_t>(std::lround(256 * std::cos(i * M_PI / 128)));
        zrlib().trigTable = trig;
        sprite = heroSprite();
    }
    void TearDown() override {
        HeroStaticsReset();
        zrlib().frameKeys = zrlib().liveKeys = nullptr;
        zrlib().trigTable = nullptr;
        ObjectsFixture::TearDown();
    }

    // The hero's type with the given state handlers and box.
    static void registerHero(EntityMessageFn message, EntityFn box) {
        EntityRegisterType(kHeroType, EntityTypeHandlers{.stateMessage = message,
                                                         .box = box,
                                                         .order = FamilyOrder{.commonHeldState = false}});
    }

    // The test's hero sprite, made in SetUp.
    virtual ASprite* heroSprite() = 0;
    static tools::RectangleFrame heroRect(int32_t width, int32_t height) {
        tools::RectangleFrame f;
        f.width = width;
        f.height = height;
        return f;
    }
    static ASprite* loadSprite(const tools::SpriteSource& s) {
        const std::vector<uint8_t> bytes = tools::encodeSprite(s);
        ByteArray* data = newByteArray(static_cast<int32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(data->data()));
        auto* sp = newObject<ASprite>();
        EXPECT_TRUE(sp->loadDefault(data, 0));
        return sp;
    }

    // The map, then the entity table and the object tables over it; no key down, the hero's statics and
    // the log of the other states fresh.
    void useMap(const std::vector<std::string>& rows, int tileSize = 32) {
        for (int32_t k = 0; k < kGameKeyCount; ++k)
            (*zrlib().liveKeys)[k] = (*zrlib().frameKeys)[k] = 0;
        HeroStaticsReset();
        otherStates().clear();
        installMap(rows, tileSize);
        ASSERT_TRUE(EntityTableInit());
        ASSERT_TRUE(LevelObjectsCreate());
    }

    // The hero at pixel (x, y) in state s, entered at the next frame, coming from `from`.
    cEntity* placeHero(int32_t x, int32_t y, int32_t s, int32_t facing, int32_t from) {
        cEntity* h = entityWithBox(0, 0, 0, 0, 0, facing);
        h->type = kHeroType;
        h->x = h->prevX = x << 8;
        h->y = h->prevY = y << 8;
        h->prevState = from;
        h->state = s;
        h->requestedState = -1;
        h->stateJustEntered = 1;
        h->heldSegment = h->heldObject = -1;
        h->pathIndex = -1;
        h->triggerIndex = -1;
        h->speed = kHeroWalk;
        if (heroStart.health >= 0) h->health = h->startHealth = heroStart.health;
        h->flags = (heroStart.onGround ? 1 << kFlagOnGround : 0) | 1 << kFlagFalls;
        if (heroStart.params > 0) h->params = newIntArray(heroStart.params);
        h->sprite = sprite;
        h->player = newObject<ZRLibPlayer>();
        h->player->setSprite(sprite);
        h->syncPlayerFlip();
        entityTable().heroEntity = h;
        EntityRectUpdate(h);
        return h;
    }
    cEntity* heroAt(int32_t x, int32_t y, int32_t s = 0, int32_t facing = 0) {
        return placeHero(x, y, s, facing, heroStart.prevState);
    }

    // Keys as the canvas's key handlers leave them: down counts from 1, up stores the negated count.
    static void hold(int32_t k) {
        int8_t& live = (*zrlib().liveKeys)[k];
        if (live < 1) live = 1;
    }
    static void release(int32_t k) {
        int8_t& live = (*zrlib().liveKeys)[k];
        if (live >= 1) live = static_cast<int8_t>(-live);
    }

    static int32_t requested(const cEntity* h) { return h->stateChangeRequested ? h->requestedState : -1; }

    // One play frame: the hero's own frame, then the play update's tile collision and slope step.
    void playFrame(cEntity* h, int32_t ms = 40) {
        stepFrame(ms);
        ZRLib::updateKeys();
        HeroUpdate(h);
        EntityResolveTileCollision(h);
        EntitySlopeVelocity(h);
    }

    HeroStart heroStart;
    ASprite* sprite = nullptr;
};

} // namespace kelvra::test
