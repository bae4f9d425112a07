// The hook rope: state 20 throws it (at an anchor, a chain point, the held target, or at nothing 45
// degrees up) and state 21 pulls it back. The rope's progress is hangLength (16.16 of the way from the
// hand to the target, 65536 arrived), its tip hangX/hangY (map pixels), shown while hangActive. At an
// anchor the rope becomes a kind-4 level object of seven points with the hero's point appended, and the
// hero hangs on it (19).
#include <cstdint>

#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroChain.h"
#include "game/entities/hero/HeroChainPoints.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/world/camera/CameraState.h"
#include "game/world/objects/LevelObjects.h"
#include "game/world/pool/Anchors.h"
#include "game/world/pool/Emitters.h"
#include "game/world/pool/PoolState.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

using namespace heroChain;

namespace {

constexpr int32_t kStateWalk = 5, kStateJump = 7, kStateLeap = 9, kStateFall = 10, kStateLedge = 12,
                  kStateClimb = 13, kStateHang = 19, kStateRetract = 21, kStateTargetPull = 39,
                  kStatePull = 45;
constexpr int32_t kFlagLedge = 9, kFlagHookTarget = 18, kFlag11 = 11;
constexpr int32_t kAnimFall = 29, kAnimThrowGround = 119, kAnimBackGround = 120, kAnimThrowLedge = 121,
                  kAnimBackLedge = 122, kAnimThrowAir = 123, kAnimBackAir = 124;
constexpr int32_t kHookFlying = 0, kHookHeld = 1;
// Progress is a fraction and not a length, so the hand and the target may both move during the
// flight without upsetting it.
constexpr int32_t kArrived = 65536;
// The anchor rope: a kind-4 object of seven points, laid 36/256 of the way apart from the anchor.
constexpr int32_t kRopeKind = 4, kRopePoints = 7, kRopeLayStep = 36, kPointFlags = 2;
// Anchor records: x, y, the shortest rope, the blocking value.
constexpr int32_t kAnchorWords = 7, kAnchorX = 3, kAnchorY = 4, kAnchorMinLength = 5, kAnchorBlocked = 6;

// Map positions carry 8 fraction bits; adding half a pixel rounds to the nearest: 383 gives 1 and
// 384 gives 2.
int32_t pixel(int32_t v) {
    return (v + 128) >> 8;
}
bool inAir(int32_t s) {
    return s == kStateJump || s == kStateLeap || s == kStateFall;
}
int32_t animationOf(const cEntity* hero) {
    return hero->player ? hero->player->m_animation : -1;
}

// Here `a` is a word offset into the table, not a record number. The whole record must fit, and -1
// fails the test, so the result also answers whether an anchor is chosen.
const ShortArray* anchorAt(int32_t a) {
    const ShortArray* t = effectState().anchorPoints;
    return t && a >= 0 && a + kAnchorWords <= t->length() ? t : nullptr;
}
// No bounds are checked here: the offset must have passed anchorAt first.
int32_t anchorWord(int32_t a, int32_t w) {
    return (*effectState().anchorPoints)[a + w];
}

ZRLibPlayer* hook() {
    return heroStatics().heroExtraAnim;
}
// Each call restarts the hook's animation at frame 0, even when the same one is already shown.
void hookPlay(int32_t animation) {
    if (ZRLibPlayer* h = hook()) {
        h->m_animation = animation;
        AnimPlayerSetFrame(h, 0);
        h->m_loops = -2;
        h->m_finished = 0;
    }
}
void hookAdvance() {
    if (ZRLibPlayer* h = hook()) h->update(zrlib().frameDelta);
}

// Starts a once-played animation and advances it by this frame's time.
void playAdvanced(cEntity* hero, int32_t animation) {
    HeroPlayOnce(hero, animation);
    if (hero->player) hero->player->update(zrlib().frameDelta);
}

// The hand: the first marker of the shown frame at the hero's position; false without one.
bool handOf(cEntity* hero, int32_t& x, int32_t& y) {
    const IntArray* r =
        hero->player ? AnimPlayerFrameRect(hero->player, pixel(hero->x), pixel(hero->y)) : nullptr;
    if (!r || r->length() < 2) return false;
    x = (*r)[0];
    y = (*r)[1];
    return true;
}

// Chooses the aim once, in order of preference: an anchor, the held target, a chain point,
// nothing. The choice is left in heroAnchor, kFlagHookTarget and ropePoint, which the update reads
// to find the target afresh each frame.
void state20Enter(cEntity* hero) {
    HeroStatics& s = heroStatics();
    hero->hangLength = 0;
    if (hero->prevState != kStateWalk) hero->speed = 0;
    const int32_t px = pixel(hero->x), py = pixel(hero->y);
    s.heroAnchor = AnchorPointNearest(px, py);
    if (anchorAt(s.heroAnchor)) {
        const int32_t a = s.heroAnchor;
        const bool fromLedge = hero->prevState == kStateLedge || hero->prevState == kStateClimb;
        // From a ledge or a climb, an anchor at exactly the reach already counts as too far. A
        // blocked anchor is refused from every state, and the search goes on with the other aims.
        const bool far = fromLedge && ApproxDistance(anchorWord(a, kAnchorX) - px,
                                                     anchorWord(a, kAnchorY) - py) >= HeroAnchorReach();
        if (far || anchorWord(a, kAnchorBlocked) >= 1) s.heroAnchor = -1;
    } else {
        s.heroAnchor = -1;
    }
    s.ropePoint = -1;
    if (s.heroAnchor == -1) {
        if (HeroWithinHeldTarget(hero)) {
            hero->setFlag(kFlagHookTarget);
        } else if (!inAir(hero->prevState) && levelObjectState().chainPoints &&
                   levelObjectState().levelObjects) {
            const int32_t r = ChainPointNearestInView(px, py, hero->facing);
            if (r != -1) {
                // The result packs the grid cell in the high 16 bits and the point in the low 16:
                // 0x00050012 is cell 5, point 18. The test for -1 has to come first, since -1
                // would unpack into cell -1 and point 65535.
                s.ropePointCell = r >> 16;
                s.ropePoint = r & 0xFFFF;
            }
        }
    } else {
        const int32_t ax = anchorWord(s.heroAnchor, kAnchorX);
        if (ax < px) {
            hero->facing = 1;
            hero->syncPlayerFlip();
        } else if (ax > px) {
            hero->facing = 0;
            hero->syncPlayerFlip();
        }
    }
    if (hero->player) {
        // Kept for the pull back, which shows this animation and frame again when a throw from the
        // air caught no anchor.
        s.heroSavedAnim = hero->player->m_animation;
        s.heroSavedFrame = hero->player->m_aframe;
    }
    if (inAir(hero->prevState)) {
        HeroPlayOnce(hero, kAnimThrowAir);
    } else {
        HeroPlayOnce(hero, s.actionKeyState == kStateLedge ? kAnimThrowLedge : kAnimThrowGround);
        hero->setFlag(kFlagOnGround);
    }
    // On a ledge the rope goes out behind the hero's facing, so the hook's flip is inverted; the
    // free throw's direction is reversed in the same way.
    if (ZRLibPlayer* h = hook()) h->m_flipFlags = hero->facing ^ (s.actionKeyState == kStateLedge ? 1 : 0);
    hookPlay(kHookFlying);
    HeroSoundCue(gameValues().heroScale.ropeThrowSound);
}

// The ground under the hero during the throw or the pull: lost, the throw returns to the fall; found
// again, to the stand.
void groundCheck(cEntity* hero, int32_t airAnim, int32_t groundAnim, bool fromJump) {
    HeroStatics& s = heroStatics();
    // A throw from a ledge needs no ground, so losing support means nothing here.
    if (s.actionKeyState == kStateLedge) return;
    const bool unsupported = EntityNoSupportProbe(hero);
    const int32_t a = animationOf(hero);
    // Comparing with the air animation makes the change happen once. An object under the hero
    // counts as support, and fromJump suppresses the fall for a hero who was in the air by intent.
    if (a != airAnim && unsupported && !fromJump && !hero->onLevelObject) {
        hero->clearFlag(kFlagOnGround);
        hero->clearFlag(kFlagFrozen);
        hero->setFlag(kFlagFalls);
        playAdvanced(hero, airAnim);
        // actionKeyState is the state the pull back returns to, so it becomes the fall, and the
        // saved animation must change with it or the old ground pose would reappear in mid-air.
        s.actionKeyState = kStateFall;
        s.heroSavedAnim = kAnimFall;
        s.heroSavedFrame = 0;
    } else if (a == airAnim && !unsupported) {
        hero->setFlag(kFlagOnGround);
        hero->clearFlag(kFlagFalls);
        if (hero->player) hero->player->m_finished = 1;
        playAdvanced(hero, groundAnim);
        // State 0 is the stand, where the pull back will now end.
        s.actionKeyState = 0;
    }
}

void anchorSparks(int32_t a) {
    using namespace emitter;
    HeroEmitterBurst(anchorWord(a, kAnchorX), anchorWord(a, kAnchorY),
                     {{kState, kOneBatch | kTimed},
                      {kCapacity, 10},
                      {kMinPerUpdate, 8},
                      {kMaxPerUpdate, 10},
                      {kAngleSpread, 256},
                      {kSpeed, 60},
                      {kSpeedSpread, 2},
                      {kLife, 500},
                      {kColourStart, 0xFFFFFF},
                      {kColourEnd, 0x02B4CF},
                      {kSizeStart, 4},
                      {kSizeEnd, 1}});
}

// Applying the request at once starts the pull back in this same update.
void miss(cEntity* hero) {
    hero->requestState(kStateRetract);
    HeroApplyNow(hero);
}

// The rope from the anchor at (tx, ty) to the hand, the hero's own point appended; false when it could
// not be made (a made rope is destroyed again).
bool fasten(cEntity* hero, int32_t tx, int32_t ty, int32_t hx, int32_t hy, int32_t dist) {
    const int32_t segment = dist / gameValues().heroScale.hookSegmentDivisor;
    const int32_t rope = LevelObjectCreate(kRopeKind, tx, ty, kRopePoints, segment, 0, 0, 0, 2, 0);
    if (rope == -1) return false;
    // Point coordinates are relative to the object's origin and carry 8 fraction bits, hence the
    // subtraction and the shift.
    const int32_t ox = originX(rope), oy = originY(rope);
    const int32_t last = ob(rope, lobj::kLastPoint);
    int32_t k = 0;
    for (int32_t p = ob(rope, lobj::kFirstPoint); pointOk(p) && p != last; p = pt(p, cpt::kNext), ++k) {
        // With seven points the loop places six, at 0, 36, 72, 108, 144 and 180 of 256. Position
        // and old position are set alike, so the rope is laid out with no displacement between
        // them.
        VectorScale(hx - tx, hy - ty, kRopeLayStep * k);
        pt(p, cpt::kX) = pt(p, cpt::kOldX) = (zrlib().scaledX + tx - ox) << 8;
        pt(p, cpt::kY) = pt(p, cpt::kOldY) = (zrlib().scaledY + ty - oy) << 8;
    }
    if (pointOk(last)) {
        // The last point goes exactly to the hand, and the hero's own point is then allocated from
        // the same coordinates.
        pt(last, cpt::kX) = pt(last, cpt::kOldX) = (hx - ox) << 8;
        pt(last, cpt::kY) = pt(last, cpt::kOldY) = (hy - oy) << 8;
    }
    // The grip on the previous object is given up before heldSegment is overwritten below.
    if (hero->onLevelObject) {
        hero->onLevelObject = 0;
        HeroGripFree(hero);
    }
    const int32_t grip = ChainPointAlloc(rope, -1, pt(last, cpt::kX), pt(last, cpt::kY), kPointFlags);
    if (grip == -1) {
        // A rope the hero can't hold is removed, so a failed attempt leaves no object behind.
        LevelObjectDestroy(rope);
        return false;
    }
    hero->heldSegment = grip;
    return true;
}

// Finds the hand and the target anew, advances the progress and puts the tip on the line between
// them. Once the tip has arrived, the outcome depends on the aim: pull to the chain point, pull at
// the target, miss, or fasten and hang.
void HeroState20Body(cEntity* hero) {
    HeroStatics& s = heroStatics();
    const EntityConstants& c = entityConstants();
    groundCheck(hero, kAnimThrowAir, kAnimThrowGround, false);
    int32_t hx = 0, hy = 0;
    // Without a hand marker in the shown frame the rope waits and its progress stays as it is.
    if (!handOf(hero, hx, hy)) return;
    int32_t tx = 0, ty = 0, speed = c.lineSpeed;
    if (s.ropePoint != -1) {
        const ShortArray* grid = levelObjectState().levelObjectGrid;
        // A point that has gone is dropped, and the next update picks from the remaining aims,
        // down to the free throw.
        if (!grid || s.ropePointCell < 0 || s.ropePointCell + 1 >= grid->length() || !pointOk(s.ropePoint)) {
            s.ropePoint = -1;
            return;
        }
        tx = LevelObjectCellOriginX(s.ropePointCell) + pixel(pt(s.ropePoint, cpt::kX));
        ty = LevelObjectCellOriginY(s.ropePointCell) + pixel(pt(s.ropePoint, cpt::kY));
    } else if (anchorAt(s.heroAnchor)) {
        tx = anchorWord(s.heroAnchor, kAnchorX);
        ty = anchorWord(s.heroAnchor, kAnchorY);
    } else if (hero->hasFlag(kFlagHookTarget)) {
        cEntity* target = camera().heldTarget;
        // When the target is lost the flag goes too, which turns the following updates into a free
        // throw.
        if (!target) {
            hero->clearFlag(kFlagHookTarget);
            return;
        }
        const IntArray* r = target->player
                                ? AnimPlayerFrameRect(target->player, pixel(target->x), pixel(target->y))
                                : nullptr;
        if (!r || r->length() < 2) return;
        tx = (*r)[0];
        ty = (*r)[1];
    } else {
        // With nothing to aim at, the rope flies up the diagonal.
        const int32_t d = (ZRLib::sin(32) * gameValues().heroScale.hookFreeReach + 128) >> 8;
        const bool fromLedge = s.actionKeyState == kStateLedge;
        const bool left = (hero->facing == 1 && !fromLedge) || (hero->facing == 0 && fromLedge);
        tx = left ? hx - d : hx + d;
        ty = hy - d;
        speed = c.lineSpeedC;
    }
    // The speed is in 1/256 pixel per second. With 128000, a 20 ms frame and 100 pixels to go, an
    // update adds (2560 << 8) / 100 = 6553, so ten updates reach 65530 and the eleventh arrives.
    const int32_t dist = ApproxDistance(tx - hx, ty - hy);
    // A target at the hand is reached at once.
    if (dist == 0)
        hero->hangLength = kArrived;
    else
        hero->hangLength += static_cast<int32_t>(((int64_t{zrlib().frameDelta} * speed / 1000) << 8) / dist);
    if (hero->hangLength < kArrived) {
        // VectorScale takes a weight out of 256, so half way, 32768, becomes 128. Its result lies
        // in the shared scaledX and scaledY and must be read before the next call overwrites it.
        VectorScale(tx - hx, ty - hy, (hero->hangLength + 128) >> 8);
        hero->hangX = hx + zrlib().scaledX;
        hero->hangY = hy + zrlib().scaledY;
        hero->hangActive = 1;
        return;
    }
    // Clamped in every update after arrival, so the tip rests on the target while the throw
    // animation finishes.
    hero->hangLength = kArrived;
    // The vector from target to hand is all the pull back needs; it doesn't look the target up
    // again.
    s.heroRopeDX = hx - tx;
    s.heroRopeDY = hy - ty;
    hero->hangX = tx;
    hero->hangY = ty;
    hero->hangActive = 1;
    hookAdvance();
    if (s.ropePoint != -1) {
        hookPlay(kHookHeld);
        if (HeroAnimOver(hero)) {
            hero->requestState(kStatePull);
            HeroApplyNow(hero);
        }
        return;
    }
    if (s.heroAnchor == -1) {
        // The held target is pulled as soon as the tip arrives, while the other aims first wait
        // for the throw animation to end.
        if (hero->hasFlag(kFlagHookTarget)) {
            hero->clearFlag(kFlagHookTarget);
            hero->requestState(kStateTargetPull);
            HeroApplyNow(hero);
        } else if (HeroAnimOver(hero)) {
            miss(hero);
        }
        return;
    }
    anchorSparks(s.heroAnchor);
    hero->clearFlag(kFlagFrozen);
    hero->clearFlag(kFlagOnGround);
    hero->clearFlag(kFlagLedge);
    hero->clearFlag(kFlag11);
    hookPlay(kHookHeld);
    // With a minimum of 40, a rope of 30 pixels isn't fastened and the state waits. The game value
    // hookFastensFromJump lifts this for a throw out of state 7.
    const bool anyLength = gameValues().heroScale.hookFastensFromJump && hero->prevState == kStateJump;
    if (!HeroAnimOver(hero) || (dist < anchorWord(s.heroAnchor, kAnchorMinLength) && !anyLength)) return;
    if (!fasten(hero, tx, ty, hx, hy, dist)) {
        // No rope could be made: a miss.
        s.heroAnchor = -1;
        // The anchor is cleared before the miss, so a throw from the air gets its saved animation
        // back at the end of the pull.
        miss(hero);
        return;
    }
    hero->requestState(kStateHang);
    HeroApplyNow(hero);
}

void HeroState21Body(cEntity* hero) {
    HeroStatics& s = heroStatics();
    // Read before groundCheck, which may rewrite actionKeyState. This update goes on with the old
    // origin and the next one sees the new.
    const int32_t origin = s.actionKeyState;
    groundCheck(hero, kAnimBackAir, kAnimBackGround, origin == kStateJump);
    // The test lets the hook change to its flying animation once; calling hookPlay every frame
    // would hold it at frame 0. It is flipped when the hero is to the right of the anchor.
    if (ZRLibPlayer* h = hook(); h && h->m_animation != kHookFlying) {
        h->m_flipFlags =
            anchorAt(s.heroAnchor) && pixel(hero->x) > anchorWord(s.heroAnchor, kAnchorX) ? 1 : 0;
        hookPlay(kHookFlying);
    }
    const int32_t a = animationOf(hero);
    // groundCheck may already have put one of these on, and a pull back under way isn't restarted.
    if (a != kAnimBackGround && a != kAnimBackAir && a != kAnimBackLedge)
        HeroPlayOnce(hero, inAir(origin)                                    ? kAnimBackAir
                           : origin == kStateLedge || origin == kStateClimb ? kAnimBackLedge
                                                                            : kAnimBackGround);
    // The stored vector doesn't change during the pull, so its length is the same in each update.
    const int32_t dist = ApproxDistance(s.heroRopeDX, s.heroRopeDY);
    // A rope of no length is back at once.
    if (dist == 0)
        hero->hangLength = 0;
    else
        hero->hangLength -= static_cast<int32_t>(
            ((int64_t{zrlib().frameDelta} * entityConstants().lineSpeedB / 1000) << 8) / dist);
    if (hero->hangLength >= 1) {
        VectorScale(s.heroRopeDX, s.heroRopeDY, (hero->hangLength + 128) >> 8);
        const int32_t ox = zrlib().scaledX, oy = zrlib().scaledY;
        int32_t hx = 0, hy = 0;
        if (!handOf(hero, hx, hy)) return;
        // The rest of the rope is measured from the present hand, so the tip follows a moving
        // hero. For a target 80 pixels to the right the stored x is -80; half way back it scales
        // to -40 and the tip is at hx + 40.
        hero->hangX = hx - ox;
        hero->hangY = hy - oy;
        hero->hangActive = 1;
        hookAdvance();
        return;
    }
    if (s.heroAnchor == -1 && inAir(origin)) {
        HeroPlayOnce(hero, s.heroSavedAnim);
        if (hero->player) AnimPlayerSetFrame(hero->player, s.heroSavedFrame);
    }
    s.heroAnchor = -1;
    if (hero->prevState == kStateHang) return;
    hero->requestState(origin);
    HeroApplyNow(hero);
}

// The update both rope states share before their own body.
void ropeUpdate(cEntity* hero) {
    // A hero standing on an object is carried along by the held point and loads it with an eighth
    // of gravity, before the hand's position is read for the rope.
    if (hero->onLevelObject) {
        HeroFollowHeldPoint(hero);
        HeroGripPush(hero, 0, entityConstants().gravity / 8);
    }
    if (heroStatics().fallDistance > 0) {
        camera().cameraModeX = 1;
        camera().cameraModeY = 2;
    }
}

// Leaving either rope state: the walk's speed back; the rope stays shown only into the pull back.
void ropeLeave(cEntity* hero, bool stillShown) {
    hero->speed = entityConstants().heroWalkSpeed;
    if (!stillShown) hero->hangActive = 0;
}

} // namespace

int32_t HeroAnchorReach() {
    // Three quarters of the screen's height, multiplied before dividing: 240 gives 180 pixels.
    return getStaticClass().screen.gameScreenHeight * 3 / 4;
}

void HeroState20(cEntity* hero, int32_t message) {
    if (!hero) return;
    switch (message) {
    case kMsgEnter:
        state20Enter(hero);
        break;
    case kMsgUpdate:
        ropeUpdate(hero);
        HeroState20Body(hero);
        break;
    case kMsgPaint:
        HeroRopeDraw(hero);
        break;
    case kMsgLeave:
        // The requested state tells where the hero is going: into the pull back the rope stays
        // visible, while anything else hides it.
        ropeLeave(hero, hero->requestedState == kStateRetract);
        break;
    default:
        break;
    }
}

// There is no work on entry: the state lives on what state 20 left behind, namely hangLength, the
// rope vector, the anchor, the saved animation and actionKeyState.
void HeroState21(cEntity* hero, int32_t message) {
    if (!hero) return;
    switch (message) {
    case kMsgUpdate:
        ropeUpdate(hero);
        HeroState21Body(hero);
        break;
    case kMsgPaint:
        HeroRopeDraw(hero);
        break;
    case kMsgLeave:
        ropeLeave(hero, false);
        // Cleared on leaving as well, since another state may interrupt the pull before its body
        // gets to the end.
        heroStatics().heroAnchor = -1;
        break;
    default:
        break;
    }
}

} // namespace kelvra
