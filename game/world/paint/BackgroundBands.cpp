/*
 * Draws the background band images in two passes, the first half of the image list as upper bands
 * and the rest as lower ones. Each image is drawn at up to three x positions taken from the camera
 * state, at a height shared by its pass.
 */
#include "game/world/paint/BackgroundBands.h"

#include "game/GameValues.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"

namespace kelvra {

namespace {

constexpr int32_t kCopies = 3;
// The lcdui anchor TOP | LEFT, 16 + 4.
constexpr int32_t kTopLeft = 20;

void bandDraw(Graphics* g, int32_t i, int32_t j, int32_t y) {
    const CameraState& c = camera();
    // Three positions per image: image 2, copy 1 reads entry 7.
    const int32_t k = 3 * i + j;
    auto* image = static_cast<Image*>((*c.bandImages)[i]);
    if (!image || !c.bandX || k >= c.bandX->length()) return;
    g->drawImage(image, ((*c.bandX)[k] + 128) >> 8, y, kTopLeft);
}

} // namespace

void BackgroundBandsTopDraw() {
    const CameraState& c = camera();
    Graphics* g = zrlib().currentGraphics;
    if (!gameValues().worldPaint.backgroundBands || !world().tables.backgroundGapVisible || !c.bandImages ||
        !g)
        return;
    const int32_t count = c.bandImages->length();
    for (int32_t j = 0; j < kCopies; ++j)
        for (int32_t i = 0; i < count / 2; ++i)
            bandDraw(g, i, j, -c.upperBandsOffset);
}

void BackgroundBandsDraw() {
    const CameraState& c = camera();
    Graphics* g = zrlib().currentGraphics;
    if (!gameValues().worldPaint.backgroundBands || !c.bandImages || !g) return;
    const int32_t count = c.bandImages->length();
    // With 5 images, 0 and 1 are upper and 2 to 4 lower. Here all copies of an image precede the
    // next image, so later images cover earlier ones.
    for (int32_t i = count / 2; i < count; ++i)
        for (int32_t j = 0; j < kCopies; ++j)
            bandDraw(g, i, j, -c.lowerBandsOffset);
}

} // namespace kelvra
