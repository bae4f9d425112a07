// The hero's hit (2), stun (3), landing (11), knock-back (36) and respawn (34). The landing weighs the
// fall: the height fallen past the free fall (300 px, 150 in kelvra_qvga) picks the animation, the impact
// the scene painters show and the damage; a bouncing object takes the fall instead.
#include <cstdint>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroHit.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/entities/standin/EntityStandIn.h"
#include "game/flow/FlowState.h"
#include "game/levels/LevelsState.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/loading/LevelLoaders.h"
#include "game/levels/play/PlayState.h"
#include "game/levels/progress/HiddenSequences.h"
#include "game/levels/script/Sequences.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

// Runs the hero states 2, 3, 11, 34 and 36 as message handlers that ignore a null hero and pass
// each message they know to the matching step. Enter sets motion, animation and flags, update
// watches for the end of the state, and leave puts back what the state changed, such as walking
// speed or facing. The landing also works through heroStatics: the fall distance and bounce count
// decide between bounce, animation and damage. An object under the hero is reached through
// heldSegment, which HeroOnLevelObject must confirm before the chain point is read, pushed or
// freed.
constexpr int32_t kStateFall = 10;
// Hit flags: pushed three times as hard (24), thrown up once (27) or each time (26).
constexpr int32_t kFlagHardHit = 24, kFlagRiseHit = 26, kFlagRiseOnce = 27;
// The state-36 knock-back's direction as the hitter left it: 17 right, 16 left.
constexpr int32_t kFlagKnockLeft = 16, kFlagKnockRight = 17;
// A landing after a short jump (13); cleared by the landing.
constexpr int32_t kFlagShortJump = 13;
constexpr int32_t kAnimHit = 50, kAnimStun = 51, kAnimFall = 29, kAnimLandSoft = 54, kAnimLandHard = 55,
                  kAnimLandHurt = 56, kAnimLandFatal = 57, kAnimLandJump = 13, kAnimBounce = 156,
                  kAnimOnlyFrame = 192;
constexpr int32_t kInvulnerableAfterHit = 1200; // ms
constexpr int32_t kStunTime = 500;              // ms
constexpr int32_t kBounceKind = 6;
constexpr int32_t kImpactHard = 4, kImpactHurt = 8, kImpactFatal = 10;
constexpr int32_t kVibrateHurt = 150, kVibrateFatal = 250;
// Bounce counts: 2 just landed on a bouncing object, 1 bouncing off it, 3 too high to bounce.
constexpr int32_t kBounceLanded = 2, kBounceOff = 1, kBounceTooHigh = 3;
// Multiples of the landing speed. The landing pushes the object by 8 times vy and a bounce takes 7
// back, so vy 300 gives 2400 - 2100 = 300.
constexpr int32_t kBouncePush = 8, kBounceRebound = 7;
// The respawn: form and flags.
constexpr int32_t kRespawnForm = 4;
constexpr int32_t kFormResetLevel = 2;

// The bouncing object's spray.
void bounceSpray(cEntity* hero) {
    using namespace emitter;
    // x is 24.8 fixed point, so adding 128 before the shift rounds to the nearest pixel: 1000
    // becomes 4. The spray starts halfway up the hero's box.
    const int32_t e = EmitterStart((hero->x + 128) >> 8, (hero->boxTop + hero->boxBottom) / 2);
    // A negative index means there is no emitter to fill in; the landing goes on without the
    // spray.
    if (e < 0) return;
    EmitterFieldSet(e, kState, 18);
    EmitterFieldSet(e, kCapacity, 16);
    // Minimum, maximum and capacity are all 16, so the whole spray comes out in one update.
    EmitterFieldSet(e, kMinPerUpdate, 16);
    EmitterFieldSet(e, kMaxPerUpdate, 16);
    EmitterFieldSet(e, kColourStart, 0x626FAF);
    EmitterFieldSet(e, kColourEnd, 0x9FAAE2);
    EmitterFieldSet(e, kAngleSpread, 64);
    EmitterFieldSet(e, kSizeStart, 4);
    EmitterFieldSet(e, kSizeEnd, 1);
    EmitterFieldSet(e, kSpeed, 350);
    EmitterRestart(e);
}

int32_t animationOf(const cEntity* hero) {
    // Without an animation player the answer is -1, which equals none of the kAnim numbers.
    return hero->player ? hero->player->m_animation : -1;
}

// The chain point the hero holds; only called once HeroOnLevelObject has found it live.
int32_t& heldPointWord(const cEntity* hero, int32_t word) {
    // heldSegment is the offset of the point's first word in one flat array, and word picks the
    // field after it. The result is a reference, so writing to it changes the point itself.
    return (*levelObjectState().chainPoints)[hero->heldSegment + word];
}
// Takes two steps: the held point names its owner's offset in levelObjects, and the kind is read
// from that record. It has the same precondition as heldPointWord.
int32_t kindUnderHero(const cEntity* hero) {
    const int32_t owner = heldPointWord(hero, cpt::kOwner);
    return (*levelObjectState().levelObjects)[owner + lobj::kKind];
}
// Adds to the push already stored instead of replacing it, so the sideways push, the landing push
// and the rebound of one landing add up. Does nothing when the hero is on no live object.
void pushHeld(cEntity* hero, int32_t dx, int32_t dy) {
    if (!HeroOnLevelObject(hero)) return;
    int32_t& px = heldPointWord(hero, cpt::kPushX);
    int32_t& py = heldPointWord(hero, cpt::kPushY);
    px = jint::add(px, dx);
    py = jint::add(py, dy);
}
// Lets go of the object under the hero; a point never held or already freed is not freed again.
void letGoOfObject(cEntity* hero) {
    // The free needs heldSegment, so it comes before the reset. The fields are reset even when no
    // live point was found.
    if (HeroOnLevelObject(hero)) ChainPointFree(hero->heldSegment);
    hero->onLevelObject = 0;
    hero->heldSegment = -1;
}

bool slopeUnder(cEntity* hero) {
    return EntityOnSlopeProbe(hero);
}

// ---- State 2 ----

void state2Enter(cEntity* hero) {
    const EntityConstants& k = entityConstants();
    HeroSoundCue(gameValues().heroScale.hitSound);
    CameraSetMode(0, 0, 1, 1);
    hero->vy = 0;
    // The first flag found wins, in the order 24, 27, 26. Flags 24 and 27 are used up here, while
    // 26 stays until the state is left.
    if (hero->hasFlag(kFlagHardHit)) {
        hero->clearFlag(kFlagHardHit);
        hero->speed = jint::mul(3, k.hitKnockbackSpeed);
    } else if (hero->hasFlag(kFlagRiseOnce)) {
        hero->speed = hero->vx = 0;
        hero->vy = k.heroState2Value;
        hero->clearFlag(kFlagRiseOnce);
    } else if (hero->hasFlag(kFlagRiseHit)) {
        hero->speed = hero->vx = 0;
        hero->vy = k.heroState2Value;
    } else {
        hero->speed = k.hitKnockbackSpeed;
    }
    hero->clearFlag(10);
    hero->clearFlag(kFlagNoGravity);
    hero->clearFlag(kFlagOnGround);
    hero->clearFlag(kFlagFrozen);
    HeroPlayOnce(hero, kAnimHit);
    // On an attach zone the hit does not move the hero.
    if (world().tables.heroOnAttachZone) {
        // Comes after the clears above so that it overrides them: the hero counts as grounded
        // again and the knock-back speed just chosen is dropped.
        hero->setFlag(kFlagOnGround);
        hero->speed = hero->vx = 0;
    }
}

void state2Update(cEntity* hero) {
    const int32_t anim = animationOf(hero);
    // If the base animation or animation 192 has replaced the hit animation, it is started again,
    // because the state ends only when HeroAnimOver reports the end.
    if (anim == levels().play.heroBaseAnim || anim == kAnimOnlyFrame) HeroPlayOnce(hero, kAnimHit);
    if (hero->onLevelObject) letGoOfObject(hero);
    // Loses a quarter per update whatever the frame time: 100, 75, 57, 43. Integer division takes
    // nothing from a speed below 4, so the last 3 units stay until the state is left.
    hero->speed -= hero->speed / 4;
    if (hero->speed < 0) hero->speed = 0;
    if (EntityNoSupportProbe(hero)) hero->clearFlag(kFlagOnGround);
    if (HeroAnimOver(hero)) hero->requestState(kStateDefault);
    // A requested state of -1 means nothing is asked for yet. This check must follow the request
    // above, so that it can replace the default state with the fall.
    if (hero->requestedState != -1 && !hero->hasFlag(kFlagOnGround)) {
        // Unsupported, whatever comes next starts with the fall.
        hero->vy = hero->speed = 0;
        HeroPlayLooping(hero, kAnimFall);
        hero->requestState(kStateFall);
    }
}

// The protection time starts when the hit ends, not when it lands. Facing is read back from the
// sprite's flip, since the knock-back may have left them different; with no player it becomes 0.
void state2Leave(cEntity* hero) {
    hero->speed = entityConstants().heroWalkSpeed;
    hero->facing = hero->player && hero->player->m_flipFlags == 1 ? 1 : 0;
    entityTable().invulnerableTime = kInvulnerableAfterHit;
    hero->clearFlag(kFlagRiseHit);
}

// ---- State 11 ----

void bounce(cEntity* hero) {
    HeroStatics& s = heroStatics();
    s.heroBounceCount = kBounceOff;
    // Must run before state11Enter clears vy, which is still the landing speed here.
    pushHeld(hero, 0, jint::neg(jint::mul(kBounceRebound, hero->vy)));
    s.heroBounceTime = 0;
}

// After a fall: the height past the free fall grades the landing.
void landAfterFall(cEntity* hero) {
    HeroStatics& s = heroStatics();
    const GameValues::HeroScaleValues& v = gameValues().heroScale;
    const int32_t hardFall = v.hardFallBand, hurtFall = v.hurtFallBand;
    const bool noDamage = hiddenSequences().heroInvulnerable != 0;
    // Rounds the 24.8 distance to pixels and takes off the free fall. With a free fall of 300, a
    // drop of 81920 is 320 px and d is 20; a d of 0 or less is a soft landing.
    const int32_t d = ((s.fallDistance + 128) >> 8) - v.freeFall;
    s.fallDistance = d; // pixels from here on
    bool damage = false;
    // Read once up front, because bounce() changes the count from 2 to 1 and the later tests need
    // to know how the landing began.
    const bool landed = s.heroBounceCount == kBounceLanded;
    if (d < 1) {
        HeroPlayOnce(hero, kAnimLandSoft);
        if (landed) bounce(hero);
    } else if (d <= hardFall) {
        HeroPlayOnce(hero, kAnimLandHard);
        if (landed)
            bounce(hero);
        else
            world().tables.hitImpact = kImpactHard;
    } else if (d <= hurtFall) {
        // Only marks the damage; it is applied below, and not while the count is still 2. A
        // bouncing object therefore takes this fall without the bounce() of the lower bands.
        damage = true;
        HeroPlayOnce(hero, kAnimLandHurt);
        if (!landed) {
            world().tables.hitImpact = kImpactHurt;
            VibrateWithCooldown(kVibrateHurt);
        }
    } else if (!landed && !noDamage) {
        HeroPlayOnce(hero, kAnimLandFatal);
        world().tables.hitImpact = kImpactFatal;
        VibrateWithCooldown(kVibrateFatal);
    } else {
        // Reached past the hurt band on a bouncing object or with heroInvulnerable set. Damage
        // stays false, so this landing costs no health.
        s.heroBounceCount = kBounceTooHigh;
        HeroPlayOnce(hero, kAnimLandHard);
    }
    const bool slope = slopeUnder(hero);
    // A slope softens the animation and clears the distance, but the damage mark stays, so a fall
    // in the hurt band still costs a point there.
    if (slope && s.fallDistance <= hurtFall) {
        HeroPlayOnce(hero, kAnimLandSoft);
        s.fallDistance = 0;
    }
    if (animationOf(hero) != kAnimLandFatal) {
        if (s.heroBounceCount == kBounceLanded) {
            if (slope) HeroPlayOnce(hero, kAnimLandSoft);
        } else if (damage) {
            // A fall that would take the last point is the fatal landing, slope or not.
            if (hero->health - 1 <= 0) {
                if (!noDamage) HeroPlayOnce(hero, kAnimLandFatal);
            } else {
                hero->applyDamage(1);
            }
        }
    } else if (slope) {
        // Only a fall past the hurt band gets here. The fatal animation chosen just above for the
        // last health point is in the other branch and is not replaced.
        HeroPlayOnce(hero, kAnimLandSoft);
    }
}

void state11Enter(cEntity* hero) {
    HeroStatics& s = heroStatics();
    if (HeroOnLevelObject(hero)) {
        // The pushes use the hero's landing velocity, so they must come before vx and vy are
        // cleared at the end.
        pushHeld(hero, hero->vx, 0);
        int32_t push;
        const int32_t kind = kindUnderHero(hero);
        if (kind == kBounceKind) {
            HeroPlayOnce(hero, kAnimBounce);
            s.heroBounceCount = kBounceLanded;
            push = jint::mul(kBouncePush, hero->vy);
            bounceSpray(hero);
        } else {
            HeroDustBurst(hero, kind);
            push = hero->vy;
            s.heroBounceTime = 0;
            s.heroBounceCount = 0;
        }
        pushHeld(hero, 0, push);
        CameraSetMode(0, 0, 1, 1);
        HeroFollowHeldPoint(hero);
        // Following the point may move the hero, so the previous position is set to match and the
        // shift does not count as movement.
        hero->prevX = hero->x;
        hero->prevY = hero->y;
    } else {
        s.heroBounceTime = 0;
        s.heroBounceCount = 0;
        CameraSetMode(0, 0, 0, 1);
    }
    s.actionKeyState = -1;
    if (hero->prevState == kStateFall) {
        // Needs the bounce count set above and vy not yet cleared, since it may call bounce().
        landAfterFall(hero);
    } else {
        HeroPlayOnce(hero, hero->hasFlag(kFlagShortJump) ? kAnimLandSoft : kAnimLandJump);
    }
    if (s.heroBounceCount == kBounceOff) s.heroBounceTime = 0;
    hero->vx = hero->jumpStartVx = 0;
    hero->vy = hero->jumpReference = 0;
    hero->setFlag(kFlagFrozen);
    hero->clearFlag(kFlagShortJump);
}

void state11Leave(cEntity* hero) {
    // The landing left this value in pixels above the free fall, while the next landing expects a
    // raw 24.8 distance, so it has to start again from 0.
    heroStatics().fallDistance = 0;
    // The object is let go only when the hero falls off it; with any other next state he stays
    // attached.
    if (hero->onLevelObject && hero->requestedState == kStateFall) {
        letGoOfObject(hero);
        hero->heldObject = -1;
    }
}

// ---- State 36 ----

void state36Enter(cEntity* hero) {
    CameraSetMode(0, 0, 4, 1);
    hero->vx = hero->vy = hero->speed = 0;
    HeroPlayLooping(hero, kAnimHit);
    if (hero->hasFlag(kFlagKnockRight)) {
        hero->facing = 0;
        hero->syncPlayerFlip();
    } else if (hero->hasFlag(kFlagKnockLeft)) {
        hero->facing = 1;
        hero->syncPlayerFlip();
    }
    // The sprite keeps looking at the hitter while the hero moves away from it.
    hero->facing ^= 1;
    hero->speed = entityConstants().hitKnockbackSpeed;
    hero->slopeVx = 1;
    const bool left = hero->facing == 1;
    hero->vx = left ? -1 : 1;
    // Both parts change sign together to stay on the same slope line: a slopeVy of 2 gives (1, 2)
    // or (-1, -2).
    hero->vy = left ? jint::neg(hero->slopeVy) : hero->slopeVy;
    hero->setFlag(kFlagOnGround);
    hero->clearFlag(kFlagFrozen);
    hero->clearFlag(kFlagKnockLeft);
    hero->clearFlag(kFlagKnockRight);
}

void state36Update(cEntity* hero) {
    if (EntityNoSupportProbe(hero)) hero->clearFlag(kFlagOnGround);
    // The constant is speed lost per second, scaled by the frame's milliseconds: 20 ms at 500
    // takes 10. The 64-bit product cannot overflow before the division.
    hero->speed -= int32_t(int64_t{zrlib().frameDelta} * entityConstants().heroState36Value / 1000);
    // A speed of exactly 0 does not end the state; it has to drop below 0 first.
    if (hero->speed < 0) {
        hero->speed = 0;
        hero->requestState(kStateDefault);
    }
}

void state36Leave(cEntity* hero) {
    hero->vx = hero->vy = 0;
    hero->speed = entityConstants().heroWalkSpeed;
    // Undoes the turn made on entry, so facing agrees with the sprite again.
    hero->facing ^= 1;
}

// ---- State 34 ----

void respawnForm() {
    // Levels 0 and 1 keep the hero's current form; from level 2 on the base animation and carry
    // mode are reset.
    if (levels().play.currentLevel >= kFormResetLevel) {
        levels().play.heroBaseAnim = kRespawnForm;
        world().tables.carryMode = 0;
    }
}

bool checkpointSet() {
    const EntityTable& t = entityTable();
    // No checkpoint is -256 in both coordinates, which is -1 px in 24.8. One differing coordinate
    // is enough to count as set.
    return t.checkpointX != -256 || t.checkpointY != -256;
}

// Back at the checkpoint; a level that set none keeps the hero where it is.
void toCheckpoint(cEntity* hero) {
    if (checkpointSet()) {
        const EntityTable& t = entityTable();
        // The previous position is moved too, so the jump to the checkpoint does not look like
        // movement.
        hero->x = hero->prevX = t.checkpointX;
        hero->y = hero->prevY = t.checkpointY;
    }
    hero->vx = hero->vy = 0;
}

void respawnCamera(cEntity* hero) {
    CameraSetMode(0, 0, hero->facing == 1 ? 8 : 7, 1);
}

void state34Enter(cEntity* hero) {
    HeroStatics& s = heroStatics();
    // Must precede HeroPlayLooping below, which plays the base animation this may change.
    respawnForm();
    hero->health = hero->startHealth;
    playStatics().levelDeathCount += 1;
    toCheckpoint(hero);
    HudPinTableCreate();
    // Facing is settled before the flip and the camera mode, which both depend on it. Without a
    // checkpoint the old facing stays.
    if (checkpointSet()) hero->facing = entityTable().checkpointFacing;
    hero->syncPlayerFlip();
    // Recomputes the box after the move; before it, the box would still be at the old position.
    EntityRectUpdate(hero);
    respawnCamera(hero);
    levelLoad().sectionReady = 0;
    hero->vx = hero->vy = hero->speed = 0;
    s.fallDistance = 0;
    entityTable().invulnerableTime = 0;
    for (int32_t bit : {8, 9, 10, 11, 14, 12, 13})
        hero->clearFlag(bit);
    CameraClamp();
    HeroPlayLooping(hero, levels().play.heroBaseAnim);
    // The trail may not exist; if it does, each entry becomes -1 so that nothing from before the
    // respawn remains.
    if (ShortArray* trail = s.heroTrail)
        for (int32_t i = 0; i < trail->length(); ++i)
            (*trail)[i] = -1;
    ObjectiveAnimPlayersSetup();
    camera().heldTarget = nullptr;
    CameraState& c = camera();
    c.currentCameraBounds = -1;
    c.cameraBoundsLeft = c.cameraBoundsTop = c.cameraBoundsRight = c.cameraBoundsBottom = -1;
    hero->heldSegment = -1;
    SoftkeyState& keys = flow().softkeys;
    keys.softkeyLeft = keys.softkeyRight = -1;
    keys.softkeyFlag = 0;
}

// The state asks to end on its first update. Position and camera are set again here and on leave,
// which undoes any change made since entry.
void state34Update(cEntity* hero) {
    toCheckpoint(hero);
    hero->requestState(kStateDefault);
    respawnCamera(hero);
    CameraClamp();
}

void state34Leave(cEntity* hero) {
    // Entry set the speed to 0, so walking speed has to be restored before the next state.
    hero->speed = entityConstants().heroWalkSpeed;
    toCheckpoint(hero);
    respawnForm();
    respawnCamera(hero);
}

} // namespace

void HeroState2(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter)
        state2Enter(hero);
    else if (message == kMsgUpdate)
        state2Update(hero);
    else if (message == kMsgLeave)
        state2Leave(hero);
}

void HeroState3(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter) {
        HeroPlayOnce(hero, kAnimStun);
        // The stun is timed, not tied to its animation: the timer starts at 500 ms and
        // EntityStunTick runs on each update. There is nothing to undo on leave.
        hero->timer = kStunTime;
        hero->vx = hero->vy = 0;
    } else if (message == kMsgUpdate) {
        EntityStunTick(hero);
    } else if (message == kMsgPaint) {
        EntityStunEffectDraw(hero);
    }
}

void HeroState11(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter)
        state11Enter(hero);
    else if (message == kMsgUpdate)
        HeroState11Step(hero);
    else if (message == kMsgLeave)
        state11Leave(hero);
}

void HeroState34(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter)
        state34Enter(hero);
    else if (message == kMsgUpdate)
        state34Update(hero);
    else if (message == kMsgLeave)
        state34Leave(hero);
}

void HeroState36(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter)
        state36Enter(hero);
    else if (message == kMsgUpdate)
        state36Update(hero);
    else if (message == kMsgLeave)
        state36Leave(hero);
}

} // namespace kelvra
