#pragma once
// Text on the window picture, for the shell's notices: DejaVu Sans Bold through FreeType, the desktop's
// stand-in for the device's system font.
#include <cstdint>
#include <string_view>

#include "host/Picture.h"

namespace kelvra::host {

// The font size used when a caller passes 0: the device's system font at the picture's scale.
int32_t defaultTextPixelSize(int32_t pictureHeight);

// Draws UTF-8 text in `rgb` with a transparent background: each line ('\n' starts a new one) centred
// horizontally in `rect`, the first line at its top, everything clipped to `rect`. Returns false (with
// one diagnostic line per process) when no font can be loaded.
bool drawCentredText(Frame& target, std::string_view utf8, const Rect& rect, uint32_t rgb, int32_t pixelSize);

} // namespace kelvra::host
