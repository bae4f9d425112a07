#pragma once
// Contact tests between particular entities and the hero, the movers' pickup drop, the type-48 grid
// filing with an offset, and the meter bar of the hero's pulling states. Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

// Whether the other entity touches the type-22 launcher's current frame: a narrow strip against the
// middle half while the launcher shows an animation below 3, the whole box against the whole frame after.
bool Type22ContactTest(cEntity* launcher, cEntity* other);
// Once per beam: the beam segment against the hero's box; the damage comes first and the beam counts as
// done even when the hit state is refused.
void Type92BeamHitTest(cEntity* entity);
void Type26ChooseAttack(cEntity* entity);
// The pickup's offset, or -1 when nothing was dropped.
int32_t MoverDropPickup(cEntity* mover, int32_t x, int32_t y, int32_t mode);
// Params entry 4 moves by dy as a signed 16-bit value; the entity is filed at its offset cell.
void EntityShiftCellOffset(cEntity* entity, int32_t dy);
// A vertical meter at (x, y): the fill by value / maximum (capped at the bar), then the outline. A
// maximum of 0 or less draws the outline alone.
void healthBarDraw(int32_t x, int32_t y, int32_t value, int32_t maximum);

} // namespace kelvra
