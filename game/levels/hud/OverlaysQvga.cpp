// kelvra_qvga's places of the play HUD's bar and timer: the boss bar at the right under the hearts, the
// time limit nearer the top of the 320 x 240 picture.
#include "game/levels/hud/Hud.h"
#include "game/levels/hud/Overlays.h"

namespace kelvra {

namespace {

constexpr int32_t kBossBarX = 150, kBossBarY = 40, kBossBarWidth = 160;
constexpr int32_t kTimerX = 98, kTimerY = 10;

} // namespace

void BossHealthBarDrawQvga() {
    BossHealthBarPaint(kBossBarX, kBossBarY, kBossBarWidth);
}

void LevelTimerDrawQvga() {
    HudTimeLimitDrawAt(kTimerX, kTimerY);
}

} // namespace kelvra
