// The checks the hero's states share for the game keys: the double tap and the wall grab run first in
// every hero frame; the action key, the turn key and the two jump inputs are read by the states.
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/levels/LevelsState.h"
#include "game/world/camera/CameraState.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

constexpr int32_t kKeyUp = 1, kKeyLeft = 3, kKeyRight = 4, kKeyFire = 5, kKeyUpLeft = 7, kKeyUp2 = 8,
                  kKeyUpRight = 9, kKeyLeft2 = 10, kKeyFire2 = 11, kKeyRight2 = 12;
// A second press of the same key counts while the time since the first is at most this.
constexpr int32_t kDoubleTapWindow = 520;
constexpr int32_t kStateJump = 7, kStateJumpForward = 9, kStateWallHang = 12, kStateClimb = 13,
                  kStateClimbOver = 14, kStateHang = 19, kStateRope = 20, kStateRopeBack = 21,
                  kStateCaught = 47;
constexpr int32_t kAnimBrake = 8, kAnimLeap = 32;
constexpr int32_t kTargetType = 37, kTargetOpenState = 6;

bool pressed(int32_t k) {
    return ZRLib::isKeyPressed(k) != 0;
}
bool held(int32_t k) {
    return ZRLib::isKeyHeld(k) != 0;
}
bool released(int32_t k) {
    return ZRLib::isKeyReleased(k) != 0;
}

int32_t animationOf(const cEntity* hero) {
    return hero->player ? hero->player->m_animation : -1;
}

} // namespace

void doubleTapDetect() {
    HeroStatics& s = heroStatics();
    const int32_t k = ZRLib::getFirstKeyPressed();
    s.doubleTapped = 0;
    // The time is summed before the test, and the tap itself does not restart the window: a third press
    // inside it counts again.
    s.doubleTapTime = jint::add(s.doubleTapTime, zrlib().frameDelta);
    if (s.doubleTapTime > kDoubleTapWindow)
        s.doubleTapKey = -1;
    else if (k != -1 && k == s.doubleTapKey)
        s.doubleTapped = 1;
    if (k != -1 && k != s.doubleTapKey) {
        s.doubleTapTime = 0;
        s.doubleTapKey = k;
    }
}

void HeroWallGrabCheck(cEntity* hero) {
    if (!hero) return;
    const int32_t s = hero->state;
    if (s == kStateWallHang || s == kStateClimb || s == kStateClimbOver || s == kHeroStateRestart ||
        s == kStateCaught)
        return;
    if (s == kStateHang && hero->onLevelObject == 0) return;
    if ((s == kStateRope || s == kStateRopeBack) && heroStatics().actionKeyState == kStateWallHang) return;
    if (hero->hasFlag(kFlagNoGravity) && !hero->hasFlag(kFlagOnGround) && animationOf(hero) != kAnimLeap)
        hero->requestState(kStateWallHang);
}

int32_t heroActionKeyCheck(cEntity* hero) {
    if (!hero || hero->prevState == kStateCaught || levels().play.heroBaseAnim != 0 ||
        !(pressed(kKeyFire) || pressed(kKeyFire2)))
        return 0;
    heroStatics().actionKeyState = hero->state;
    // The climb becomes the hang in place: no request and no leave message for that change.
    if (hero->state == kStateClimb) hero->state = kStateWallHang;
    hero->requestState(kStateRope);
    // The key was taken whether or not the rope state was accepted.
    return 1;
}

bool HeroTurnKeyHeld(cEntity* hero) {
    if (!hero) return false;
    const bool left = held(kKeyLeft) || held(kKeyLeft2);
    const bool right = held(kKeyRight) || held(kKeyRight2);
    if (hero->facing == 0) return (left || released(kKeyLeft) || released(kKeyLeft2)) && !right;
    if (hero->facing == 1) return (right || released(kKeyRight) || released(kKeyRight2)) && !left;
    return false;
}

int32_t HeroJumpInput(cEntity* hero) {
    if (!hero) return 0;
    const bool facingRight = hero->facing == 0;
    const int32_t forward = facingRight ? kKeyUpRight : kKeyUpLeft;
    const int32_t backward = facingRight ? kKeyUpLeft : kKeyUpRight;
    if (pressed(kKeyUp) || pressed(kKeyUp2) || pressed(forward)) {
        hero->clearFlag(kFlagNoGravity);
        if (animationOf(hero) == kAnimBrake) {
            // Out of the brake the jump goes straight up unless the diagonal asks for a side.
            hero->vx = 0;
            if (!pressed(kKeyUp2)) {
                if (facingRight && pressed(kKeyUpRight)) hero->vx = 1;
                if (!facingRight && pressed(kKeyUpLeft)) hero->vx = -1;
            }
            hero->requestState(kStateJump);
        } else {
            // A direction pressed with the jump sets the side; the right one wins, and without either the
            // running velocity is kept.
            if (pressed(kKeyLeft2) || pressed(kKeyLeft)) hero->vx = -1;
            if (pressed(kKeyRight2) || pressed(kKeyRight)) hero->vx = 1;
            hero->requestState(kStateJumpForward);
        }
        return 1;
    }
    if (pressed(backward)) {
        hero->clearFlag(kFlagNoGravity);
        // The running velocity turns round as it is; from a stand the diagonal gives the side.
        const bool wasStill = hero->vx == 0;
        hero->vx = jint::neg(hero->vx);
        if (wasStill) hero->vx = backward == kKeyUpRight ? 1 : -1;
        hero->requestState(kStateJumpForward);
        return 1;
    }
    return 0;
}

bool HeroJumpByStoredKey(cEntity* hero) {
    const int32_t key = heroStatics().heroKeyPressed;
    if (!hero || (key != kKeyUp && key != kKeyUpLeft && key != kKeyUp2 && key != kKeyUpRight)) return false;
    hero->vx = 0;
    // The diagonals jump sideways, the up keys sideways while a direction of their pair is held; right wins.
    if (key == kKeyUpLeft || (key == kKeyUp && held(kKeyLeft)) || (key == kKeyUp2 && held(kKeyLeft2)))
        hero->vx = -1;
    if (key == kKeyUpRight || (key == kKeyUp && held(kKeyRight)) || (key == kKeyUp2 && held(kKeyRight2)))
        hero->vx = 1;
    hero->requestState(kStateJump);
    return true;
}

bool HeroWithinHeldTarget(cEntity* hero) {
    const cEntity* t = camera().heldTarget;
    if (!hero || !t || t->type != kTargetType || t->state != kTargetOpenState) return false;
    const int32_t px = jint::add(hero->x, 128) >> 8;
    return px >= t->boxLeft && px <= t->boxRight;
}

} // namespace kelvra
