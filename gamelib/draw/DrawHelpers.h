#pragma once
// Drawing helpers of the game library. The wrappers (ZRLib::setGraphics, ZRLib::fillRect, ...) draw on
// the library's current Graphics (drawGraphics) so game code need not pass one around; on top of them
// come translucent rectangles tiled from a 16 x 16 ARGB image, gradient fills and a colour-keyed copy
// of an image. They run on the game thread only: the fill statics and the borrowed work buffer are
// shared without locks with the effect blitter and the sprite caches.
#include <cstdint>

namespace kelvra {

class javax_microedition_lcdui_Image;

// A copy of the image in which magenta (and whatever was transparent) is transparent; null when the
// copy cannot be made.
javax_microedition_lcdui_Image* ColourKeyImage(javax_microedition_lcdui_Image* image);

} // namespace kelvra
