#pragma once
// Type 8: the stationary chain creatures. They act through chain level objects made at the hand marker
// of their sprite (a swinging or hanging chain, a thrown line that catches the hero) or, as a turret,
// through shots. The sub-kind (params word 0) picks the sprite, the first state and the behaviour.
//
// A chain that cannot be made (the level object tables are full) leaves the creature as it was: it
// writes nothing, catches nobody and tries again on its next update. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class cEntity;

namespace type8 {
inline constexpr int32_t kSubKind = 0, kTimer = 1, kShotDone = 2, kPeriodA = 3, kDelay = 4, kSpacing = 5,
                         kPeriodB = 6, kShotAngle = 7, kShotSpeed = 8, kShotValue = 9, kPhase = 10,
                         kAnimBase = 11, kWords = 12;
// Animations from the base (params word 11).
inline constexpr int32_t kAnimIdle = 0, kAnimHit = 1, kAnimThrow = 2, kAnimPullBack = 3, kAnimChainLost = 4,
                         kAnimDefeat = 5, kAnimCatch = 6, kAnimReeledIn = 7;
inline constexpr int32_t kSubKindThrower = 1, kSubKindTurret = 3, kSubKindRaised = 4, kSubKindRegrows = 5;
inline constexpr int32_t kPhaseUp = 6, kPhaseDown = 3;
inline constexpr int32_t kTimeUnit = 80; // ms per unit of the record's periods
// The line arrives at 16.16 progress 65536.
inline constexpr int32_t kArrived = 65536;
} // namespace type8

// Reads the 21-byte level record at data[offset]; answers 21. The first frame is spent in state -1.
int32_t Type8RecordInit(cEntity* e, ByteArray* data, int32_t offset);
void Type8StateMessage(cEntity* e, int32_t state, int32_t message);
void Type8Draw(cEntity* e);
// Before the update: the sub-kind-4 phase timer, carrying a frame's overshoot into the next phase.
void Type8PhaseTimer(cEntity* e);

// The swinging or hanging chain at the hand, laid out on the side away from the hero.
void Type8ChainAttach(cEntity* e);
// One turret shot from the top-left corner of the shown frame's rectangle.
void Type8Shoot(cEntity* e);

void Type8State0(cEntity* e, int32_t message);
void Type8State2(cEntity* e, int32_t message);
void Type8State3(cEntity* e, int32_t message);
void Type8State4(cEntity* e, int32_t message);
void Type8State5(cEntity* e, int32_t message);
void Type8State6(cEntity* e, int32_t message);
void Type8State7(cEntity* e, int32_t message);
void Type8State8(cEntity* e, int32_t message);
void Type8State9(cEntity* e, int32_t message);
void Type8State10(cEntity* e, int32_t message);
void Type8State7Body(cEntity* e);

} // namespace kelvra
