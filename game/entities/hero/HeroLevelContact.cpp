// The hero against level objects and the platform triggers. HeroBoxVsLevelObjects sweeps the hero's box
// over this frame's movement through the level object chains: a rope or line is grabbed (19), a platform
// object landed on, a hazard hurts, a rider is knocked off. The platform triggers set the hero down one
// pixel below a zone's top line.
#include <cstdint>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroChain.h"
#include "game/entities/hero/HeroChainPoints.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/levels/loading/LevelLoadState.h"
#include "game/levels/script/TriggerDetect.h"
#include "game/world/WorldState.h"
#include "gamelib/core/ZRLib.h"

namespace kelvra {

using namespace heroChain;

namespace {

constexpr int32_t kStateHit = 2, kStateCaught = 47, kStateRiderThrown = 8, kStateRiderJump = 7,
                  kStateHang = 19, kStateWalk = 5, kStateStop = 6, kStateLanding = 11;
constexpr int32_t kBarKind = 1, kSinkKind = 5, kSwayKind = 6;
constexpr int32_t kPointFlags = 2;
// The sinking platform waits this long (ms) under the hero before it sinks.
constexpr int32_t kSinkWaitMs = 1000;
// A falling platform takes the hero until its phase reaches this.
constexpr int32_t kFallingPhaseLimit = 3;
enum Probe { kPrevX, kPrevY, kCurX, kCurY, kBoxX, kBoxY, kBoxW, kBoxH, kExcluded, kMask, kProbeInts };

int32_t pixel(int32_t v) {
    return (v + 128) >> 8;
}

// The rider entity of a carrying object (its material ~index), thrown off when it stands in state 7.
int32_t throwRider(int32_t o) {
    const int32_t material = ob(o, lobj::kParamC);
    if (material >= 0) return 0;
    cEntity* e = entityAt(~material);
    if (!e || e->state != kStateRiderJump) return 0;
    e->onLevelObject = 0;
    HeroGripFree(e);
    e->requestState(kStateRiderThrown);
    // No leave message to its jump: the swap is made here whether or not the request was taken.
    e->prevState = kStateRiderJump;
    e->state = e->requestedState;
    e->stateChangeRequested = 0;
    e->stateJustEntered = 1;
    e->requestedState = -1;
    EntityStateEnterByType(e);
    return 1;
}

int32_t hurt(cEntity* hero, int32_t o) {
    if (hero->state == kStateHit || entityTable().invulnerableTime >= 1) return 1;
    const int32_t s = hero->hasFlag(kFlagOnGround) ? entityConstants().hitKnockbackSpeed : 1;
    const int32_t f = ob(o, lobj::kFirstPoint);
    if (pointOk(f)) hero->facing = hero->x - (originX(o) << 8) >= pt(f, cpt::kX) ? 0 : 1;
    hero->vx = -s;
    hero->requestState(kStateHit);
    hero->applyDamage(1);
    hero->heldObject = -1;
    HeroFollowHeldPoint(hero);
    return 1;
}

int32_t land(cEntity* hero, int32_t o, int32_t contact, const IntArray& probe) {
    const bool onGround = hero->hasFlag(kFlagOnGround);
    if (hero->vy < 0 && !onGround) return 0;
    if (!onGround && pixel(probe[kCurY] + (originY(o) << 8)) > hero->boxBottom) return 0;
    const int32_t f = ob(o, lobj::kFirstPoint), l = ob(o, lobj::kLastPoint);
    if (hero->facing == 1 && pointOk(f) && hero->x < worldX(o, f)) return 0;
    if (hero->facing == 0 && pointOk(l) && hero->x > worldX(o, l)) return 0;
    const int32_t p = ChainPointAlloc(o, contact, probe[kCurX], probe[kCurY], kPointFlags);
    if (p == -1) return 0;
    hero->heldSegment = p;
    hero->onLevelObject = 1;
    const int32_t kind = kindOf(o);
    const int32_t state = hero->state;
    if (kind == kBarKind && pixel(heroStatics().fallDistance) - gameValues().heroScale.freeFall > 0) {
        // A fall past the free fall onto a horizontal rope: the hands catch it and the hero hangs from its
        // new point.
        hero->onLevelObject = 0;
        hero->requestState(kStateHang);
    } else if (!(onGround && ((kind != kSinkKind && kind != kSwayKind) || state == kStateLanding ||
                              state == kStateWalk || state == kStateStop))) {
        hero->requestState(kStateLanding);
    }
    hero->heldObject = -1;
    HeroFollowHeldPoint(hero);
    heroStatics().heroKeyPressed = ZRLib::getFirstKeyPressed();
    HeroApplyNow(hero);
    return HeroJumpByStoredKey(hero) ? 0 : 1;
}

int32_t grab(cEntity* hero, int32_t o, int32_t contact, const IntArray& probe) {
    const int32_t p = ChainPointAlloc(o, contact, probe[kCurX], probe[kCurY], kPointFlags);
    if (p == -1) return 0;
    hero->heldSegment = p;
    hero->requestState(kStateHang);
    HeroApplyNow(hero);
    hero->heldObject = -1;
    HeroFollowHeldPoint(hero);
    return 1;
}

int32_t entryWord(int32_t n, int32_t w) {
    ShortArray* t = levelLoad().triggers.triggerTable;
    return t && n >= 0 && n + w < t->length() ? (*t)[n + w] : 0;
}

} // namespace

int32_t HeroBoxVsLevelObjects(cEntity* hero, int32_t mask) {
    if (!hero || hero->onLevelObject || hero->state == kStateCaught || hero->requestedState == kStateCaught)
        return 0;
    IntArray* probeArray = world().tables.chainContactProbe;
    if (!probeArray || probeArray->length() < kProbeInts || !levelObjectState().levelObjects) return 0;
    LevelObjectsInRect(pixel(hero->prevX), pixel(hero->prevY), pixel(hero->x), pixel(hero->y));
    IntArray& probe = *probeArray;
    probe[kPrevX] = hero->prevX;
    probe[kPrevY] = hero->prevY;
    probe[kCurX] = hero->x;
    probe[kCurY] = hero->y;
    probe[kBoxX] = hero->boxLeft << 8;
    probe[kBoxY] = hero->boxTop << 8;
    probe[kBoxW] = (hero->boxRight - hero->boxLeft) << 8;
    probe[kBoxH] = (hero->boxBottom - hero->boxTop) << 8;
    if (!hero->onLevelObject && hero->hasFlag(kFlagOnGround)) hero->heldObject = -1;
    probe[kExcluded] = hero->heldObject;
    probe[kMask] = mask;
    const int32_t contact = LevelObjectContactResolve();
    const int32_t o = ownerOf(contact);
    if (o == -1) return 0;
    switch (kindOf(o)) {
    case 11:
    case 12:
        return throwRider(o);
    case 2:
    case 3:
        return hurt(hero, o);
    case kBarKind:
    case kSinkKind:
    case kSwayKind:
        return land(hero, o, contact, probe);
    default:
        return grab(hero, o, contact, probe);
    }
}

void HeroZoneEnter(int32_t n) {
    cEntity* hero = entityTable().heroEntity;
    if (!hero || hero->triggerIndex == n || hero->vy < 0) return;
    hero->y = (entryWord(n, trigger::kY) + 1) << 8;
    hero->triggerIndex = n;
    triggerRun().sinkingPlatformDelay = kSinkWaitMs;
    if (hero->hasFlag(kFlagOnGround)) return;
    hero->setFlag(kFlagOnGround);
    HeroApplyNow(hero);
}

void HeroZoneLand(int32_t n) {
    cEntity* hero = entityTable().heroEntity;
    if (!hero || hero->triggerIndex != -1 || hero->vy < 0) return;
    const int32_t top = entryWord(n, trigger::kY);
    if (pixel(hero->y) - top > (hero->boxBottom - hero->boxTop) / 2) return;
    IntArray* counters = levelLoad().triggers.fallingPlatformStates;
    const int32_t c = entryWord(n, trigger::kParam);
    if (!counters || c < 0 || c + falling::kInts > counters->length()) return;
    IntArray& use = *counters;
    // Only the use count's own limit: the comparison with the entry the hero is on has no such entry here.
    if (use[c + falling::kPhase] >= kFallingPhaseLimit) return;
    hero->y = (top + 1) << 8;
    hero->triggerIndex = n;
    if (use[c + falling::kPhase] == 0) {
        use[c + falling::kAnimTime] = 0;
        use[c + falling::kPhase] = 1;
    }
    if (hero->hasFlag(kFlagOnGround)) return;
    hero->setFlag(kFlagOnGround);
    hero->vx = std::min(hero->vx, entityConstants().heroWalkSpeed);
    hero->vy = 0;
    HeroApplyNow(hero);
}

} // namespace kelvra
