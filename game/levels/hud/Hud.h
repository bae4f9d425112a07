#pragma once
// The heads-up display over a running level: hearts, the lost-heart indicator, the counter panel, the
// section banner, the time limit, and the world-anchored HUD slots and pins. Painting goes to the game
// library's current Graphics. Game thread only.
#include <cstdint>

namespace kelvra {

class ASprite;

void HudDraw();
void HudSectionBannerDraw(ASprite* hudSprite);
void HudTimeLimitDraw();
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
