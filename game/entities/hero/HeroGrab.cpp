// The hero states creatures and scripts put the hero into: thrown (8) or knocked back (37), held (38),
// pulled to the held target (39) and struggling there (40), defeated (4), and the scripted sequence (1)
// with its follow-up (49). Also the catching creature's defeat of the hero.
#include <cstdint>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityContacts.h"
#include "game/entities/core/EntityDamage.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroHit.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/levels/LevelsState.h"
#include "game/levels/script/WorldAnims.h"
#include "game/world/WorldState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/objects/ChainSegmentDraw.h"
#include "game/world/pool/EffectPool.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

// The game state machine's request (its header's message names clash with the entities' own).
void StateRequest(int32_t state);

namespace {

// Handles the states in which the hero is not under normal control, each as one function that
// branches on the enter, update, leave and paint messages. A pull runs from state 39 to 40, where
// key presses move a meter against steady loss; a full meter leads to state 8, an empty one to 37,
// and both end on the ground. The pull states find their opponent through camera().heldTarget at
// each update and paint, and fall back to the default state once it is null. The states also talk
// to creatures through flags and params words, so the order of setting a flag and requesting a
// state matters.
constexpr int32_t kStateThrown = 8, kStateFall = 10, kStateLanding = 11, kStateKnockedBack = 37,
                  kStateStruggle = 40, kStateFollowUp = 49;
// Held by a creature (21), cleared on defeat (20).
constexpr int32_t kFlagHeld = 21, kFlagDefeatClears = 20;
// The struggle's outcome on the target: thrown off (10) or winning (8).
constexpr int32_t kTargetFlagThrown = 10, kTargetFlagWins = 8;
constexpr int32_t kTargetReactionParam = 7;
constexpr int32_t kAnimKnockedUp = 29, kAnimKnockedBack = 50, kAnimDefeatAir = 31, kAnimDefeatGround = 52,
                  kAnimPulled = 135, kAnimStruggle = 140, kAnimHeld = 141;
// The struggle animations and target reactions by quarter of the meter.
constexpr int32_t kAnimStruggleFirst = 136;
constexpr int32_t kKeyFire = 5, kKeyFire2 = 11;
constexpr int32_t kPullPress = 7, kPullDrop = 3, kPullDropEvery = 150; // ms
constexpr int32_t kPullSpeed = 180;                                    // px/s
constexpr int32_t kDefeatTime = 1000;                                  // ms
// The hint animation a defeat takes off the screen.
constexpr int32_t kDefeatHintAnim = 16;
constexpr int32_t kTetherStyle = 4, kTetherOwnColours = -1;
constexpr int32_t kPlayLayer = 3;
constexpr int32_t kMeterDx = 16, kMeterDy = 128;
constexpr int32_t kLevelOne = 1, kLevelTwo = 2, kLevelOneForm = 4;
// A catching creature whose params word 10 is 6 goes back to its state 0 once the hero is down.
constexpr int32_t kCatchKindParam = 10, kCatchKindReturns = 6;

int32_t px(int32_t v) {
    return (v + 128) >> 8;
}

void knockFromAngle(cEntity* hero) {
    const EntityConstants& k = entityConstants();
    hero->setVelocityFromAngle(hero->facing == 1 ? k.knockAngleLeft : k.knockAngleRight, k.knockSpeed);
}

// Used by leave messages: velocity from the knock must not carry into the next state, and speed
// has to come back because states 37 to 40 set it to 0.
void stopAndWalkSpeed(cEntity* hero) {
    hero->vx = hero->vy = 0;
    hero->speed = entityConstants().heroWalkSpeed;
}

// The held target's frame points (pixels, map space): words 0..3 its hands, 4 and 5 where the hero is
// held. Null without a target or when its frame names fewer points.
IntArray* targetPoints(cEntity* target) {
    if (!target || !target->player) return nullptr;
    IntArray* r = AnimPlayerFrameRect(target->player, px(target->x), px(target->y));
    return r && r->length() >= 6 ? r : nullptr;
}
// Four words are enough here, since the tethers read only words 0 to 3 of the hero's points.
IntArray* heroPoints(cEntity* hero) {
    if (!hero->player) return nullptr;
    IntArray* r = AnimPlayerFrameRect(hero->player, px(hero->x), px(hero->y));
    return r && r->length() >= 4 ? r : nullptr;
}

void cameraOnAxes() {
    CameraState& c = camera();
    c.cameraModeX = 1;
    c.cameraModeY = 0;
}

// i is the index of a point's x word, with y right after it: 0 joins the first points of both
// frames, 2 the second. Subtracting the play layer's origin turns map pixels into screen pixels.
void tether(const IntArray* from, const IntArray* to, int32_t i) {
    const int32_t vx = TileLayerViewX(kPlayLayer), vy = TileLayerOrigin(kPlayLayer);
    ChainSegmentDraw(kTetherStyle, (*from)[i] - vx, (*from)[i + 1] - vy, (*to)[i] - vx, (*to)[i + 1] - vy,
                     kTetherOwnColours);
}

// ---- States 39 and 40 ----

void state39Update(cEntity* hero) {
    cEntity* target = camera().heldTarget;
    if (!target) {
        // The target went away during the pull: nothing to be pulled to.
        hero->requestState(kStateDefault);
        return;
    }
    // The pull waits until the target is at rest, because the enter message has just asked it to
    // fall and its hold point would still be moving.
    if (target->vx != 0 || target->vy != 0) return;
    if (target->facing != hero->facing) hero->toggleFacing();
    const IntArray* p = targetPoints(target);
    if (!p) return;
    const int32_t hx = (*p)[4], hy = (*p)[5];
    // Aimed only while the hero has no velocity, which the enter message ensures for the first
    // pass; later updates keep that aim.
    if (hero->vx == 0 && hero->vy == 0) hero->setVelocityTowards(hx, hy, kPullSpeed);
    if (hero->stepTowards(hx, hy)) hero->requestState(kStateStruggle);
}

void state39Paint(cEntity* hero) {
    const IntArray* h = heroPoints(hero);
    const IntArray* t = targetPoints(camera().heldTarget);
    if (h && t) tether(h, t, 0);
}

void state40Enter(cEntity* hero) {
    HeroStatics& s = heroStatics();
    hero->speed = hero->vx = hero->vy = 0;
    s.pullMeter = kPullMeterStart;
    s.pullMeterMax = kPullMeterMax;
    // Cleared with the meter, so time left over from an earlier struggle cannot bring the first
    // drop forward.
    s.pullTimer = 0;
    HeroPlayLooping(hero, kAnimStruggle);
    cameraOnAxes();
}

void state40Update(cEntity* hero) {
    HeroStatics& s = heroStatics();
    cEntity* target = camera().heldTarget;
    if (!target) {
        hero->requestState(kStateDefault);
        return;
    }
    // The hero is pinned to the hold point at each update, so it follows the target's animation.
    // Points are in pixels and are shifted up to the hero's 1/256 units.
    if (const IntArray* p = targetPoints(target)) {
        hero->x = (*p)[4] << 8;
        hero->y = (*p)[5] << 8;
    }
    if (!ZRLib::isKeyPressed(kKeyFire) && !ZRLib::isKeyPressed(kKeyFire2)) {
        s.pullTimer += zrlib().frameDelta;
        // Four frames of 40 ms reach 160, which takes 3 off the meter and leaves 10 on the timer.
        // The loop lets a long frame pay in full: 320 ms takes 6 and leaves 20. Exactly 150 does
        // not count yet.
        while (s.pullTimer > kPullDropEvery) {
            s.pullTimer -= kPullDropEvery;
            s.pullMeter -= kPullDrop;
        }
    } else {
        // A press also restarts the wait for the next drop. Pressing both keys in one frame still
        // adds 7 once.
        s.pullTimer = 0;
        s.pullMeter += kPullPress;
    }
    // The limits must come before the outcome tests below, which compare for equality: 2 - 3 = -1
    // has to become 0 to count as lost, and an overshoot has to become the maximum to count as
    // won.
    if (s.pullMeter < 0) s.pullMeter = 0;
    if (s.pullMeter > kPullMeterMax) s.pullMeter = kPullMeterMax;
    // Quarters of the meter: 0..25, 26..50, 51..75, 76..100.
    const int32_t quarter = s.pullMeter < 26 ? 0 : s.pullMeter < 51 ? 1 : s.pullMeter < 76 ? 2 : 3;
    // A meter of 60 falls in quarter 2, so animation 138 plays and the target's params word 7
    // becomes 3. That word runs from 1 to 4.
    HeroPlayLooping(hero, kAnimStruggleFirst + quarter);
    if (target->params && target->params->length() > kTargetReactionParam)
        (*target->params)[kTargetReactionParam] = quarter + 1;
    // On a win both sides are sent to a new state. On a loss the target only gets its flag, and no
    // state is requested for it here.
    if (s.pullMeter == kPullMeterMax) {
        target->setFlag(kTargetFlagThrown);
        target->requestState(kStateStunned);
        hero->requestState(kStateThrown);
    } else if (s.pullMeter == 0) {
        target->setFlag(kTargetFlagWins);
        hero->requestState(kStateKnockedBack);
    }
}

void state40Paint(cEntity* hero) {
    const HeroStatics& s = heroStatics();
    healthBarDraw(px(hero->x) - TileLayerViewX(kPlayLayer) - kMeterDx,
                  hero->boxTop - TileLayerOrigin(kPlayLayer) - kMeterDy, s.pullMeter, s.pullMeterMax);
    const IntArray* h = heroPoints(hero);
    const IntArray* t = targetPoints(camera().heldTarget);
    if (!h || !t) return;
    tether(h, t, 0);
    tether(h, t, 2);
}

// ---- State 4 ----

void state4Enter(cEntity* hero) {
    if (hero->player && hero->player->m_animation >= 0) {
        // In the air the hero keeps its velocity and falls with the air animation; on the ground
        // it stops at once. A rise is cancelled at the end of this function, so a hero hit on the
        // way up starts to drop.
        if (!hero->hasFlag(kFlagOnGround)) {
            HeroPlayOnce(hero, kAnimDefeatAir);
        } else {
            HeroPlayOnce(hero, kAnimDefeatGround);
            hero->speed = hero->vx = hero->vy = 0;
        }
    }
    hero->clearFlag(kFlagDefeatClears);
    CameraSetMode(0, 0, 0, 0);
    hero->timer = 0;
    HeroSoundCue(gameValues().heroScale.deathSound);
    WorldAnimFind(kDefeatHintAnim);
    if (hero->vy < 0) hero->vy = 0;
}

} // namespace

void HeroState4Body(cEntity* hero) {
    if (!hero) return;
    EntityHitReaction(hero, hero);
    const int32_t anim = hero->player ? hero->player->m_animation : -1;
    // A hero defeated in the air changes to the ground animation when it lands. The animation test
    // keeps this from starting over at each update, and the return puts the time check off to the
    // next one.
    if (hero->hasFlag(kFlagOnGround) && anim != kAnimDefeatGround) {
        HeroPlayOnce(hero, kAnimDefeatGround);
        return;
    }
    if (hero->timer < kDefeatTime) return;
    levels().play.heroHealthBefore = -1;
    // State 4 takes no request but the respawn; whatever waits is dropped first.
    hero->requestedState = -1;
    hero->requestState(kHeroStateRestart);
    StateRequest(kGameStateContinue);
    PoolPlayersCreate();
    hero->clearFlag(kFlagFrozen);
}

void HeroState4(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter)
        state4Enter(hero);
    else if (message == kMsgUpdate)
        HeroState4Body(hero);
    else if (message == kMsgLeave)
        hero->clearFlag(kFlagFrozen);
}

void HeroState8(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter) {
        knockFromAngle(hero);
        HeroPlayLooping(hero, kAnimKnockedUp);
    } else if (message == kMsgUpdate) {
        if (!hero->hasFlag(kFlagOnGround)) return;
        // The key must be stored before HeroJumpByStoredKey is called, so that a press at the
        // moment of landing can turn into a jump instead of state 11.
        heroStatics().heroKeyPressed = ZRLib::getFirstKeyPressed();
        if (!HeroJumpByStoredKey(hero)) hero->requestState(kStateLanding);
    } else if (message == kMsgLeave) {
        stopAndWalkSpeed(hero);
    }
}

void HeroState37(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter) {
        // Zeroed before the knock is set; the other way round would wipe out the throw.
        hero->speed = hero->vx = hero->vy = 0;
        knockFromAngle(hero);
        HeroPlayLooping(hero, kAnimKnockedBack);
    } else if (message == kMsgUpdate) {
        if (hero->hasFlag(kFlagOnGround)) hero->requestState(kStateStunned);
    } else if (message == kMsgLeave) {
        stopAndWalkSpeed(hero);
    }
}

void HeroState38(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter) {
        hero->setFlag(kFlagHeld);
        HeroPlayLooping(hero, kAnimHeld);
        hero->vx = 0;
    } else if (message == kMsgUpdate) {
        // Enter stopped only vx, so a hero caught in the air goes on falling and is brought to
        // rest here, once it touches the ground.
        if (hero->hasFlag(kFlagOnGround)) {
            hero->vx = hero->vy = hero->speed = 0;
            hero->clearFlag(kFlagFalls);
        }
        // The creature lets go by clearing the bit.
        if (!hero->hasFlag(kFlagHeld)) hero->requestState(kStateDefault);
    } else if (message == kMsgLeave) {
        stopAndWalkSpeed(hero);
        hero->clearFlag(kFlagHeld);
    }
}

void HeroState39(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter) {
        hero->speed = hero->vx = hero->vy = 0;
        HeroPlayLooping(hero, kAnimPulled);
        // Without this, state 8 or 37 after the struggle could take an old ground flag for a
        // landing, since a state's first update comes in the same frame as its enter.
        hero->clearFlag(kFlagOnGround);
        hero->clearFlag(kFlagFalls);
        if (cEntity* target = camera().heldTarget) target->requestState(kStateFall);
        cameraOnAxes();
    } else if (message == kMsgUpdate) {
        state39Update(hero);
    } else if (message == kMsgPaint) {
        state39Paint(hero);
    }
}

void HeroState40(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter)
        state40Enter(hero);
    else if (message == kMsgUpdate)
        state40Update(hero);
    else if (message == kMsgPaint)
        state40Paint(hero);
}

void HeroState1(cEntity* hero, int32_t message) {
    if (!hero) return;
    if (message == kMsgEnter) {
        hero->statusFlags = 0;
    } else if (message == kMsgUpdate) {
        if (!levels().play.sequenceActive) hero->requestState(kStateDefault);
    } else if (message == kMsgLeave) {
        // The apply step reads the request after this message, so the follow-up replaces the 0.
        if (world().tables.sequenceFollowUp) hero->requestState(kStateFollowUp);
        hero->statusFlags = 0;
    }
}

void HeroState49(cEntity* hero, int32_t message) {
    if (!hero) return;
    // Reached from the leave message of state 1 when sequenceFollowUp is set. Enter and the first
    // update share a frame, so the request for the default state follows at once. Leave then
    // clears sequenceFollowUp; otherwise the next sequence would end here too. Levels other than 1
    // and 2 change nothing on enter.
    if (message == kMsgEnter) {
        const int32_t level = levels().play.currentLevel;
        if (level == kLevelOne) {
            world().tables.carryMode = 0;
            levels().play.heroBaseAnim = kLevelOneForm;
        } else if (level == kLevelTwo) {
            world().tables.levelTwoSwitch = 1;
        }
    } else if (message == kMsgUpdate) {
        hero->requestState(kStateDefault);
    } else if (message == kMsgLeave) {
        world().tables.sequenceFollowUp = 0;
    }
}

void cEntity::defeatHeroOnAnimEnd() {
    if (player && !player->isAnimOver()) return;
    cEntity* hero = entityTable().heroEntity;
    if (!hero) return;
    // Must be cleared for the defeat to take effect: while this flag is set, HeroUpdate returns
    // before applyStep and the request for the dead state would stay pending.
    hero->clearFlag(kFlagAnimOnly);
    hero->requestState(kStateDead);
    if (params && params->length() > kCatchKindParam && (*params)[kCatchKindParam] == kCatchKindReturns)
        requestState(kStateDefault);
}

} // namespace kelvra
