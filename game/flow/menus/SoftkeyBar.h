#pragma once
// The softkey bar: the labels of the two softkeys (left, game key 18; right, game key 19, back) in the
// bottom corners, each on a button of the interface button sprite that shows pressed while the stylus
// is dragged over its touch rectangle. Screens choose the labels (SoftkeysSet); the state machine paints
// the bar over every frame. Also the line-by-line and palette text painters of the popup and the title.
#include <cstdint>

namespace kelvra {

class ASprite;
class String;
class javax_microedition_lcdui_Graphics;

// Button sprite frames.
inline constexpr int32_t kButtonRight = 0, kButtonRightPressed = 1, kButtonLeft = 2, kButtonLeftPressed = 3;
// The font slot of menus, buttons and popups.
inline constexpr int32_t kMenuFontSlot = 2;

// Nothing without font 2; labels without buttons when the button sprite is missing.
void SoftkeyBarDraw(javax_microedition_lcdui_Graphics* g);
// SoftkeyBarDraw, then a softkey whose id is 0 or 8 becomes none.
void SoftkeyBarDrawChecked(javax_microedition_lcdui_Graphics* g);
// Paints the characters [first, end) line by line, splitting at line feeds, each line anchored by itself
// at x; the block moves up for BOTTOM and VCENTER. Leaves the range settings at -1.
void StringDrawLines(ASprite* font, javax_microedition_lcdui_Graphics* g, String* text, int32_t x, int32_t y,
                     int32_t anchor, int32_t first, int32_t end);
void StringDrawWholeLines(ASprite* font, javax_microedition_lcdui_Graphics* g, String* text, int32_t x,
                          int32_t y, int32_t anchor);
// Selects the palette of the font in the slot (when it has it), then paints the text.
void PaletteTextDraw(int32_t slot, int32_t palette, String* text, int32_t x, int32_t y, int32_t anchor);

} // namespace kelvra
