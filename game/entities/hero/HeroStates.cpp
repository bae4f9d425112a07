// Stand-ins for the hero states that later issues build (see HeroStates.h).
#include "game/entities/hero/HeroStates.h"

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/world/map/PlayMap.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

namespace {

constexpr int32_t kFallAnim = 29;
// Set by the zone check while the hero is inside a bounds zone.
constexpr int32_t kFlagInZone = 12;
constexpr int32_t kStateWalk = 5, kStateFall = 10, kStateZoneRest = 15;
// The table's "no checkpoint": -1 pixel.
constexpr int32_t kNoCheckpoint = -256;

int32_t px(int32_t v) {
    return (v + 128) >> 8;
}

bool directionKeyHeld() {
    return ZRLib::isKeyHeld(3) || ZRLib::isKeyHeld(10) || ZRLib::isKeyHeld(4) || ZRLib::isKeyHeld(12);
}

void fallUpdate(cEntity* hero) {
    if (hero->hasFlag(kFlagInZone)) {
        hero->requestState(kStateZoneRest);
    } else if (hero->hasFlag(kFlagOnGround)) {
        hero->requestState(directionKeyHeld() ? kStateWalk : kStateDefault);
    } else if (px(hero->y) > PlayMapHeight()) {
        hero->requestState(kStateDead);
    }
}

} // namespace

void HeroState1StandIn(cEntity* hero, int32_t message) {
    if (message == kMsgUpdate && !levels().play.sequenceActive) hero->requestState(kStateDefault);
}

void HeroState4StandIn(cEntity* hero, int32_t message) {
    if (message == kMsgEnter) {
        hero->vx = hero->vy = 0;
    } else if (message == kMsgUpdate) {
        hero->requestState(kHeroStateRestart);
    }
}

void HeroJumpStandIn(cEntity* hero, int32_t message) {
    if (message == kMsgEnter) {
        // A ground state's vx is a direction; in the air it becomes the hero's speed that way.
        if (hero->vx >= -1 && hero->vx <= 1) hero->vx *= hero->speed;
        hero->vy = entityConstants().heroRiseVelocityLimit;
        hero->clearFlag(kFlagOnGround);
        hero->setFlag(kFlagFalls);
        HeroPlayLooping(hero, kFallAnim);
    } else if (message == kMsgUpdate) {
        fallUpdate(hero);
    }
}

void HeroState10StandIn(cEntity* hero, int32_t message) {
    if (message == kMsgEnter) {
        hero->setFlag(kFlagFalls);
        HeroPlayLooping(hero, kFallAnim);
    } else if (message == kMsgUpdate) {
        fallUpdate(hero);
    }
}

// Back at the checkpoint (when one is set) with the start health; the section restarts.
void HeroState34StandIn(cEntity* hero, int32_t message) {
    if (message != kMsgEnter) return;
    const EntityTable& t = entityTable();
    if (t.checkpointX != kNoCheckpoint || t.checkpointY != kNoCheckpoint) {
        hero->x = hero->prevX = t.checkpointX;
        hero->y = hero->prevY = t.checkpointY;
        hero->facing = t.checkpointFacing;
        hero->syncPlayerFlip();
    }
    hero->vx = hero->vy = 0;
    hero->health = hero->startHealth;
    levelLoad().sectionReady = 0;
    hero->requestState(kStateDefault);
}

void HeroStateBackToIdle(cEntity* hero, int32_t message) {
    if (message == kMsgEnter) hero->requestState(kStateDefault);
}

} // namespace kelvra
