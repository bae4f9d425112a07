// Types 40-42: the record, dispatch, paint and box, the animation sets, and the states that idle, react
// to hits, stun, stand in ambush, patrol and guard, with the close attack, the fall-out and the death.
// The ranged attacks and the search are in Type40to42Attacks.cpp.
#include "game/entities/creatures/Type40to42.h"

#include <algorithm>
#include <iterator>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityBoxes.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityDamage.h"
#include "game/entities/core/EntityFrame.h"
#include "game/entities/core/EntityMotion.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/creatures/CreatureHelpers.h"
#include "game/entities/creatures/CreatureRecord.h"
#include "game/entities/creatures/CreatureTypeCommon.h"
#include "game/entities/creatures/CreatureValues.h"
#include "game/levels/loading/LevelBytes.h"
#include "game/world/map/PlayMap.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/Geometry.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

using creature::recordAt;
using creature::recordSet;
using creature::toPixels;
using namespace type40;

namespace {

// Creatures of three types share one state machine here. The level record fills the entity and its
// words in e->params, and after that Type40to42StateMessage hands enter, update and paint messages
// to the handler of the current state. State 0 is the hub: it picks ambush, patrol or guard by the
// kind word, and those states go on to the close attack or a reaction once the hero is in sight.
// The timer word is shared between the states, so a state finds what the last one left there until
// it loads its own value.
constexpr int32_t kRecordLength = 10;
constexpr int32_t kSpriteSlot = 25;
constexpr int32_t kHealthUnit = 39;
constexpr int32_t kPlayLayer = 3;
// These numbers are positions in the kStates table of Type40to42StateMessage, so moving a handler
// there means changing them here as well.
constexpr int32_t kStateAmbush = 5, kStatePatrol = 6, kStateGuard = 7, kStateCloseAttack = 8, kStateSweep = 9,
                  kStateFalling = 13;
constexpr int32_t kHeroStateKnocked = 36;
constexpr int32_t kHeroFlagHitFromLeft = 16, kHeroFlagHitFromRight = 17;
// Flags 8 and 9 of the same entity are taken by the attack states, so this one must stay apart
// from them.
constexpr int32_t kFlagResting = 10;
// Times in milliseconds, loaded into the timer word and counted down by the frame time.
constexpr int32_t kRestAfterHit = 2000, kAmbushWait = 2000, kEndPause = 2000, kGuardTurn = 4000;
constexpr int32_t kCloseAttackTime = 1000, kStunTime = 500;
constexpr int32_t kFallOutAnim = 43;
constexpr int32_t kBoxFrame = 0, kBoxFrameThrowing = 1, kThrowAnimA = 5, kThrowAnimB = 6;

// Per type 40, 41, 42: set A, set B, set C, the strike (-1: state 9), the first hit and the death.
struct TypeAnims {
    // The hit field is the first of a run: the attack combo is added to it. For type 40 the run
    // starts at 19 and the death is 23, so combos 0 to 3 fit and a combo of 4 would show the
    // death.
    int32_t setA, setB, setC, strike, hit, death;
};
constexpr TypeAnims kAnims[] = {{0, 1, 37, 7, 19, 23}, {8, 9, 38, 11, 24, 28}, {12, 13, 39, -1, 29, 33}};

// Type 41 gets row 1. Another type gets null, which is why the callers test the result before they
// use it.
const TypeAnims* animsOf(const cEntity* e) {
    return e->type >= 40 && e->type <= 42 ? &kAnims[e->type - 40] : nullptr;
}
cEntity* hero() {
    return entityTable().heroEntity;
}

// Without support the entity falls (state 13); true when it does.
bool fallsOut(cEntity* e) {
    // The ground flag goes first because state 13 ends as soon as it finds that flag set. Handlers
    // that test the result leave their update when it is true, so that no other state is requested
    // over the fall.
    if (!EntityNoSupportProbe(e)) return false;
    e->clearFlag(kFlagOnGround);
    e->requestState(kStateFalling);
    return true;
}

void startWalk(cEntity* e) {
    e->syncPlayerFlip();
    Type40to42Walk(e, entityConstants().type40to42State6Speed);
}

// Runs on the updates after the strike animation was started by state 8. The end of the animation
// is tested first, so the update that finds it over goes back to state 0 without a hit.
void strikeUpdate(cEntity* e) {
    cEntity* h = hero();
    if (EntityAnimOver(e)) {
        e->requestState(kStateDefault);
        return;
    }
    if (!h) return;
    EntityCurrentFrameRect(e);
    // The frame's rectangle comes back in a shared array as x, y, width and height. It is copied
    // to locals before other calls can reuse the array, and turned into edges for the
    // intersection: x 50 with width 20 gives 50 to 70.
    const IntArray& r = *entityConstants().sharedRect;
    const int32_t x = r[0], y = r[1], w = r[2], hgt = r[3];
    // A hero already in state 36 is passed over, so the later frames of one strike don't hurt him
    // again while he is knocked.
    if (w < 0 || hgt < 0 || h->state == kHeroStateKnocked || h->hasFlag(kFlagNotHit)) return;
    if (!RectIntersect(x, y, x + w, y + hgt, h->boxLeft, h->boxTop, h->boxRight, h->boxBottom)) return;
    // The side is where the creature stands as seen from the hero: a creature to his right sets
    // flag 17.
    h->setFlag(e->isRightOf(h) ? kHeroFlagHitFromRight : kHeroFlagHitFromLeft);
    EntityRequestState(h, kHeroStateKnocked);
    // The damage lands even when the hero refuses the knock.
    EntityApplyDamage(h, 1, e);
}

} // namespace

// The record holds x at byte 3, y at 5, the signed patrol extent at 7 and the kind at 9. With x
// 100 and extent -60 the range becomes 40 to 100 and the creature starts at its right end, facing
// left (1).
int32_t Type40to42RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    e->resetState();
    e->requestState(kStateDefault);
    const int32_t x = le16At(data, offset + 3), y = le16At(data, offset + 5);
    const int32_t extent = le16At(data, offset + 7);
    // Positions carry 8 fraction bits: pixel 100 is stored as 25600. The previous position gets
    // the same value, so the first frame sees no movement.
    e->x = e->prevX = x << 8;
    e->y = e->prevY = y << 8;
    e->vx = e->vy = 0;
    e->sprite = levelSprite(kSpriteSlot);
    e->params = newIntArray(kWords);
    IntArray* bounds = newIntArray(4);
    if (e->params) {
        IntArray& w = *e->params;
        // Top and bottom come from the first frame's bounds at the start position. If the array
        // could not be made or the sprite has no animation 0, both fall back to y.
        if (bounds && animExists(e->sprite, 0)) {
            SpriteAnimFrameBounds(e->sprite, bounds, 0, 0, x, y, 0);
            w[kTop] = (*bounds)[1];
            w[kBottom] = (*bounds)[3];
        } else {
            w[kTop] = w[kBottom] = y;
        }
        // The extent may be negative, so the ends are sorted here; the range tests rely on left
        // not being greater than right.
        w[kLeft] = std::min(x, x + extent);
        w[kRight] = std::max(x, x + extent);
        w[kKind] = s8At(data, offset + 9);
        // -1 means that no throw pattern is chosen yet; state 11 draws one when it finds this
        // value.
        w[kPattern] = w[kStep] = -1;
    }
    e->recordParam = 5;
    e->facing = extent < 0 ? 1 : 0;
    // Must come before the setFlag calls below, or it would wipe the ground, solid and targetable
    // flags.
    e->flags = 0;
    e->player = newObject<ZRLibPlayer>();
    if (e->player) e->player->init(e->sprite, 0, 0);
    e->syncPlayerFlip();
    e->health = e->startHealth = CreatureHealthFactor() * kHealthUnit;
    EntityLayerSet(e, kPlayLayer);
    e->setFlag(kFlagOnGround);
    e->setFlag(kFlagSolid);
    e->setFlag(kFlagTargetable);
    return kRecordLength;
}

void Type40to42StateMessage(cEntity* e, int32_t state, int32_t message) {
    using Handler = void (*)(cEntity*, int32_t);
    // The state number is the index. State 1 has no handler, and a number outside 0 to 13 is
    // ignored too.
    static constexpr Handler kStates[] = {
        Type40to42State0,  nullptr,           Type40to42State2,  Type40to42State3, Type40to42State4,
        Type40to42State5,  Type40to42State6,  Type40to42State7,  Type40to42State8, Type40to42State9,
        Type40to42State10, Type40to42State11, Type40to42State12, Type40to42State13};
    if (state >= 0 && state < int32_t(std::size(kStates)) && kStates[state]) kStates[state](e, message);
}

void Type40to42Draw(cEntity* e) {
    // The paint message goes out before the creature is drawn, so the stun effect of state 3 is
    // painted first and the creature after it.
    EntityStateMessage(e, kMsgPaint);
    const ZRLibPlayer* p = e->player;
    // The palette changes just for the first frame of the listed animations, which makes a short
    // flash; it is reset after the drawing.
    if (p && p->m_aframe == 0) {
        const auto& flash = creatureValues().type40to42FlashAnims;
        if (std::find(flash.begin(), flash.end(), p->m_animation) != flash.end()) CreatureSetPalette(e, 1);
    }
    CreaturePlaceOnScreen(e);
    EntityDraw(e);
    CreaturePaletteReset(e);
}

// The box is taken from fixed frames so that it doesn't change with each animation frame.
// Animation 5 is the ready loop that follows throw 6, so both use the same box.
void Type40to42Rect(cEntity* e) {
    const int32_t a = e->player ? e->player->m_animation : -1;
    EntityFrameBoundsAt(e, a == kThrowAnimA || a == kThrowAnimB ? kBoxFrameThrowing : kBoxFrame);
}

// vx and vy hold a direction, while the pace is in speed. The slope's vertical part changes sign
// with the facing: with slopeVy 2, facing 1 gives (-1, -2) and facing 0 gives (1, 2).
void Type40to42Walk(cEntity* e, int32_t speed) {
    e->speed = speed;
    e->slopeVx = 1;
    e->vx = e->facing == 1 ? -1 : 1;
    e->vy = e->facing == 1 ? -e->slopeVy : e->slopeVy;
    Type40to42StartAnimSetB(e);
}

// The test is strict and looks at the end ahead alone. With a range of 40 to 100, x 101 is beyond
// when facing right (0), but not when facing left, and x 100 is not beyond either way.
bool Type40to42BeyondRangeEnd(const cEntity* e) {
    const int32_t rx = toPixels(e->x);
    return (e->facing == 1 && rx < recordAt(e, kLeft)) || (e->facing == 0 && rx > recordAt(e, kRight));
}

// Each call takes off a whole frame time, so a state must call it no more than once per update.
// With 16 left and a frame of 16 ms it stores 0 and answers true; further calls go on below zero.
bool Type40to42TimerRunsOut(cEntity* e) {
    const int32_t t = recordAt(e, kTimer) - zrlib().frameDelta;
    recordSet(e, kTimer, t);
    return t < 1;
}

void Type40to42CloseAttackOr(cEntity* e, void (*reaction)(cEntity*)) {
    if (EntityAttackAllowed(e))
        EntityRequestCloseAttack(e);
    else
        reaction(e);
}

void Type40to42SupportCheck(cEntity* e) {
    // A fall already under way must not be requested again, because entering state 13 counts a
    // defeat. A held creature is left alone too.
    if (e->state == kStateFalling || e->state == kStateHeld) return;
    fallsOut(e);
}

bool Type40to42HeroInSight(cEntity* e) {
    return RectOnScreen(e->boxLeft, e->boxTop, e->boxRight, e->boxBottom) && EntityTileCollision(e, 2);
}

void Type40to42StartAnimSetA(cEntity* e) {
    if (const TypeAnims* a = animsOf(e)) EntitySetAnimLoop(e, a->setA);
}
void Type40to42StartAnimSetB(cEntity* e) {
    if (const TypeAnims* a = animsOf(e)) EntitySetAnimLoop(e, a->setB);
}
void Type40to42StartAnimSetC(cEntity* e) {
    if (const TypeAnims* a = animsOf(e)) CreaturePlayOnce(e, a->setC);
}

void Type40to42State0(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        Type40to42StartAnimSetA(e);
        // Coming from a hit, the creature rests for 2 seconds before it takes up its behaviour
        // again.
        if (e->prevState == kStateHit) {
            recordSet(e, kTimer, kRestAfterHit);
            e->setFlag(kFlagResting);
        }
        return;
    }
    if (message != kMsgUpdate) return;
    fallsOut(e);
    if (e->hasFlag(kFlagResting)) {
        if (Type40to42TimerRunsOut(e)) e->clearFlag(kFlagResting);
        return;
    }
    // A kind other than these three leaves the creature idling in state 0.
    const int32_t kind = recordAt(e, kKind);
    if (kind == kPatrol)
        e->requestState(kStatePatrol);
    else if (kind == kGuard)
        e->requestState(kStateGuard);
    else if (kind == kAmbush)
        e->requestState(kStateAmbush);
}

void Type40to42State2(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        // With combo 2 a type 41 plays 24 + 2 = 26.
        if (const TypeAnims* a = animsOf(e)) CreaturePlayOnce(e, a->hit + entityTable().attackCombo);
        if (!e->isFacingHero()) e->toggleFacing();
        e->stop();
    } else if (message == kMsgUpdate) {
        fallsOut(e);
        // State 0 then sees the hit as the previous state and starts the rest.
        if (EntityAnimOver(e)) e->requestState(kStateDefault);
    }
}

void Type40to42State3(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        // The stun time goes into the entity's own timer, not into the record's timer word that
        // the other states use.
        e->timer = kStunTime;
        e->stop();
    } else if (message == kMsgUpdate) {
        EntityStunTick(e);
    } else if (message == kMsgPaint) {
        EntityStunEffectDraw(e);
    }
}

void Type40to42State5(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        if (const TypeAnims* a = animsOf(e)) CreaturePlayOnce(e, a->setA);
        recordSet(e, kTimer, kAmbushWait);
        return;
    }
    // The timer is not loaded again after the wait, so from then on the sight test runs on each
    // update and the ambusher reacts as soon as the hero shows up.
    if (message != kMsgUpdate || fallsOut(e) || !Type40to42TimerRunsOut(e)) return;
    // A type-41 ambusher reacts after its wait whether it sees the hero or not.
    if (Type40to42HeroInSight(e) || e->type == 41) {
        Type40to42CloseAttackOr(e, Type40To42ReactionB);
    }
}

void Type40to42State6(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        startWalk(e);
        // A chase or a knock may have left the creature outside its range. It is turned at once,
        // and the direction is set again because the walk above used the old facing.
        if (Type40to42BeyondRangeEnd(e)) {
            e->toggleFacing();
            e->vx = e->facing == 1 ? -e->slopeVx : e->slopeVx;
            e->vy = e->facing == 1 ? -e->slopeVy : e->slopeVy;
        }
        return;
    }
    if (message != kMsgUpdate || fallsOut(e)) return;
    if (Type40to42HeroInSight(e)) {
        Type40to42CloseAttackOr(e, Type40To42ReactionA);
        return;
    }
    // A timer above 0 means the pause at an end of the range, and its end turns the creature
    // round. At 0 or below the creature is walking.
    if (recordAt(e, kTimer) > 0) {
        if (Type40to42TimerRunsOut(e)) {
            e->toggleFacing();
            startWalk(e);
        }
        return;
    }
    const int32_t rx = toPixels(e->x);
    // Here reaching the end is enough: with the right end at 100, x 100 stops a creature that
    // faces right. After the turn the other end is compared, so the stop doesn't repeat on the
    // spot.
    if ((e->facing == 1 && recordAt(e, kLeft) >= rx) || (e->facing == 0 && recordAt(e, kRight) <= rx)) {
        recordSet(e, kTimer, kEndPause);
        e->stop();
        Type40to42StartAnimSetA(e);
    }
}

void Type40to42State7(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        Type40to42StartAnimSetA(e);
        recordSet(e, kTimer, kGuardTurn);
        return;
    }
    if (message != kMsgUpdate || fallsOut(e)) return;
    if (Type40to42HeroInSight(e)) {
        Type40to42CloseAttackOr(e, Type40To42ReactionB);
        return;
    }
    // Loading the timer again makes the guard look the other way every 4 seconds for as long as no
    // hero is in sight.
    if (recordAt(e, kTimer) > 0 && Type40to42TimerRunsOut(e)) {
        e->toggleFacing();
        recordSet(e, kTimer, kGuardTurn);
    }
}

void Type40to42State8(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        e->stop();
        if (!e->isFacingHero()) e->toggleFacing();
        Type40to42StartAnimSetA(e);
        recordSet(e, kTimer, kCloseAttackTime);
        return;
    }
    if (message != kMsgUpdate) return;
    // The timer tells the two phases apart: 1 or more is the wind-up, below 1 the strike. At 16 ms
    // a frame, 1000 falls to 8 after 62 updates and to -8 on the 63rd, which starts the strike.
    if (recordAt(e, kTimer) >= 1) {
        const bool ran = Type40to42TimerRunsOut(e);
        // Tested before the strike, so a hero who steps out of reach cancels it even on the update
        // that ends the wind-up.
        if (e->pixelDistanceXToHero() > gameValues().creatureDistances.attackReach) {
            e->requestState(kStateDefault);
        } else if (ran) {
            const TypeAnims* a = animsOf(e);
            // Type 42 has -1 here and goes over to its sweeping fire instead.
            if (a && a->strike >= 0)
                CreaturePlayOnce(e, a->strike);
            else
                e->requestState(kStateSweep);
        }
        return;
    }
    strikeUpdate(e);
}

void Type40to42State13(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        CreaturePlayOnce(e, kFallOutAnim);
        e->clearFlag(kFlagOnGround);
        // The defeat is counted as the fall begins; state 4 leaves it out when it follows this
        // state.
        entityTable().hudDefeatCount += 1;
        e->vy = entityConstants().fallOutSpeed;
    } else if (message == kMsgUpdate) {
        // The fall ends below the map's bottom edge or on ground found on the way, and both lead
        // to the death state.
        if (toPixels(e->y) > PlayMapHeight() || e->hasFlag(kFlagOnGround)) e->requestState(kStateDead);
    }
}

void Type40to42State4(cEntity* e, int32_t message) {
    const TypeAnims* a = animsOf(e);
    if (message == kMsgEnter) {
        if (a) CreaturePlayOnce(e, a->death);
        e->stop();
        e->setFlag(kFlagFalls);
        // A fall-out was counted when it began.
        if (e->prevState != kStateFalling) entityTable().hudDefeatCount += 1;
        EntityDefeat(e);
    } else if (message == kMsgUpdate) {
        // The closing step waits for the death animation to finish.
        if (a && CreatureAnimDone(e, a->death)) EntityHitReaction(e, e);
    }
}

} // namespace kelvra
