#pragma once
// Painters over the play scene, after its layers and before the HUD: the sliding ability banner, the
// four world animations with their labels, and the health bar of the entity the hero holds.
// Game thread only.

namespace kelvra {

void BannerSlideDraw();
void ActiveSlotsDraw();
void BossHealthBarDraw();
void InGameOverlaysDraw();

} // namespace kelvra
