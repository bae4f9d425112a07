#pragma once
// What the states of types 22, 37, 90 and 92 share: the hero, animations by number, the screen point of
// the hero that world animations follow, motion along the facing and the hero carried or knocked by a
// creature. Game thread only.
#include <cstdint>

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityMotion.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureHelpers.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/entities/creatures/CreatureTypeCommon.h"
#include "game/world/camera/Parallax.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra::boss {

using creature::recordAt;
using creature::recordSet;
using creature::toPixels;

inline constexpr int32_t kPlayLayer = 3;
inline constexpr int32_t kFlagTouchLeft = 2, kFlagTouchRight = 3;
// Hero flags and states the creatures set or look at.
inline constexpr int32_t kHeroFlagKnockLeft = 16, kHeroFlagKnockRight = 17, kHeroFlagCharged = 19,
                         kHeroFlagFought = 20, kHeroFlagAirborne = 21;
inline constexpr int32_t kHeroStateStunned = 3, kHeroStateThrown = 36, kHeroStateCarried = 38,
                         kHeroStateHoldsBoss = 40;

inline cEntity* hero() {
    return entityTable().heroEntity;
}
inline bool heroIn(int32_t state) {
    const cEntity* h = hero();
    return h && h->state == state;
}
inline bool touched(const cEntity* e) {
    return e->hasFlag(kFlagTouchLeft) || e->hasFlag(kFlagTouchRight);
}
inline bool shows(const cEntity* e, int32_t anim) {
    return e->player && e->player->m_animation == anim;
}
inline int32_t shownAnim(const cEntity* e) {
    return e->player ? e->player->m_animation : -1;
}
inline void playOnce(cEntity* e, int32_t anim) {
    CreaturePlayOnce(e, anim);
}
inline void playLooping(cEntity* e, int32_t anim) {
    EntitySetAnimLoop(e, anim);
}
inline bool over(const cEntity* e) {
    return EntityAnimOver(e);
}
inline void faceHero(cEntity* e) {
    if (hero() && !e->isFacingHero()) e->toggleFacing();
}
// Velocity (+-1, +-slopeVy) by the facing: the speed moves the creature along the ground.
inline void directionByFacing(cEntity* e) {
    const bool left = e->facing != 0;
    e->vx = left ? -1 : 1;
    e->vy = left ? -e->slopeVy : e->slopeVy;
}
// The hero's pixel x and box top on the screen.
inline void heroScreenPoint(int32_t* x, int32_t* y) {
    const cEntity* h = hero();
    *x = h ? toPixels(h->x) - TileLayerViewX(kPlayLayer) : 0;
    *y = h ? h->boxTop - TileLayerOrigin(kPlayLayer) : 0;
}
// The hero caught by a creature: it stops where it stands, else it takes the creature's velocity and falls.
inline void heroTakesVelocityOf(const cEntity* e) {
    cEntity* h = hero();
    if (!h) return;
    if (h->hasFlag(kFlagOnGround)) {
        h->vx = h->vy = 0;
    } else {
        h->vx = e->vx;
        h->vy = e->vy;
        h->setFlag(kFlagFalls);
    }
}

} // namespace kelvra::boss
