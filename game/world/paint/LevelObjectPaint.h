#pragma once
// The painter of the level objects: each chain's thick segments, then link sprites on its points (or the
// anchor animation of a timed chain), its end piece, and for the sagging chain (kind 5) the run of link
// frames that climbs toward the point the hero holds. Paints on the library's current graphics in screen
// coordinates. Game thread only; nothing is allocated while painting sprites without markers.
#include <cstdint>

namespace kelvra {

// Every object filed around the view's centre, in list order.
void LevelObjectsDrawVisible(int32_t viewX, int32_t viewY);
void LevelObjectDraw(int32_t object, int32_t viewX, int32_t viewY);
// Link frames of sprite slot 16 on the points [first, end) (end -1: to the chain's end), f starting at
// startFrame and moving by step (24.8) per shown point; hidden points neither draw nor move f.
void ChainPointsDraw(int32_t first, int32_t end, int32_t step, int32_t frameOffset, int32_t startFrame,
                     int32_t offX, int32_t offY);
// The ring that shrinks from 8 to 5 pixels, one step every two frames.
void GrabRingDraw(int32_t x, int32_t y);

} // namespace kelvra
