#pragma once
// The entity tests: the pool fixture's open map and rectangle sprite, an empty entity table with its
// grid, and creatures made in their start state (0, nothing pending) on the play layer.
#include "game/entities/core/EntityStates.h"
#include "game/world/map/SpatialGrid.h"
#include "tests/game/entities/core/MessageTrace.h"
#include "tests/game/world/pool/PoolFixture.h"

namespace kelvra::test {

class EntityFixture : public PoolFixture {
  protected:
    void SetUp() override {
        PoolFixture::SetUp();
        ASSERT_TRUE(EntityTableInit());
    }

    cEntity* creature(int32_t slot, int32_t type, int32_t px = 100, int32_t py = 100) {
        cEntity* e = entityWithBox(slot, px, py, px, py);
        e->type = type;
        e->state = 0;
        e->prevState = -1;
        e->requestedState = -1;
        e->health = 10;
        e->moveMode = 3;
        e->lastHitId = -1;
        e->drawParam = e->drawParamTarget = -1;
        e->x = px << 8;
        e->y = py << 8;
        return e;
    }

    cEntity* makeHero(int32_t px = 300, int32_t py = 300) {
        cEntity* h = creature(0, kHeroType, px, py);
        entityTable().heroEntity = h;
        return h;
    }

    // A player on the test sprite showing animation `anim` (aframe 0).
    ZRLibPlayer* giveSprite(cEntity* e, int32_t anim = 0) {
        e->sprite = sprite;
        e->player = newObject<ZRLibPlayer>();
        e->player->setSprite(sprite);
        e->player->m_animation = anim;
        e->player->m_aframe = 0;
        e->player->m_loops = -2;
        e->player->m_finished = 0;
        return e->player;
    }
};

} // namespace kelvra::test
