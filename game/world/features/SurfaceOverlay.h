#pragma once
// The surface overlay: an animation rising from the top face of every solid map cell on screen, shown
// while the level effect flag 2 is set. Game thread only.
#include <cstdint>

namespace kelvra {

inline constexpr int32_t kOverlaySpriteSlot = 31;
inline constexpr int32_t kOverlayTickMs = 40;

struct OverlayCellMotion {
    int32_t period; // ticks, 16..63
    int32_t speed;  // pixels a tick: 1..3, or 4..7 in effect mode 2
};

// A cell's period and speed: the shared generator's first two draws after seeding it with the cell
// index, taken from a generator of the overlay's own so the shared one is left as it is.
OverlayCellMotion OverlayCellMotionOf(int32_t cell, int32_t effectMode);
// Steps the overlay clock (only while painted) and paints every empty cell under a solid one from the
// view's top-left cell over a view width and twice its height.
void TimedTileOverlayDraw();

} // namespace kelvra
