#pragma once
// The camera tests: a flat play map, a preset sprite built from rectangles, a stand-in target that the
// test moves by hand, and entity operations that record what the camera asks of the hero.
#include <array>
#include <vector>

#include "game/levels/script/TriggerDetect.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "gamelib/sprite/ASprite.h"
#include "tests/game/world/WorldFixture.h"
#include "tools/lib/CameraFixtures.h"

namespace kelvra::test {

// What the stand-in entity operations saw and how they answer.
struct SeamLog {
    std::vector<int32_t> requestedStates;
    bool acceptRequests = true;
    std::vector<int32_t> damage;
    int32_t chainKind = -1; // the kind of the object whose chain the hero holds, -1 none
    int32_t chainX = 0;     // 24.8, that object's first point
    int32_t flags = 0;
};

inline SeamLog& seamLog() {
    static SeamLog log;
    return log;
}

class CameraFixture : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        TriggerRunReset();
        seamLog() = SeamLog{};
        EntityOps& ops = entityOps();
        ops.requestState = [](cEntity*, int32_t state) {
            seamLog().requestedStates.push_back(state);
            return seamLog().acceptRequests;
        };
        ops.applyDamage = [](cEntity*, int32_t amount, cEntity*) {
            seamLog().damage.push_back(amount);
            return true;
        };
        ops.hasFlag = [](const cEntity*, int32_t bit) { return (seamLog().flags >> bit & 1) != 0; };
        ops.refreshBox = [](cEntity*) {};
        ops.chainPosition = [](const cEntity*, int32_t* x) {
            if (seamLog().chainKind >= 0) *x = seamLog().chainX;
            return seamLog().chainKind;
        };
    }
    void TearDown() override {
        CameraStaticsReset();
        TriggerRunReset();
        WorldFixture::TearDown();
    }

    // A map of columns x rows empty cells over a row of floor.
    void flatMap(int columns, int rows) {
        std::vector<std::string> art(rows, std::string(columns, '.'));
        art.back() = std::string(columns, '0');
        installMap(art);
    }

    ASprite* presetSprite(const std::vector<std::array<int, 4>>& rects) {
        const std::vector<uint8_t> bytes = tools::encodeSprite(tools::presetRectSprite(rects));
        ByteArray* data = newByteArray(static_cast<int32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(data->data()));
        auto* sprite = newObject<ASprite>();
        EXPECT_TRUE(sprite->loadDefault(data, 0));
        return sprite;
    }

    // The hero at (x, y) pixels, standing, with a 20 x 40 box whose bottom centre is its position.
    cEntity* hero(int32_t x, int32_t y) {
        cEntity* h = entityWithBox(0, x - 10, y - 40, x + 10, y);
        h->type = kHeroType;
        h->x = h->prevX = x << 8;
        h->y = h->prevY = y << 8;
        entityTable().heroEntity = h;
        return h;
    }

    // One frame of the target: it moves by its velocity (24.8 per frame), its box with it.
    static void walk(cEntity* t, int32_t vx, int32_t vy = 0) {
        t->prevX = t->x;
        t->prevY = t->y;
        t->vx = vx;
        t->vy = vy;
        t->x += vx;
        t->y += vy;
        t->boxLeft = (t->x >> 8) - 10;
        t->boxRight = (t->x >> 8) + 10;
        t->boxTop = (t->y >> 8) - 40;
        t->boxBottom = t->y >> 8;
    }

    static ShortArray* shorts(const std::vector<int16_t>& values) {
        ShortArray* a = newShortArray(static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            (*a)[static_cast<int32_t>(i)] = values[i];
        return a;
    }
};

} // namespace kelvra::test
