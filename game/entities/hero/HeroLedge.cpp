// The hero's wall and ledge states: 12 hangs at a ledge (pulling itself up to it first), 13 climbs or
// slides on the wall, 14 climbs over the top, 35 catches the ledge behind after stepping off an edge.
// Flags 8 (the top reached) and 10 (the feet below the wall) are set each frame of 12 and 13 by the
// hero's frame; flag 9 is the wall contact, flag 11 the fast slide after a double tap of down.
#include "game/entities/hero/HeroLedge.h"

#include <initializer_list>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/world/camera/Camera.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

constexpr int32_t kKeyUp = 1, kKeyDown = 2, kKeyLeft = 3, kKeyRight = 4, kKeyUpLeft = 7, kKeyUp2 = 8,
                  kKeyUpRight = 9, kKeyLeft2 = 10, kKeyRight2 = 12, kKeyDown2 = 14;
constexpr int32_t kStateJump = 7, kStateFall = 10, kStateWallHang = 12, kStateClimb = 13,
                  kStateClimbOver = 14, kStateHang = 19, kStateRopeBack = 21, kStateLedgeBehind = 35;
constexpr int32_t kFlagTopReached = 8, kFlagFeetBelowWall = 10, kFlagFastSlide = 11;
constexpr int32_t kAnimHang = 20, kAnimClimbUp = 21, kAnimSlideDown = 22, kAnimPull = 23, kAnimOver = 24,
                  kAnimOverEnd = 25, kAnimCatchTurn = 26, kAnimCatchHang = 27, kAnimFall = 29, kAnimLeap = 32;
// State 35's camera timer (record element 0): from this many ms on the camera call repeats every frame.
constexpr int32_t kCatchCameraDelay = 800;
constexpr int32_t kOnePixel = 256;

bool held(int32_t k) {
    return ZRLib::isKeyHeld(k) != 0;
}
bool pressed(int32_t k) {
    return ZRLib::isKeyPressed(k) != 0;
}
bool downHeld() {
    return held(kKeyDown) || held(kKeyDown2);
}
bool upHeld() {
    return held(kKeyUp) || held(kKeyUp2);
}
// The direction key toward the wall, which the hanging hero faces.
bool towardWallHeld(const cEntity* hero) {
    return hero->facing == 0 ? held(kKeyRight) || held(kKeyRight2) : held(kKeyLeft) || held(kKeyLeft2);
}
bool forwardDiagonalHeld(const cEntity* hero) {
    return held(hero->facing == 0 ? kKeyUpRight : kKeyUpLeft);
}

int32_t animationOf(const cEntity* hero) {
    return hero->player ? hero->player->m_animation : -1;
}

int32_t pixels(int32_t px) {
    return jint::mul(px, 256);
}

// The hand on the wall: the box's edge on the wall side, at its top.
int32_t handX(const cEntity* hero) {
    return hero->facing == 0 ? hero->boxRight : hero->boxLeft;
}

struct Setting {
    int32_t field, value;
};

int32_t emitterAtHand(const cEntity* hero, std::initializer_list<Setting> settings) {
    const int32_t e = EmitterStart(handX(hero), hero->boxTop);
    if (e < 0) return e;
    for (const Setting& s : settings)
        EmitterFieldSet(e, s.field, s.value);
    EmitterRestart(e);
    return e;
}

void releaseHeroEmitter() {
    int32_t& e = effectState().heroEmitter;
    if (e == -1) return;
    EmitterRelease(e);
    e = -1;
}

// Letting go downward: the hero steps away from the wall (so the wall contact does not catch it again
// at once) and falls.
void letGo(cEntity* hero) {
    hero->vy = 0;
    HeroPlayLooping(hero, kAnimFall);
    const int32_t step = pixels(gameValues().heroLedgeMoves.stepAway);
    hero->x = hero->facing == 1 ? jint::add(hero->x, step) : jint::sub(hero->x, step);
    hero->prevX = hero->x;
    hero->clearFlag(kFlagNoGravity);
    hero->requestState(kStateFall);
}

// ---- State 12 ----

void state12Enter(cEntity* hero) {
    heroStatics().heroBounceTime = 0;
    if (hero->onLevelObject) {
        // A point that was never held or is gone already is not freed (again).
        if (HeroOnLevelObject(hero)) ChainPointFree(hero->heldSegment);
        hero->onLevelObject = 0;
        hero->heldSegment = -1;
    }
    hero->heldObject = -1;
    if (hero->prevState == kStateHang) {
        hero->y = jint::add(hero->y, pixels(gameValues().heroLedgeMoves.hangDrop));
        EntityRectUpdate(hero);
    }
    CameraSetMode(7, 0, 1, 2);
    hero->clearFlag(kFlagFeetBelowWall);
    hero->clearFlag(kFlagFastSlide);
    hero->vx = hero->vy = 0;
    const int32_t from = hero->prevState;
    const bool alreadyHanging = from == kStateClimb || from == kStateLedgeBehind ||
                                (from == kStateRopeBack && heroStatics().actionKeyState == kStateWallHang);
    if (alreadyHanging) {
        HeroPlayLooping(hero, kAnimHang);
    } else {
        HeroPlayOnce(hero, kAnimPull);
        using namespace emitter;
        emitterAtHand(hero, {{kState, kOneBatch},
                             {kParticleAnim, 7},
                             {kCapacity, 2},
                             {kMinPerUpdate, 2},
                             {kMaxPerUpdate, 2},
                             {kAngle, 64},
                             {kAngleSpread, 16},
                             {kSpeed, 20},
                             {kSpeedSpread, 5}});
    }
    if (!EntityTileProbe(hero)) {
        hero->y = jint::sub(hero->y, EntityTileSize() << 8);
        hero->prevY = hero->y;
        EntityRectUpdate(hero);
    }
    HeroLedgeSnapProbe(hero);
    hero->clearFlag(kFlagOnGround);
}

void HeroState12Body(cEntity* hero) {
    HeroStatics& s = heroStatics();
    hero->vy = 0;
    const bool ledge = EntityTileProbe(hero);
    // The pull moves the hero up while the wall is ahead of its head, else down.
    if (animationOf(hero) == kAnimPull) {
        const int32_t climb = entityConstants().heroState12Value;
        hero->vy = ledge ? climb : jint::neg(climb);
    }
    const int32_t anim = animationOf(hero);
    if (anim == kAnimPull && HeroAnimOver(hero) && ledge) {
        HeroPlayLooping(hero, kAnimHang);
        hero->vy = 0;
    } else if (hero->vy > 0 && (anim == kAnimPull || anim == kAnimHang)) {
        letGo(hero);
        return;
    }
    if (animationOf(hero) != kAnimPull && heroActionKeyCheck(hero)) return;
    if (s.doubleTapped && (s.doubleTapKey == kKeyDown || s.doubleTapKey == kKeyDown2)) {
        hero->setFlag(kFlagFastSlide);
        using namespace emitter;
        effectState().heroEmitter = emitterAtHand(hero, {{kParticleAnim, ZRLib::random(7, 9)},
                                                         {kCapacity, 1},
                                                         {kMinPerUpdate, 1},
                                                         {kMaxPerUpdate, 1},
                                                         {kAngle, 64},
                                                         {kAngleSpread, 16},
                                                         {kSpeed, 20},
                                                         {kSpeedSpread, 5}});
        hero->requestState(kStateClimb);
        return;
    }
    if (HeroWallJumpOff(hero)) return;
    const bool up = upHeld() || towardWallHeld(hero) || forwardDiagonalHeld(hero);
    const bool down = downHeld();
    if (!up && !down) return;
    if (down && hero->hasFlag(kFlagFeetBelowWall)) {
        letGo(hero);
        return;
    }
    // Down alone, with the feet still at the wall, keeps the hang: only a double tap slides down.
    if (up) hero->requestState(kStateClimb);
}

// ---- State 14 ----

void state14Enter(cEntity* hero) {
    heroStatics().jumpCharge = 0;
    if (hero->prevState != kStateLedgeBehind) CameraSetMode(0, 0, 1, 1);
    HeroPlayOnce(hero, kAnimOver);
    hero->vx = hero->vy = 0;
    hero->clearFlag(kFlagTopReached);
    hero->setFlag(kFlagOnGround);
}

void HeroState14Body(cEntity* hero) {
    hero->setFlag(kFlagOnGround);
    if (!HeroAnimOver(hero)) return;
    const int32_t anim = animationOf(hero);
    if (anim == kAnimOver) {
        // Over the top in one step as the first half of the climb ends.
        const GameValues::HeroLedgeMoves& m = gameValues().heroLedgeMoves;
        const int32_t forward = pixels(m.overForward);
        hero->x = hero->facing == 1 ? jint::sub(hero->x, forward) : jint::add(hero->x, forward);
        hero->y = jint::sub(hero->y, pixels(m.overUp));
        hero->prevX = hero->x;
        hero->prevY = hero->y;
        HeroPlayOnce(hero, kAnimOverEnd);
    } else if (anim == kAnimOverEnd) {
        hero->requestState(kStateDefault);
    }
}

// ---- State 35 ----

void state35Enter(cEntity* hero) {
    CameraSetMode(0, 0, 0, 5);
    HeroPlayOnce(hero, kAnimCatchTurn);
    hero->clearFlag(kFlagFalls);
    hero->clearFlag(kFlagOnGround);
    hero->vx = hero->vy = hero->speed = 0;
    if (hero->params && hero->params->length() > 0) (*hero->params)[0] = kCatchCameraDelay;
    // Back onto the edge just stepped off.
    const int32_t tile = EntityTileSize() << 8;
    if (hero->facing == 1) {
        hero->x = jint::add(hero->x, tile);
        EntityWallStopRight(hero);
    } else {
        hero->x = jint::sub(hero->x, tile);
        EntityWallStopLeft(hero);
    }
    hero->prevX = hero->x;
}

void HeroState35Body(cEntity* hero) {
    const int32_t anim = animationOf(hero);
    if (anim == kAnimCatchTurn) {
        if (!HeroAnimOver(hero)) return;
        hero->toggleFacing();
        HeroPlayLooping(hero, kAnimCatchHang);
        hero->y = jint::add(hero->y, pixels(gameValues().heroLedgeMoves.hangDrop));
        hero->prevY = hero->y;
        EntityRectUpdate(hero);
        if (EntityTileProbeLow(hero)) hero->requestState(kStateWallHang);
    } else if (anim == kAnimCatchHang) {
        // Only keys pressed now count: one held since before the catch does not climb or drop.
        if (pressed(kKeyUp) || pressed(kKeyUp2)) {
            hero->clearFlag(kFlagTopReached);
            hero->setFlag(kFlagFrozen);
            hero->clearFlag(kFlagNoGravity);
            hero->requestState(kStateClimbOver);
        } else if (pressed(kKeyDown) || pressed(kKeyDown2)) {
            letGo(hero);
        } else {
            HeroWallJumpOff(hero);
        }
    }
}

void state35Update(cEntity* hero) {
    HeroState35Body(hero);
    if (!hero->params || hero->params->length() < 1) return;
    int32_t& timer = (*hero->params)[0];
    timer = jint::sub(timer, zrlib().frameDelta);
    if (timer < 0) {
        timer = 0;
        CameraSetMode(0, 0, 0, 5);
    }
}

} // namespace

bool HeroWallJumpOff(cEntity* hero) {
    if (!hero) return false;
    const bool facingRight = hero->facing == 0;
    const bool away = facingRight ? pressed(kKeyLeft) || pressed(kKeyLeft2) || pressed(kKeyUpLeft)
                                  : pressed(kKeyRight) || pressed(kKeyRight2) || pressed(kKeyUpRight);
    if (!away) return false;
    if (facingRight) {
        hero->vx = -1;
        hero->facing = 1;
        hero->x = jint::sub(hero->x, kOnePixel);
    } else {
        hero->facing = 0;
        hero->vx = 1;
        hero->x = jint::add(hero->x, kOnePixel);
    }
    hero->prevX = hero->x;
    hero->setFlag(kFlagFrozen);
    hero->clearFlag(kFlagOnGround);
    hero->clearFlag(kFlagFalls);
    HeroPlayOnce(hero, kAnimLeap);
    hero->requestState(kStateJump);
    return true;
}

void HeroState13Body(cEntity* hero) {
    if (!hero) return;
    if (HeroWallJumpOff(hero) || heroActionKeyCheck(hero)) return;
    int32_t& sparks = effectState().heroEmitter;
    if (sparks != -1) {
        EmitterFieldSet(sparks, emitter::kX, handX(hero));
        EmitterFieldSet(sparks, emitter::kY, hero->boxTop);
    }
    if (hero->hasFlag(kFlagFeetBelowWall)) {
        hero->vy = 0;
        hero->clearFlag(kFlagFastSlide);
        releaseHeroEmitter();
    }
    const bool up = upHeld() || forwardDiagonalHeld(hero) || towardWallHeld(hero);
    if (up) {
        hero->clearFlag(kFlagFastSlide);
        releaseHeroEmitter();
        if (hero->hasFlag(kFlagTopReached)) {
            hero->clearFlag(kFlagTopReached);
            hero->setFlag(kFlagFrozen);
            hero->clearFlag(kFlagNoGravity);
            hero->requestState(kStateClimbOver);
            return;
        }
        hero->vy = entityConstants().climbUpSpeed;
        HeroPlayLooping(hero, kAnimClimbUp);
    }
    const bool down = downHeld();
    if (down) {
        // Down overrides up; the fast slide shows the hang.
        const EntityConstants& k = entityConstants();
        const bool fast = hero->hasFlag(kFlagFastSlide);
        HeroPlayLooping(hero, fast ? kAnimHang : kAnimSlideDown);
        hero->vy = fast ? k.climbDropSpeed : k.climbDownSpeed;
        if (hero->hasFlag(kFlagFeetBelowWall)) hero->vy = 0;
        if (hero->hasFlag(kFlagOnGround)) {
            // At the foot of the wall: turn away from it, one pixel off, and stand.
            hero->toggleFacing();
            hero->x = hero->facing == 1 ? jint::sub(hero->x, kOnePixel) : jint::add(hero->x, kOnePixel);
            hero->clearFlag(kFlagNoGravity);
            hero->requestState(kStateDefault);
            return;
        }
    }
    if (!up && !down) hero->requestState(kStateWallHang);
}

void HeroState12(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter)
        state12Enter(hero);
    else if (message == kMsgUpdate)
        HeroState12Body(hero);
}

void HeroState14(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter)
        state14Enter(hero);
    else if (message == kMsgUpdate)
        HeroState14Body(hero);
    else if (message == kMsgLeave)
        hero->clearFlag(kFlagTopReached);
}

void HeroState35(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter) {
        state35Enter(hero);
    } else if (message == kMsgUpdate) {
        state35Update(hero);
    } else if (message == kMsgLeave) {
        hero->setFlag(kFlagFalls);
        hero->speed = entityConstants().heroWalkSpeed;
    }
}

} // namespace kelvra
