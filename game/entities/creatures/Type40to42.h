#pragma once
// Types 40, 41 and 42: one creature family with one record, one state machine (states 0 to 13) and one
// paint. They stand guard, patrol or lie in ambush by the behaviour kind of their record, attack a hero
// in reach close up and one farther away each in its own way (type 40 throws in patterns, 41 fires
// single shots, 42 sweeps its fire up and down), search for a hero they lost, fall out of the level and
// die. hudDefeatCount counts each of them once, whichever way it goes.
//
// Record words: 0..3 the patrol range left, the start frame's top, the range right and the frame's
// bottom; 4 the behaviour kind (0 patrol, 1 guard, 2 ambush); 5 the state's timer (ms); 6 and 7 type
// 40's throw pattern and step; 10 and 11 type 42's sweep direction and angle (24.8, 256ths of a turn).
// Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class cEntity;

namespace type40 {
inline constexpr int32_t kLeft = 0, kTop = 1, kRight = 2, kBottom = 3, kKind = 4, kTimer = 5, kPattern = 6,
                         kStep = 7, kSweepDown = 10, kSweepAngle = 11, kWords = 12;
inline constexpr int32_t kPatrol = 0, kGuard = 1, kAmbush = 2;
} // namespace type40

// Reads the 10-byte level record at data[offset]; answers 10.
int32_t Type40to42RecordInit(cEntity* e, ByteArray* data, int32_t offset);
void Type40to42StateMessage(cEntity* e, int32_t state, int32_t message);
void Type40to42Draw(cEntity* e);
// The box: sprite frame 0, frame 1 while the player shows animation 5 or 6.
void Type40to42Rect(cEntity* e);
// After the box: an entity left without support falls (state 13).
void Type40to42SupportCheck(cEntity* e);
// Sets off walking at `speed` (direction values by the facing, the walk animation).
void Type40to42Walk(cEntity* e, int32_t speed);
// Beyond the end of the patrol range in the facing direction.
bool Type40to42BeyondRangeEnd(const cEntity* e);
// Counts the timer word down by the frame time; true once it is below 1.
bool Type40to42TimerRunsOut(cEntity* e);
// The close attack when it is allowed, else the reaction.
void Type40to42CloseAttackOr(cEntity* e, void (*reaction)(cEntity*));
// The hero is in sight: the box on the screen and the hero reachable through free cells.
bool Type40to42HeroInSight(cEntity* e);

// The animation sets of the family's states: A and B looping, C once.
void Type40to42StartAnimSetA(cEntity* e);
void Type40to42StartAnimSetB(cEntity* e);
void Type40to42StartAnimSetC(cEntity* e);
void Type40to42Throw(cEntity* e);

void Type40to42State0(cEntity* e, int32_t message);
void Type40to42State2(cEntity* e, int32_t message);
void Type40to42State3(cEntity* e, int32_t message);
void Type40to42State4(cEntity* e, int32_t message);
void Type40to42State5(cEntity* e, int32_t message);
void Type40to42State6(cEntity* e, int32_t message);
void Type40to42State7(cEntity* e, int32_t message);
void Type40to42State8(cEntity* e, int32_t message);
void Type40to42State9(cEntity* e, int32_t message);
void Type40to42State10(cEntity* e, int32_t message);
void Type40to42State11(cEntity* e, int32_t message);
void Type40to42State12(cEntity* e, int32_t message);
void Type40to42State13(cEntity* e, int32_t message);

} // namespace kelvra
