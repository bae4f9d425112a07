#pragma once
// The submerged overlay: the part of an entity inside a liquid zone is rendered into the scratch image,
// tinted toward pale blue, squeezed to half height and drawn back row pair by row pair, each pair pushed
// sideways by a slow sine wave. The clip is left over the picture above the zone's top, so the caller's
// normal picture of the entity shows only above the surface. Sizes follow the scratch image. Game thread
// only.
#include <cstdint>

namespace kelvra {

class cEntity;

// x, y, width, height: the screen rectangle (the entity's extent and the zone's top and height). A
// rectangle wholly off the left or top edge draws nothing and leaves the clip as it was.
void OverlayImagesDraw(cEntity* entity, int32_t x, int32_t y, int32_t width, int32_t height);
// The entity drawn into the scratch image so that screen point (x, y) falls on its origin.
void OverlayEntityRender(cEntity* entity, int32_t x, int32_t y);
void OverlayPixelsRead();
// Magenta becomes clear; other pixels go halfway toward rgb (-1: left as they are).
void OverlayPixelsTint(int32_t rgb);
// Even rows move to half their row number; the lower half is left clear.
void OverlayRowsHalve();
void OverlayWaveDraw(int32_t x, int32_t y, int32_t width, int32_t height);

} // namespace kelvra
