// State 19: the hero holds a chain point of its own (the grip) in a level object's chain. Its position
// follows the grip and its weight pulls on it; the keys climb, slide, swing, move hand over hand, let go
// or jump off, by the object's kind (0 and 4 ropes, 1 a horizontal rope, 9 snapped, 10 a climbable, 13 a
// line). Whenever the update leaves 19 at once (apply now), nothing more of it runs.
#include <cstdint>
#include <cstdlib>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityHeld.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroChain.h"
#include "game/entities/hero/HeroChainPoints.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/levels/LevelsState.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/features/FeatureTables.h"
#include "game/world/map/PlayMap.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

using namespace heroChain;

namespace {

constexpr int32_t kKeyUp = 1, kKeyDown = 2, kKeyLeft = 3, kKeyRight = 4, kKeyFire = 5, kKeyUpLeft = 7,
                  kKeyUp2 = 8, kKeyUpRight = 9, kKeyLeft2 = 10, kKeyFire2 = 11, kKeyRight2 = 12,
                  kKeyDown2 = 14;
constexpr int32_t kStateStand = 0, kStateJump = 7, kStateFall = 10, kStateLedge = 12, kStateRope = 20;
constexpr int32_t kFlagLedge = 9, kFlagAutoSlide = 23;
constexpr int32_t kAnimJump = 15, kAnimFall = 29, kAnimHand = 37, kAnimHandMove = 38, kAnimSwing = 39,
                  kAnimGrab = 41, kAnimClimbable = 44, kAnimClimb = 157;
constexpr int32_t kRopeKind = 0, kBarKind = 1, kHookKind = 4, kSnappedKind = 9, kClimbableKind = 10,
                  kZipKind = 13;
// Time in ms a chain of kind 6 or 7 must be held before the update starts checking its end. The
// count restarts with each entry into state 19.
constexpr int32_t kSnapHoldMs = 200;
// The auto slide stops this far (percent of the chain's length) from the first point.
constexpr int32_t kAutoSlideStop = 85;
// Letting go moves the hero's position from the hands to the feet.
int32_t handsToFeet() {
    // The drop is in whole pixels, while positions carry 8 fraction bits, hence the shift.
    return gameValues().heroScale.chainDrop << 8;
}

bool pressed(int32_t k) {
    return ZRLib::isKeyPressed(k) != 0;
}
bool held(int32_t k) {
    return ZRLib::isKeyHeld(k) != 0;
}
bool upHeld() {
    return held(kKeyUp) || held(kKeyUp2);
}
bool downHeld() {
    return held(kKeyDown) || held(kKeyDown2);
}
bool downPressed() {
    return pressed(kKeyDown2) || pressed(kKeyDown);
}
// Without a player the result is -1, which matches none of the animation constants, so callers
// need no null check of their own.
int32_t animationOf(const cEntity* hero) {
    return hero->player ? hero->player->m_animation : -1;
}
// Rounds to the nearest whole pixel instead of cutting the fraction off: 383 gives 1, 384 gives 2.
int32_t pixel(int32_t v) {
    return (v + 128) >> 8;
}
bool swingingKind(int32_t kind) {
    return kind == kRopeKind || kind == kHookKind;
}

// Lets go into the fall at once.
void dropNow(cEntity* hero) {
    // vx and vy are left alone, so a caller that wants a throw sets them first, as the snapped
    // kind does. The state has already changed when this returns, so the caller must end its
    // update.
    hero->clearFlag(kFlagOnGround);
    hero->clearFlag(kFlagFrozen);
    HeroPlayLooping(hero, kAnimFall);
    hero->requestState(kStateFall);
    HeroApplyNow(hero);
}

void startEnterEmitter(int32_t o, int32_t kind) {
    const int32_t f = ob(o, lobj::kFirstPoint);
    if (!pointOk(f)) return;
    using namespace emitter;
    if (kind == kHookKind)
        HeroEmitterBurst(pixelX(o, f), pixelY(o, f),
                         {{kState, kOneBatch | kTimed},
                          {kCapacity, 20},
                          {kMinPerUpdate, 12},
                          {kMaxPerUpdate, 20},
                          {kAngle, 64},
                          {kSpeed, 80},
                          {kSpeedSpread, 10},
                          {kColourStart, 0x85F9E8},
                          {kColourEnd, 0x01EBF4},
                          {kSizeStart, 4},
                          {kSizeEnd, 1},
                          {kLife, 600}});
    else
        HeroEmitterBurst(pixelX(o, f), pixelY(o, f),
                         {{kState, kOneBatch},
                          {kCapacity, 4},
                          {kMinPerUpdate, 4},
                          {kMaxPerUpdate, 4},
                          {kParticleAnim, 1},
                          {kAngle, 64},
                          {kAngleSpread, 32},
                          {kSpeed, 30},
                          {kSpeedSpread, 5}});
}

// The hook rope fastened while the hero was in the air: a kick toward the facing, only inside the angle
// window seen from the anchor. True when the kick was given (the body then runs once).
bool anchorKick(cEntity* hero) {
    // A false return also makes state19Enter stop without running the body, so the hero then hangs
    // with no kick until the next update.
    const HeroStatics& s = heroStatics();
    const ShortArray* anchors = effectState().anchorPoints;
    const int32_t a = s.heroAnchor;
    // The anchor is an offset into a flat array of shorts. Seven shorts from it must fit, though
    // just numbers 3 and 4, the anchor's position in pixels, are read here.
    if (!anchors || a < 0 || a + 7 > anchors->length()) return false;
    const int32_t angle =
        (VectorAngle(pixel(hero->x) - (*anchors)[a + 3], pixel(hero->y) - (*anchors)[a + 4]) + 128) >> 8;
    const int32_t kick = entityConstants().heroState19ValueF;
    int32_t push = 0;
    // The two windows overlap. An angle of 64 gives a kick on either side, 20 is refused for side
    // 1 but accepted for side 0, and 110 the other way round.
    if (s.swingSide == 1) {
        if (angle < 32 || angle > 128) return false;
        push = -kick;
    } else {
        if (angle > 96) return false;
        push = kick;
    }
    HeroGripPush(hero, push, 0);
    return true;
}

// Takes over the grip: the hero's speed goes into the chain, its position snaps to the grip, and
// the extras for each kind follow. A hook rope fastened from state 20 can run a whole update from
// in here, so the state may already have changed on return.
void state19Enter(cEntity* hero) {
    HeroStatics& s = heroStatics();
    features().currentAttachZone = -1;
    s.swingLastAngle = -1;
    s.heroBounceTime = s.heroBounceCount = 0;
    // Restarted here so that the hold time of kinds 6 and 7 counts from this grab and not from an
    // earlier one.
    s.chainHoldTime = 0;
    const int32_t o = HeroGripObject(hero);
    if (o == -1) {
        // Nothing to hold: the hero lets go.
        HeroPlayLooping(hero, kAnimFall);
        // The request stays pending here, unlike in dropNow. The camera, flags and grip are not
        // touched on this path.
        hero->requestState(kStateFall);
        return;
    }
    const int32_t g = hero->heldSegment;
    const int32_t kind = kindOf(o);
    // A camera whose left bound is set keeps its current mode.
    if (camera().cameraBoundsLeft == -1) {
        if (kind == kZipKind)
            CameraSetMode(9, 0, 2, 1);
        else
            CameraSetMode(3, 0, 1, 1);
    }
    hero->setFlag(kFlagFrozen);
    hero->clearFlag(kFlagOnGround);
    if (kind == kBarKind)
        HeroPlayLooping(hero, kAnimHand);
    else
        HeroPlayOnce(hero, kAnimGrab);
    // The grip must get the velocity before it is zeroed below, or the chain would not swing from
    // the hero's momentum.
    push(g, hero->vx, hero->vy);
    // The swing starts on the side the hero faces. anchorKick and the climbing and jumping code
    // read this side rather than the facing, except on the horizontal rope.
    s.swingSide = hero->facing;
    hero->vx = hero->vy = 0;
    hero->x = worldX(o, g);
    hero->y = worldY(o, g);
    if (swingingKind(kind)) {
        hero->setFlag(kFlagAutoSlide);
        startEnterEmitter(o, kind);
    }
    // The state before the rope throw decides this path. Both outcomes return, so the line setup
    // below is skipped for a freshly fastened hook rope.
    const int32_t origin = s.actionKeyState;
    if (hero->prevState == kStateRope && (origin == 7 || origin == 9 || origin == 10) && s.heroAnchor != -1) {
        if (!anchorKick(hero)) return;
        HeroState19Body(hero);
        return;
    }
    if (kind == kZipKind) {
        const int32_t f = ob(o, lobj::kFirstPoint), l = ob(o, lobj::kLastPoint);
        // The ride runs from the first point to the last, so the hero faces that way: first x 100
        // and last x 300 give 0 (right). Equal x, or an end that is not valid, gives 1.
        hero->facing = pointOk(f) && pointOk(l) && pt(f, cpt::kX) < pt(l, cpt::kX) ? 0 : 1;
        hero->syncPlayerFlip();
        const EntityConstants& c = entityConstants();
        hero->slopeVx = valueClamp(hero->vx, c.heroState19SlopeMin, c.heroState19SlopeMax);
    }
}

// The cell one column ahead of the box at its top row is a ledge (code 24): the hero reaches it.
bool ledgeAhead(cEntity* hero) {
    if (!EntityTileProbe(hero)) return false;
    hero->setFlag(kFlagLedge);
    hero->clearFlag(kFlagOnGround);
    // The hero is moved a full tile toward the ledge and the wall stop then settles it. With 16
    // pixel tiles the step is 16 << 8 = 4096.
    const int32_t step = EntityTileSize() << 8;
    if (hero->facing == 1) {
        hero->x -= step;
        EntityWallStopLeft(hero);
    } else {
        hero->x += step;
        EntityWallStopRight(hero);
    }
    // Keeps the tile-wide shift from counting as movement, since speed is elsewhere derived from x
    // - prevX.
    hero->prevX = hero->x;
    hero->requestState(kStateLedge);
    return true;
}

// Kinds 0, 4 and 10; false when the update ends here.
bool climbAndSwing(cEntity* hero, int32_t o, int32_t kind) {
    const EntityConstants& c = entityConstants();
    HeroStatics& s = heroStatics();
    if (unholdable(o)) {
        HeroPlayLooping(hero, kAnimFall);
        hero->requestState(kStateFall);
        HeroApplyNow(hero);
        return false;
    }
    bool atEnd = false;
    if (upHeld()) {
        hero->clearFlag(kFlagOnGround);
        hero->clearFlag(kFlagAutoSlide);
        HeroGripStepBack(hero, kind == kClimbableKind ? c.heroState19ValueC : c.heroState19ValueB);
        if (kind == kClimbableKind) shakeHeldSegment(hero);
        HeroPlayLooping(hero, kAnimClimb);
    } else if (downHeld()) {
        if (kind == kClimbableKind && hero->hasFlag(kFlagOnGround)) {
            // The feet go to the bottom of the box here, which is why state19Leave adds no
            // hand-to-foot drop when a climbable is left for standing.
            hero->y = hero->prevY = hero->boxBottom << 8;
            HeroPlayLooping(hero, levels().play.heroBaseAnim);
            hero->requestState(kStateStand);
            return false;
        }
        hero->clearFlag(kFlagOnGround);
        hero->clearFlag(kFlagAutoSlide);
        HeroGripStepForward(hero, c.heroState19ValueD);
        if (kind == kClimbableKind) shakeHeldSegment(hero);
        if (kind == kHookKind && heldAtLastEndClear(hero)) {
            // Letting go at the end of a hook rope takes a new press of down. A key still held
            // from the slide just keeps the hero at the end.
            if (downPressed()) {
                dropNow(hero);
                return false;
            }
            atEnd = true;
        }
    }
    if (!atEnd && kind == kClimbableKind && !upHeld()) HeroPlayOnce(hero, kAnimClimbable);
    // A reference to the shared handle, so writing -1 clears it for state19Leave too and the
    // emitter is not released twice.
    int32_t& slide = effectState().heroEmitter;
    if (slide != -1 && !downHeld()) {
        EmitterRelease(slide);
        slide = -1;
    }
    if (!swingingKind(kind)) return true;
    // A rope that hardly moves may be pushed either way, which is how a swing starts. Once it
    // moves, just the key matching swingSide adds push, left for 1 and right for 0, and the
    // opposite key does nothing.
    const bool still = std::abs(s.swingLastDelta) < 2;
    if ((s.swingSide == 1 || still) && (held(kKeyLeft) || held(kKeyLeft2))) {
        pushHeldSegment(hero, -c.heroState19Push);
        return true;
    }
    if ((s.swingSide == 0 || still) && (held(kKeyRight) || held(kKeyRight2)))
        pushHeldSegment(hero, c.heroState19Push);
    return true;
}

// Turns the grip's motion into a jump. All reads and pushes of chain points must come before
// HeroApplyNow, because leaving the state frees the grip.
void jumpOff(cEntity* hero, int32_t o, int32_t kind) {
    const EntityConstants& c = entityConstants();
    HeroStatics& s = heroStatics();
    const int32_t g = hero->heldSegment;
    // A point's speed is its position minus its old position, so this is how far the grip moved in
    // the last chain step.
    const int32_t dx = pt(g, cpt::kX) - pt(g, cpt::kOldX), dy = pt(g, cpt::kY) - pt(g, cpt::kOldY);
    const int32_t dir = kind == kBarKind ? hero->facing : s.swingSide;
    const int32_t base = c.heroState19Speed;
    // The swing adds to the jump along its direction. With dx 40 and a base of 512, fast is 832:
    // swinging right, up-right gives 832, but up-left, against the swing, just -512.
    const int32_t fast = 8 * std::abs(dx) + base;
    if (pressed(kKeyFire2) || pressed(kKeyFire))
        hero->vx = dir == 1 ? -fast : fast;
    else if (pressed(kKeyUpRight))
        hero->vx = dir == 0 ? fast : base;
    else
        hero->vx = dir == 1 ? -fast : -base;
    // On a line the key does not choose the direction: the ride speed plus the base, toward the
    // facing, replaces the value from above.
    if (kind == kZipKind) {
        hero->vx = hero->facing == 1 ? -hero->slopeVx : hero->slopeVx;
        hero->vx += hero->vx < 0 ? -base : base;
    }
    // y grows downward, so a grip on its way up (negative dy) makes the jump stronger and one on
    // its way down weakens it.
    hero->vy = c.heroRiseVelocityLimit + 8 * dy;
    HeroPlayOnce(hero, kAnimJump);
    hero->clearFlag(kFlagOnGround);
    hero->clearFlag(kFlagFrozen);
    hero->requestState(kStateJump);
    if (const int32_t f = ob(o, lobj::kFirstPoint); pointOk(f)) {
        s.heroRopeDX = (pt(f, cpt::kX) - pt(g, cpt::kX) + 128) >> 8;
        s.heroRopeDY = (pt(f, cpt::kY) - pt(g, cpt::kY) + 128) >> 8;
    }
    if (kind == kClimbableKind) {
        // The points on both sides of the grip are pushed against the jump at twice its speed, so
        // the climbable recoils.
        push(pt(g, cpt::kPrev), -2 * hero->vx, 0);
        push(pt(g, cpt::kNext), -2 * hero->vx, 0);
    }
    HeroApplyNow(hero);
}

void state19Paint(cEntity* hero) {
    if (animationOf(hero) == kAnimSwing) HeroAfterImagesDraw(hero);
    const HeroStatics& s = heroStatics();
    const int32_t o = HeroGripObject(hero);
    ZRLibPlayer* hook = s.heroExtraAnim;
    // The hook is drawn just while an anchor is set, and at the chain's first point, not at the
    // hero.
    if (s.heroAnchor == -1 || o == -1 || !hook) return;
    const int32_t f = ob(o, lobj::kFirstPoint);
    if (!pointOk(f)) return;
    hook->m_x = pixelX(o, f) - PlayMapViewX();
    hook->m_y = pixelY(o, f) - TileLayerOrigin(kEntityPlayLayer);
    // The hook's animation advances during painting, so it does not move on in updates that are
    // not painted.
    hook->update(zrlib().frameDelta);
    PlayerRender(hook);
}

void state19Leave(cEntity* hero) {
    HeroStatics& s = heroStatics();
    int32_t& slide = effectState().heroEmitter;
    if (slide != -1) {
        EmitterRelease(slide);
        slide = -1;
    }
    hero->clearFlag(kFlagAutoSlide);
    const int32_t o = HeroGripObject(hero);
    if (s.heroAnchor != -1) {
        // The hook rope goes, the hero's point with it.
        s.heroAnchor = -1;
        if (o != -1) LevelObjectDestroy(o);
        // Cleared by hand instead of through HeroGripFree, which must not free a point that went
        // with its chain.
        hero->heldSegment = -1;
        hero->y += handsToFeet();
        return;
    }
    const int32_t next = hero->requestedState;
    const bool onClimbable = kindOf(o) == kClimbableKind;
    // Climbing onto the rope keeps the grip. state0Enter needs both heldSegment and heldObject to
    // put the hero on the object, and the standing hero then rides that same point.
    if (next == kStateStand && !onClimbable) return;
    if (next == kStateJump || next == kStateFall || next == kStateLedge || next == kStateStand) {
        HeroGripFree(hero);
        hero->onLevelObject = 0;
        // The object is remembered after the grip is gone. Next states outside this group just
        // free the grip and keep heldObject and y as they are.
        hero->heldObject = o;
        if (next != kStateStand) hero->y += handsToFeet();
        return;
    }
    HeroGripFree(hero);
}

} // namespace

// Switches state within the current update instead of leaving the request pending. The state, grip
// and position may all differ afterwards, so callers return straight away.
void HeroApplyNow(cEntity* hero) {
    hero->applyPendingState();
    EntityStateEnterByType(hero);
}

void HeroState19Body(cEntity* hero) {
    if (!hero) return;
    const int32_t o = HeroGripObject(hero);
    if (o == -1) {
        dropNow(hero);
        return;
    }
    // Tested before the hero follows the grip, so a ledge within reach wins over whatever the
    // chain or keys would do.
    if (ledgeAhead(hero)) return;
    const EntityConstants& c = entityConstants();
    HeroStatics& s = heroStatics();
    // The height before following the grip, kept because HeroChainEndCheck needs it after the hero
    // has moved.
    const int32_t y0 = hero->y;
    HeroFollowHeldPoint(hero);
    if (LevelObjectKindIs6or7(o)) {
        // At 16 ms a frame the check starts on the 13th update: 12 give 192 ms, 13 give 208.
        s.chainHoldTime += zrlib().frameDelta;
        if (s.chainHoldTime >= kSnapHoldMs && HeroChainEndCheck(hero, y0)) return;
    }
    const int32_t kind = kindOf(o);
    if (kind == kSnappedKind) {
        // The throw comes from the last sideways movement, directed by the facing. A hero that did
        // not move keeps the vx it had.
        if (hero->x != hero->prevX) {
            const int32_t v = 8 * std::abs(hero->x - hero->prevX) + c.heroState19ValueA / 2;
            hero->vx = hero->facing == 1 ? -v : v;
        }
        ChainCut(o, ob(o, lobj::kAttachPoint));
        dropNow(hero);
        return;
    }
    if (kind == kZipKind) {
        // Without this the automatic slide further down would add a second step to the ride in the
        // same update.
        hero->clearFlag(kFlagAutoSlide);
        // The step is added once per update and not scaled by the frame time. The maximum caps the
        // ride speed.
        hero->slopeVx = std::min(hero->slopeVx + c.heroState19SlopeStep, c.heroState19SlopeMax);
        HeroGripPush(hero, 0, c.gravity / 4);
        HeroGripStepForward(hero, hero->slopeVx);
        if (!heldAtLastEndClear(hero) && !downPressed()) {
            // During the ride vx is a plain magnitude along the chain. It gets its left or right
            // sign from the facing when the hero comes off.
            hero->vx = hero->slopeVx;
        } else {
            if (downPressed()) hero->y += handsToFeet();
            hero->requestState(kStateFall);
            hero->clearFlag(kFlagOnGround);
            hero->clearFlag(kFlagFrozen);
            hero->vx = hero->facing == 1 ? -hero->slopeVx : hero->slopeVx;
            hero->vy = hero->facing == 1 ? -hero->slopeVy : hero->slopeVy;
            HeroPlayLooping(hero, kAnimFall);
            HeroApplyNow(hero);
            return;
        }
    } else if (kind == kBarKind) {
        HeroGripPush(hero, 0, c.gravity / 8);
        // Held is enough here, so the ground states reset the keys before requesting state 19.
        // Otherwise the down press that lowered the hero under the rope would drop it at once.
        if (downHeld()) {
            dropNow(hero);
            return;
        }
        // This request stays pending and the grip is kept, so the hand movement and jump checks
        // below still run in this update.
        if (upHeld()) hero->requestState(kStateStand);
        if (animationOf(hero) != kAnimFall) {
            if (held(kKeyLeft) || held(kKeyLeft2)) {
                HeroPlayLooping(hero, kAnimHandMove);
                HeroMoveAlongChain(hero, -c.heroWalkSpeed);
            } else if (held(kKeyRight) || held(kKeyRight2)) {
                HeroPlayLooping(hero, kAnimHandMove);
                HeroMoveAlongChain(hero, c.heroWalkSpeed);
            } else {
                HeroPlayLooping(hero, kAnimHand);
            }
        }
    } else if (kind == kRopeKind || kind == kHookKind || kind == kClimbableKind) {
        if (!climbAndSwing(hero, o, kind)) return;
    }
    // A move along the chain may have let go: nothing more then.
    if (hero->state != 19 || HeroGripObject(hero) == -1) return;
    if (pressed(kKeyUpRight) || pressed(kKeyUpLeft) || pressed(kKeyFire2) || pressed(kKeyFire)) {
        jumpOff(hero, o, kind);
        return;
    }
    if (hero->hasFlag(kFlagAutoSlide)) {
        const int32_t f = ob(o, lobj::kFirstPoint);
        // At least 1, so a chain whose points all coincide does not divide by zero.
        const int32_t total = std::max(1, ChainLengthBetween(f, ob(o, lobj::kLastPoint)));
        const int32_t part = ChainLengthBetween(f, hero->heldSegment);
        // The product is taken in 64 bits so a long chain cannot overflow it. With a total of 200,
        // a part of 170 is 85 percent and still steps, while 172 is 86 and ends the slide.
        if (int64_t{part} * 100 / total <= kAutoSlideStop || kind == kZipKind)
            HeroGripStepForward(hero, c.heroState19ValueE);
        else
            hero->clearFlag(kFlagAutoSlide);
    }
    // Skipped while climbing up, because the pose would replace the climbing animation set earlier
    // in this update.
    if (swingingKind(kind) && !upHeld()) HeroSegmentPose(hero);
    // Sideways shaking of the climbable is thus not taken for movement by the hero.
    if (kind == kClimbableKind) hero->prevX = hero->x;
}

void HeroState19(cEntity* hero, int32_t message) {
    if (!hero) return;
    switch (message) {
    case kMsgEnter:
        state19Enter(hero);
        break;
    case kMsgUpdate:
        HeroState19Body(hero);
        break;
    case kMsgPaint:
        state19Paint(hero);
        break;
    case kMsgLeave:
        state19Leave(hero);
        break;
    default:
        break;
    }
}

} // namespace kelvra
