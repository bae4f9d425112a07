// The hero's grip on a chain: moving it along the chain point by point, the dust and sparks it raises,
// letting go (with the cut of a breakable chain), the end check of the ground states and the swing pose
// of state 19. A grip step keeps the sum of the segment lengths around the grip: what one segment loses
// the next gains.
#include <cstdint>

#include "classlib/util/Random.h"
#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityMotion.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroChain.h"
#include "game/entities/hero/HeroChainPoints.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

using namespace heroChain;

namespace {

// Treats the grip as a point of its own inside a doubly linked chain, where each point stores the
// length of the segment to its previous point. HeroMoveAlongChain picks a step backward or
// forward; a step shifts length between neighbours and, when it passes a point, swaps the grip
// with it in the links. If that carries the grip over the attach point of a breakable chain, letGo
// cuts the chain and sends the hero falling. HeroChainEndCheck makes a similar decision from the
// hero's position, and HeroSegmentPose turns the chain's angle into a pose, comparing it with the
// angle kept in the hero statics.
constexpr int32_t kStateFall = 10;

constexpr int32_t kAnimFall = 29, kAnimSwing = 39, kAnimTurn = 40;
constexpr int32_t kZipKind = 13, kHookKind = 4, kSnappedKind = 9;
// A breakable object is held this long (ms) before its swing can snap it.
constexpr int32_t kSnapHoldMs = 200;

int32_t animationOf(const cEntity* hero) {
    return hero->player ? hero->player->m_animation : -1;
}
int32_t sign(int64_t v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}
int32_t pixel(int32_t v) {
    return (v + 128) >> 8;
}

// The grip when the hero has one in the table, else -1.
int32_t gripOf(const cEntity* hero) {
    return hero && ownerOf(hero->heldSegment) != -1 ? hero->heldSegment : -1;
}

bool breakable(int32_t o) {
    return objectOk(o) && LevelObjectKindIs6or7(o);
}

// Sparks while the grip slides inside a segment of a line, a chain or a climbable.
void slideSparks(cEntity* hero, int32_t kind) {
    // heroEmitter holds the one running burst, and no other starts until it is -1 again. Kind 13
    // then sparks without a draw, kinds 0 and 10 unless the draw is 0, other kinds not at all.
    int32_t& e = effectState().heroEmitter;
    if (e != -1) return;
    if (kind != kZipKind && !((kind == 0 || kind == 10) && ZRLib::random(0, 3) != 0)) return;
    const bool zip = kind == kZipKind;
    using namespace emitter;
    e = HeroEmitterBurst(pixel(hero->x), pixel(hero->y),
                         {{kState, kOneBatch},
                          {kParticleAnim, ZRLib::random(1, 3)},
                          {kCapacity, 3},
                          {kMinPerUpdate, zip ? 2 : 1},
                          {kMaxPerUpdate, zip ? 3 : 1},
                          {kSpeed, zip ? 40 : 20},
                          {kAngle, 64},
                          {kAngleSpread, 8},
                          {kSpeedSpread, 5}});
}

void letGo(cEntity* hero, int32_t object, int32_t attach) {
    // The release works on the hero of the entity table, the lines below on the one passed in.
    // kFlagFrozen has to go, because the frame does not move a frozen hero by its velocity.
    HeroChainRelease(object, attach);
    hero->clearFlag(kFlagOnGround);
    hero->clearFlag(kFlagFrozen);
    HeroPlayLooping(hero, kAnimFall);
    hero->requestState(kStateFall);
}

} // namespace

int32_t HeroEmitterBurst(int32_t x, int32_t y, std::initializer_list<std::pair<int32_t, int32_t>> fields) {
    const int32_t e = EmitterStart(x, y);
    if (e < 0) return e;
    for (const auto& [field, value] : fields)
        EmitterFieldSet(e, field, value);
    EmitterRestart(e);
    return e;
}

int32_t HeroGripObject(const cEntity* hero) {
    return hero ? ownerOf(hero->heldSegment) : -1;
}

void HeroGripFree(cEntity* hero) {
    if (!hero) return;
    if (gripOf(hero) != -1) ChainPointFree(hero->heldSegment);
    // Reset even when no valid grip was found, so a stale index is dropped and a second call frees
    // nothing.
    hero->heldSegment = -1;
}

void HeroGripPush(cEntity* hero, int32_t dx, int32_t dy) {
    if (const int32_t g = gripOf(hero); g != -1) push(g, dx, dy);
}

void HeroDustBurstMaybe(cEntity* hero, int32_t kind) {
    java_util_Random* r = zrlib().sharedRandom;
    const int32_t draw = r ? r->nextInt() : 0;
    // Negated in 64 bits because the lowest 32-bit value has no positive counterpart. Without a
    // random source the draw is 0, which divides evenly, so the dust then rises at each call.
    if ((draw < 0 ? -int64_t{draw} : int64_t{draw}) % 3 == 0) HeroDustBurst(hero, kind);
}

void HeroGripStepBack(cEntity* hero, int32_t speed) {
    const int32_t g = gripOf(hero);
    if (g == -1) return;
    const int32_t s = static_cast<int32_t>(int64_t{zrlib().frameDelta} * speed / 1000);
    const int32_t p = pt(g, cpt::kPrev), n = pt(g, cpt::kNext);
    const int32_t length = pt(g, cpt::kSegmentLength);
    // The step fits inside the segment: with lengths 10 for the grip and 5 for the next point, a
    // step of 4 leaves 6 and 9.
    if (length >= s || !pointOk(p)) {
        if (pointOk(n)) pt(n, cpt::kSegmentLength) += s;
        pt(g, cpt::kSegmentLength) -= s;
        return;
    }
    if (pointOk(n)) pt(n, cpt::kSegmentLength) += length;
    const int32_t q = pt(p, cpt::kPrev);
    if (!pointOk(q)) {
        // At the chain's first point the grip stops on it.
        pt(g, cpt::kSegmentLength) = 0;
        return;
    }
    HeroDustBurstMaybe(hero, kindOf(ownerOf(p)));
    // The grip passes p. With lengths 20 for p, 3 for the grip and 5 for n, a step of 10 gives n
    // 8, the grip 20 - 7 = 13 and p 7; the sum stays 28. The order q, p, g, n becomes q, g, p, n,
    // and one call passes at most one point.
    pt(g, cpt::kSegmentLength) = pt(p, cpt::kSegmentLength) - (s - length);
    pt(p, cpt::kSegmentLength) = s - length;
    if (pointOk(n)) pt(n, cpt::kPrev) = p;
    pt(p, cpt::kNext) = n;
    pt(g, cpt::kPrev) = q;
    pt(g, cpt::kNext) = p;
    pt(p, cpt::kPrev) = g;
    pt(q, cpt::kNext) = g;
    const int32_t o = ownerOf(g);
    // If the grip was the chain's last point, p has taken that place.
    if (ob(o, lobj::kLastPoint) == g) setOb(o, lobj::kLastPoint, p);
}

void HeroGripStepForward(cEntity* hero, int32_t speed) {
    const int32_t g = gripOf(hero);
    if (g == -1) return;
    const int32_t s = static_cast<int32_t>(int64_t{zrlib().frameDelta} * speed / 1000);
    const int32_t p = pt(g, cpt::kPrev), n = pt(g, cpt::kNext);
    if (!pointOk(n)) return;
    const int32_t length = pt(n, cpt::kSegmentLength);
    if (length >= s) {
        pt(g, cpt::kSegmentLength) += s;
        pt(n, cpt::kSegmentLength) -= s;
        slideSparks(hero, kindOf(ownerOf(g)));
        return;
    }
    const int32_t r = pt(n, cpt::kNext);
    if (!pointOk(r)) {
        // At the chain's last point the grip stops on it.
        pt(g, cpt::kSegmentLength) += length;
        pt(n, cpt::kSegmentLength) = 0;
        return;
    }
    HeroDustBurstMaybe(hero, kindOf(ownerOf(n)));
    // The mirror of the step back. With lengths 10 for the grip, 3 for n and 20 for r, a step of 8
    // gives n 13, the grip 5 and r 15, again 33 in all.
    pt(n, cpt::kSegmentLength) = pt(g, cpt::kSegmentLength) + length;
    pt(g, cpt::kSegmentLength) = s - length;
    pt(r, cpt::kSegmentLength) -= s - length;
    if (pointOk(p)) pt(p, cpt::kNext) = n;
    pt(n, cpt::kPrev) = p;
    pt(n, cpt::kNext) = g;
    pt(g, cpt::kPrev) = n;
    pt(g, cpt::kNext) = r;
    pt(r, cpt::kPrev) = g;
    const int32_t o = ownerOf(g);
    if (ob(o, lobj::kFirstPoint) == g) setOb(o, lobj::kFirstPoint, n);
}

void HeroMoveAlongChain(cEntity* hero, int32_t v) {
    const int32_t g = gripOf(hero);
    if (v == 0 || g == -1 || pt(g, cpt::kSegmentLength) < 0) return;
    // Read before the step, because the step relinks the grip and the old neighbours are needed
    // below to tell whether it crossed a point.
    const int32_t p = pt(g, cpt::kPrev), n = pt(g, cpt::kNext);
    if (v < 0) {
        HeroGripStepBack(hero, -v);
        if (hero->facing == 0) hero->toggleFacing();
    } else {
        HeroGripStepForward(hero, v);
        if (hero->facing == 1) hero->toggleFacing();
    }
    const int32_t o = ownerOf(g);
    const int32_t a = ob(o, lobj::kAttachPoint);
    if (a != -1) {
        if (!breakable(o)) return;
        // Stepping back over a turns the order a, g into g, a: the old previous point is now the
        // next one. Stepping forward is the reverse. An object with no attach point skips this
        // test and the hero lets go at once.
        const bool crossed = (p == a && pt(g, cpt::kNext) == a) || (n == a && pt(g, cpt::kPrev) == a);
        if (!crossed) return;
    }
    letGo(hero, o, a);
}

void HeroChainRelease(int32_t object, int32_t point) {
    cEntity* hero = entityTable().heroEntity;
    if (hero) {
        HeroPlayLooping(hero, kAnimFall);
        hero->requestState(kStateFall);
        hero->onLevelObject = 0;
    }
    if (objectOk(object)) ChainCut(object, point);
}

int32_t HeroChainEndCheck(cEntity* hero, int32_t yLimit) {
    if (!hero || !hero->onLevelObject || hero->y > yLimit) return 0;
    const int32_t o = HeroGripObject(hero);
    if (!breakable(o)) return 0;
    const int32_t a = ob(o, lobj::kAttachPoint);
    if (pointOk(a)) {
        const int64_t ax = int64_t{pt(a, cpt::kX)} + int64_t{originX(o)} * 256;
        // Compares the side of the attach point where the jump began with the hero's side now.
        // With the point at 2000 and a start at 1000, x = 1500 holds on, while 2000 or 2100 lets
        // go. Point coordinates are relative to the object's origin, which is in pixels and so is
        // scaled by 256.
        if (sign(heroStatics().jumpStartX - ax) == sign(hero->x - ax)) return 0;
    }
    letGo(hero, o, a);
    return 1;
}

void HeroSegmentPose(cEntity* hero) {
    const int32_t g = gripOf(hero);
    if (g == -1) return;
    HeroStatics& s = heroStatics();
    const int32_t o = ownerOf(g);
    const int32_t f = ob(o, lobj::kFirstPoint);
    if (!pointOk(f)) return;
    const int32_t angle = VectorAngle(pt(g, cpt::kX) - pt(f, cpt::kX), pt(g, cpt::kY) - pt(f, cpt::kY)) >> 8;
    const int32_t delta = angle - s.swingLastAngle;
    const bool mayBreak = s.chainHoldTime >= kSnapHoldMs && breakable(o);
    // -1 means there is no earlier angle to compare with. Storing a delta of 0 makes the next
    // movement in either direction count as a change of direction below.
    if (s.swingLastAngle == -1 || delta == 0) {
        s.swingLastAngle = angle;
        s.swingLastDelta = 0;
        if (mayBreak) setOb(o, lobj::kKind, kSnappedKind);
        return;
    }
    if (delta > 0) {
        // swingSide still holds the direction of the last movement, so this is the moment the
        // swing reverses. It must be tested before the next line overwrites it.
        if (mayBreak && s.swingSide == 0) setOb(o, lobj::kKind, kSnappedKind);
        s.swingSide = 1;
    } else {
        if (mayBreak && s.swingSide == 1) setOb(o, lobj::kKind, kSnappedKind);
        s.swingSide = 0;
    }
    // A delta of 3 followed by -2 is a reversal. The hero turns only if it faces against the new
    // direction and the angle lies outside the range from turnAngleLow up to, but not including,
    // turnAngleHigh.
    if (sign(delta) != sign(s.swingLastDelta)) {
        const GameValues::HeroScaleValues& v = gameValues().heroScale;
        if (s.swingSide != hero->facing && !(angle >= v.turnAngleLow && angle < v.turnAngleHigh)) {
            HeroPlayOnce(hero, kAnimTurn);
            using namespace emitter;
            if (kindOf(o) != kHookKind)
                HeroEmitterBurst(pixel(hero->x), pixel(hero->y),
                                 {{kState, kOneBatch},
                                  {kParticleAnim, 1},
                                  {kCapacity, 4},
                                  {kMinPerUpdate, 2},
                                  {kMaxPerUpdate, 4},
                                  {kAngle, 64},
                                  {kAngleSpread, 8},
                                  {kSpeed, 30},
                                  {kSpeedSpread, 5}});
            else
                HeroEmitterBurst(pixelX(o, g), pixelY(o, g),
                                 {{kState, kOneBatch | kTimed},
                                  {kCapacity, 12},
                                  {kMinPerUpdate, 6},
                                  {kMaxPerUpdate, 12},
                                  {kAngle, 64},
                                  {kAngleSpread, 128},
                                  {kSpeed, 40},
                                  {kSpeedSpread, 10},
                                  {kColourStart, 0x85F9E8},
                                  {kColourEnd, 0x01EBF4},
                                  {kSizeStart, 3},
                                  {kSizeEnd, 1},
                                  {kLife, 800}});
        } else if (animationOf(hero) == kAnimSwing) {
            HeroPoseByAngle(hero, angle);
        }
    }
    // Read again, since the turn may just have started. Facing changes only when the turn
    // animation is over, and no new pose is set while it plays.
    const int32_t a = animationOf(hero);
    if (a == kAnimTurn && HeroAnimOver(hero)) {
        hero->toggleFacing();
        HeroPlayOnce(hero, kAnimSwing);
    } else if (a != kAnimTurn && a != kAnimSwing) {
        HeroPoseByAngle(hero, angle);
    }
    s.swingLastAngle = angle;
    s.swingLastDelta = delta;
}

} // namespace kelvra
