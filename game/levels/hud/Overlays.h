#pragma once
// Painters over the play scene, after its layers and before the HUD: the sliding ability banner, the
// four world animations with their labels, and the health bar of the entity the hero holds.
// Game thread only.

#include <cstdint>

namespace kelvra {

void BannerSlideDraw();
void ActiveSlotsDraw();
void BossHealthBarDraw();
// The held boss's bar at (x, y), width pixels wide and 8 high: red for its share of the start health, grey
// for the rest, outlined in white. A start health of 0 or less shows it all grey.
void BossHealthBarPaint(int32_t x, int32_t y, int32_t width);
// kelvra_qvga's bar, at the top right under the HUD.
void BossHealthBarDrawQvga();
void InGameOverlaysDraw();

} // namespace kelvra
