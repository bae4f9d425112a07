// Until the HUD is built: its painters draw nothing and its slots and pins hold nothing.
#include "game/levels/hud/Hud.h"
#include "game/levels/hud/Overlays.h"

namespace kelvra {

void HudDraw() {}
void HudSectionBannerDraw(ASprite*) {}
void HudTimeLimitDraw() {}
void HudSlotStart(int32_t) {}
void HudSlotsUpdate() {}
void HudSlotsDraw() {}
void HudSlotsClear() {}
void HudPinAdd(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void HudPinRemove(int32_t) {}
void HudPinsDraw() {}
void BannerSlideDraw() {}
void ActiveSlotsDraw() {}
void BossHealthBarDraw() {}
void InGameOverlaysDraw() {}

} // namespace kelvra
