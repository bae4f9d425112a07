// The hero's jumps: state 7 (from the spot, a stop, a bouncing object or another state) and state 9 (while
// walking, or backward), and the landing's update. A jump winds up without moving (flag 7), takes off with
// speeds chosen by how it began and whether the jump key is still held, flies under gravity with air
// control and lands into walking, landing, sliding or falling. Until the take-off, vx holds only the
// direction the jump keys gave (-1, 0 or 1).
#include "game/entities/hero/HeroJump.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/levels/LevelsState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/objects/LevelObjects.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

constexpr int32_t kKeyDown = 2, kKeyLeft = 3, kKeyRight = 4, kKeyFire = 5, kKeyUpLeft = 7, kKeyUpRight = 9,
                  kKeyLeft2 = 10, kKeyFire2 = 11, kKeyRight2 = 12, kKeyDown2 = 14;
constexpr int32_t kStateStand = 0, kStateWalk = 5, kStateFall = 10, kStateLanding = 11, kStateZoneRest = 15,
                  kStateZoneMove = 16, kStateSlide = 18, kStateRopeBack = 21, kStateBeamStand = 41;
constexpr int32_t kFlagStepUp = 8, kFlagInZone = 12, kFlagShortJump = 13;
constexpr int32_t kAnimStop = 5, kAnimUp = 9, kAnimRise = 10, kAnimTop = 11, kAnimFallStraight = 12,
                  kAnimWindUp = 14, kAnimLeave = 15, kAnimFly = 16, kAnimDrop = 17, kAnimBounceStop = 19,
                  kAnimFall = 29, kAnimFallForward = 30, kAnimLeap = 32, kAnimHop = 133, kAnimHopFly = 134,
                  kAnimAirAttack = 211, kAnimHardLanding = 56, kAnimDeadlyLanding = 57;
constexpr int32_t kWalkForm = 4;
// ms of a jump before a zone may take the hero from zone states 15 and 16 again.
constexpr int32_t kJumpTime = 750;

bool held(int32_t k) {
    return ZRLib::isKeyHeld(k) != 0;
}

int32_t animationOf(const cEntity* hero) {
    return hero->player ? hero->player->m_animation : -1;
}

bool animIn(int32_t anim, std::initializer_list<int32_t> set) {
    for (int32_t a : set)
        if (a == anim) return true;
    return false;
}

int32_t frameStep(int32_t v) {
    return static_cast<int32_t>(int64_t{v} * zrlib().frameDelta / 1000);
}

// The key stored at the jump's start is still down: the high jump.
bool jumpKeyHeld() {
    const int32_t k = heroStatics().heroKeyPressed;
    return k != -1 && held(k);
}

bool facingKeyHeld(const cEntity* hero) {
    return hero->facing == 0 ? held(kKeyRight) || held(kKeyRight2) : held(kKeyLeft) || held(kKeyLeft2);
}

// A zone with limits around the hero takes it into zone state 15; true when it did (the body ends).
bool zoneCheck(cEntity* hero) {
    if (!hero->hasFlag(kFlagInZone)) return false;
    const bool fromZone = hero->prevState == kStateZoneRest || hero->prevState == kStateZoneMove;
    if (fromZone && entityConstants().heroAirTimer >= 1) return false;
    hero->requestState(kStateZoneRest);
    return true;
}

// Supported after the tile collision: slide, walk on or land. True when the landing state was asked for.
bool landingCheck(cEntity* hero, bool walkOnBySlope) {
    if (EntityOnSlopeProbe(hero)) {
        hero->requestState(kStateSlide);
        return false;
    }
    if (facingKeyHeld(hero)) {
        if (walkOnBySlope) HeroVelocityByFacing(hero);
        hero->requestState(kStateWalk);
        return false;
    }
    heroStatics().heroKeyPressed = ZRLib::getFirstKeyPressed();
    if (HeroJumpByStoredKey(hero)) return false;
    hero->requestState(kStateLanding);
    return true;
}

// Air control: right keys first, then left ones, each turning the hero.
void airControl(cEntity* hero) {
    const int32_t anim = animationOf(hero);
    if (hero->vy == 0 || animIn(anim, {kAnimLeap, kAnimWindUp, kAnimFly, kAnimLeave, kAnimHop})) return;
    const int32_t step = frameStep(entityConstants().heroAirAcceleration);
    if (held(kKeyRight) || held(kKeyRight2) || held(kKeyUpRight)) {
        hero->vx = jint::add(hero->vx, step);
        hero->facing = 0;
        hero->syncPlayerFlip();
    }
    if (held(kKeyLeft) || held(kKeyLeft2) || held(kKeyUpLeft)) {
        hero->vx = jint::sub(hero->vx, step);
        hero->facing = 1;
        hero->syncPlayerFlip();
    }
}

// The air attack: only in the flight animations 15 and 16 of the walking form.
bool airAttack(cEntity* hero) {
    const int32_t anim = animationOf(hero);
    if (!(held(kKeyFire) || held(kKeyFire2)) || !(anim == kAnimFly || anim == kAnimLeave) ||
        levels().play.heroBaseAnim != kWalkForm)
        return false;
    if (zoneCheck(hero)) return true;
    HeroPlayOnce(hero, kAnimAirAttack);
    entityConstants().heroMoveAttack = 1;
    return false;
}

// ---- The bounce off a bouncing object ----

// A point's x, or 0 for an index outside the table (an object's ends are read without a liveness check).
int32_t pointX(int32_t p) {
    const IntArray* pts = levelObjectState().chainPoints;
    if (!pts || p < 0 || p + kChainPointInts > pts->length()) return 0;
    return (*pts)[p + cpt::kX];
}

// The bounce's vertical speed from the last one, weaker toward the object's ends; false when the bouncing
// ends (after the landing state: the hero stands).
bool bounce(cEntity* hero) {
    const EntityConstants& k = entityConstants();
    HeroStatics& s = heroStatics();
    const ShortArray& objs = *levelObjectState().levelObjects;
    const int32_t object = (*levelObjectState().chainPoints)[hero->heldSegment + cpt::kOwner];
    const int32_t firstX = pointX(objs[object + lobj::kFirstPoint]);
    const int32_t lastX = pointX(objs[object + lobj::kLastPoint]);
    const int32_t half = jint::sub(lastX, firstX) / 2;
    const int32_t centre = jint::add(firstX, half);
    const int64_t d = std::abs(int64_t{pointX(hero->heldSegment)} - centre);
    // vx takes the distance itself, so the bounce never pushes to the left. An object whose ends share x
    // has no length to scale by: the bounce is that of its centre.
    if (half == 0 || d * 100 / half < 40) {
        hero->vx = 0;
    } else {
        hero->vx = static_cast<int32_t>(d);
    }
    int64_t b = s.heroBounceTime < k.heroRiseVelocityLimit ? s.heroBounceTime : k.heroRiseVelocityLimit;
    b -= int64_t{objs[object + lobj::kParamA]} << 8;
    if (half != 0) b = b * ((int64_t{half - hero->vx} << 8) / half) >> 8;
    if (b > k.heroRiseVelocityLimit / 2) {
        if (hero->prevState == kStateLanding) {
            hero->requestState(kStateStand);
            return false;
        }
        b = k.heroRiseVelocityLimit;
    }
    const int64_t strongest = int64_t{objs[object + lobj::kParamB]} * EntityTileSize() * -512;
    if (b < strongest) b = strongest;
    s.heroBounceTime = static_cast<int32_t>(b);
    hero->vy = s.heroBounceTime;
    return true;
}

// ---- State 7 ----

void jumpCamera(cEntity* hero) {
    const int32_t from = hero->prevState;
    if (from == kStateBeamStand) {
        camera().cameraModeY = 0;
    } else if (from == kStateStand || from == kStateWalk || from == kStateRopeBack) {
        CameraSetMode(0, 0, 2, 0);
    } else if (heroStatics().heroBounceCount < 2) {
        CameraSetMode(4, 0, 2, features().currentAttachZone != -1 ? 0 : 2);
    } else {
        CameraSetMode(4, 0, 1, 2);
    }
}

void state7Enter(cEntity* hero) {
    // A beam caught before the jump was entered takes over.
    if (hero->stateChangeRequested && hero->requestedState == kStateBeamStand) return;
    HeroStatics& s = heroStatics();
    EntityConstants& k = entityConstants();
    s.jumpStartX = hero->x;
    jumpCamera(hero);
    hero->clearFlag(kFlagNoGravity);
    hero->clearFlag(kFlagOnGround);
    hero->setFlag(kFlagFalls);
    if (hero->prevState == kStateRopeBack && s.heroAnchor == -1) {
        HeroPlayOnce(hero, kAnimTop);
        return;
    }
    k.heroAirTimer = kJumpTime;
    s.fallDistance = 0;
    if ((hero->facing == 0 && hero->vx < 0) || (hero->facing == 1 && hero->vx >= 1)) hero->facing ^= 1;
    const int32_t anim = animationOf(hero);
    if (anim == kAnimLeap || anim == kAnimHop) {
        hero->setFlag(kFlagFrozen);
    } else {
        hero->syncPlayerFlip();
        if (anim != kAnimLeave) {
            if (hero->prevState == kStateSlide) {
                // Out of the slide the hero leaves at once, with the slide's own speed along.
                HeroPlayOnce(hero, kAnimRise);
                hero->vy = jumpKeyHeld() ? k.heroJumpValue : k.heroShortJumpVelocity;
                s.heroKeyPressed = -1;
            } else {
                hero->setFlag(kFlagFrozen);
                HeroPlayOnce(hero, hero->vx != 0 ? kAnimWindUp : kAnimUp);
            }
        }
    }
    // On a bouncing object the wind-up is skipped.
    if (s.heroBounceCount > 1 && hero->player)
        AnimPlayerSetFrame(hero->player, hero->player->getAFrameCount() - 1);
    k.heroMoveAttack = 0;
}

// The take-off after wind-up `anim`; false when a weak bounce ended the bouncing (the update ends).
bool takeOff(cEntity* hero, int32_t anim) {
    const EntityConstants& k = entityConstants();
    HeroStatics& s = heroStatics();
    hero->clearFlag(kFlagOnPendulum);
    hero->pathIndex = -1;
    const bool windUp = anim == kAnimLeap || anim == kAnimHop;
    if (windUp) {
        hero->syncPlayerFlip();
        const int32_t step = gameValues().heroJump.takeOffStep << 8;
        hero->x = hero->facing == 1 ? jint::sub(hero->x, step) : jint::add(hero->x, step);
        hero->prevX = hero->x;
        hero->prevY = hero->y;
        hero->clearFlag(kFlagNoGravity);
        hero->clearFlag(kFlagFrozen);
        hero->setFlag(kFlagFalls);
    }
    hero->triggerIndex = -1;
    const bool keyHeld = jumpKeyHeld();
    const bool fromSlide = hero->prevState == kStateSlide;
    int32_t speedX;
    if (anim == kAnimLeap) {
        speedX = k.heroLeapSpeedX;
    } else if (anim == kAnimHop) {
        speedX = k.heroHopSpeedX;
    } else if (keyHeld) {
        speedX = k.heroState9Value;
    } else {
        speedX = fromSlide ? k.heroSlopeJumpSpeedX : k.heroShortJumpSpeedX;
        hero->setFlag(kFlagShortJump);
    }
    hero->vx = jint::mul(hero->vx, speedX);
    int32_t next = kAnimRise;
    if (hero->vx != 0) {
        if (anim == kAnimLeap) {
            hero->vy = k.heroLeapSpeedY;
        } else if (anim == kAnimHop) {
            hero->vy = k.heroHopSpeedY;
        } else if (keyHeld) {
            hero->vy = k.heroJumpValue;
        } else {
            hero->vy = fromSlide ? k.heroShortJumpVelocity : k.heroShortJumpSpeedY;
            hero->setFlag(kFlagShortJump);
        }
        next = anim == kAnimHop ? kAnimHopFly : kAnimLeave;
    } else if (s.heroBounceCount < 2 || hero->heldSegment == -1 || !HeroOnLevelObject(hero)) {
        if (keyHeld) {
            hero->vy = k.heroRiseVelocityLimit;
        } else {
            hero->vy = fromSlide ? k.heroSlopeJumpVelocity : k.heroHighJumpSpeedY;
            hero->setFlag(kFlagShortJump);
        }
    } else if (!bounce(hero)) {
        return false;
    }
    HeroPlayOnce(hero, next);
    // After the leap or the hop the hero keeps the object; a jump off it lets go.
    if (!windUp && hero->onLevelObject) HeroLeaveObject(hero);
    s.heroKeyPressed = -1;
    hero->clearFlag(kFlagOnGround);
    hero->clearFlag(kFlagFrozen);
    hero->setFlag(kFlagFalls);
    return true;
}

bool inFlight(int32_t anim) {
    return animIn(anim,
                  {kAnimRise, kAnimTop, kAnimFallStraight, kAnimFly, kAnimDrop, kAnimHopFly, kAnimAirAttack});
}

// Step 9.3 of the jump: the straight rise turns over, and a supported hero lands. True after a landing
// into state 11.
bool flightStep(cEntity* hero, int32_t anim) {
    if (anim == kAnimRise && hero->vy > 0) HeroPlayOnce(hero, kAnimTop);
    return hero->hasFlag(kFlagOnGround) && landingCheck(hero, false);
}

void HeroState7Body(cEntity* hero) {
    EntityConstants& k = entityConstants();
    HeroFollowHeldPoint(hero);
    if (animationOf(hero) != kAnimLeap && heroActionKeyCheck(hero)) return;
    k.heroAirTimer = jint::sub(k.heroAirTimer, zrlib().frameDelta);
    if (animationOf(hero) == kAnimFly) {
        if (zoneCheck(hero)) return;
        if (hero->vy > 0) HeroPlayOnce(hero, kAnimDrop);
    }
    airControl(hero);
    if (airAttack(hero)) return;
    if (zoneCheck(hero)) return;
    int32_t anim = animationOf(hero);
    if (animIn(anim, {kAnimRise, kAnimTop, kAnimFallStraight, kAnimHopFly, kAnimDrop, kAnimAirAttack}) &&
        hero->vy >= 0 && HeroFallPixels() >= gameValues().heroJump.fallLimit) {
        HeroPlayLooping(hero, kAnimFall);
        hero->requestState(kStateFall);
    }
    anim = animationOf(hero);
    bool landed = false;
    if (HeroAnimOver(hero)) {
        if (animIn(anim, {kAnimUp, kAnimWindUp, kAnimLeap, kAnimHop})) {
            if (!takeOff(hero, anim)) return;
        } else if (anim == kAnimLeave) {
            HeroPlayOnce(hero, kAnimFly);
        } else if (inFlight(anim)) {
            landed = flightStep(hero, anim);
        }
    } else if (HeroOnLevelObject(hero)) {
        HeroFollowHeldPoint(hero);
        HeroPushHeldPoint(hero, 0, k.gravity / 8);
    } else if (inFlight(anim)) {
        landed = flightStep(hero, anim);
    }
    if (!landed && heroStatics().fallDistance >= 1 && hero->prevState != kStateBeamStand) {
        camera().cameraModeX = 1;
        camera().cameraModeY = 2;
    }
}

// ---- State 9 ----

void state9Enter(cEntity* hero) {
    HeroStatics& s = heroStatics();
    s.jumpStartX = hero->x;
    CameraSetMode(0, 0, 2, 0);
    hero->clearFlag(kFlagStepUp);
    hero->clearFlag(kFlagNoGravity);
    entityConstants().heroMoveAttack = 0;
    if (hero->prevState == kStateRopeBack) return;
    entityConstants().heroAirTimer = kJumpTime;
    s.fallDistance = 0;
    const bool forward = hero->vx == 0 || (hero->facing == 0 ? hero->vx > 0 : hero->vx < 0);
    if (forward) {
        hero->syncPlayerFlip();
        if (animationOf(hero) != 18) HeroPlayOnce(hero, kAnimWindUp);
    } else {
        HeroPlayOnce(hero, kAnimStop);
        hero->setFlag(kFlagFrozen);
    }
    hero->clearFlag(kFlagFalls);
}

void HeroState9Body(cEntity* hero) {
    EntityConstants& k = entityConstants();
    if (heroActionKeyCheck(hero)) return;
    k.heroAirTimer = jint::sub(k.heroAirTimer, zrlib().frameDelta);
    int32_t anim = animationOf(hero);
    if (animIn(anim, {kAnimDrop, kAnimFly, kAnimLeave, kAnimAirAttack})) {
        if (zoneCheck(hero)) return;
        if (anim != kAnimLeave && HeroFallPixels() >= gameValues().heroJump.fallLimit) {
            HeroPlayLooping(hero, kAnimFallForward);
            hero->requestState(kStateFall);
        }
    }
    if (airAttack(hero)) return;
    anim = animationOf(hero);
    const bool supported = hero->hasFlag(kFlagOnGround);
    if (!HeroAnimOver(hero) && !((anim == kAnimDrop || anim == kAnimAirAttack) && supported)) {
        if (HeroOnLevelObject(hero)) {
            HeroFollowHeldPoint(hero);
            HeroPushHeldPoint(hero, 0, k.gravity / 8);
        }
    } else if (anim == kAnimStop) {
        // The backward wind-up is over: turn round and wind up forward.
        hero->facing ^= 1;
        hero->syncPlayerFlip();
        HeroPlayOnce(hero, kAnimWindUp);
        hero->clearFlag(kFlagFrozen);
    } else if (anim == kAnimWindUp) {
        if (hero->onLevelObject) {
            HeroLeaveObject(hero);
            hero->clearFlag(kFlagOnGround);
        }
        hero->clearFlag(kFlagOnPendulum);
        hero->pathIndex = -1;
        HeroPlayOnce(hero, kAnimLeave);
        hero->vx = hero->facing == 1 ? jint::neg(k.heroState9Value) : k.heroState9Value;
        hero->jumpReference = jint::mul(2, k.heroJumpValue);
        hero->vy = k.heroJumpValue;
        hero->triggerIndex = -1;
        hero->clearFlag(kFlagOnGround);
    } else if (anim == kAnimLeave) {
        HeroPlayOnce(hero, kAnimFly);
    } else if (anim == kAnimFly || anim == kAnimDrop || anim == kAnimAirAttack) {
        if (heroStatics().fallDistance > 0) {
            camera().cameraModeX = 1;
            camera().cameraModeY = 2;
        }
        if (anim == kAnimFly && hero->vy > hero->jumpReference / 2) HeroPlayOnce(hero, kAnimDrop);
        if (hero->hasFlag(kFlagOnGround)) landingCheck(hero, true);
    }
    anim = animationOf(hero);
    if (anim != kAnimWindUp && anim != kAnimStop) {
        hero->clearFlag(kFlagFrozen);
        hero->setFlag(kFlagFalls);
    }
}

} // namespace

int32_t HeroFallPixels() {
    return jint::add(heroStatics().fallDistance, 128) >> 8;
}

void HeroVelocityByFacing(cEntity* hero) {
    const bool left = hero->facing == 1;
    hero->vx = left ? jint::neg(hero->slopeVx) : hero->slopeVx;
    hero->vy = left ? jint::neg(hero->slopeVy) : hero->slopeVy;
}

void HeroLeaveObject(cEntity* hero) {
    if (HeroOnLevelObject(hero)) ChainPointFree(hero->heldSegment);
    hero->onLevelObject = 0;
    hero->heldSegment = -1;
}

void HeroPushHeldPoint(cEntity* hero, int32_t dx, int32_t dy) {
    if (!HeroOnLevelObject(hero)) return;
    IntArray& pts = *levelObjectState().chainPoints;
    const int32_t p = hero->heldSegment;
    pts[p + cpt::kPushX] = jint::add(pts[p + cpt::kPushX], dx);
    pts[p + cpt::kPushY] = jint::add(pts[p + cpt::kPushY], dy);
}

void HeroState7(cEntity* hero, int32_t message) {
    if (!hero) return;
    switch (message) {
    case kMsgEnter:
        state7Enter(hero);
        break;
    case kMsgUpdate:
        HeroState7Body(hero);
        break;
    case kMsgPaint:
        // Rising faster than a full jump: the after-images.
        if (hero->vy < entityConstants().heroRiseVelocityLimit) HeroAfterImagesDraw(hero);
        break;
    case kMsgLeave:
        hero->clearFlag(kFlagFrozen);
        hero->speed = entityConstants().heroWalkSpeed;
        entityConstants().heroMoveAttack = 0;
        break;
    default:
        break;
    }
}

void HeroState9(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter)
        state9Enter(hero);
    else if (message == kMsgUpdate)
        HeroState9Body(hero);
    else if (message == kMsgLeave)
        entityConstants().heroMoveAttack = 0;
}

void HeroState11Step(cEntity* hero) {
    if (!hero) return;
    HeroStatics& s = heroStatics();
    s.heroKeyPressed = ZRLib::getFirstKeyPressed();
    const int32_t anim = animationOf(hero);
    if (anim != kAnimHardLanding && anim != kAnimDeadlyLanding && HeroJumpByStoredKey(hero)) {
        hero->clearFlag(kFlagOnGround);
        return;
    }
    if (HeroOnLevelObject(hero)) HeroFollowHeldPoint(hero);
    if (s.heroBounceCount > 1) {
        if (!held(kKeyDown) && !held(kKeyDown2)) {
            // The next bounce: its take-off is the bounce of state 7.
            hero->clearFlag(kFlagOnGround);
            hero->requestState(7);
            return;
        }
        s.heroBounceCount = 1;
        HeroPushHeldPoint(hero, 0, jint::neg(jint::mul(hero->vy, 7)));
        s.heroBounceTime = 0;
        HeroPlayOnce(hero, kAnimBounceStop);
    }
    if (!HeroAnimOver(hero)) return;
    const int32_t over = animationOf(hero);
    if (over == kAnimBounceStop) {
        hero->clearFlag(kFlagFrozen);
        s.heroBounceTime = 0;
        hero->requestState(kStateStand);
    } else if (over == kAnimDeadlyLanding) {
        hero->health = 0;
        hero->requestState(kStateDead);
        // Defeat at once: the landing gets no leave message.
        if (hero->stateChangeRequested && hero->requestedState == kStateDead) hero->applyStateNow();
    } else {
        hero->clearFlag(kFlagFrozen);
        hero->requestState(kStateStand);
    }
}

} // namespace kelvra
