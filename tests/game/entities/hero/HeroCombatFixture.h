#pragma once
// The hero's fight on maps drawn as text: the hero's own combat states (the rest only logged), a sprite
// whose strike, shot, aim and hold animations have the frames the states look at, creatures filed in the
// entity grid, and a frame driven as the hero's frame and the play update drive it.
#include <string>
#include <vector>

#include "classlib/vm/StaticClass.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/HeroCombat.h"
#include "game/entities/hero/HeroFrame.h"
#include "game/levels/LevelsState.h"
#include "game/world/map/SpatialGrid.h"
#include "tests/game/entities/hero/HeroMapFixture.h"

namespace kelvra::test {

class HeroCombatFixture : public HeroMapFixture {
  protected:
    static constexpr int32_t kHalfWidth = 10, kHeight = 40;
    // The sprite's frames beside one per animation: a strike frame that reaches forward, one without a
    // body, and the weapon frame with its marker (kMarkerX, kMarkerY from the hero's feet).
    static constexpr int32_t kAnimCount = 221;
    static constexpr int32_t kFrameStep = kAnimCount, kFrameStill = kAnimCount + 1,
                             kFrameShot = kAnimCount + 2;
    static constexpr int32_t kMarkerX = 12, kMarkerY = -30;
    static constexpr int32_t kPlayMode = 3;

    void SetUp() override {
        HeroMapFixture::SetUp();
        HeroFrameHooksReset();
        registerHero(message, heroBoxOf<kHalfWidth, kHeight>);
    }
    void TearDown() override {
        HeroFrameHooksReset();
        HeroMapFixture::TearDown();
    }

    static bool combatState(int32_t s) {
        return (s >= 23 && s <= 28) || (s >= 30 && s <= 33) || s == 48 || s == 51;
    }
    static void message(cEntity* e, int32_t state, int32_t message) {
        if (combatState(state)) {
            heroFrameHooks().handlers[state](e, message);
        } else if (message != kMsgPaint) {
            otherStates().push_back(std::string(message == kMsgEnter   ? "enter "
                                                : message == kMsgLeave ? "leave "
                                                                       : "update ") +
                                    std::to_string(state));
        }
    }

    // Every animation one 40 ms aframe of a 20 x 40 body, except those the fight looks at (see the test
    // files); anims() may add more before the sprite is made.
    ASprite* heroSprite() override {
        std::vector<tools::RectangleFrame> f(kAnimCount, heroRect(2 * kHalfWidth, kHeight));
        tools::RectangleFrame step = heroRect(2 * kHalfWidth, kHeight), still = step, shot = step;
        step.rects = {{0, -kHeight, 30, kHeight}};
        still.rects = {{0, 0, 0, 0}};
        shot.rects = {{0, -kHeight, 4, kHeight}};
        shot.markers = {{kMarkerX, kMarkerY}};
        f.push_back(step);
        f.push_back(still);
        f.push_back(shot);
        source = tools::rectangleSprite(f);
        source.anims.resize(kAnimCount);
        // The single strike of form 4: a body only in its first and last aframes.
        animate(62, {kFrameStep, kFrameStill, kFrameStill, kFrameStep});
        // The combo hits: four aframes, the second half from aframe 2.
        for (int32_t a : {73, 74, 75, 76, 77, 78, 79, 85})
            animate(a, {kFrameStill, kFrameStill, kFrameStill, kFrameStill});
        // The shots: the weapon frame (two updates), then one more aframe.
        for (int32_t a : {58, 59, 60, 109, 111, 113, 115, 117})
            animate(a, {kFrameShot, kFrameStill});
        animate(173, {kFrameStill, kFrameStill});
        return loadSprite(source);
    }
    // Animation a shows the frames, each `time` units of 40 ms.
    void animate(int32_t a, const std::vector<int>& frames, int time = 1) {
        source.anims[a] = {static_cast<int>(frames.size()), static_cast<int>(source.aframes.size())};
        for (int fr : frames)
            source.aframes.push_back({fr, time, 0, 0, 0});
    }

    // A fresh entity grid with each map: the tests file their creatures anew.
    void useMap(const std::vector<std::string>& rows) {
        world().grid.entityGrid = nullptr;
        HeroMapFixture::useMap(rows);
    }

    cEntity* hero(int32_t x, int32_t y, int32_t s, int32_t facing = 0) {
        cEntity* h = heroAt(x, y, s, facing);
        h->moveMode = kPlayMode;
        if (!h->params) h->params = newIntArray(8);
        return h;
    }

    // A creature of the type with a 20 x 20 box standing at pixel (x, y), filed in the entity grid.
    cEntity* foe(int32_t slot, int32_t type, int32_t x, int32_t y) {
        cEntity* e = entityWithBox(slot, x - 10, y - 20, x + 10, y);
        e->type = type;
        e->x = e->prevX = x << 8;
        e->y = e->prevY = y << 8;
        e->state = 0;
        e->prevState = -1;
        e->requestedState = -1;
        e->health = 10;
        e->moveMode = kPlayMode;
        e->lastHitId = -1;
        e->setFlag(kFlagTargetable);
        ShortArray* grid = world().grid.entityGrid;
        GridInsertEntity(grid, e, GridCellAt(grid, x, y));
        return e;
    }

    // One frame: the keys, enter, update, the animation, motion, gravity and the apply step, then the play
    // update's tile collision and slope step.
    void frame(cEntity* h, int32_t ms = 40) {
        stepFrame(ms);
        ZRLib::updateKeys();
        h->prevX = h->x;
        h->prevY = h->y;
        EntityStateEnterByType(h);
        EntityStateMessage(h, kMsgUpdate);
        EntityAnimTick(h);
        if (!h->hasFlag(kFlagFrozen) && (h->vx != 0 || h->vy != 0)) h->moveByVelocity();
        h->applyGravity();
        EntityApplyStateChange(h);
        EntityRectUpdate(h);
        EntityResolveTileCollision(h);
        EntitySlopeVelocity(h);
    }
    // Frames until the hero leaves state s (at most limit); the animations it showed, without repeats.
    std::vector<int32_t> runState(cEntity* h, int32_t s, int32_t limit = 100) {
        std::vector<int32_t> shown;
        for (int32_t n = 0; n < limit && (h->state == s || h->stateJustEntered); ++n) {
            frame(h);
            const int32_t a = h->player->m_animation;
            if (h->state == s && (shown.empty() || shown.back() != a)) shown.push_back(a);
        }
        return shown;
    }
    static int32_t& form() { return levels().play.heroBaseAnim; }

    tools::SpriteSource source;
};

// 40 x 12 cells with a floor of solid ground on row 10: the hero stands at y 319.
inline std::vector<std::string> combatFloor() {
    std::vector<std::string> rows(12, std::string(40, '.'));
    rows[10] = rows[11] = std::string(40, 'S');
    return rows;
}
inline constexpr int32_t kCombatFloorY = 319;

} // namespace kelvra::test
