#pragma once
// The hero's own statics: input checks, the frame's counters, the pose trail and the record's players.
// Statics the hero shares with the world live with their owners: the form and `carryMode`
// (levels().play.heroBaseAnim, world().carryMode), `heldTarget` (camera()), `heroEmitter`
// (effectState()), `heroOnAttachZone` and `levelTwoSwitch` (world()), `invulnerableTime` and the
// checkpoint (entityTable()), the constants (entityConstants()), `heroPendulumLastX` (features()).
//
// Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class ZRLibPlayer;

struct HeroStatics {
    // Input checks.
    int32_t heroKeyPressed = -1; // game key stored for HeroJumpByStoredKey, -1 none
    int32_t actionKeyState = -1; // state in which the action key was last pressed
    int32_t doubleTapKey = -1;
    int32_t doubleTapTime = 0; // ms since doubleTapKey
    int8_t doubleTapped = 0;
    // The frame.
    int32_t fallDistance = 0; // 24.8, while unsupported
    int32_t specialStart = 0;
    int32_t specialPercent = 100; // 100: stopped
    int8_t heroScreenLock = 0;
    // Both set: the debug free-move mode.
    int8_t debugFreezeFlags = 0, debugFreezeFlagsB = 0;
    int32_t heroAnchor = -1;
    int32_t heroBounceCount = 0, heroBounceTime = 0;
    // The record.
    ZRLibPlayer* heroExtraAnim = nullptr; // the rope hook's player
    int32_t heroWalkTime = 0;             // ms walked in state 5
    ShortArray* heroTrail = nullptr;      // five poses of x, y, animation, frame, flip; oldest first
    int8_t heroBaseAnimForce = 0;
    int8_t heroSkill51Block = 0;
    int32_t aimX = -1, aimY = -1; // the point the hero aims at (24.8), -1 none
    // The fight: the crosshair's offset from the hero (24.8), the form kept while state 32 aims, the
    // reach band of state 24's target, the combo's queued hit and the table slot of the target last
    // taken over (-1 none).
    int32_t aimOffsetX = 0, aimOffsetY = 0;
    int32_t savedHeroBaseAnim = 0;
    int32_t heroAttackRange = 0;
    int8_t comboQueued = 0;
    int32_t announcedTarget = -1;
    int32_t jumpCharge = 0;
    // The hook rope (its progress and tip are the hero's hangLength, hangX, hangY): the animation and
    // frame the throw began with, hand minus target at full reach (pixels).
    int32_t heroSavedAnim = -1, heroSavedFrame = 0;
    int32_t heroRopeDX = 0, heroRopeDY = 0;
    // The chain point the hook took, and the grid cell of its object; the rope's length in state 45.
    int32_t ropePoint = -1, ropePointCell = 0;
    int32_t ropeLength = 0;
    // The swing on a chain: the grip's last angle from the first point (-1 none), its last change, 1
    // while the angle grows; ms held on a breakable object.
    int32_t swingLastAngle = -1, swingLastDelta = 0, swingSide = 0;
    int32_t chainHoldTime = 0;
    int32_t jumpStartX = 0; // x (24.8) where the last jump began
    // The struggle of state 40: the meter, its maximum and the ms gathered without a press.
    int32_t pullMeter = 0, pullMeterMax = 0, pullTimer = 0;
};

HeroStatics& heroStatics();
void HeroStaticsReset();
// Makes the statics' reference fields collector roots (the program calls it before start-up).
void installHeroStatics();

} // namespace kelvra
