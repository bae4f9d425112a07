#pragma once
// The zone overlay's choice, apart from its paint: the water zone an entity is drawn into and the
// rectangle the overlay covers. Game thread only.
#include <cstdint>

namespace kelvra {

class cEntity;

// Where HeroZoneOverlayDraw paints, in view pixels (x, y, width, height).
struct ZoneOverlayRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The first zone filed at the top-left corner of the entity's frame (its box when it shows no frame)
// that is a water zone (code 13 with 0x200 in its high byte) and overlaps that frame; -1 none. With a
// zone found, `out` gets the overlay's rectangle: the frame's left and width, the zone's top and height.
int32_t HeroZoneOverlayZone(cEntity* entity, ZoneOverlayRect& out);

} // namespace kelvra
