#pragma once
// The texts the HUD and the overlays join and paint: the pin and world-animation labels, and HUD texts
// in a font set to palette 0. Game thread only.
#include <cstdint>

namespace kelvra {

class ASprite;
class String;

// Font slots of the HUD texts.
inline constexpr int32_t kHudLabelFont = 1, kHudTextFont = 2;

// Label n between two paddings: the program's first slot label (274 in kelvra_vga) + n. A missing text leaves
// the paddings alone.
String* HudLabel(int32_t n);
// A prefix of the string pool followed by a number in decimal.
String* HudCounterText(int32_t value);
// Paints a HUD text in font slot `font` (palette 0 when the font has palettes) at an anchor; nothing
// without the font or the current Graphics.
void HudTextDraw(int32_t font, String* text, int32_t x, int32_t y, int32_t anchor);
// The width of the text in font slot `font`; 0 without the font.
int32_t HudTextWidth(int32_t font, String* text);

} // namespace kelvra
