// The hero on a line and at a rope end: a creature catches it on its line (47, its grip appended to the
// line's chain), and in 45 it pulls the rope end its hook took round the rope's anchor, filling a meter
// with quick presses of the pull key.
#include <cstdint>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityContacts.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroChain.h"
#include "game/entities/hero/HeroChainPoints.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/levels/script/WorldAnims.h"
#include "game/world/camera/Camera.h"
#include "game/world/camera/CameraState.h"
#include "game/world/map/PlayMap.h"
#include "game/world/objects/ChainSegmentDraw.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "gamelib/tile/TileLayers.h"

namespace kelvra {

using namespace heroChain;

namespace {

// Runs two hero states by message. catchHeroOnLine appends a grip point to a creature's line,
// keeps it in heldSegment and forces state 47; there an update hands the hero's velocity to the
// grip and takes the hero's position back from it, until enough key presses lead to state 10.
// State 45 works on ropePoint from the hero statics: presses fill a meter, and above a set level
// they turn that point about the rope's first point until a limit leads to state 21. Both states
// find their chain through a point index, so it must be set before entry; leaving gives it up.
constexpr int32_t kKeyLeft = 3, kKeyRight = 4, kKeyFire = 5, kKeyLeft2 = 10, kKeyFire2 = 11, kKeyRight2 = 12;
constexpr int32_t kStateFall = 10, kStateRetract = 21, kStateCaught = 47;

constexpr int32_t kAnimFall = 29, kAnimCaught = 145;
constexpr int32_t kCaughtMark = 16, kPullMarkRight = 34, kPullMarkLeft = 31;
constexpr int32_t kPointFlags = 2;
// The pull meter: a press adds this, up to the maximum; slower presses than the window add nothing once
// the meter reaches the floor; the rope end turns while the meter is above the turn level.
constexpr int32_t kPullStep = 5, kPullMax = 100, kPullWindowMs = 300, kPullFloor = 20, kPullTurn = 50;
// Presses to break free of a line.
constexpr int32_t kBreakFreePresses = 2;

bool pressed(int32_t k) {
    return ZRLib::isKeyPressed(k) != 0;
}
// Positions carry 8 fraction bits; adding 128 before the shift rounds to the nearest pixel. 384
// (1.5 pixels) gives 2, 383 gives 1 and -128 gives 0.
int32_t pixel(int32_t v) {
    return (v + 128) >> 8;
}
int32_t markX(const cEntity* hero, int32_t dx) {
    return pixel(hero->x) - PlayMapViewX() + dx;
}
int32_t markY(const cEntity* hero, int32_t dy) {
    return pixel(hero->y) - TileLayerOrigin(kEntityPlayLayer) + dy;
}
// Word 1 counts the presses to break free, so an array too short to hold it is treated as none. A
// hero without it can still be caught, but its key presses are not counted.
IntArray* params(cEntity* hero) {
    return hero->params && hero->params->length() > 1 ? hero->params : nullptr;
}

// ---- 47 ----

void state47Enter(cEntity* hero) {
    hero->vx = hero->vy = 0;
    HeroPlayOnce(hero, kAnimCaught);
    hero->clearFlag(kFlagOnGround);
    hero->clearFlag(kFlagFalls);
    hero->setFlag(kFlagFrozen);
    if (camera().cameraBoundsLeft == -1) CameraSetMode(0, 0, 1, 5);
    // The count starts again with each catch; otherwise presses from an earlier one would shorten
    // this one.
    if (IntArray* p = params(hero)) (*p)[1] = 0;
    const int32_t m = gameValues().heroScale.caughtMark;
    WorldAnimShow(kCaughtMark, -1, markX(hero, -m), markY(hero, -m), false);
}

// Undoes the falling and frozen flags set on entry and frees the grip point. Letting go is allowed
// again here, so a ban on it does not outlast the catch.
void state47Leave(cEntity* hero) {
    hero->setFlag(kFlagFalls);
    hero->clearFlag(kFlagFrozen);
    WorldAnimFind(kCaughtMark);
    HeroGripFree(hero);
    entityConstants().heroMayLetGo = 1;
}

// ---- 45 ----

// The rope of the pulled point: its first point (the anchor) and last point, -1 when it is gone.
int32_t pulledRope(int32_t& first, int32_t& last) {
    // Both results are written even when the rope is rejected, so callers must test the returned
    // object and not the points.
    const int32_t o = ownerOf(heroStatics().ropePoint);
    first = o == -1 ? -1 : ob(o, lobj::kFirstPoint);
    last = o == -1 ? -1 : ob(o, lobj::kLastPoint);
    return pointOk(first) && pointOk(last) ? o : -1;
}

void state45Enter(cEntity* hero) {
    HeroStatics& s = heroStatics();
    int32_t f = -1, l = -1;
    // The length is measured once and reused for every turn of the rope end. Measuring it again
    // after each rounded move would let the rope slowly change length.
    s.ropeLength = pulledRope(f, l) != -1
                       ? ApproxDistance(pt(f, cpt::kX) - pt(l, cpt::kX), pt(f, cpt::kY) - pt(l, cpt::kY))
                       : 0;
    hero->speed = hero->vx = hero->vy = 0;
    s.pullTimer = s.pullMeter = 0;
    s.pullMeterMax = kPullMax;
    // Other world animations go first, since clearing after the mark is shown would remove the
    // mark too.
    WorldAnimsClear();
    const GameValues::HeroScaleValues& v = gameValues().heroScale;
    if (hero->facing == 0)
        WorldAnimShow(kPullMarkRight, -1, markX(hero, v.pullMarkX), markY(hero, -v.pullMarkY), false);
    else
        WorldAnimShow(kPullMarkLeft, -1, markX(hero, -v.pullMarkX), markY(hero, -v.pullMarkY), false);
}

void state45Body(cEntity* hero) {
    HeroStatics& s = heroStatics();
    if (pressed(kKeyFire) || pressed(kKeyFire2)) {
        hero->requestState(kStateRetract);
        return;
    }
    int32_t f = -1, l = -1;
    const int32_t rope = pulledRope(f, l);
    // The rope can vanish during the pull, so it is looked up again on each update before its
    // points are read.
    if (rope == -1) {
        hero->requestState(kStateRetract);
        return;
    }
    const int32_t rp = s.ropePoint;
    const int32_t angle =
        (VectorAngle(pt(l, cpt::kX) - pt(f, cpt::kX), pt(l, cpt::kY) - pt(f, cpt::kY)) + 128) >> 8;
    const bool right = hero->facing == 0;
    // 64 divides the two sides. Facing right the pull works from 64 upwards, facing left from 64
    // downwards; on the wrong side the point is unpinned and the meter and timer stand still.
    if ((right && angle < 64) || (!right && angle > 64)) {
        pt(rp, cpt::kFlags) &= ~cpt::kPinned;
        return;
    }
    pt(rp, cpt::kFlags) |= cpt::kPinned;
    const IntArray* frame =
        hero->player ? AnimPlayerFrameRect(hero->player, pixel(hero->x), pixel(hero->y)) : nullptr;
    // The edge the rope end must not pass is the first word of the player's frame rectangle, or
    // the hero's own x when there is no such rectangle.
    const int32_t hx = frame && frame->length() > 0 ? (*frame)[0] : pixel(hero->x);
    s.pullTimer += zrlib().frameDelta;
    // The pull key points away from the rope: left for a hero facing right, right for one facing
    // left.
    const bool pull =
        right ? pressed(kKeyLeft) || pressed(kKeyLeft2) : pressed(kKeyRight) || pressed(kKeyRight2);
    if (!pull) {
        // Up to 300 ms without a press costs nothing. After that the meter drops by 1 on each
        // update, because the timer is reset by a press alone, and the point is unpinned until the
        // next update pins it again.
        if (s.pullTimer <= kPullWindowMs) return;
        s.pullMeter = std::max(0, s.pullMeter - 1);
        if (pt(rp, cpt::kFlags) & cpt::kPinned) {
            LevelObjectHalt(rope);
            pt(rp, cpt::kFlags) &= ~cpt::kPinned;
        }
        return;
    }
    // A late press still counts below 20, so a slow start is possible, but from 20 on the presses
    // must come within 300 ms. From empty, ten quick presses give 50, which does not turn the rope
    // yet; the eleventh gives 55 and does.
    if (!(s.pullTimer > kPullWindowMs && s.pullMeter >= kPullFloor))
        s.pullMeter = std::min(s.pullMeterMax, s.pullMeter + kPullStep);
    if (s.pullMeter > kPullTurn) {
        const int32_t turned = right ? angle + 1 : angle - 1;
        // The end is placed on a circle round the first point, one angle unit further per press.
        // The arguments turned and 64 - turned give the two components, and the shift removes the
        // extra 8 fraction bits of the product.
        pt(rp, cpt::kX) = pt(f, cpt::kX) + ((ZRLib::sin(turned) * s.ropeLength + 128) >> 8);
        pt(rp, cpt::kY) = pt(f, cpt::kY) + ((ZRLib::sin(64 - turned) * s.ropeLength + 128) >> 8);
        // The pull ends once the rope is more than 32 units from 64: facing right, 96 is still
        // kept and 97 ends it. The point has already been moved by then.
        if (turned < 32 || turned > 96) {
            hero->requestState(kStateRetract);
            return;
        }
        // Point coordinates are relative to the rope's cell, so the cell origin is added before
        // comparing with the hero's edge in world pixels.
        const int32_t endX = LevelObjectCellOriginX(s.ropePointCell) + pixel(pt(rp, cpt::kX));
        if ((right && endX < hx) || (!right && endX > hx)) {
            hero->requestState(kStateRetract);
            return;
        }
    }
    // Reached by accepted and late presses alike, so a late press adds nothing from 20 on but
    // opens a new 300 ms window for the next one.
    s.pullTimer = 0;
}

void state45Paint(cEntity* hero) {
    const HeroStatics& s = heroStatics();
    const int32_t vx = PlayMapViewX(), vy = TileLayerOrigin(kEntityPlayLayer);
    healthBarDraw(pixel(hero->x) - vx - 16, hero->boxTop - vy - 128, s.pullMeter, s.pullMeterMax);
    // The meter is already drawn at this point, so it shows even when the rope segment cannot be.
    if (!pointOk(s.ropePoint) || !hero->player) return;
    const IntArray* r = AnimPlayerFrameRect(hero->player, pixel(hero->x), pixel(hero->y));
    if (!r || r->length() < 2) return;
    const int32_t ex = LevelObjectCellOriginX(s.ropePointCell) + pixel(pt(s.ropePoint, cpt::kX));
    const int32_t ey = LevelObjectCellOriginY(s.ropePointCell) + pixel(pt(s.ropePoint, cpt::kY));
    ChainSegmentDraw(4, (*r)[0] - vx, (*r)[1] - vy, ex - vx, ey - vy, -1);
}

void state45Leave(cEntity* hero) {
    HeroStatics& s = heroStatics();
    // The owner is looked up and the pins are cleared while the indices are still valid; both are
    // set to -1 further down.
    if (const int32_t o = ownerOf(s.ropePoint); o != -1) LevelObjectHalt(o);
    if (pointOk(hero->heldSegment)) pt(hero->heldSegment, cpt::kFlags) &= ~cpt::kPinned;
    if (pointOk(s.ropePoint)) pt(s.ropePoint, cpt::kFlags) &= ~cpt::kPinned;
    WorldAnimFind(hero->facing == 0 ? kPullMarkRight : kPullMarkLeft);
    hero->heldSegment = -1;
    s.ropePoint = -1;
    if (ZRLibPlayer* h = s.heroExtraAnim) {
        h->m_animation = 0;
        AnimPlayerSetFrame(h, 0);
        h->m_loops = -2;
        h->m_finished = 0;
    }
    // Drops the quick presses of the pull so that they do not act in the next state.
    ZRLib::resetKeys();
    hero->speed = entityConstants().heroWalkSpeed;
}

} // namespace

void HeroState47Body(cEntity* hero) {
    const int32_t g = hero->heldSegment;
    const int32_t o = ownerOf(g);
    if (o == -1) return;
    // The velocity must reach the grip before it is zeroed. The hero does not move by itself here:
    // it pushes the chain and then takes the grip's position.
    pt(g, cpt::kPushX) = hero->vx;
    pt(g, cpt::kPushY) = hero->vy;
    hero->vx = hero->vy = 0;
    heroStatics().swingSide = hero->facing;
    hero->x = worldX(o, g);
    hero->y = worldY(o, g);
    IntArray* p = params(hero);
    if (entityConstants().heroMayLetGo && p) {
        if (pressed(kKeyFire2) || pressed(kKeyFire)) {
            (*p)[1] += 1;
            // Each counted press also jerks the grip by 4 pixels, to the right on even frames and
            // to the left on odd ones.
            pt(g, cpt::kX) += (zrlib().frameCount % 2 == 0 ? 4 : -4) << 8;
        }
        // The fall animation is set before the state request, so the caught pose is already gone
        // when state 10 takes over.
        if ((*p)[1] >= kBreakFreePresses) {
            HeroPlayLooping(hero, kAnimFall);
            HeroBaseAnimApply(hero);
            hero->requestState(kStateFall);
        }
    }
    const int32_t m = gameValues().heroScale.caughtMark;
    WorldAnimMove(kCaughtMark, markX(hero, -m), markY(hero, -m));
}

void HeroState47(cEntity* hero, int32_t message) {
    if (!hero) return;
    switch (message) {
    case kMsgEnter:
        state47Enter(hero);
        break;
    case kMsgUpdate:
        HeroState47Body(hero);
        break;
    case kMsgLeave:
        state47Leave(hero);
        break;
    default:
        break;
    }
}

void HeroState45(cEntity* hero, int32_t message) {
    if (!hero) return;
    switch (message) {
    case kMsgEnter:
        state45Enter(hero);
        break;
    case kMsgUpdate:
        state45Body(hero);
        break;
    case kMsgPaint:
        state45Paint(hero);
        break;
    case kMsgLeave:
        state45Leave(hero);
        break;
    default:
        break;
    }
}

void cEntity::catchHeroOnLine() {
    cEntity* hero = entityTable().heroEntity;
    const int32_t line = attachedObject;
    // A creature without a line catches nothing.
    if (!hero || !objectOk(line)) return;
    // An earlier hold is released first. Overwriting heldSegment with the new grip would lose the
    // index of the old point.
    if (hero->onLevelObject || hero->heldSegment != -1) {
        hero->onLevelObject = 0;
        HeroGripFree(hero);
    }
    // Read after the old grip is freed, as that grip may have been the last point of this same
    // line.
    const int32_t last = ob(line, lobj::kLastPoint);
    if (!pointOk(last)) return;
    const int32_t grip = ChainPointAlloc(line, -1, pt(last, cpt::kX), pt(last, cpt::kY), kPointFlags);
    if (grip == -1) return;
    // Stored before the request, because both the refusal path and the state's update find the
    // grip through heldSegment.
    hero->heldSegment = grip;
    if (!hero->requestState(kStateCaught)) {
        // Refused (a dying hero): no catch, and no point left behind.
        HeroGripFree(hero);
        return;
    }
    // Applied at once without a leave message, and entered at once.
    hero->applyStateNow();
    EntityStateEnterByType(hero);
}

} // namespace kelvra
