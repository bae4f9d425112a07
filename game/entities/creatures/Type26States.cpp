// Type 26's own states: idle, the hit, the patrol, and the three attacks (a grabbing leap, a run that
// ends in a leap, a charge that ends in a blow) with the hold, the hop back and the slide.
//
// The requests of one update follow the request rule in the order made; the last accepted one wins.
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityContacts.h"
#include "game/entities/core/EntityMotion.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureHelpers.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/entities/creatures/CreatureStates.h"
#include "game/entities/creatures/CreatureTypeCommon.h"
#include "game/entities/creatures/CreatureTypes.h"
#include "game/entities/creatures/CreatureValues.h"
#include "game/levels/LevelsState.h"
#include "game/levels/script/WorldAnims.h"
#include "game/world/map/PlayMap.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

using creature::recordAt;
using creature::recordSet;
using creature::toPixels;

namespace {

// Word 4 of the creature's params, after the area that Type26RecordInit stores: left, top, right
// and bottom in pixels in words 0 to 3.
constexpr int32_t kTimerWord = 4;
constexpr int32_t kStatePatrol = 5, kStateRun = 6, kStateLeap = 7, kStateHold = 8, kStateHop = 9,
                  kStateSlide = 10, kStateCharge = 11, kStateBlow = 12;
constexpr int32_t kHeroStateLanding = 11;
constexpr int32_t kAttackGrab = 1, kAttackRun = 2, kAttackCharge = 3;
// The first marks a hit taken in the air until the landing; the second is set on leaving the hit
// and used up by the next entry into idle, which then turns to the hero.
constexpr int32_t kFlagKnockedBack = 8, kFlagTurnToHero = 9;
constexpr int32_t kAnimHitBase = 4, kAnimHitMoving = 8, kAnimWalk = 3, kAnimStand = 11, kAnimRun = 12,
                  kAnimCrouch = 14, kAnimLeap = 15, kAnimHold = 16, kAnimWindUp = 17, kAnimCharge = 18,
                  kAnimSlide = 20, kAnimSlideEnd = 21, kAnimComeback = 25;
constexpr int32_t kIdleAnimCount = 3;
constexpr int32_t kHeroHoldAnim = 192, kPromptAnim = 16, kPromptHeight = 176;
constexpr int32_t kKeyAction = 11, kKeyAction2 = 5;
constexpr int32_t kIdleAfterRun = 2000, kIdleMin = 4000, kIdleMax = 6000, kStandTime = 800;
constexpr int32_t kFreePresses = 2;

// The chosen attack is kept in the shared entity constants and not in the creature, so the
// creatures of this type read and write the same value.
int32_t& attackKind() {
    return entityConstants().type26AttackKind;
}
cEntity* hero() {
    return entityTable().heroEntity;
}
int32_t timerLeft(const cEntity* e) {
    return recordAt(e, kTimerWord);
}
bool shows(const cEntity* e, int32_t anim) {
    return e->player && e->player->m_animation == anim;
}
bool over(const cEntity* e) {
    return EntityAnimOver(e);
}
void randomIdle(cEntity* e) {
    EntitySetAnimLoop(e, ZRLib::random(0, kIdleAnimCount));
}

// vx and vy give a direction along the slope, while `speed` holds the pace. Facing left negates
// both parts: a slope of (1, 2) becomes (-1, -2), the same line walked the other way.
void walkingVelocity(cEntity* e) {
    const int32_t sign = e->facing == 1 ? -1 : 1;
    e->vx = sign * e->slopeVx;
    e->vy = sign * e->slopeVy;
}
void turn(cEntity* e) {
    e->toggleFacing();
    walkingVelocity(e);
}
void faceHero(cEntity* e) {
    if (!e->isFacingHero()) turn(e);
}
// Sets off along the ground at `speed` in the facing direction, the player flipped to the facing.
void setOff(cEntity* e, int32_t speed) {
    e->speed = speed;
    // Has to be set before walkingVelocity, which reads it; with 0 there the creature would get no
    // horizontal direction.
    e->slopeVx = 1;
    e->syncPlayerFlip();
    walkingVelocity(e);
}
// The facing test stops it from flipping back and forth at the end. With a range of 100 to 200, a
// creature at 205 facing right answers true; once turned left it answers false and can walk back
// in.
bool outwardAtRangeEnd(const cEntity* e) {
    const int32_t px = toPixels(e->x);
    return (e->facing == 1 && px <= recordAt(e, 0)) || (e->facing == 0 && px >= recordAt(e, 2));
}
bool touchingHero(const cEntity* e) {
    const cEntity* h = hero();
    // RectsOverlap takes a position and a size, hence the subtractions. Without a hero the answer
    // is false, which lets callers use hero() unchecked after a true one.
    return h && RectsOverlap(h->boxLeft, h->boxTop, h->boxRight - h->boxLeft, h->boxBottom - h->boxTop,
                             e->boxLeft, e->boxTop, e->boxRight - e->boxLeft, e->boxBottom - e->boxTop) != 0;
}
bool movingAtHero(const cEntity* e) {
    const cEntity* h = hero();
    // Equal x positions or a vx of 0 count as not moving at the hero.
    return h && ((e->vx > 0 && h->x > e->x) || (e->vx < 0 && h->x < e->x));
}
// Inside its range the creature hops away from the side it faces; outside, back toward the range.
void hop(cEntity* e) {
    const EntityConstants& k = entityConstants();
    const int32_t px = toPixels(e->x);
    int32_t angle = k.knockBackAngleLeft;
    // With a range of 100 to 200, pixel 90 takes the left angle and 210 the right angle whatever
    // the facing; at 150 the facing decides.
    if (px >= recordAt(e, 0) && (px > recordAt(e, 2) || e->facing == 0)) angle = k.knockBackAngleRight;
    e->setVelocityFromAngle(angle, k.type26MoveSpeed);
}
void hurtHero(cEntity* e) {
    cEntity* h = hero();
    if (!h) return;
    EntityApplyDamage(h, 1, e);
    EntityRequestState(h, kStateHit);
}
// Stands against the side of the hero it came from, half its box width away, at height y.
void snapToHero(cEntity* e, int32_t half, int32_t y) {
    const cEntity* h = hero();
    // The hero must exist here. A creature facing left stands at the hero's right side: with
    // boxRight 300 and half 20, x becomes 320 << 8 = 81920.
    e->x = (e->facing == 1 ? h->boxRight + half : h->boxLeft - half) << 8;
    e->y = y << 8;
}
void letHeroGo() {
    cEntity* h = hero();
    if (!h) return;
    h->clearFlag(kFlagAnimOnly);
    // The base animation returns only if the hold animation is still showing, so another one the
    // hero has since started isn't cut off.
    if (shows(h, kHeroHoldAnim)) EntitySetAnimLoop(h, levels().play.heroBaseAnim);
}
// True when the timer word has run below 0 (then reset to 0).
bool timerRunsOut(cEntity* e) {
    // Reaching exactly 0 isn't yet running out: 800 at a frameDelta of 40 is 0 after 20 updates,
    // and the 21st answers true. A word set to 0 therefore runs out on the next update that has a
    // positive frameDelta.
    const int32_t t = timerLeft(e) - zrlib().frameDelta;
    recordSet(e, kTimerWord, t < 0 ? 0 : t);
    return t < 0;
}

void idleUpdate(cEntity* e) {
    // While the comeback animation plays, neither the hero nor the timer can end the idle state.
    if (shows(e, kAnimComeback)) {
        if (over(e)) randomIdle(e);
        return;
    }
    // A visible creature with its back to the hero turns and patrols at once, without waiting for
    // the timer.
    if (RectOnScreen(e->boxLeft, e->boxTop, e->boxRight, e->boxBottom) && !e->isFacingHero()) {
        turn(e);
        e->requestState(kStatePatrol);
        return;
    }
    if (!timerRunsOut(e)) return;
    if (e->prevState == kStateRun) turn(e);
    e->requestState(kStatePatrol);
}

void patrolUpdate(cEntity* e) {
    // The choice is made anew on each update while the hero is in the area; a kind other than the
    // three requests nothing.
    if (EntityAreaHasHero(e)) {
        Type26ChooseAttack(e);
        const int32_t kind = attackKind();
        if (kind == kAttackGrab)
            e->requestState(kStateLeap);
        else if (kind == kAttackRun)
            e->requestState(kStateRun);
        else if (kind == kAttackCharge)
            e->requestState(kStateCharge);
    }
    // Both this request and the turn below also happen on an update that has just asked for an
    // attack.
    if (timerRunsOut(e)) e->requestState(kStateDefault);
    if (outwardAtRangeEnd(e)) turn(e);
}

void runUpdate(cEntity* e) {
    if (!EntityAreaHasHero(e)) e->requestState(kStateDefault);
    // The animation shown tells the two phases apart: running, then standing after Type26RunStop,
    // which loads the 800 that must run out before the leap.
    if (shows(e, kAnimStand)) {
        if (timerRunsOut(e)) e->requestState(kStateLeap);
        return;
    }
    if (outwardAtRangeEnd(e)) Type26RunStop(e);
    if (e->pixelDistanceXToHero() <= creatureValues().type26RunStopDistance) Type26RunStop(e);
}

// The crouch: the leap starts from the crouch frame's first marker; without markers it stays crouched.
void crouchUpdate(cEntity* e) {
    // A hero touched during the crouch is held directly, without a leap.
    if (touchingHero(e)) {
        faceHero(e);
        e->requestState(kStateHold);
        return;
    }
    if (!over(e)) return;
    int32_t mx = 0, my = 0;
    if (!CreatureFirstMarker(e, &mx, &my)) return;
    // The marker's pixel position becomes the creature's own position, so the leap starts where
    // the crouch frame puts it.
    e->x = mx << 8;
    e->y = my << 8;
    CreaturePlayOnce(e, kAnimLeap);
    const EntityConstants& k = entityConstants();
    e->setVelocityFromAngle(e->facing == 1 ? k.type26LeapAngleLeft : k.type26LeapAngleRight,
                            k.type26LeapSpeed);
}

void leapUpdate(cEntity* e) {
    if (shows(e, kAnimCrouch)) {
        crouchUpdate(e);
        return;
    }
    // Contact counts only when the leap is heading toward the hero; touching while moving away
    // lets the leap continue to its landing.
    if (touchingHero(e) && movingAtHero(e)) {
        e->stop();
        snapToHero(e, (e->boxRight - e->boxLeft) >> 1, hero()->boxBottom);
        if (attackKind() == kAttackGrab) {
            CreaturePlayOnce(e, kAnimHold);
            e->requestState(kStateHold);
            e->clearFlag(kFlagFalls);
        } else {
            hurtHero(e);
            // kFlagFalls is left alone on this path, because the hop is airborne too; Type26State9
            // clears it on landing.
            e->requestState(kStateHop);
        }
    } else if (e->hasFlag(kFlagOnGround)) {
        e->stop();
        e->requestState(kStateSlide);
        e->clearFlag(kFlagFalls);
    }
}

void holdEnter(cEntity* e) {
    cEntity* h = hero();
    if (!h) return;
    if (h->state == kStateDead || h->state == kHeroStateLanding) {
        e->requestState(kStateDefault);
        return;
    }
    const int32_t dx = toPixels(h->x - e->x), dy = toPixels(h->y - e->y);
    const int32_t reach = creatureValues().type26HoldDistance;
    // Squares are compared, which avoids a root. With a reach of 200, offsets of 120 and 160 give
    // exactly 40000 and still hold; 120 and 161 give 40321 and don't.
    if (dx * dx + dy * dy > reach * reach) return;
    h->setFlag(kFlagAnimOnly);
    if (attackKind() == kAttackGrab && entityTable().invulnerableTime <= 0) {
        WorldAnimShow(kPromptAnim, -1, toPixels(h->x), toPixels(h->y) - kPromptHeight, false);
        EntitySetAnimLoop(h, kHeroHoldAnim);
    }
}

void holdUpdate(cEntity* e) {
    cEntity* h = hero();
    if (!h) return;
    if (h->state == kStateDead) {
        e->requestState(kStateDefault);
        return;
    }
    // Counted before the wait test below, so a press on the last update still helps the hero. Both
    // keys pressed together count once.
    if (ZRLib::isKeyPressed(kKeyAction) || ZRLib::isKeyPressed(kKeyAction2)) e->repeatCount += 1;
    const bool invulnerable = entityTable().invulnerableTime >= 1;
    // The wait ends when the creature's animation is over, the hero no longer shows the hold
    // animation, or the hero is invulnerable.
    if (!over(e) && shows(h, kHeroHoldAnim) && !invulnerable) return;
    // Two presses free the hero unhurt; with none or one the hero is hurt unless invulnerable.
    // Either way the creature hops back, and Type26State9 resets the count.
    if (e->repeatCount >= kFreePresses) {
        e->requestState(kStateHop);
        EntityRequestState(h, kStateDefault);
    } else {
        if (!invulnerable) hurtHero(e);
        e->requestState(kStateHop);
    }
    h->clearFlag(kFlagAnimOnly);
    // Matches holdEnter, which shows the prompt for the grab alone.
    if (attackKind() == kAttackGrab) WorldAnimFind(kPromptAnim);
}

void blowUpdate(cEntity* e) {
    if (!over(e)) return;
    e->stop();
    if (touchingHero(e)) {
        // Shifting the negative width rounds the half up: a width of 41 gives 21 here, against 20
        // in leapUpdate. The height is the top of the hero's box, where the leap uses the bottom.
        snapToHero(e, -((e->boxLeft - e->boxRight) >> 1), hero()->boxTop);
        hurtHero(e);
        e->requestState(kStateHop);
    } else {
        turn(e);
        e->requestState(kStatePatrol);
        e->clearFlag(kFlagFalls);
    }
}

} // namespace

// After a charge choice the stop goes straight to the hold; for other kinds runUpdate counts down
// the stand and then leaps.
void Type26RunStop(cEntity* e) {
    recordSet(e, kTimerWord, kStandTime);
    e->stop();
    if (attackKind() == kAttackCharge) {
        EntitySetAnimLoop(e, kAnimHold);
        e->requestState(kStateHold);
    } else {
        EntitySetAnimLoop(e, kAnimStand);
    }
}

void Type26State0(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        // The pause depends on where it came from: 2000 after a run, a random length after a
        // patrol, and 0 otherwise, which lets the first update with a positive frameDelta end the
        // idle state.
        recordSet(e, kTimerWord,
                  e->prevState == kStateRun      ? kIdleAfterRun
                  : e->prevState == kStatePatrol ? ZRLib::random(kIdleMin, kIdleMax)
                                                 : 0);
        e->stop();
        e->clearFlag(kFlagFalls);
        if (!shows(e, kAnimComeback)) randomIdle(e);
        e->setFlag(kFlagSolid);
        if (e->hasFlag(kFlagTurnToHero)) {
            e->clearFlag(kFlagTurnToHero);
            faceHero(e);
        }
    } else if (message == kMsgUpdate) {
        idleUpdate(e);
    }
}

void Type26State2(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        // vy must be read before stop() below. A combo value of 2 picks animation 6.
        if (e->vy != 0)
            EntitySetAnimLoop(e, kAnimHitMoving);
        else
            CreaturePlayOnce(e, kAnimHitBase + entityTable().attackCombo);
        e->stop();
        if (!e->hasFlag(kFlagOnGround)) {
            const EntityConstants& k = entityConstants();
            e->setVelocityFromAngle(e->facing == 0 ? k.knockBackAngleRight : k.knockBackAngleLeft,
                                    k.knockBackSpeed);
            e->setFlag(kFlagKnockedBack);
        }
        letHeroGo();
    } else if (message == kMsgUpdate) {
        // An airborne hit can't end before landing: the landing update clears the flag, and a
        // later update tests for the end of the animation.
        if (!e->hasFlag(kFlagKnockedBack)) {
            if (over(e) || (shows(e, kAnimHitMoving) && e->vy == 0)) e->requestState(kStateDefault);
        } else if (e->hasFlag(kFlagOnGround)) {
            e->clearFlag(kFlagKnockedBack);
        }
    } else if (message == kMsgLeave) {
        // Read by the entry of Type26State0, which turns the creature to the hero and clears the
        // flag.
        e->setFlag(kFlagTurnToHero);
    }
}

void Type26State5(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        EntitySetAnimLoop(e, kAnimWalk);
        setOff(e, entityConstants().type26PatrolSpeed);
        recordSet(e, kTimerWord, ZRLib::random(kIdleMin, kIdleMax));
        const int32_t px = toPixels(e->x);
        // Comes after setOff, because the turn builds its velocity from the slope values set
        // there. A creature outside its range starts off toward it.
        if ((px < recordAt(e, 0) && e->facing == 1) || (px > recordAt(e, 2) && e->facing == 0)) turn(e);
    } else if (message == kMsgUpdate) {
        patrolUpdate(e);
    }
}

void Type26State6(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        EntitySetAnimLoop(e, kAnimRun);
        // Turning comes first so that setOff takes the velocity and the player's flip from the
        // final facing.
        if (e->prevState == kStateSlide) faceHero(e);
        setOff(e, entityConstants().type26RunSpeed);
    } else if (message == kMsgUpdate) {
        runUpdate(e);
    }
}

void Type26State7(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        e->stop();
        CreaturePlayOnce(e, kAnimCrouch);
        // The entries of the idle state and the slide set the flag again.
        e->clearFlag(kFlagSolid);
    } else if (message == kMsgUpdate) {
        leapUpdate(e);
    }
}

void Type26State8(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        holdEnter(e);
    } else if (message == kMsgUpdate) {
        holdUpdate(e);
    } else if (message == kMsgLeave) {
        // Covers exits on which holdUpdate didn't release the hero, such as a hit that interrupts
        // the hold.
        if (cEntity* h = hero()) h->clearFlag(kFlagAnimOnly);
    }
}

void Type26State9(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        // Tested before the count is reset below: animation 8 shows that the hero broke free, and
        // animation 0 serves the other hops.
        if (e->repeatCount >= kFreePresses && e->prevState == kStateHold)
            EntitySetAnimLoop(e, kAnimHitMoving);
        else
            CreaturePlayOnce(e, 0);
        e->repeatCount = 0;
        hop(e);
    } else if (message == kMsgUpdate && e->hasFlag(kFlagOnGround)) {
        turn(e);
        e->requestState(kStatePatrol);
        e->clearFlag(kFlagFalls);
    }
}

void Type26State10(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        e->setFlag(kFlagSolid);
        EntitySetAnimLoop(e, kAnimSlide);
        setOff(e, entityConstants().type26SlideSpeed);
    } else if (message == kMsgUpdate) {
        if (shows(e, kAnimSlide)) {
            // Integer braking scaled by time: a brake of 500 with a frameDelta of 40 would take
            // off 20. The slide ends once the speed falls below 0, so exactly 0 lasts one more
            // update.
            e->speed -= zrlib().frameDelta * entityConstants().type26SlideBrake / 1000;
            if (e->speed < 0) {
                e->speed = 0;
                CreaturePlayOnce(e, kAnimSlideEnd);
            }
        } else if (over(e)) {
            e->requestState(kStateDefault);
        }
    }
}

void Type26State11(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        recordSet(e, kTimerWord, kStandTime);
        e->stop();
        CreaturePlayOnce(e, kAnimWindUp);
    } else if (message == kMsgUpdate) {
        if (shows(e, kAnimWindUp) && over(e)) {
            EntitySetAnimLoop(e, kAnimCharge);
            setOff(e, entityConstants().type26ChargeSpeed);
        }
        // Checked during the wind-up too, so a creature facing outward at its range end goes to
        // the blow without charging.
        if (outwardAtRangeEnd(e) || (touchingHero(e) && movingAtHero(e))) e->requestState(kStateBlow);
    }
}

void Type26State12(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        e->stop();
        CreaturePlayOnce(e, kAnimLeap);
    } else if (message == kMsgUpdate) {
        blowUpdate(e);
    } else if (message == kMsgLeave && e->requestedState == kStateHit) {
        // At this point the requested state is still readable. The hop gives the creature a
        // velocity before the hit state's entry looks at vy to pick its animation.
        hop(e);
    }
}

} // namespace kelvra
