// The hero's fall (10), crouch (17), crawl (22) and slide down a slope (18). A fall can be slowed
// sideways but not turned round, and how far it went decides the landing: a slide on slope cells, walking
// on with a facing key, or the landing state. Low in a passage the hero only stands up where the standing
// frame fits.
#include <cstdint>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityHeld.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroJump.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Camera.h"
#include "game/world/map/GroundProbes.h"
#include "game/world/map/PlayMap.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

// Four message handlers at the end route enter and update to a pair of functions for each state,
// and the slide also has a leave part for its dust emitter. An update body runs its tests in order
// of urgency, and once it asks for a new state it returns, so later tests can't replace that
// request. The states share data through heroStatics(): the stored key that keeps the crouch down,
// and the fall distance carried over from a jump. The ground flag links them too: fallFrom and the
// fall's enter clear it, and the fall's body waits for it before choosing a landing.
constexpr int32_t kKeyUp = 1, kKeyDown = 2, kKeyLeft = 3, kKeyRight = 4, kKeyUpLeft = 7, kKeyUp2 = 8,
                  kKeyUpRight = 9, kKeyLeft2 = 10, kKeyRight2 = 12, kKeyDownLeft = 13, kKeyDown2 = 14,
                  kKeyDownRight = 15;
constexpr int32_t kStateStand = 0, kStateWalk = 5, kStateJump = 7, kStateJumpForward = 9, kStateFall = 10,
                  kStateLanding = 11, kStateZoneRest = 15, kStateCrouch = 17, kStateSlide = 18,
                  kStateCrawl = 22, kStateLedgeBehind = 35, kStateBeamStand = 41;
constexpr int32_t kFlagInZone = 12;
constexpr int32_t kAnimStand = 0, kAnimFall = 29, kAnimFallForward = 30, kAnimCrouchRun = 46,
                  kAnimCrouch = 47, kAnimSlide = 48, kAnimSlideLow = 49, kAnimCrawl = 53, kAnimLanding = 54;
// The slide's dust: particle animation 6, two at a time, thrown back up the slope.
constexpr int32_t kDustAnim = 6, kDustCapacity = 2, kDustAngleLeft = 208, kDustAngleRight = 176;

bool held(int32_t k) {
    return ZRLib::isKeyHeld(k) != 0;
}

// A hero without a player gives -1, which matches no animation constant, so such a hero never
// passes the landing test of state 10.
int32_t animationOf(const cEntity* hero) {
    return hero->player ? hero->player->m_animation : -1;
}

// Turns a rate per second into this frame's share, with frameDelta in milliseconds. The product is
// 64-bit so that it can't overflow, and the division drops the fraction: 2560 at 16 ms gives 40960
// / 1000 = 40, while 50 at 16 ms gives 0.
int32_t frameStep(int32_t v) {
    return static_cast<int32_t>(int64_t{v} * zrlib().frameDelta / 1000);
}

// Rounds a 24.8 position to the nearest pixel: 383 becomes 1 and 384 becomes 2.
int32_t px(int32_t v) {
    return jint::add(v, 128) >> 8;
}

bool rightKeyHeld() {
    return held(kKeyRight) || held(kKeyRight2) || held(kKeyUpRight);
}
bool leftKeyHeld() {
    return held(kKeyLeft) || held(kKeyLeft2) || held(kKeyUpLeft);
}
// Unlike the two helpers above it leaves out the up diagonals, so holding one of them brakes a
// fall but does not let the hero walk on after landing.
bool facingKeyHeld(const cEntity* hero) {
    return hero->facing == 0 ? held(kKeyRight) || held(kKeyRight2) : held(kKeyLeft) || held(kKeyLeft2);
}

// Facing 1 is left and 0 is right. The player's flip has to follow each change, or the sprite
// would keep looking the old way.
void faceTo(cEntity* hero, int32_t facing) {
    hero->facing = facing;
    hero->syncPlayerFlip();
}

// The animation and the ground flag change at once, before the request is made, and stay changed
// even if the request is refused.
void fallFrom(cEntity* hero) {
    HeroPlayLooping(hero, kAnimFall);
    hero->clearFlag(kFlagOnGround);
    hero->requestState(kStateFall);
}

// ---- State 10 ----

void state10Enter(cEntity* hero) {
    hero->clearFlag(kFlagOnGround);
    hero->clearFlag(kFlagOnPendulum);
    hero->setFlag(kFlagFalls);
    hero->pathIndex = -1;
    // A jump's height counts toward the fall.
    if (hero->prevState != kStateJump && hero->prevState != kStateJumpForward) heroStatics().fallDistance = 0;
    HeroPlayLooping(hero, kAnimFall);
    // Forgets the key stored before the fall, so that a later state does not act on it.
    heroStatics().heroKeyPressed = -1;
    if (hero->prevState == kStateBeamStand)
        CameraSetMode(9, 0, 0, 2);
    else
        CameraSetMode(6, 0, 1, 2);
}

void HeroState10Body(cEntity* hero) {
    if (px(hero->y) > PlayMapHeight()) {
        hero->requestState(kStateDead);
        return;
    }
    // A taken action key ends the update even when the rope state was refused, so neither the zone
    // nor the landing is looked at in that frame.
    if (heroActionKeyCheck(hero)) return;
    if (hero->hasFlag(kFlagInZone)) {
        hero->requestState(kStateZoneRest);
        return;
    }
    if (hero->vx != 0) {
        // Braking only: the sideways speed goes toward 0 and never past it.
        const int32_t step = frameStep(entityConstants().heroAirAcceleration);
        // Only the key against the facing brakes. With vx -100 and a step of 40 the speed goes
        // -60, -20, and then 20 is cut to 0; from there the outer test skips the block, so the
        // hero can't start moving the other way.
        if (hero->facing == 1 && rightKeyHeld()) {
            hero->vx = jint::add(hero->vx, step);
            if (hero->vx > 0) hero->vx = 0;
        } else if (hero->facing == 0 && leftKeyHeld()) {
            hero->vx = jint::sub(hero->vx, step);
            if (hero->vx < 0) hero->vx = 0;
        }
    }
    const int32_t anim = animationOf(hero);
    // Landing needs both the ground flag, which the enter part cleared, and one of these five
    // animations. In any other case the fall goes on, with the frozen flag taken off.
    if (!hero->hasFlag(kFlagOnGround) ||
        !(anim == kAnimStand || anim == kAnimFall || anim == kAnimFallForward || anim == kAnimCrawl ||
          anim == kAnimLanding)) {
        hero->clearFlag(kFlagFrozen);
        return;
    }
    const GameValues::HeroJumpLengths& lengths = gameValues().heroJump;
    const int32_t fell = HeroFallPixels();
    // The order matters, since a slope wins over a held key. With limits of, say, 40 and 100
    // pixels, a fall of 30 onto a slope slides; a fall of 60 walks on with the facing key held and
    // lands without it; a fall of 120 always lands.
    if (fell <= lengths.slopeLandLimit && EntityOnSlopeProbe(hero)) {
        hero->requestState(kStateSlide);
    } else if (fell <= lengths.fallLimit && facingKeyHeld(hero)) {
        hero->speed = entityConstants().heroWalkSpeed;
        HeroVelocityByFacing(hero);
        hero->requestState(kStateWalk);
    } else {
        hero->requestState(kStateLanding);
    }
}

// ---- State 17 ----

void state17Enter(cEntity* hero) {
    const int32_t anim = animationOf(hero);
    // Either low animation already showing is left to run instead of being started again. The body
    // changes the crouch run to the plain crouch once it is over.
    if (anim != kAnimCrouchRun && anim != kAnimCrouch) {
        HeroPlayOnce(hero, kAnimCrouch);
        // Out of the crawl the hero is low already.
        if (hero->prevState == kStateCrawl && hero->player)
            AnimPlayerSetFrame(hero->player, hero->player->getAFrameCount() - 1);
    }
    hero->vx = hero->vy = 0;
    hero->clearFlag(kFlagFrozen);
    hero->setFlag(kFlagOnGround);
    heroStatics().heroWalkTime = 0;
}

void HeroState17Body(cEntity* hero) {
    if (!world().tables.heroOnAttachZone) {
        if (hero->facing == 1)
            CameraSetMode(0, 0, 8, 5);
        else
            CameraSetMode(6, 0, 7, 5);
    }
    if (animationOf(hero) == kAnimCrouchRun && HeroAnimOver(hero)) HeroPlayOnce(hero, kAnimCrouch);
    // On an object the hero is carried by the held point and weighs it down, so the ledge and
    // support probes for map tiles are skipped.
    if (HeroOnLevelObject(hero)) {
        HeroFollowHeldPoint(hero);
        HeroPushHeldPoint(hero, 0, entityConstants().gravity / 8);
    } else {
        const int32_t edge = EntityLedgeAhead(hero);
        if (edge != -1) {
            // Onto the edge's next tile, at the next row boundary below: the ledge behind is caught there.
            const int32_t t = EntityTileSize();
            // Previous and current position are set alike, so the shift does not count as
            // movement.
            hero->x = hero->prevX = (hero->facing == 1 ? edge - t : edge + t) << 8;
            // The row is always below the present one, even from an exact boundary: with tiles of
            // 16, y 100 gives 116 / 16 * 16 = 112, and y 96 gives 112 as well.
            hero->y = hero->prevY = ((px(hero->y) + t) / t * t) << 8;
            hero->requestState(kStateLedgeBehind);
            return;
        }
        if (EntityNoSupportProbe(hero)) {
            fallFrom(hero);
            return;
        }
    }
    // The crouch lasts while the stored key is held. With wall contact the hero stays low after
    // the release, and with -1 stored this test never ends the crouch.
    const int32_t key = heroStatics().heroKeyPressed;
    if (key != -1 && !held(key) && !entityConstants().heroWallContact) {
        hero->requestState(kStateStand);
        return;
    }
    // Left wins when both sides are held. The turn comes before the request because the crawl's
    // enter part takes its velocity from the facing.
    if (held(kKeyLeft2) || held(kKeyLeft))
        faceTo(hero, 1);
    else if (held(kKeyRight2) || held(kKeyRight))
        faceTo(hero, 0);
    else
        return;
    hero->requestState(kStateCrawl);
}

// ---- State 22 ----

void state22Enter(cEntity* hero) {
    CameraSetMode(0, 0, 2, 1);
    HeroPlayOnce(hero, kAnimCrawl);
    hero->syncPlayerFlip();
    HeroVelocityByFacing(hero);
}

void HeroState22Body(cEntity* hero) {
    hero->speed = entityConstants().heroState22Speed;
    if (HeroOnLevelObject(hero)) {
        HeroFollowHeldPoint(hero);
        HeroMoveAlongChain(hero, hero->vx);
        HeroPushHeldPoint(hero, hero->vx, entityConstants().gravity / 8);
        // Asked again because following the point or moving along the chain may have taken the
        // hero off. Leaving needs movement toward the end reached: left at the first point, right
        // at the last.
        if (HeroOnLevelObject(hero) &&
            ((hero->vx < 0 && heldAtFirstEndClear(hero)) || (hero->vx >= 1 && heldAtLastEndClear(hero)))) {
            HeroLeaveObject(hero);
            hero->clearFlag(kFlagFrozen);
        }
    }
    // Also catches a hero that has just left the object above, so with nothing underneath the fall
    // is asked for in the same update.
    if (!HeroOnLevelObject(hero) && EntityNoSupportProbe(hero)) {
        fallFrom(hero);
        return;
    }
    // A down diagonal counts here as down and below as a side, so one such key is enough to keep
    // crawling.
    const bool down = held(kKeyDown2) || held(kKeyDown) || held(kKeyDownLeft) || held(kKeyDownRight);
    if (!down && !entityConstants().heroWallContact) {
        hero->requestState(kStateStand);
        return;
    }
    const bool left = held(kKeyLeft2) || held(kKeyLeft) || held(kKeyDownLeft);
    const bool right = held(kKeyRight2) || held(kKeyRight) || held(kKeyDownRight);
    // The down key still held is stored for the crouch, which stands up on its release. If only
    // wall contact kept the hero low, neither key is held and the older stored key remains.
    if (!left && !right) {
        HeroStatics& s = heroStatics();
        if (held(kKeyDown2))
            s.heroKeyPressed = kKeyDown2;
        else if (held(kKeyDown))
            s.heroKeyPressed = kKeyDown;
        hero->requestState(kStateCrouch);
        return;
    }
    faceTo(hero, left ? 1 : 0);
    HeroVelocityByFacing(hero);
    HeroPlayOnce(hero, kAnimCrawl);
}

// ---- State 18 ----

void state18Enter(cEntity* hero) {
    heroStatics().heroBounceTime = 0;
    CameraSetMode(5, 0, 2, 2);
    hero->clearFlag(kFlagFrozen);
    hero->setFlag(kFlagOnGround);
    hero->speed = entityConstants().heroWalkSpeed;
    EntitySlopeVelocity(hero);
    HeroFaceDownSlope(hero);
    HeroPlayLooping(hero, kAnimSlide);
    const int32_t e = EmitterStart(px(hero->x), px(hero->y));
    // Stored even when no emitter was had; the slide then runs without dust.
    effectState().heroEmitter = e;
    if (e < 0) return;
    using namespace emitter;
    EmitterFieldSet(e, kParticleAnim, kDustAnim);
    EmitterFieldSet(e, kCapacity, kDustCapacity);
    EmitterFieldSet(e, kMinPerUpdate, 1);
    EmitterFieldSet(e, kMaxPerUpdate, 2);
    EmitterFieldSet(e, kAngle, hero->facing == 1 ? kDustAngleLeft : kDustAngleRight);
    EmitterFieldSet(e, kAngleSpread, 16);
    EmitterFieldSet(e, kSpeed, 1);
    EmitterFieldSet(e, kSpeedSpread, 0);
    EmitterRestart(e);
}

void state18Leave(cEntity* hero) {
    // Only the change to standing keeps the hero on the ground; a jump or a fall starts with the
    // flag cleared.
    if (hero->requestedState != kStateStand) hero->clearFlag(kFlagOnGround);
    int32_t& e = effectState().heroEmitter;
    if (e != -1) EmitterRelease(e);
    // Forgetting the offset keeps later code from moving or releasing a record that has been given
    // back.
    e = -1;
}

void HeroState18Body(cEntity* hero) {
    if (EntityNoSupportProbe(hero)) {
        fallFrom(hero);
        return;
    }
    if (!EntityOnSlopeProbe(hero)) {
        hero->requestState(kStateStand);
        return;
    }
    heroStatics().heroKeyPressed = ZRLib::getFirstKeyPressed();
    const auto pressed = [](int32_t k) { return ZRLib::isKeyPressed(k) != 0; };
    // Only the diagonal down the slope jumps; the one pointing back up is ignored.
    const bool forward = hero->facing == 0 ? pressed(kKeyUpRight) : pressed(kKeyUpLeft);
    if (pressed(kKeyUp) || pressed(kKeyUp2) || forward) {
        hero->clearFlag(kFlagNoGravity);
        hero->requestState(kStateJump);
        return;
    }
    const EntityConstants& k = entityConstants();
    // Summed in 64 bits so that the limit is tested on the true value. At speed 1000, an
    // acceleration of 600 over 50 ms adds 30, and a maximum of 1020 then cuts 1030 to 1020.
    const int64_t speed = int64_t{hero->speed} + frameStep(k.heroState18Acceleration);
    hero->speed = speed > k.heroState18SpeedMax ? k.heroState18SpeedMax : static_cast<int32_t>(speed);
    // The down keys change only the pose, not the speed.
    if (held(kKeyDown2) || held(kKeyDown))
        HeroPlayLooping(hero, kAnimSlideLow);
    else
        HeroPlayLooping(hero, kAnimSlide);
    const int32_t e = effectState().heroEmitter;
    if (e != -1) {
        EmitterFieldSet(e, emitter::kX, px(hero->x));
        EmitterFieldSet(e, emitter::kY, px(hero->y));
    }
}

} // namespace

// The facing is set first, so the velocity taken from it points down the slope.
void HeroFaceDownSlope(cEntity* hero) {
    if (!hero) return;
    // Slope codes 26 to 45 fall to the left.
    faceTo(hero, EntitySlopeKindProbe(hero) ? 1 : 0);
    HeroVelocityByFacing(hero);
}

void HeroState10(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter)
        state10Enter(hero);
    else if (message == kMsgUpdate)
        HeroState10Body(hero);
    else if (message == kMsgPaint && HeroFallPixels() >= gameValues().heroJump.fallLimit)
        HeroAfterImagesDraw(hero);
}

void HeroState17(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter)
        state17Enter(hero);
    else if (message == kMsgUpdate)
        HeroState17Body(hero);
}

void HeroState22(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter)
        state22Enter(hero);
    else if (message == kMsgUpdate)
        HeroState22Body(hero);
}

void HeroState18(cEntity* hero, int32_t message) {
    if (!hero) return;
    switch (message) {
    case kMsgEnter:
        state18Enter(hero);
        break;
    case kMsgUpdate:
        HeroState18Body(hero);
        break;
    case kMsgPaint:
        HeroAfterImagesDraw(hero);
        break;
    case kMsgLeave:
        state18Leave(hero);
        break;
    default:
        break;
    }
}

} // namespace kelvra
