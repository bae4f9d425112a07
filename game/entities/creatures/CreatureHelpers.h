#pragma once
// The small decisions the hero's and the creature families' states share: go back to a state once an
// animation ends, look for the hero in an area, turn at a patrol end, jump to the far side of the hero,
// react by distance, rank a target, bind a level event to a mover, start movers on a trigger and let a
// mover hit the play-mode-1 hero. Every state change goes through the request rule (a refused request
// changes nothing). Distances are whole pixels ((v + 128) >> 8) unless 24.8 is named; the distances
// that differ between the programs come from gameValues().creatureDistances.
//
// Per-type record entries the helpers read: 0 and 1 a patrol range (24.8 x), or 0..3 an area (left,
// top, right, bottom in pixels), or 0 a time limit (ms); a mover's 0 its sequence index, 1 and 4 the
// trigger values it answers, 2 its track position (-1 stopped), 3 its track's end; 6 and 7 the attack
// choice index. A missing record reads 0 and takes no writes.
//
// Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class cEntity;

// ---- Back to a state once the animation is over (CreatureAreas.cpp) ----
// Each requests its state when the entity's animation is over; an entity without an animation (or
// without a player) counts as over, so the request is made at once.
bool EntityAnimOver(const cEntity* entity);
void EntityRequestOnAnimEnd(cEntity* entity, int32_t state);
// The hero's states 27, 26 and 31 (cEntity::idleOnAnimEnd, 2 and 3): state 0.
void EntityIdleOnAnimEnd(cEntity* entity);
void EntityIdleOnAnimEnd2(cEntity* entity);
void EntityIdleOnAnimEnd3(cEntity* entity);
// Hero state 33 (cEntity::turnAndIdleOnAnimEnd): turns, then state 0.
void EntityTurnAndIdleOnAnimEnd(cEntity* entity);
// Type-8 state 5 (cEntity::idleOnAnimEnd4): state 6.
void EntityIdleOnAnimEnd4(cEntity* entity);
// Type-22 state 7: state 0.
void EntityAnimEndReaction(cEntity* entity);
// Hero state 28 (cEntity::burstAndIdleOnAnimEnd): the ring burst at the box centre, then state 0.
void EntityBurstAndIdleOnAnimEnd(cEntity* entity);
// A one-batch ring of 24 timed particles in all directions from the centre of the entity's box.
void EntityRingBurst(cEntity* entity);

// ---- Areas and the hero (CreatureAreas.cpp) ----
// Overlaps (touching edges do not count) of the hero's box with the band that starts at the entity's
// pixel x, reaches canvasWidth in the facing direction and rises from the entity's pixel y by
// 2 x (record[3] - record[1]).
bool EntityAreaHasHero(cEntity* entity);
// The same band, canvasHeight / 2 high.
bool EntityFacesHeroOnScreen(cEntity* entity);
// False while the hero's box overlaps the record's area; else whether the hero is more than 120 pixels
// away horizontally.
bool EntityHeroOutsideArea(cEntity* entity);
// The entity's box wholly in view, the hero within reach, faced or touching on a side, and the hero in
// neither state 36 nor state 3.
bool EntityAttackAllowed(cEntity* entity);
// timer += frameDelta; from record[0] on, state 7.
void EntityAreaTimerStep(cEntity* entity);

// ---- Movement decisions (CreatureAreas.cpp) ----
// Turns when the point patrolLookAhead pixels ahead lies outside [record[0], record[1]] (a point on an
// end does not turn).
void EntityPatrolTurn(cEntity* entity);
// The x jumpAcrossOffset pixels beyond the hero on the side away from the entity (24.8).
int32_t EntityJumpAcrossX(const cEntity* entity);
// Whether that x lies in [record[0], record[1]].
bool EntityCanJumpAcrossHero(cEntity* entity);
// Puts the entity at that x and one canvas height higher at once (the previous position too) and turns.
void EntityJumpAcrossHero(cEntity* entity);
void EntityRequestCloseAttack(cEntity* entity);
// Types 40-42 by the hero's distance (within reach: the close attack, 8).
void Type40To42ReactionA(cEntity* entity);
void Type40To42ReactionB(cEntity* entity);
// attackChoiceTable at record[6] + record[7]; a 0 there gives 1 when the hero's box top is lower than
// the entity's, else 0. An index outside the table reads 0 and is reported.
int32_t EntityAttackChoice(cEntity* entity);

// ---- Targets and the dash (CreatureTargets.cpp) ----
// a + b^2 / (2a) of the larger a and smaller b of |dx|, |dy| in 64 bits: 24.8 differences square beyond
// 32 bits from 181 pixels on.
int64_t ApproxDistanceWide(int32_t dx, int32_t dy);
// A target that does not count: types 22, 30 and -1, type 8 unless record[0] is 5 or while stunned,
// and any target without health. Null counts as ignored.
bool EntityTargetIgnored(const cEntity* entity, const cEntity* target);
// cEntity::targetDistanceClass: 3, 2 or 1 by the near, mid and far ring, 0 beyond or for no target;
// negative when the target is behind.
int32_t EntityTargetDistanceClass(const cEntity* entity, const cEntity* target);
// cEntity::targetInFront: the same rings with a type-8 target's y taken 5 x its record[5] pixels lower;
// out = {distance, ring}, both negative behind, {0, 0} and false for no target or beyond the far ring.
bool EntityTargetInFront(const cEntity* entity, const cEntity* target, IntArray* out);
// cEntity::followOwner: hero state 25's dash at heldTarget. Once the hero's animation shows its last
// aframe it moves along the facing and stops (state 26) when close, touching, past the target or out of
// its time budget (record[0], ms). With no target left the dash ends the same way.
void EntityFollowOwner(cEntity* hero);

// ---- Level events and movers (CreatureEvents.cpp) ----
// Level event 113: binds sequence `id` to the entity, sets its event mode and palette and, with option
// 1, opens the level exit for the hero; -1 leaves an item unchanged. Always writes its line to the
// game's System.out. An id that names no sequence leaves the track as it is and is reported.
void EntityAssignEvent(cEntity* entity, int32_t id, int32_t value, int32_t mode, int32_t option);
// Stops the mover at the start of its sequence's track; the track end (-1 without a sequence).
int32_t MoverTrackReset(cEntity* mover);
// The trigger runner's call for each mover of types 46 and 75-85 in table order; only a stopped mover
// takes part. A type-75 leader starts its 76-85 train (ended by a type 85) in the same pass.
void MoverTriggerStart(cEntity* mover, int32_t a, int32_t b);
// A mover of types 75-85 against the play-mode-1 hero: on contact both take damage and the mover is put
// into state 2 at once.
void EntityAttackHero(cEntity* mover);
// The play-mode-1 hero's start point.
void EntityInitFromStatics(cEntity* entity);
void Type47Reset(cEntity* hero);

} // namespace kelvra
