#pragma once
// The state protocol every entity shares: the common states 0 to 4, the animation tick that puts a
// dying entity into state 4, the hold of all creatures during a scripted sequence, and the table
// operations of a level (init, release, lookup by record id, the restart point).
//
// A request (cEntity::requestState) is applied at the end of the entity's own update (the family's apply
// step: leave message, then the swap) and entered at the start of its next one; until then the paint goes
// to the state just left. Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

inline constexpr int32_t kStateDefault = 0, kStateHeld = 1, kStateHit = 2, kStateStunned = 3, kStateDead = 4;
inline constexpr int32_t kHeroStateRestart = 34, kHeroStateTimeOut = 52;
inline constexpr int32_t kMsgEnter = 0, kMsgUpdate = 1, kMsgPaint = 2, kMsgLeave = 3;
// Behaviour flag bits shared across the game.
inline constexpr int32_t kFlagFalls = 0, kFlagOnGround = 1, kFlagSolid = 4, kFlagTargetable = 5,
                         kFlagNotHit = 6, kFlagFrozen = 7, kFlagNoGravity = 9, kFlagOnPendulum = 14,
                         kFlagAnimOnly = 15, kFlagLowGravity = 19, kFlagHeroHitSomething = 22;
// Status bits.
inline constexpr int32_t kStatusFacesLeft = 1, kStatusNotDrawn = 1 << 23, kStatusAnimFrozen = 1 << 29;

// The family apply step: when a change is requested, the leave message to the current state (state 1's
// leave clears the status word) and then the swap.
void EntityApplyStateChange(cEntity* entity);
// The enter step: when just entered, clears the flag, lastHitId = -1 for state 0 and sends enter.
void EntityStateEnterByType(cEntity* entity);
// Advances the animation, eases the depth and puts an entity without health into state 4 at once.
void EntityAnimTick(cEntity* entity);
void EntityDrawDepthStep(cEntity* entity);
void EntityStunTick(cEntity* entity);
void EntityReturnToDefault(cEntity* entity);
// The common state-1 handler.
void EntityStateHeld(cEntity* entity, int32_t message);
void FreezeAllCreatures();
cEntity* EntityFindByRecordId(int32_t id);
void CheckpointSet(int32_t x, int32_t y, int32_t direction);
// The table for a new level: arrays and the grid made when missing, every slot emptied. False when the
// object pool ran out.
bool EntityTableInit();
void EntityTableRelease();
// The tick the current frame began (ms).
int64_t EntityFrameClock();

} // namespace kelvra
