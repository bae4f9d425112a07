#pragma once
// What an entity holds or rides: the chain point in heldSegment (its object the point's owner) and the
// pendulum in pathIndex with flag 14. The hero's states and the camera read and move them through these;
// an entity holding nothing (or a point outside the table) is left alone. Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

// Adds p to the held point's x push and abs(p) / 2 to its y push, unless the object is of kind 10 or the
// point has no previous point.
void pushHeldSegment(cEntity* entity, int32_t p);
// The held point jerks 10 pixels one way, its neighbours the other; the direction follows the parity of
// the frame time.
void shakeHeldSegment(cEntity* entity);
// The kind of the level object whose point the entity holds, -1 when it holds none.
int32_t heldObjectKind(const cEntity* entity);
bool mapRecordIsKind10(const cEntity* entity);
// The absolute 24.8 x of the held object's first point; the entity's own x when nothing is held.
int32_t mapRecordPosition(const cEntity* entity);
// The held point sits on the object's first (last) point with no length between them, and that end is
// not in a code-25 cell.
bool heldAtFirstEndClear(const cEntity* entity);
bool heldAtLastEndClear(const cEntity* entity);
// A rider of a pendulum follows it with x camera mode 7 or 8, by the pendulum's camera side.
void pendulumCameraMode(const cEntity* entity);
// Puts the entity at corner 0..3 of the area in its params entries 6 to 9.
void placeAtRecordPoint(cEntity* entity, int32_t corner);

} // namespace kelvra
