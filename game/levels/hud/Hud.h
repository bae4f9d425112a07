#pragma once
// The heads-up display over a running level: hearts, the lost-heart indicator, the counter panel, the
// section banner, the time limit, and the world-anchored HUD slots and pins. Painting goes to the game
// library's current Graphics. Game thread only.
//
// Screen places of the fixed elements come from marker modules of the HUD sprite's frames; a frame or
// marker the sprite does not have leaves its element (or that part of it) unpainted, and a missing shift
// marker of the empty hearts shifts nothing. World-anchored elements are placed with the view of map
// layer 3.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class ASprite;
class String;

// Feature sprite slots of the HUD in play mode 0 (play mode 1 counts them from the end of its table).
inline constexpr int32_t kHudSpriteSlot = 32;
inline constexpr int32_t kHudBannerSpriteSlot = 10;
inline constexpr int32_t kHudSlotCount = 5;
inline constexpr int32_t kHudPinCount = 6;
inline constexpr int32_t kHudPinInts = 5;
// Frames of the HUD sprite.
namespace hudframe {
inline constexpr int32_t kFullHearts = 0, kEmptyHearts = 1, kEmptyShift = 2, kEmptyHeart = 3, kBanner = 9,
                         kCounterPanel = 16;
} // namespace hudframe
// Ints of a pin in the pin table.
namespace hudpin {
inline constexpr int32_t kX = 0, kY = 1, kValue = 2, kSide = 3, kId = 4;
} // namespace hudpin

struct HudStatics {
    // A banner sprite without animation 0, and a slot animation its sprite lacks, have been reported.
    int8_t bannerAnimReported = 0;
    int8_t slotAnimReported = 0;
};
HudStatics& hudStatics();
void HudStaticsReset();

// The HUD sprite and the section banner sprite of the current play mode; null when not loaded.
ASprite* HudSprite();
ASprite* HudBannerSprite();
// The markers of a frame of a sprite as x, y pairs; null for a missing sprite or frame or no markers.
IntArray* HudFrameMarkers(ASprite* sprite, int32_t frame);

void HudDraw();
void HudSectionBannerDraw(ASprite* hudSprite);
void HudTimeLimitDraw();
// The time limit with its left edge at x, centred on y.
void HudTimeLimitDrawAt(int32_t x, int32_t y);
// kelvra_qvga's time limit, nearer the top of its smaller picture.
void LevelTimerDrawQvga();
// The time-limit text of a time in ms: minutes, the separator, two digits of seconds.
String* HudTimeText(int32_t ms);
// Slots: looping animations that scripted events place at world positions.
void HudSlotStart(int32_t event);
void HudSlotsUpdate();
void HudSlotsDraw();
void HudSlotsClear();
// Pins: a label with a leader line pointing at a world position.
void HudPinAdd(int32_t x, int32_t y, int32_t a, int32_t side, int32_t id);
void HudPinRemove(int32_t id);
void HudPinsDraw();

} // namespace kelvra
