// The hero's ground states: 0 standing, 5 walking and running, 6 stopping or turning round. On the
// ground vx is often a bare direction while speed carries the magnitude; the play update's slope step
// turns it into a velocity along the ground. On a level object the states carry the hero along its chain
// and step it off at the ends.
#include <cstdint>

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityHeld.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroJump.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/map/GroundProbes.h"
#include "game/world/map/TileCollision.h"
#include "game/world/objects/LevelObjects.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

namespace {

constexpr int32_t kKeyDown = 2, kKeyLeft = 3, kKeyRight = 4, kKeyFire = 5, kKeyLeft2 = 10, kKeyFire2 = 11,
                  kKeyRight2 = 12, kKeyDownLeft = 13, kKeyDown2 = 14, kKeyDownRight = 15;
constexpr int32_t kStateStand = 0, kStateWalk = 5, kStateStop = 6, kStateJump = 7, kStateFall = 10,
                  kStateLanding = 11, kStateWallHang = 12, kStateClimbOver = 14, kStateCrouch = 17,
                  kStateHang = 19, kStateCrawl = 22, kStateLedgeBehind = 35, kStateBeamStand = 41,
                  kStateBeamLand = 44, kStateHoldAction = 48;
// Beside the shared flags: the step up onto a ledge, and the hold action of key 5.
constexpr int32_t kFlagStepUp = 8, kFlagHoldAction = 25;
constexpr int32_t kAnimStop = 5, kAnimTurn = 6, kAnimWalk = 7, kAnimBrake = 8, kAnimFall = 29,
                  kAnimCrouchRun = 46, kAnimCrouchRun2 = 47;
constexpr int32_t kHangKind = 1, kCarriedKind = 10, kTargetType = 26, kFormWithTarget = 2;
// Walking this long (ms) is running: releasing the keys brakes instead of stopping at once.
constexpr int32_t kRunTime = 400;
// Any direction key held this many frames starts the walk, whatever the facing.
constexpr int32_t kWalkHeldFrames = 3;
// The second value the stand hands the camera preset: 0 right after a landing or a climb over.
constexpr int32_t kStandCameraExtra = 2000;

bool pressed(int32_t k) {
    return ZRLib::isKeyPressed(k) != 0;
}
bool held(int32_t k) {
    return ZRLib::isKeyHeld(k) != 0;
}
bool released(int32_t k) {
    return ZRLib::isKeyReleased(k) != 0;
}
bool anyDirectionHeld() {
    return held(kKeyLeft) || held(kKeyRight) || held(kKeyLeft2) || held(kKeyRight2);
}
bool downHeld() {
    return held(kKeyDown2) || held(kKeyDown);
}
// The pair of keys that points the way the hero faces.
bool facingKeyHeld(const cEntity* hero) {
    return hero->facing == 0 ? held(kKeyRight) || held(kKeyRight2) : held(kKeyLeft) || held(kKeyLeft2);
}
bool facingKeyReleased(const cEntity* hero) {
    return hero->facing == 0 ? released(kKeyRight) || released(kKeyRight2)
                             : released(kKeyLeft) || released(kKeyLeft2);
}

int32_t animationOf(const cEntity* hero) {
    return hero->player ? hero->player->m_animation : -1;
}

void faceTo(cEntity* hero, int32_t facing) {
    hero->facing = facing;
    hero->syncPlayerFlip();
}

// The ground velocity by the facing: the slope components, negative facing left.
bool blockedAhead(const cEntity* hero) {
    return (hero->facing == 1 && (hero->tileContacts & kContactLeft)) ||
           (hero->facing == 0 && (hero->tileContacts & kContactRight));
}

// The following camera of a pendulum rider, else the ground preset with these axis modes.
void groundCamera(cEntity* hero, int32_t extra, int32_t xMode) {
    if (hero->hasFlag(kFlagOnPendulum) && hero->pathIndex != -1)
        pendulumCameraMode(hero);
    else
        CameraSetMode(0, extra, xMode, 1);
}

// ---- The chain point under the hero ----

IntArray* points() {
    return levelObjectState().chainPoints;
}
bool pointInTable(int32_t p) {
    const IntArray* pts = points();
    return pts && p >= 0 && p % kChainPointInts == 0 && p + kChainPointInts <= pts->length();
}
bool objectInTable(int32_t o) {
    const ShortArray* objs = levelObjectState().levelObjects;
    return objs && o >= 0 && o % kLevelObjectWords == 0 && o + kLevelObjectWords <= objs->length();
}
int32_t objectWord(int32_t o, int32_t w) {
    return (*levelObjectState().levelObjects)[o + w];
}

// A point is live while its owner's chain reaches it; a freed point has left every chain.
bool pointLive(int32_t p) {
    if (!pointInTable(p)) return false;
    const IntArray& pts = *points();
    const int32_t owner = pts[p + cpt::kOwner];
    if (!objectInTable(owner)) return false;
    int32_t q = objectWord(owner, lobj::kFirstPoint);
    for (int32_t n = 0; n < kChainPointCount && pointInTable(q); ++n) {
        if (q == p) return true;
        q = pts[q + cpt::kNext];
    }
    return false;
}

// The object the hero stands on (the held point's owner); the hero's point is live when this is called.
int32_t objectUnderHero(const cEntity* hero) {
    return (*points())[hero->heldSegment + cpt::kOwner];
}
int32_t kindUnderHero(const cEntity* hero) {
    return objectWord(objectUnderHero(hero), lobj::kKind);
}

void pushHeldPoint(cEntity* hero, int32_t dx, int32_t dy) {
    const int32_t p = hero->heldSegment;
    if (!pointLive(p)) return;
    IntArray& pts = *points();
    pts[p + cpt::kPushX] = jint::add(pts[p + cpt::kPushX], dx);
    pts[p + cpt::kPushY] = jint::add(pts[p + cpt::kPushY], dy);
}

// Lets go of the held point; a point already gone is not freed a second time.
void freeHeldPoint(cEntity* hero) {
    if (pointLive(hero->heldSegment)) ChainPointFree(hero->heldSegment);
    hero->heldSegment = -1;
}

int32_t weight() {
    return entityConstants().gravity / 8;
}

// Unsupported on the ground: the ledge behind is caught when there is a wall, else the fall begins.
void groundLost(cEntity* hero, bool clearFallDistance) {
    if (EntityWallBehind(hero) != -1) {
        hero->requestState(kStateLedgeBehind);
        hero->vx = 0;
        return;
    }
    HeroPlayLooping(hero, kAnimFall);
    hero->clearFlag(kFlagOnGround);
    if (clearFallDistance) heroStatics().fallDistance = 0;
    hero->requestState(kStateFall);
}

void fallOffChain(cEntity* hero) {
    HeroPlayLooping(hero, kAnimFall);
    hero->requestState(kStateFall);
}

// On an object the walk carries the hero along the chain and weighs the point down; false when the walk
// ends this frame (the chain ended under the hero or it fell off an end).
bool rideChain(cEntity* hero, bool fallWhenLost) {
    const int32_t p = hero->heldSegment;
    if ((*points())[p + cpt::kNext] == -1) {
        fallOffChain(hero);
        return false;
    }
    HeroFollowHeldPoint(hero);
    if (!blockedAhead(hero)) HeroMoveAlongChain(hero, hero->vx);
    pushHeldPoint(hero, hero->vx, weight());
    if (!HeroOnLevelObject(hero)) {
        if (!fallWhenLost) return true;
        fallOffChain(hero);
        return false;
    }
    return HeroStepOffObject(hero) != 0;
}

// ---- State 0 ----

void state0Enter(cEntity* hero) {
    HeroStatics& s = heroStatics();
    s.heroBounceTime = 0;
    s.heroBounceCount = 0;
    // Let go of a chain onto an object that is not carried: the hero stands on it.
    if (hero->prevState == kStateHang && hero->heldObject != -1 && hero->heldSegment != -1 &&
        objectInTable(hero->heldObject) && objectWord(hero->heldObject, lobj::kKind) != kCarriedKind)
        hero->onLevelObject = 1;
    const bool quick = hero->prevState == kStateLanding || hero->prevState == kStateClimbOver;
    groundCamera(hero, quick ? 0 : kStandCameraExtra, 0);
    HeroPlayLooping(hero, levels().play.heroBaseAnim);
    hero->vx = hero->vy = 0;
    if (HeroOnLevelObject(hero))
        hero->setFlag(kFlagFrozen);
    else
        hero->clearFlag(kFlagFrozen);
    hero->setFlag(kFlagOnGround);
    s.heroWalkTime = 0;
    s.fallDistance = 0;
}

void state0Leave(cEntity* hero) {
    const int32_t next = hero->requestedState;
    if (next != kStateWalk && next != kStateHit) hero->clearFlag(kFlagOnGround);
    if ((next == kStateFall || next == kStateWallHang) && HeroOnLevelObject(hero)) {
        hero->onLevelObject = 0;
        freeHeldPoint(hero);
    }
}

void HeroState0Body(cEntity* hero) {
    HeroStatics& s = heroStatics();
    if (HeroOnLevelObject(hero)) {
        const int32_t y0 = hero->y;
        HeroFollowHeldPoint(hero);
        pushHeldPoint(hero, 0, weight());
        HeroChainEndCheck(hero, y0);
    }
    cEntity* target = camera().heldTarget;
    if (levels().play.heroBaseAnim == kFormWithTarget && target && target->type == kTargetType) {
        s.aimX = target->x;
        s.aimY = ((target->boxBottom + target->boxTop) / 2) << 8;
    }
    if (s.heroBaseAnimForce) HeroPlayLooping(hero, levels().play.heroBaseAnim);
    if (hero->hasFlag(kFlagHoldAction) && (pressed(kKeyFire2) || pressed(kKeyFire))) {
        hero->requestState(kStateHoldAction);
        return;
    }
    const bool onObject = HeroOnLevelObject(hero);
    if (!onObject && EntityNoSupportProbe(hero)) {
        groundLost(hero, true);
        return;
    }
    s.heroKeyPressed = ZRLib::getFirstKeyPressed();
    if (pressed(kKeyDownLeft) || pressed(kKeyDownRight)) {
        s.heroKeyPressed = -1;
        faceTo(hero, pressed(kKeyDownLeft) ? 1 : 0);
        hero->requestState(kStateCrawl);
        return;
    }
    if (downHeld()) {
        if (onObject) {
            // Below an object the hero hangs from it; on any other object down does nothing.
            if (kindUnderHero(hero) == kHangKind) {
                hero->requestState(kStateHang);
                ZRLib::resetKeys();
            }
            return;
        }
        s.heroKeyPressed = held(kKeyDown2) ? kKeyDown2 : kKeyDown;
        if (pressed(kKeyLeft2) || pressed(kKeyLeft)) {
            faceTo(hero, 1);
            hero->requestState(kStateCrawl);
        } else if (pressed(kKeyRight2) || pressed(kKeyRight)) {
            faceTo(hero, 0);
            hero->requestState(kStateCrawl);
        } else if (BoxOnCodeC(hero) && hero->prevState != kStateLanding &&
                   hero->prevState != kStateBeamStand) {
            hero->requestState(kStateBeamLand);
        } else {
            hero->requestState(kStateCrouch);
        }
        return;
    }
    if (HeroJumpByStoredKey(hero)) return;
    const auto frames = [](int32_t k) { return ZRLib::getKeyState(k); };
    const bool rightNow = frames(kKeyRight) == 1 || frames(kKeyRight2) == 1;
    const bool leftNow = frames(kKeyLeft) == 1 || frames(kKeyLeft2) == 1;
    if ((rightNow && hero->facing == 1) || (leftNow && hero->facing == 0)) {
        // One frame of the opposite key turns on the spot.
        faceTo(hero, hero->facing ^ 1);
    } else if (facingKeyHeld(hero) || frames(kKeyLeft) >= kWalkHeldFrames ||
               frames(kKeyRight) >= kWalkHeldFrames || frames(kKeyLeft2) >= kWalkHeldFrames ||
               frames(kKeyRight2) >= kWalkHeldFrames) {
        hero->clearFlag(kFlagNoGravity);
        hero->requestState(kStateWalk);
        return;
    }
    if (!world().tables.heroOnAttachZone) CameraSetMode(0, 0, hero->facing == 1 ? 8 : 7, 1);
}

// ---- State 5 ----

void state5Enter(cEntity* hero) {
    HeroStatics& s = heroStatics();
    const int32_t walk = entityConstants().heroWalkSpeed;
    s.heroBounceTime = 0;
    s.heroBounceCount = 0;
    groundCamera(hero, 0, 2);
    s.heroWalkTime = 0;
    s.fallDistance = 0;
    hero->clearFlag(kFlagFrozen);
    hero->setFlag(kFlagOnGround);
    hero->speed = hero->slopeVx = walk;
    hero->syncPlayerFlip();
    const int32_t from = hero->prevState;
    if ((from == kStateStand || from == kStateJump) && HeroTurnKeyHeld(hero)) hero->facing ^= 1;
    if (from == kStateStand || from == kStateStop || from == kStateJump) {
        hero->syncPlayerFlip();
        HeroVelocityByFacing(hero);
    }
    HeroPlayOnce(hero, kAnimWalk);
    if (HeroOnLevelObject(hero)) hero->setFlag(kFlagFrozen);
}

void state5Leave(cEntity* hero) {
    const int32_t next = hero->requestedState;
    hero->speed = entityConstants().heroWalkSpeed;
    if (next != kStateStand && next != kStateStop) hero->clearFlag(kFlagOnGround);
    if ((next == kStateFall || next == kStateWallHang) && HeroOnLevelObject(hero)) {
        hero->onLevelObject = 0;
        hero->heldObject = objectUnderHero(hero);
        freeHeldPoint(hero);
        hero->clearFlag(kFlagFrozen);
    }
}

void HeroState5Body(cEntity* hero) {
    HeroStatics& s = heroStatics();
    const EntityConstants& k = entityConstants();
    if (HeroOnLevelObject(hero) && !rideChain(hero, false)) return;
    hero->clearFlag(kFlagStepUp);
    if (!HeroOnLevelObject(hero) && EntityNoSupportProbe(hero)) {
        groundLost(hero, false);
        return;
    }
    if (HeroTurnKeyHeld(hero)) {
        hero->requestState(kStateStop);
        return;
    }
    if (HeroJumpInput(hero)) {
        s.heroKeyPressed = ZRLib::getFirstKeyPressed();
        return;
    }
    if (animationOf(hero) == kAnimWalk && EntityTileProbe(hero)) {
        // A ledge edge at head height ahead: up onto it, into the hang.
        hero->setFlag(kFlagStepUp);
        hero->clearFlag(kFlagOnGround);
        const int32_t step = EntityTileSize() << 8;
        if (hero->facing == 1) {
            hero->x = jint::sub(hero->x, step);
            EntityWallStopLeft(hero);
        } else {
            hero->x = jint::add(hero->x, step);
            EntityWallStopRight(hero);
        }
        hero->prevX = hero->x;
        hero->requestState(kStateWallHang);
        return;
    }
    const bool running = s.heroWalkTime >= kRunTime;
    if (running) {
        // A brake that has ended is not started again: the hero stands once it is over (below).
        if (!facingKeyHeld(hero) && !facingKeyReleased(hero) && animationOf(hero) != kAnimBrake)
            HeroPlayOnce(hero, kAnimBrake);
    } else if (!anyDirectionHeld()) {
        hero->requestState(kStateStand);
        return;
    }
    const int32_t anim = animationOf(hero);
    if (anim != kAnimCrouchRun && anim != kAnimCrouchRun2) {
        if (downHeld()) {
            s.heroKeyPressed = held(kKeyDown2) ? kKeyDown2 : kKeyDown;
            if (running) {
                HeroPlayOnce(hero, kAnimCrouchRun);
                return;
            }
            if (HeroOnLevelObject(hero) && kindUnderHero(hero) == kHangKind) {
                ZRLib::resetKeys();
                hero->requestState(kStateHang);
            } else {
                hero->requestState(kStateCrawl);
            }
            return;
        }
        if (anim == kAnimBrake) {
            const int64_t drop = int64_t{k.heroState5Brake} * zrlib().frameDelta / 1000;
            const int64_t speed = hero->speed - drop;
            // The slide ends outright once it is this slow; it never turns into a backward speed.
            hero->speed = speed <= k.heroWalkSpeed / 5 ? 0 : static_cast<int32_t>(speed);
            if (HeroOnLevelObject(hero)) hero->vx = hero->vx < 0 ? -hero->speed : hero->speed;
            if (facingKeyHeld(hero)) {
                hero->speed = k.heroWalkSpeed;
                hero->vx = 1;
                HeroPlayOnce(hero, kAnimWalk);
            }
        }
    }
    if (HeroAnimOver(hero)) {
        const int32_t over = animationOf(hero);
        if (over == kAnimCrouchRun || over == kAnimCrouchRun2) {
            if (HeroOnLevelObject(hero) && kindUnderHero(hero) == kHangKind) {
                ZRLib::resetKeys();
                hero->requestState(kStateHang);
            } else {
                hero->requestState(kStateCrouch);
            }
            return;
        }
        if (!anyDirectionHeld()) {
            hero->requestState(kStateStand);
            return;
        }
        if (hero->speed == 0) {
            hero->vx = 1;
            hero->speed = k.heroWalkSpeed;
        }
        HeroPlayOnce(hero, kAnimWalk);
    }
    if (animationOf(hero) == kAnimWalk) s.heroWalkTime = jint::add(s.heroWalkTime, zrlib().frameDelta);
    HeroVelocityByFacing(hero);
}

// ---- State 6 ----

void state6Enter(cEntity* hero) {
    groundCamera(hero, 0, 1);
    hero->speed = 0;
    if (animationOf(hero) == kAnimBrake) {
        // A turn key during the brake: the hero turns round out of the slide.
        hero->facing ^= 1;
        HeroVelocityByFacing(hero);
        HeroPlayOnce(hero, kAnimTurn);
    } else {
        HeroPlayOnce(hero, kAnimStop);
    }
    if (HeroOnLevelObject(hero)) hero->setFlag(kFlagFrozen);
}

void HeroState6Body(cEntity* hero) {
    const EntityConstants& k = entityConstants();
    if (HeroOnLevelObject(hero) && !rideChain(hero, true)) return;
    if (HeroJumpInput(hero)) return;
    const int32_t anim = animationOf(hero);
    if (anim == kAnimStop || anim == kAnimBrake) {
        const int32_t decel = heroStatics().heroWalkTime < kRunTime ? k.heroState6ValueB : k.heroState6ValueA;
        const int64_t speed = hero->speed - int64_t{decel} * zrlib().frameDelta / 1000;
        hero->speed = speed < 0 ? 0 : static_cast<int32_t>(speed);
    }
    if (!HeroAnimOver(hero)) return;
    if ((anim == kAnimStop || anim == kAnimBrake) && hero->speed < 1) {
        // Stopped: turn round and set off the other way.
        hero->facing ^= 1;
        hero->slopeVx = 1;
        hero->speed = k.heroWalkSpeed;
        hero->vx = hero->facing == 1 ? -1 : 1;
        hero->vy = hero->facing == 1 ? jint::neg(hero->slopeVy) : hero->slopeVy;
        HeroPlayOnce(hero, kAnimTurn);
    } else if (anim == kAnimTurn) {
        hero->requestState(kStateWalk);
    }
}

} // namespace

bool HeroOnLevelObject(cEntity* hero) {
    if (!hero || !hero->onLevelObject) return false;
    if (pointLive(hero->heldSegment)) return true;
    // A point that was never held or has been freed since: the hero stands on nothing.
    DebugPrintf("hero: on a level object without a live chain point (%d); it stands on nothing\n",
                hero->heldSegment);
    hero->onLevelObject = 0;
    hero->clearFlag(kFlagFrozen);
    return false;
}

void HeroState0(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter)
        state0Enter(hero);
    else if (message == kMsgUpdate)
        HeroState0Body(hero);
    else if (message == kMsgLeave)
        state0Leave(hero);
}

void HeroState5(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter)
        state5Enter(hero);
    else if (message == kMsgUpdate)
        HeroState5Body(hero);
    else if (message == kMsgLeave)
        state5Leave(hero);
}

void HeroState6(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter)
        state6Enter(hero);
    else if (message == kMsgUpdate)
        HeroState6Body(hero);
    else if (message == kMsgLeave)
        hero->speed = entityConstants().heroWalkSpeed;
}

int32_t HeroStepOffObject(cEntity* hero) {
    if (!HeroOnLevelObject(hero)) return 1;
    const bool atFirst = hero->vx <= 0 && heldAtFirstEndClear(hero);
    const bool atLast = !atFirst && hero->vx >= 0 && heldAtLastEndClear(hero);
    if (!atFirst && !atLast) return 1;
    // Onto the height of the end reached, 2 pixels above it; standing still that is the end found.
    const int32_t object = objectUnderHero(hero);
    const int32_t end = objectWord(object, atFirst ? lobj::kFirstPoint : lobj::kLastPoint);
    const int32_t originY = LevelObjectCellOriginY(objectWord(object, lobj::kGridCell));
    if (pointInTable(end)) hero->y = jint::add((*points())[end + cpt::kY], (originY - 2) << 8);
    EntityDefaultRect(hero);
    if (blockedAhead(hero)) return 1;
    if (EntityNoSupportProbe(hero)) {
        HeroPlayLooping(hero, kAnimFall);
        hero->requestState(kStateFall);
        return 0;
    }
    hero->onLevelObject = 0;
    freeHeldPoint(hero);
    hero->heldObject = -1;
    hero->clearFlag(kFlagFrozen);
    return 1;
}

} // namespace kelvra
