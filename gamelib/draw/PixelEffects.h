#pragma once
// Pixel effects and the screen buffer. Twelve numbered effects, each with an enable bit in effectFlags
// and a parameter record. Effects 0-4 and 9 are screen effects: while one is active the frame driver
// paints the frame into a screen-sized buffer and copies it to the screen afterwards. Effects 5-8, 10
// and 11 are applied to a sprite's pixels by the effect blitter, one effect per call in a fixed order.
//
// The blitter works in two shared work buffers of the program's scratch size (LibraryValues), made on first use and grown (never shrunk)
// when a larger region comes, so any region fits. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class javax_microedition_lcdui_Graphics;

// Applies the first enabled pixel effect to the w x h pixels of rgb for drawing at (x, y). Answers the
// array the caller draws with drawRGB(g, array, 0, blitWidth, x, y, blitWidth, blitHeight, blitHasAlpha),
// or null when nothing is left to draw (the effect drew itself, or no effect is on).
IntArray* RgbEffectBlit(javax_microedition_lcdui_Graphics* g, IntArray* rgb, int32_t x, int32_t y, int32_t w,
                        int32_t h, int32_t transform, bool processAlpha, bool keyFlag);

// The per-pixel blends of effects 5 and 6 on 0xRRGGBB values (alpha byte 0).
int32_t blendAdd(int32_t destination, int32_t source);
int32_t blendBrighten(int32_t destination, int32_t source);

} // namespace kelvra
