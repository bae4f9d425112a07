#pragma once
// kelvra_qvga's menu painters: text-only softkeys and list rows (no touch-button sprite), the pause
// command as an icon, and the menu screen without softkey clearing or prompt. The kelvra_vga painters
// (SoftkeyBarDraw, MenuListDraw, MenuScreenDraw) pick these through the program's row of GameValues.
#include <cstdint>

namespace kelvra {

class javax_microedition_lcdui_Graphics;

// Labels in font 2, palette 0, in the bottom corners (3 pixels in); -2 draws an arrow; the right
// softkey 8 is frame 89 of the element sprite at the bottom-right corner, hidden while a popup is up or
// the level-end hint shows; -1 draws nothing on its side.
void SoftkeyBarDrawQvga(javax_microedition_lcdui_Graphics* g);
// The current list's visible rows centred at centreY, 43 pixels apart; the selected row over a dark bar.
void MenuListDrawQvga(javax_microedition_lcdui_Graphics* g, int32_t centreY);
// The background (unless page 9 or 10 is on top) and the layout screens of the strip.
void MenuScreenDrawQvga();

} // namespace kelvra
