/*
 * Builds two sets of translucent pictures in code and stores them in the paint state and the
 * camera state. A shadow is painted on a key colour in the scratch image, read back into the int
 * buffer and turned into alpha pixels there, while a band is drawn straight into that buffer. The
 * buffer is reused for each picture, so its contents last only until the next one is begun.
 */
#include "game/world/paint/GeneratedImages.h"

#include "classlib/util/Random.h"
#include "classlib/vm/StaticClass.h"
#include "game/GameValues.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/paint/PaintState.h"
#include "game/world/paint/RgbLine.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

namespace {

constexpr int32_t kShadowImages = 3, kEllipseStep = 8;
constexpr int32_t kBandImages = 6, kBandCopies = 3, kBandSlant = 20, kBandHeight = 90;
constexpr int32_t kUpperAlpha = 196, kLowerAlpha = 64;
constexpr uint32_t kKey = 0xFFFF00FFu;
constexpr int32_t kClear = 0x00FFFFFF, kShade = static_cast<int32_t>(0x88000000u);

// |next 32-bit draw| mod n of the shared generator; 0 when n is 0.
int32_t sharedDraw(int32_t n) {
    java_util_Random* r = zrlib().sharedRandom;
    if (!r) {
        SharedRandomSeed(0);
        r = zrlib().sharedRandom;
    }
    // With n = 0 no number is drawn, so the shared sequence does not move on.
    return r && n != 0 ? DrawMod(r->nextInt(), n) : 0;
}

} // namespace

void ShadowImagesCreate() {
    GameTables& t = world().tables;
    PaintStatics& s = paintState();
    // The new array replaces the old one before the checks, so an early return leaves the
    // remaining shadows unset.
    s.shadowImages = newObjectArray(nullptr, kShadowImages);
    Image* base = t.overlayBaseImage;
    if (!s.shadowImages || !base || !t.overlayPixels) return;
    Graphics* g = base->getGraphics();
    const WorldPaintValues& v = gameValues().worldPaint;
    const int32_t height = v.shadowHeight;
    for (int32_t k = 0; k < kShadowImages; ++k) {
        // A width of 72 gives ellipses 72, 64 and 56 wide, and halves of 36, 32 and 28.
        const int32_t w = v.shadowEllipseWidth - kEllipseStep * k, half = w / 2;
        if (half * height > t.overlayPixels->length()) return;
        g->setClip(0, 0, base->getWidth(), base->getHeight());
        // Magenta marks what the ellipse does not cover; read back opaque it equals kKey, which is
        // how the loop below tells outside from inside.
        g->setColor(0xFF00FF);
        g->fillRect(0, 0, base->getWidth(), base->getHeight());
        g->setColor(0);
        g->fillArc(0, 0, w, height, 0, 360);
        // Reads only the left half, with a row length of half, so the rows lie packed as
        // createRGBImage takes them.
        base->getRGB(t.overlayPixels, 0, half, 0, 0, half, height);
        IntArray& px = *t.overlayPixels;
        for (int32_t i = 0; i < half * height; ++i)
            px[i] = uint32_t(px[i]) == kKey ? kClear : kShade;
        (*s.shadowImages)[k] = Image::createRGBImage(t.overlayPixels, half, height, true);
    }
}

void OverlayImagesCreate() {
    ShadowImagesCreate();
}

void ShadowImagesClear() {
    paintState().shadowImages = nullptr;
}

void ProceduralRgbImages() {
    if (!gameValues().worldPaint.backgroundBands) return;
    CameraState& c = camera();
    GameTables& t = world().tables;
    c.bandImages = newObjectArray(nullptr, kBandImages);
    c.bandX = newIntArray(kBandImages * kBandCopies);
    c.bandSpeeds = newIntArray(kBandImages * kBandCopies);
    if (!c.bandImages || !c.bandX || !c.bandSpeeds || !t.overlayPixels || !t.backgroundBandSizes) return;
    IntArray* px = t.overlayPixels;
    for (int32_t i = 0; i < kBandImages / 2 && i < t.backgroundBandSizes->length(); ++i) {
        // The slant widens the picture: size 30 needs 50 x 90 = 4500 pixels. A size that does not
        // fit the buffer leaves both of its images unset.
        const int32_t s = (*t.backgroundBandSizes)[i], w = s + kBandSlant;
        if (s < 0 || w * kBandHeight > px->length()) continue;
        for (int32_t alpha : {kUpperAlpha, kLowerAlpha}) {
            // Clears the last stripe away, since the new one does not cover its whole rectangle.
            for (int32_t n = 0; n < px->length(); ++n)
                (*px)[n] = 0;
            RgbThickLineDraw(px, w, s, 0, 0, kBandSlant, kBandHeight, 0xFFFFFF, alpha, 0);
            (*c.bandImages)[alpha == kUpperAlpha ? i : i + 3] =
                Image::createRGBImage(px, w, kBandHeight, true);
        }
    }
    // In a view 240 wide, span is 80 and spread 40, so copy 1 starts between 80 and 119, stored in
    // 24.8.
    const int32_t span = getStaticClass().screen.viewWidth / 3, spread = span / 2;
    const int32_t step = t.backgroundBandStep, scale = t.backgroundBandScale;
    for (int32_t i = 0; i < kBandImages; ++i)
        for (int32_t j = 0; j < kBandCopies; ++j) {
            (*c.bandX)[3 * i + j] = (j * span + sharedDraw(spread)) << 8;
            // Step 10 and scale 16 draw 10 to 15, which image 2 triples to 30 to 45. Equal values
            // give a fixed speed without a draw.
            const int32_t v = step != scale ? step + sharedDraw(scale - step) : scale;
            (*c.bandSpeeds)[3 * i + j] = (i + 1) * v;
        }
}

} // namespace kelvra
