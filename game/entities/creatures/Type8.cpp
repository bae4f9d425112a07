// Type 8: the record, the dispatch and paint, the phase timer, and the states that watch, hang a chain,
// take a hit, stun, catch and fall (the line states are in Type8Line.cpp).
#include "game/entities/creatures/Type8.h"

#include <cstdlib>
#include <iterator>

#include "game/entities/core/Entity.h"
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
#include "game/world/camera/CameraState.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

using creature::recordAt;
using creature::recordSet;
using creature::toPixels;
using namespace type8;

namespace {

// A creature that works with a chain is run by states picked from a table, and the sub-kind word
// of its record decides its sprite, start state and reactions. The chain is a level object whose
// index is kept in attachedObject, where -1 means none. States here shorten, lengthen or push it,
// and clear the index when it is destroyed. A hit leads to a stun that reels the chain in, and
// after it the creature hangs a new chain or goes back to watching. One sub-kind doesn't watch the
// hero at all and follows a phase timer instead.
constexpr int32_t kRecordLength = 21;
constexpr int32_t kHealthUnit = 20;
constexpr int32_t kPlayLayer = 3;
// Positions in the kStates table of Type8StateMessage; the two must be changed together.
constexpr int32_t kStateSwing = 6, kStateLine = 7, kStateHang = 10;
constexpr int32_t kHangAnim = 2;
// Both limits belong to the window, and they are compared with the angle after rounding.
constexpr int32_t kWatchAngleLow = 40, kWatchAngleHigh = 80;
// A frame of 16 ms shortens the chain by 512, so its pace doesn't depend on the frame rate. The
// stun and regrow steps below are amounts per update.
constexpr int32_t kRaisedShortenRate = 32; // per ms of frame time
constexpr int32_t kStunShorten = 1024;
constexpr int32_t kRegrowStep = 8192;
constexpr int32_t kChainPoints = 6, kChainAttachIndex = 2, kNominalLengthFactor = 5;
constexpr int32_t kKindRightOfAnchor = 2, kKindLeftOfAnchor = 3;
constexpr int32_t kCatchPlays = 2;
constexpr int32_t kFlashPalette = 1, kRaisedPalette = 2;
// The hand marker lives on sprite slot 1 for these sub-kinds, on slot 24 for the others.
constexpr int32_t kSpriteSlotA = 1, kSpriteSlotB = 24;

// The raised sub-kind has a second set of animations 8 places on; adding this base lets both sets
// share the same offsets.
int32_t base(const cEntity* e) {
    return recordAt(e, kAnimBase);
}
int32_t subKind(const cEntity* e) {
    return recordAt(e, kSubKind);
}
bool shows(const cEntity* e, int32_t anim) {
    return e->player && e->player->m_animation == anim;
}
bool hasChain(const cEntity* e) {
    return e->attachedObject != -1;
}

// May be called without a chain. The index is cleared at once so that hasChain can't answer for an
// object that is gone.
void destroyChain(cEntity* e) {
    if (hasChain(e)) LevelObjectDestroy(e->attachedObject);
    e->attachedObject = -1;
}

// Watching: the hero below within the watch distance, in the angle window that leans toward +x.
void watch(cEntity* e, const cEntity* hero) {
    const int32_t b = base(e);
    // The pull-back and reeled-in animations play to their end before the creature watches again,
    // so no new attack cuts them off.
    if (shows(e, b + kAnimPullBack) || shows(e, b + kAnimReeledIn)) {
        if (e->player->isAnimOver()) EntitySetAnimLoop(e, b + kAnimIdle);
        return;
    }
    // The difference is taken with its fraction and turned into pixels afterwards.
    const int32_t dx = toPixels(hero->x - e->x), dy = toPixels(hero->y - e->y);
    const int32_t dist = VectorLength(dx, dy);
    // Adding 128 before the shift rounds to the nearest unit: 39.5 counts as 40 and falls inside
    // the window.
    const int32_t angle = (VectorAngle(dx, dy) + 128) >> 8;
    if (std::abs(dist) > creatureValues().type8WatchDistance || angle < kWatchAngleLow ||
        angle > kWatchAngleHigh)
        return;
    // Other sub-kinds stay in the watching state even with the hero in the window.
    const int32_t sub = subKind(e);
    if (sub == 0 || sub == kSubKindTurret)
        e->requestState(kStateSwing);
    else if (sub == kSubKindThrower)
        e->requestState(kStateLine);
}

void state0Body(cEntity* e) {
    const cEntity* hero = entityTable().heroEntity;
    // Nothing happens without a living hero or while the camera roams freely, so the raised
    // sub-kind's chain isn't reeled in then either.
    if (!hero || hero->state == kStateDead || camera().debugFreeRoam) return;
    if (subKind(e) != kSubKindRaised) {
        watch(e, hero);
        return;
    }
    // The old chain must be gone before the next attack: it is reeled in over several updates, and
    // the down phase starts the line state only when none is left.
    if (hasChain(e)) {
        if (ChainShorten(e->attachedObject, zrlib().frameDelta * kRaisedShortenRate)) {
            destroyChain(e);
            EntitySetAnimLoop(e, base(e) + kAnimIdle);
        }
    } else if (recordAt(e, kPhase) == kPhaseDown) {
        e->requestState(kStateLine);
    }
}

// Pushes the free end of the chain away from the hero.
void pushChainEnd(cEntity* e) {
    const LevelObjectStatics& s = levelObjectState();
    if (!hasChain(e) || !s.levelObjects || !s.chainPoints) return;
    const int32_t last = (*s.levelObjects)[e->attachedObject + lobj::kLastPoint];
    // A negative index means that the chain has no last point to push.
    if (last < 0) return;
    IntArray& c = *s.chainPoints;
    const int32_t cell = (*s.levelObjects)[e->attachedObject + lobj::kGridCell];
    // Chain points are stored relative to their grid cell, and the cell's origin is in pixels.
    // Times 256 it matches the hero's x: origin 96 and a point at 2560 give 24576 + 2560 = 27136,
    // which is pixel 106.
    const int32_t endX = c[last + cpt::kX] + LevelObjectCellOriginX(cell) * 256;
    const int32_t push = entityConstants().chainHitPush;
    const cEntity* hero = entityTable().heroEntity;
    // The push is added to what is there, so hits in quick succession build up. A hero at pixel
    // 100 is left of an end at 106 and drives it to the right.
    c[last + cpt::kPushX] += hero && hero->x < endX ? push : -push;
}

void stunBody(cEntity* e) {
    int32_t t = recordAt(e, kTimer) - zrlib().frameDelta;
    recordSet(e, kTimer, t);
    if (t < 1) {
        // Ends the hero's protection that state 2 set when the hit landed.
        if (cEntity* hero = entityTable().heroEntity) hero->clearFlag(kFlagNotHit);
        e->requestState(subKind(e) == kSubKindRegrows ? kStateHang : kStateDefault);
    }
    // The chain gets shorter on each update of the stun, including the one that ends it. When it
    // is used up the held segment is dropped too, since it belonged to that chain.
    if (hasChain(e) && ChainShorten(e->attachedObject, kStunShorten)) {
        destroyChain(e);
        e->heldSegment = -1;
        if (subKind(e) == kSubKindRegrows) EntitySetAnimLoop(e, base(e) + kAnimChainLost);
    }
}

void hangBody(cEntity* e) {
    // The chain is hung when the animation reaches its last frame. Attaching can fail, which is
    // why the chain is tested again below; the next update on that frame tries once more.
    if (CreatureOnLastFrame(e) && !hasChain(e)) Type8ChainAttach(e);
    if (!hasChain(e)) return;
    // The regrowing sub-kind starts with points on top of each other and is let out step by step,
    // while sub-kind 2 hangs at full spacing and is kept swinging.
    if (subKind(e) == kSubKindRegrows)
        ChainLengthen(e->attachedObject, kRegrowStep);
    else if (subKind(e) == 2)
        LevelObjectChainEnds(e->attachedObject, entityConstants().chainSwingPump);
}

} // namespace

int32_t Type8RecordInit(cEntity* e, ByteArray* data, int32_t offset) {
    e->resetState();
    e->x = e->prevX = le16At(data, offset + 3) << 8;
    e->y = e->prevY = le16At(data, offset + 5) << 8;
    e->vx = e->vy = 0;
    const int32_t sub = s8At(data, offset + kAnimReeledIn);
    e->sprite = levelSprite(sub == 0 || sub == kSubKindTurret || sub == kSubKindRegrows ? kSpriteSlotA
                                                                                        : kSpriteSlotB);
    // Sub-kinds with a hanging chain begin by hanging it and the turret begins in its attack
    // state; the others watch first.
    e->requestState(sub == 2 || sub == kSubKindRegrows ? kStateHang
                    : sub == kSubKindTurret            ? kStateSwing
                                                       : kStateDefault);
    e->player = newObject<ZRLibPlayer>();
    if (e->player) e->player->init(e->sprite, 0, 0);
    e->recordParam = -1;
    e->params = newIntArray(kWords);
    if (e->params) {
        IntArray& w = *e->params;
        w[kSubKind] = sub;
        w[kAnimBase] = sub == kSubKindRaised ? 8 : 0;
        w[kPeriodA] = le16At(data, offset + 8);
        w[kPeriodB] = le16At(data, offset + 14);
        w[kDelay] = le16At(data, offset + 10);
        // The record gives the spacing in fifths of a tile: 10 with a tile of 20 is 10 * 20 / 5 =
        // 40. Multiplying first keeps the fifths from being lost.
        w[kSpacing] = le16At(data, offset + 12) * EntityTileSize() / 5;
        w[kTimer] = 0;
        if (sub == kSubKindRaised) {
            w[kPhase] = kPhaseUp;
            // The delay is added to the first period alone. Type8PhaseTimer later loads the plain
            // periods, so the delay shifts creatures against each other without changing their
            // rhythm.
            w[kTimer] = (w[kPeriodB] + w[kDelay]) * kTimeUnit;
        } else if (sub == kSubKindTurret) {
            w[kTimer] = (w[kPeriodA] + w[kDelay]) * kTimeUnit;
        }
        w[kShotAngle] = le16At(data, offset + 16);
        w[kShotSpeed] = le16At(data, offset + 18);
        w[kShotValue] = s8At(data, offset + 20);
    }
    e->health = e->startHealth = CreatureHealthFactor() * kHealthUnit;
    EntityLayerSet(e, kPlayLayer);
    return kRecordLength;
}

void Type8StateMessage(cEntity* e, int32_t state, int32_t message) {
    using Handler = void (*)(cEntity*, int32_t);
    // The state number is the index. State 1 has no handler, and numbers outside 0 to 10 are
    // ignored.
    static constexpr Handler kStates[] = {Type8State0, nullptr,     Type8State2, Type8State3,
                                          Type8State4, Type8State5, Type8State6, Type8State7,
                                          Type8State8, Type8State9, Type8State10};
    if (state >= 0 && state < int32_t(std::size(kStates)) && kStates[state]) kStates[state](e, message);
}

void Type8PhaseTimer(cEntity* e) {
    // Other sub-kinds use the timer word for their states, so it must not be counted down here for
    // them.
    if (subKind(e) != kSubKindRaised) return;
    const int32_t t = recordAt(e, kTimer) - zrlib().frameDelta;
    recordSet(e, kTimer, t);
    if (t >= 1) return;
    const int32_t phase = recordAt(e, kPhase) == kPhaseUp ? kPhaseDown : kPhaseUp;
    recordSet(e, kPhase, phase);
    // The phase value is also the index of the record word that holds its length. The overrun is
    // carried into the new phase: at -6 a period of 2000 becomes 1994, so late frames don't add
    // up.
    recordSet(e, kTimer, t + recordAt(e, phase) * kTimeUnit);
}

void Type8Draw(cEntity* e) {
    const int32_t sub = subKind(e);
    // Set on each draw, because another creature or the last frame may have left a different
    // palette.
    CreatureSetPalette(e, sub == kSubKindRaised ? kRaisedPalette : 0);
    // The flash lasts for the first frame of the chain-lost animation, and just while the creature
    // is in its hit state.
    if (sub == kSubKindRegrows && e->state == kStateHit && shows(e, base(e) + kAnimChainLost) &&
        e->player->m_aframe == 0)
        CreatureSetPalette(e, kFlashPalette);
    CreaturePlaceOnScreen(e);
    EntityDraw(e);
    if (sub == kSubKindRegrows) CreatureSetPalette(e, 0);
    // Sent after the drawing, so what a state paints lies over the creature.
    EntityStateMessage(e, kMsgPaint);
}

void Type8ChainAttach(cEntity* e) {
    int32_t ax = 0, ay = 0;
    const cEntity* hero = entityTable().heroEntity;
    // The marker is the point the chain hangs from; without one in this frame no chain is made.
    if (!CreatureFirstMarker(e, &ax, &ay)) return;
    const int32_t kind = hero && hero->x < e->x ? kKindRightOfAnchor : kKindLeftOfAnchor;
    // Spacing 0 puts the points of a regrowing chain in one place, and hangBody lengthens it from
    // there.
    const int32_t spacing = subKind(e) == kSubKindRegrows ? 0 : recordAt(e, kSpacing);
    const int32_t object =
        LevelObjectCreate(kind, ax, ay, kChainPoints, spacing, 0, 0, 0, kChainAttachIndex, 0);
    if (object == -1) return;
    // The length is set from the record's spacing even for a chain that starts at 0. Six points
    // have five gaps, so a spacing of 40 gives 200. The value is stored as 16 bits, so a spacing
    // above 6553 would not fit.
    e->attachedObject = object;
    (*levelObjectState().levelObjects)[object + lobj::kLength] =
        static_cast<int16_t>(recordAt(e, kSpacing) * kNominalLengthFactor);
}

void Type8State0(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        // An animation that still belongs to a chain or to the pull-back is left running; the
        // watch code sets the idle loop when the pull-back is over.
        if (!hasChain(e) && !shows(e, base(e) + kAnimPullBack)) EntitySetAnimLoop(e, base(e) + kAnimIdle);
    } else if (message == kMsgUpdate) {
        state0Body(e);
    }
}

void Type8State2(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        CreaturePlayOnce(e, base(e) + kAnimHit);
        pushChainEnd(e);
        // Health is filled up again on entering this state, so a hit that leads here stuns the
        // creature and doesn't wear it down.
        e->health = e->startHealth;
        // Hero and creature can't be hit until the stun is over: the hero's flag is cleared when
        // the stun timer runs out, the creature's when state 3 is left.
        if (cEntity* hero = entityTable().heroEntity) hero->setFlag(kFlagNotHit);
        e->setFlag(kFlagNotHit);
    } else if (message == kMsgUpdate && e->player) {
        // Hit again out of a stun, the creature skips to the last frame and so returns to the stun
        // at once. With 6 frames that is frame 5.
        if (e->prevState == kStateStunned) AnimPlayerSetFrame(e->player, e->player->getAFrameCount() - 1);
        if (CreatureOnLastFrame(e)) e->requestState(kStateStunned);
    }
}

void Type8State3(cEntity* e, int32_t message) {
    if (message == kMsgEnter)
        recordSet(e, kTimer, entityConstants().creatureStunTime);
    else if (message == kMsgUpdate)
        stunBody(e);
    else if (message == kMsgLeave)
        e->clearFlag(kFlagNotHit);
}

void Type8State4(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        // The defeat animation is started before EntityDefeat is told.
        CreaturePlayOnce(e, base(e) + kAnimDefeat);
        EntityDefeat(e);
    } else if (message == kMsgUpdate) {
        EntityHitReaction(e, e);
    }
}

void Type8State5(cEntity* e, int32_t message) {
    if (message == kMsgEnter)
        CreaturePlayOnce(e, base(e) + kAnimHit);
    else if (message == kMsgUpdate)
        EntityIdleOnAnimEnd4(e);
}

void Type8State9(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        // The catch animation plays twice, and the hero is defeated when it has ended.
        if (e->player) AnimPlayerSetAnim(e->player, base(e) + kAnimCatch, kCatchPlays);
        if (cEntity* hero = entityTable().heroEntity) {
            if (hero->player) {
                // The hero's player is taken off its animation and he lets go of the chain, so
                // that he no longer acts by himself during the catch.
                hero->player->m_animation = -1;
                hero->player->m_loops = 0;
            }
            hero->heldSegment = -1;
            hero->setFlag(kFlagAnimOnly);
        }
    } else if (message == kMsgUpdate) {
        e->defeatHeroOnAnimEnd();
    }
}

void Type8State10(cEntity* e, int32_t message) {
    if (message == kMsgEnter) {
        CreaturePlayOnce(e, kHangAnim);
        // Without a chain index, hangBody hangs a new one at the end of the animation started
        // above.
        e->attachedObject = -1;
        // A hero still protected from the last hit can be hit again from here on.
        if (cEntity* hero = entityTable().heroEntity) hero->clearFlag(kFlagNotHit);
    } else if (message == kMsgUpdate) {
        hangBody(e);
    }
}

} // namespace kelvra
