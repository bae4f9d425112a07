#pragma once
// Level events and objectives: starting and ending sequences, the level event codes run by sequence
// tracks, and the scripted event actions. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class cEntity;

// Starts sequence s.
void ObjectiveFlagSet(int32_t s);
// Ends sequence s (every track of it has finished).
void ObjectiveReached(int32_t s);
// Runs level event `code` whose arguments start at byte p of the track's bytes when the tick t equals
// the step's key time; returns the number of argument bytes it used.
int32_t LevelEventHandle(int32_t code, ByteArray* track, int32_t p, int32_t t, int32_t keyTime,
                         cEntity* entity);
void HudSlotsClose();

} // namespace kelvra
