#pragma once
// kelvra_qvga's menu pages: the list pages (states 7, 8, 9, 12) at 320 x 240 positions with seven rows,
// the pause menu (10), pause options (11) and text page (25) as layout screens 9, 10 and 12 shown alone
// over a blue page, and the retry question (26). MenuScreensRegisterQvga puts them in over kelvra_vga's.
// Game thread only.
#include <cstdint>

namespace kelvra {

class cGame;
class javax_microedition_lcdui_Graphics;

void State7LevelSelectQvga(cGame* game, int32_t message);
void State8OptionsQvga(cGame* game, int32_t message);
void State9SoundQvga(cGame* game, int32_t message);
void State12PauseSoundQvga(cGame* game, int32_t message);
void State10PauseQvga(cGame* game, int32_t message);
void State11PauseOptionsQvga(cGame* game, int32_t message);
void State25TextPageQvga(cGame* game, int32_t message);
void PopupResultQvga(cGame* game, int32_t message);

// The page behind the in-game menus: the whole screen in opaque blue, in place of the play scene.
void SceneBehindMenuDrawQvga();
// The list pages' two framed panels, filled with `fill` (translucent) and outlined with `outline`, inside
// the menu box's opening band.
void menuGaugeDrawQvga(javax_microedition_lcdui_Graphics* g, int32_t fill, int32_t outline);

} // namespace kelvra
