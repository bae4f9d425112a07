#pragma once
// kelvra_qvga's interface layouts: the same pack machinery as kelvra_vga's (Layout.h) on a 320 x 240
// screen without a stylus, so without touch records, touch tables or the touch-button sprite. The
// kelvra_vga entry points (InterfaceLayoutLoad, MenuSpritesLoad, LayoutDraw) pick these through the
// program's row of GameValues, so their callers need not know which program runs.
#include <cstdint>
#include <string>

namespace kelvra {

// Record kinds 0-8 only; each screen's rectangle starts as (0, 0, 320, 240). A record of kind 9 or above
// refuses the pack with a diagnostic naming screen and kind; the program goes on with no layout, so the
// menus show their background alone. Other damage is refused as in kelvra_vga.
bool InterfaceLayoutLoadQvga(std::string* why);
// The interface sprites (background and elements; no touch-button sprite, no gradient) when either is
// missing, the elements' palette 0 taking its alpha from their last palette; then the page strip reset.
void MenuSpritesLoadQvga();
// The records of one screen; the list of screen 1 shows a window of three rows.
void LayoutDrawQvga(int32_t screen, int32_t dx, int32_t dy);
// A kind-1 record: its frame of the element sprite, with the hiding rules by the page on top; frames
// 62 and 63 are drawn (kelvra_vga sets softkeys for them instead).
void LayoutSpriteElementDrawQvga(int32_t r, int32_t dx, int32_t dy);
// A kind-2 record as kelvra_vga paints it, except that the list's up arrow (animation 22) hides while
// the first entry is selected and its down arrow (23) while the last (text 48) is.
void LayoutPlayerElementDrawQvga(int32_t r, int32_t dx, int32_t dy);

} // namespace kelvra
