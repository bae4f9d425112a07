// Types 40-42 at a distance: type 42's sweeping fire (state 9), type 41's single shot (state 10), type
// 40's throwing in patterns (state 11) with its throw, and the search for a lost hero (state 12).
#include <algorithm>

#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityMotion.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/creatures/CreatureHelpers.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/entities/creatures/CreatureTypeCommon.h"
#include "game/entities/creatures/CreatureValues.h"
#include "game/entities/creatures/Type40to42.h"
#include "game/world/pool/EffectPool.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sound/GameSound.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

using creature::recordAt;
using creature::recordSet;
using creature::toPixels;
using namespace type40;

namespace {

// These states attack a hero at a distance or look for him once he is lost. The update of an
// attack state first checks that he is still in sight and otherwise hands over to the search,
// except for ambushers. Shots start at the first marker of the current animation frame and go to
// the effect pool with a velocity built from an angle. Timer, pattern and sweep values live in the
// record words and are set when a state is entered, while entity flags remember a shot already
// fired or a rest in the sweep.
constexpr int32_t kStatePatrol = 6, kStateCloseAttack = 8, kStateSearch = 12;
constexpr int32_t kFlagShotOut = 8, kFlagSweepRest = 9;
// Angles count 256 to a full turn, so sin(64 - a) below is the cosine of a.
constexpr int32_t kQuarterTurn = 64, kTurn = 256;
constexpr int32_t kShotInterval = 200, kSweepRest = 3500, kSearchTime = 1000;
constexpr int32_t kPatternPause = 1000, kThrowPause = 500, kPatternRest = 2000;
// A pattern is stored as the index of its first step: pattern 2 starts at 2 * 3 = 6.
constexpr int32_t kPatternCount = 5, kPatternSteps = 3;
constexpr int32_t kSweepAnimLevel = 14, kSweepAnimUp = 15, kSweepAnimHigh = 16;
// 30 and 10 degrees in 256ths of a turn, truncated.
constexpr int32_t kSweepBandOuter = 21, kSweepBandInner = 7;
constexpr int32_t kShotAnim = 10, kShotPoolAnim = 34, kShotKind = 4;
constexpr int32_t kThrowKind = 3, kThrowPoolAnim = 36;
constexpr int32_t kSweepSpriteSlot = 26, kSweepKind = 5, kSweepPoolAnim = 1;
constexpr int32_t kReadyAnim = 0, kReadyAnimB = 5, kThrowAnimA = 2, kThrowAnimB = 6;
constexpr int32_t kMirrored = 2;

// Without a player no animation is shown, so the answer is false.
bool shows(const cEntity* e, int32_t anim) {
    return e->player && e->player->m_animation == anim;
}

// Ambushers keep attacking a hero they lost; the others search.
bool lostHero(cEntity* e) {
    if (Type40to42HeroInSight(e) || recordAt(e, kKind) == kAmbush) return false;
    e->requestState(kStateSearch);
    return true;
}

// Takes the signed angle, before it is wrapped to 0..255. The outer bands are tested first: 22
// gives the high animation, 21 and 8 the one below it, 7 to -7 the level one, -8 the low middle
// and -22 the low one.
int32_t sweepAnim(int32_t a) {
    const CreatureValues& v = creatureValues();
    if (a > kSweepBandOuter) return kSweepAnimHigh;
    if (a > kSweepBandInner) return kSweepAnimUp;
    if (a < -kSweepBandOuter) return v.type42SweepAnimLow;
    if (a < -kSweepBandInner) return v.type42SweepAnimLowMid;
    return kSweepAnimLevel;
}

// One step of the sweep: up to the upper limit, down to the lower one, then back to 0 and a rest.
void sweepStep(cEntity* e) {
    const EntityConstants& k = entityConstants();
    // The rate is in angle units per second and the result has 8 fraction bits. A rate of 32 in a
    // frame of 16 ms gives 8192 * 16 / 1000 = 131, about half a unit; dividing last keeps that
    // fraction.
    const int32_t step = (k.type40to42AimAngleA << 8) * zrlib().frameDelta / 1000;
    int32_t angle = recordAt(e, kSweepAngle);
    if (recordAt(e, kSweepDown) == 0) {
        angle += step;
        if (angle >= k.type40to42AimAngleB << 8) {
            // A long frame can overshoot, so the angle is held at the limit before the direction
            // turns.
            angle = k.type40to42AimAngleB << 8;
            recordSet(e, kSweepDown, 1);
        }
    } else {
        angle -= step;
        if (angle <= k.type40to42AimAngleC << 8) {
            // The sweep starts again from the middle, not from the lower limit. The rest time
            // replaces what was left of the shot interval, so the timer check later in this update
            // finds the rest and not a shot that is due.
            angle = 0;
            recordSet(e, kSweepDown, 0);
            recordSet(e, kTimer, kSweepRest);
            e->setFlag(kFlagSweepRest);
        }
    }
    recordSet(e, kSweepAngle, angle);
}

void sweepShot(cEntity* e, int32_t a) {
    int32_t px = 0, py = 0;
    // A frame without a marker fires nothing, and this turn of the interval passes.
    if (!CreatureFirstMarker(e, &px, &py)) return;
    // A mirrored sprite reverses the horizontal part alone; the vertical part is the same for both
    // sides.
    const int32_t s = e->player->getTransform() == kMirrored ? -1 : 1;
    const int32_t speed = creatureValues().type42ShotSpeed;
    EffectPoolAlloc(levelSprite(kSweepSpriteSlot), kSweepKind, kSweepPoolAnim, px << 8, py << 8,
                    speed * ZRLib::sin(a) * s, -speed * ZRLib::sin(kQuarterTurn - a), 1, 0, 0);
}

void sweepUpdate(cEntity* e) {
    if (lostHero(e)) return;
    if (e->hasFlag(kFlagSweepRest)) {
        // While resting, the timer word counts the rest. Once it is over the word goes back to
        // counting the time between shots.
        if (!Type40to42TimerRunsOut(e)) return;
        recordSet(e, kTimer, kShotInterval);
        e->clearFlag(kFlagSweepRest);
    }
    sweepStep(e);
    // Rounds to the nearest whole unit: 5.5 is 1408, and (1408 + 128) >> 8 is 6.
    int32_t a = (recordAt(e, kSweepAngle) + 128) >> 8;
    EntitySetAnimLoop(e, sweepAnim(a));
    // The shot takes its angle as 0..255, so -22 becomes 234. This must follow the choice of
    // animation, which needs the sign.
    while (a < 0)
        a += kTurn;
    if (Type40to42TimerRunsOut(e)) {
        // The interval is added to the remainder and not set anew, so a late frame doesn't slow
        // the fire: -6 becomes 194.
        recordSet(e, kTimer, recordAt(e, kTimer) + kShotInterval);
        sweepShot(e, a);
    }
}

void shotUpdate(cEntity* e) {
    if (lostHero(e)) return;
    if (EntityAttackAllowed(e)) {
        e->requestState(kStateCloseAttack);
        return;
    }
    // The animation plays once, and its end leads back to state 0, which chooses again.
    if (EntityAnimOver(e)) {
        e->requestState(kStateDefault);
        return;
    }
    int32_t px = 0, py = 0;
    // One shot per animation. As long as no frame with a marker has come up the flag stays clear,
    // and the next update tries again.
    if (e->hasFlag(kFlagShotOut) || !CreatureFirstMarker(e, &px, &py)) return;
    const EntityConstants& k = entityConstants();
    const int32_t d = e->facing == 1 ? k.type40to42AngleC : k.type40to42AngleD;
    const int32_t speed = creatureValues().type41ShotSpeed;
    EffectPoolAlloc(e->sprite, kShotKind, kShotPoolAnim, px << 8, py << 8, speed * ZRLib::sin(d),
                    speed * ZRLib::sin(kQuarterTurn - d), 1, 1, 0);
    e->setFlag(kFlagShotOut);
}

// The thrower follows a hero that left its area; it turns back to patrolling past its range's end.
void followHero(cEntity* e) {
    const int32_t a = e->player ? e->player->m_animation : -1;
    // 1, 9 and 13 are the walk animations of types 40, 41 and 42. The test keeps the walk from
    // being started again on each update.
    if (a != 1 && a != 9 && a != 13) {
        e->syncPlayerFlip();
        Type40to42Walk(e, entityConstants().creatureRunSpeed);
    }
    if (Type40to42BeyondRangeEnd(e)) {
        e->toggleFacing();
        e->vx = e->facing == 1 ? -e->slopeVx : e->slopeVx;
        e->vy = e->facing == 1 ? -e->slopeVy : e->slopeVy;
        e->requestState(kStatePatrol);
    }
    // Tells throwingUpdate to stop the walk and show the ready animation once the hero is back in
    // the area.
    entityConstants().type40to42State11Flag = 1;
}

// One throw animation: the throw while it plays, then the next step after a pause.
void throwStep(cEntity* e, int32_t nextAnim) {
    // Type40to42Throw sets the flag itself when it finds a marker, so it is called on each update
    // until the throw has left the hand.
    if (!e->hasFlag(kFlagShotOut)) Type40to42Throw(e);
    if (!EntityAnimOver(e)) return;
    EntitySetAnimLoop(e, nextAnim);
    recordSet(e, kTimer, kThrowPause);
    recordSet(e, kStep, recordAt(e, kStep) + 1);
}

void throwingUpdate(cEntity* e) {
    if (lostHero(e)) return;
    if (EntityAttackAllowed(e)) {
        e->requestState(kStateCloseAttack);
        return;
    }
    // Waits between steps end here. The update that brings the timer to 0 also returns, so the
    // next step begins one update later.
    if (recordAt(e, kTimer) > 0) {
        recordSet(e, kTimer, recordAt(e, kTimer) - zrlib().frameDelta);
        return;
    }
    // A new pattern is drawn when the last one is used up or the state has just been entered.
    if (recordAt(e, kPattern) == -1) {
        recordSet(e, kPattern, kPatternSteps * ZRLib::random(0, kPatternCount));
        recordSet(e, kStep, 0);
    }
    if (EntityHeroOutsideArea(e)) {
        followHero(e);
        return;
    }
    int8_t& walking = entityConstants().type40to42State11Flag;
    if (walking) {
        EntitySetAnimLoop(e, kReadyAnim);
        e->stop();
        walking = 0;
    }
    if (shows(e, kReadyAnim) || shows(e, kReadyAnimB)) {
        // The choice decides this step: 0 and 1 are the two throws, and another value is a pause
        // that still counts as a step.
        const int32_t step = EntityAttackChoice(e);
        if (step == 0) {
            CreaturePlayOnce(e, kThrowAnimA);
        } else if (step == 1) {
            CreaturePlayOnce(e, kThrowAnimB);
        } else {
            recordSet(e, kTimer, kPatternPause);
            recordSet(e, kStep, recordAt(e, kStep) + 1);
        }
        // Makes the next throw animation ready to release its own shot.
        e->clearFlag(kFlagShotOut);
    } else if (shows(e, kThrowAnimA)) {
        throwStep(e, kReadyAnim);
    } else if (shows(e, kThrowAnimB)) {
        throwStep(e, kReadyAnimB);
    }
    // After steps 0, 1 and 2 the word reaches 3 and the pattern is over. The 2 second rest
    // replaces the shorter pause set just above.
    if (recordAt(e, kStep) == kPatternSteps) {
        recordSet(e, kStep, -1);
        recordSet(e, kPattern, -1);
        recordSet(e, kTimer, kPatternRest);
    }
}

} // namespace

void Type40to42Throw(cEntity* e) {
    int32_t px = 0, py = 0;
    if (!CreatureFirstMarker(e, &px, &py)) return;
    const EntityConstants& k = entityConstants();
    const CreatureValues& v = creatureValues();
    const int32_t d = e->facing == 1 ? k.type40to42AngleA : k.type40to42AngleB;
    // The distance is held between near and far, which keeps the speed between one and two times
    // its near value. With near 40, far 140 and speed 100, a hero at 90 gives 100 + 50 * 100 / 100
    // = 150. Far must be greater than near, because their difference is the divisor.
    const int32_t h = std::clamp(e->pixelDistanceXToHero(), v.type40ThrowNear, v.type40ThrowFar);
    const int32_t speed = v.type40ThrowSpeedNear + ((h - v.type40ThrowNear) * v.type40ThrowSpeedNear) /
                                                       (v.type40ThrowFar - v.type40ThrowNear);
    // A negative sound number means a silent throw.
    if (v.type40ThrowSound >= 0 && GameSoundIsEnabled()) GameSoundPlay(v.type40ThrowSound);
    EffectPoolAlloc(e->sprite, kThrowKind, kThrowPoolAnim, px << 8, py << 8, speed * ZRLib::sin(d),
                    speed * ZRLib::sin(kQuarterTurn - d), 1, 0, 0);
    // Reached only when a marker was found, so throwStep tries again after a frame without one.
    e->setFlag(kFlagShotOut);
}

void Type40to42State9(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        e->stop();
        EntitySetAnimLoop(e, kSweepAnimLevel);
        // The first shot comes one interval after the state begins, with the sweep starting at
        // level and going up.
        recordSet(e, kTimer, kShotInterval);
        recordSet(e, kSweepDown, 0);
        recordSet(e, kSweepAngle, 0);
    } else if (message == kMsgUpdate) {
        sweepUpdate(e);
    }
}

void Type40to42State10(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        e->stop();
        CreaturePlayOnce(e, kShotAnim);
        // Cleared on each entry, so the state fires once each time it is entered.
        e->clearFlag(kFlagShotOut);
    } else if (message == kMsgUpdate) {
        shotUpdate(e);
    }
}

void Type40to42State11(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        e->stop();
        EntitySetAnimLoop(e, kReadyAnim);
        // No wait at the start, and -1 makes the first update that gets that far draw a pattern.
        recordSet(e, kTimer, 0);
        recordSet(e, kPattern, -1);
        recordSet(e, kStep, -1);
    } else if (message == kMsgUpdate) {
        throwingUpdate(e);
    }
}

void Type40to42State12(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        e->stop();
        Type40to42StartAnimSetC(e);
        recordSet(e, kTimer, kSearchTime);
        return;
    }
    if (message != kMsgUpdate) return;
    const int32_t a = e->player ? e->player->m_animation : -1;
    // 37 to 39 are the search animations of the three types. The hero is looked for after the
    // animation has played out, not during it.
    if (a >= 37 && a <= 39 && EntityAnimOver(e) && Type40to42HeroInSight(e))
        Type40to42CloseAttackOr(e, Type40To42ReactionB);
    // A search without success ends after a second in state 0, which takes the creature back to
    // the behaviour of its kind.
    if (Type40to42TimerRunsOut(e)) e->requestState(kStateDefault);
}

} // namespace kelvra
