#pragma once
// Level zones: kill zones and bounds zones tested against the hero's box each frame, and the feature
// zones painted from the zone feature sprite, layer by layer. The table and grid are the ones the zone
// loader leaves in features(). Painters take screen pixels and draw on the library's current graphics.
// Game thread only.
#include <cstdint>

namespace kelvra {

// The zone feature sprite's slot in the level's sprites: a slot no other feature paints from.
inline constexpr int32_t kZoneFeatureSpriteSlot = 37;

// Words of a zone record (kZoneWords shorts; a zone is named by its first word).
namespace zone {
inline constexpr int32_t kX = 3, kY = 4, kWidth = 5, kHeight = 6, kCode = 7;
inline constexpr int32_t kKill = 10, kBounds = 11, kFeature = 13;
} // namespace zone

// Empties the bounds, queries at the hero box's top-left corner, applies every zone that strictly
// overlaps the box and steps the feature phase; with no table it does nothing.
void HeroZoneChecks();
void ZoneBoundsReset();
void ZoneAttributeApply(int32_t zone);
// Ignored when the zone's top is less than 128 pixels (kelvra_qvga: 64) above the hero, unless the hero
// is in state 15 or 16.
void HeroZoneBoundsApply(int32_t zone);
int32_t ZoneAttributeGet(int32_t zone);
int32_t ZoneFeatureKindGet(int32_t zone);
void ZoneAnimCounterStep();
void ZonesClear();
// The zones filed around the point (x, y) (the grid's one-cell margin): their count, with each one then
// read by ZoneFoundAt. 0 without a table.
int32_t ZonesQueryAt(int32_t x, int32_t y);
// Found zone i of the last query, or -1 when its link does not name a whole record.
int32_t ZoneFoundAt(int32_t i);

// Paints the feature zones of one scene layer (2, 3 or 4) filed around the view's top-left corner.
void ZoneFeaturesDraw(int32_t layer);
// A frame of zero width or height paints nothing of the run that steps by it.
void ZoneColumnDraw(int32_t x, int32_t y, int32_t width, int32_t height, bool mirrored);
void ZoneFramedAreaDraw(int32_t x, int32_t y, int32_t width, int32_t height);
void FeatureAreaTileDraw(int32_t x, int32_t y, int32_t width, int32_t height);

} // namespace kelvra
