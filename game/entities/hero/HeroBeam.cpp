// The hero on beams (cells of codes 67 and 68): standing 41, walking 42, climbing off 43, settling 44 and
// rising to the beam above 46. On a beam the hero takes no part in the contact pass (flag 4 clear). The
// beam's ends are read in the cells beside the feet: (boxRight + 1, boxBottom) and (boxLeft - 1,
// boxBottom).
#include <cstdint>

#include "game/GameValues.h"
#include "game/entities/core/Entity.h"
#include "game/entities/core/EntityConstants.h"
#include "game/entities/core/EntityStates.h"
#include "game/entities/core/EntityTileContact.h"
#include "game/entities/hero/Hero.h"
#include "game/entities/hero/HeroChain.h"
#include "game/entities/hero/HeroStatics.h"
#include "game/world/camera/Camera.h"
#include "game/world/map/GroundProbes.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/AnimationPlayer.h"

namespace kelvra {

namespace {

constexpr int32_t kKeyUp = 1, kKeyDown = 2, kKeyLeft = 3, kKeyRight = 4, kKeyUpLeft = 7, kKeyUp2 = 8,
                  kKeyUpRight = 9, kKeyLeft2 = 10, kKeyRight2 = 12, kKeyDown2 = 14;
constexpr int32_t kStateStand = 0, kStateJump = 7, kStateFall = 10, kStateBeam = 41, kStateBeamWalk = 42,
                  kStateClimbOff = 43, kStateRise = 46;
constexpr int32_t kAnimFall = 29, kAnimBeam = 125, kAnimWalk = 126, kAnimRightEnd = 127, kAnimLeftEnd = 128,
                  kAnimReach = 129, kAnimRise = 130, kAnimSettle = 131, kAnimClimbOff = 132,
                  kAnimJumpOff = 133;

bool pressed(int32_t k) {
    return ZRLib::isKeyPressed(k) != 0;
}
bool held(int32_t k) {
    return ZRLib::isKeyHeld(k) != 0;
}
bool rightHeld() {
    return held(kKeyRight) || held(kKeyRight2);
}
bool sideHeld() {
    return rightHeld() || held(kKeyLeft) || held(kKeyLeft2);
}
int32_t animationOf(const cEntity* hero) {
    return hero->player ? hero->player->m_animation : -1;
}
void setFlip(cEntity* hero, int32_t flip) {
    if (hero->player) hero->player->m_flipFlags = flip;
}
// The beam goes on beside the feet on that side.
bool beamRight(const cEntity* hero) {
    return TileIsCodeCOrDBelow(hero->boxRight + 1, hero->boxBottom);
}
bool beamLeft(const cEntity* hero) {
    return TileIsCodeCOrDBelow(hero->boxLeft - 1, hero->boxBottom);
}

// ---- 41 ----

void state41Enter(cEntity* hero) {
    heroStatics().jumpCharge = 0;
    // The two beam ends have their own animations, so the picture is not mirrored here. Leaving
    // the state sets the flip from facing again.
    setFlip(hero, 0);
    // The right end is tested first: a one-cell beam shows the right end.
    if (!TileSolidBelow(hero->boxRight + 1, hero->boxBottom)) {
        HeroPlayLooping(hero, kAnimRightEnd);
        CameraSetMode(9, 0, 7, 5);
    } else if (TileSolidBelow(hero->boxLeft - 1, hero->boxBottom)) {
        CameraSetMode(9, 0, 0, 5);
        HeroPlayLooping(hero, kAnimBeam);
    } else {
        HeroPlayLooping(hero, kAnimLeftEnd);
        CameraSetMode(9, 0, 8, 5);
    }
    hero->vx = hero->vy = 0;
    // Only the solid flag comes back when state 41 is left. An exit that needs the other two must
    // set them itself, as the drop does with the falling flag and state 43 does with all three.
    hero->clearFlag(kFlagFalls);
    hero->clearFlag(kFlagOnGround);
    hero->clearFlag(kFlagSolid);
}

// Facing is set before the request because the leave handler of state 41 derives the flip from it;
// a stale facing would mirror the jump the wrong way.
void jumpOff(cEntity* hero, int32_t facing) {
    hero->facing = facing;
    hero->vx = facing == 1 ? -1 : 1;
    setFlip(hero, facing);
    HeroPlayOnce(hero, kAnimJumpOff);
    hero->requestState(kStateJump);
}

// Keys are tried in a fixed order: down, up, then the sides. An up press that finds neither a beam
// above nor free room falls through to the side keys instead of ending the update.
void state41Body(cEntity* hero) {
    if (pressed(kKeyDown) || pressed(kKeyDown2)) {
        HeroPlayLooping(hero, kAnimFall);
        hero->clearFlag(kFlagOnGround);
        // Below the beam's row at once.
        hero->y += gameValues().heroScale.beamDrop << 8;
        // Moved along with y so that the drop does not count as movement out of the beam's row.
        hero->prevY = hero->y;
        hero->setFlag(kFlagFalls);
        hero->requestState(kStateFall);
        return;
    }
    if (pressed(kKeyUp) || pressed(kKeyUp2)) {
        // -1 means no beam row was found above. Rising to a beam takes precedence over climbing
        // off.
        if (BoxFindCodeCOrDRow(hero) != -1) {
            hero->requestState(kStateRise);
            return;
        }
        if (BoxFreeOfCodeDBelow(hero)) {
            hero->requestState(kStateClimbOff);
            return;
        }
    }
    if (!sideHeld()) {
        // A diagonal jump is possible only with no side key held and only at an end: up-left is
        // ignored while the beam still continues to the left.
        if (pressed(kKeyUpLeft) && !beamLeft(hero))
            jumpOff(hero, 1);
        else if (pressed(kKeyUpRight) && !beamRight(hero))
            jumpOff(hero, 0);
        return;
    }
    hero->requestState(kStateBeamWalk);
}

// ---- 42 ----

// The walk's direction by the held keys (right wins); false when no side key is held.
bool walkByKeys(cEntity* hero) {
    if (!sideHeld()) {
        hero->vx = 0;
        return false;
    }
    const int32_t speed = entityConstants().beamWalkSpeed;
    if (rightHeld()) {
        hero->facing = 0;
        CameraSetMode(9, 0, 7, 5);
        hero->vx = speed;
    } else {
        hero->facing = 1;
        CameraSetMode(9, 0, 8, 5);
        hero->vx = -speed;
    }
    return true;
}

// Speed is first restored from the keys and then zeroed at the end of the beam. A hero stopped at
// the right end can therefore walk left again at once without changing state.
void HeroBeamWalk(cEntity* hero) {
    if (!walkByKeys(hero)) {
        hero->requestState(kStateBeam);
        return;
    }
    // At the beam's end the hero stops, still walking.
    if (!(hero->vx > 0 ? beamRight(hero) : beamLeft(hero))) hero->vx = 0;
}

} // namespace

void HeroState41(cEntity* hero, int32_t message) {
    if (!hero) return;
    switch (message) {
    case kMsgEnter:
        state41Enter(hero);
        break;
    case kMsgUpdate:
        state41Body(hero);
        break;
    case kMsgLeave:
        setFlip(hero, hero->facing == 1 ? 1 : 0);
        hero->setFlag(kFlagSolid);
        break;
    default:
        break;
    }
}

void HeroState42(cEntity* hero, int32_t message) {
    if (!hero) return;
    switch (message) {
    case kMsgEnter:
        // If the side key was let go before the walk began, nothing is started, and the next
        // update without a side key returns to state 41.
        if (!walkByKeys(hero)) break;
        HeroPlayLooping(hero, kAnimWalk);
        // Leaving state 41 set this flag, so the walk has to clear it again to stay out of the
        // contact pass.
        hero->clearFlag(kFlagSolid);
        break;
    case kMsgUpdate:
        HeroBeamWalk(hero);
        break;
    case kMsgLeave:
        hero->setFlag(kFlagSolid);
        break;
    default:
        break;
    }
}

void HeroState43(cEntity* hero, int32_t message) {
    if (!hero) return;
    switch (message) {
    case kMsgEnter:
        CameraSetMode(9, 0, 1, 1);
        HeroPlayOnce(hero, kAnimClimbOff);
        hero->vx = hero->vy = 0;
        hero->clearFlag(kFlagSolid);
        break;
    case kMsgUpdate:
        if (HeroAnimOver(hero)) hero->requestState(kStateStand);
        break;
    case kMsgLeave:
        // Returns the hero to ordinary ground movement: the flags cleared on the beam are set and
        // the walking speed is restored before standing.
        hero->setFlag(kFlagFalls);
        hero->setFlag(kFlagOnGround);
        hero->setFlag(kFlagSolid);
        hero->speed = entityConstants().heroWalkSpeed;
        break;
    default:
        break;
    }
}

void HeroState44(cEntity* hero, int32_t message) {
    if (!hero) return;
    switch (message) {
    case kMsgEnter:
        CameraSetMode(9, 0, 1, 1);
        HeroPlayOnce(hero, kAnimSettle);
        // HeroPlayOnce changes nothing when this animation is already running, even as a loop.
        // Forcing a counted, unfinished play makes sure it can end; with loop count -2
        // HeroAnimOver would stay false and the hero would never reach state 41.
        if (hero->player) {
            hero->player->m_loops = 0;
            hero->player->m_finished = 0;
        }
        hero->vx = hero->vy = 0;
        break;
    case kMsgUpdate:
        if (HeroAnimOver(hero)) hero->requestState(kStateBeam);
        break;
    case kMsgLeave:
        // State 41 expects both flags clear, whatever the hero had when it landed on the beam.
        hero->clearFlag(kFlagFalls);
        hero->clearFlag(kFlagOnGround);
        break;
    default:
        break;
    }
}

// Two phases: the reach plays once with the hero still, then the rising loop starts with an
// upward, negative vy. Because the animation has changed by then, the start happens only once.
void HeroState46(cEntity* hero, int32_t message) {
    if (!hero) return;
    switch (message) {
    case kMsgEnter:
        CameraSetMode(9, 0, 0, 5);
        setFlip(hero, hero->facing == 1 ? 1 : 0);
        HeroPlayOnce(hero, kAnimReach);
        hero->vx = hero->vy = 0;
        hero->clearFlag(kFlagOnGround);
        hero->clearFlag(kFlagSolid);
        break;
    case kMsgUpdate:
        // The rise goes on until the tile collision meets the beam row above (HeroContactRowLand).
        if (hero->stateChangeRequested) {
            // A state change is already pending, so sideways movement is stopped and the rise is
            // not started.
            hero->vx = 0;
        } else if (animationOf(hero) == kAnimReach && HeroAnimOver(hero)) {
            HeroPlayLooping(hero, kAnimRise);
            hero->vy = -entityConstants().beamRiseSpeed;
        }
        break;
    case kMsgLeave:
        // Without this the upward speed would carry over into the next state.
        hero->vy = 0;
        hero->setFlag(kFlagSolid);
        break;
    default:
        break;
    }
}

} // namespace kelvra
