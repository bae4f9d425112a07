/*
 * Sends the game's drawing calls to the Graphics held in the ZRLib statics and builds clipped
 * image drawing, translucent fills and gradients on top. A translucent fill takes two calls:
 * setFillColorAlpha prepares a 16 x 16 tile, as an image or as plain pixels depending on
 * libraryValues().fillFromPixels, and fillRectAlpha then lays it over the rectangle. Clipping sums
 * are done in 64 bits and brought back to 32 just before the Graphics call. The image form of the
 * fill and ColourKeyImage borrow workBuffer1, which the pixel effects overwrite, so nothing may
 * rely on its contents after the call.
 */
#include "gamelib/draw/DrawHelpers.h"

#include <algorithm>

#include "gamelib/core/JavaInt.h"
#include "gamelib/core/LibraryValues.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

constexpr int32_t kFillTile = 16;
constexpr int32_t kMagenta = 0xFF00FF;

// The current Graphics, or null after reporting it like a failed null check.
Graphics* current() {
    Graphics* g = zrlib().drawGraphics;
    if (!g) reportNullPointer();
    return g;
}

// Saturates instead of wrapping: 3,000,000,000 becomes 2,147,483,647, so a far-off coordinate
// cannot come back with the opposite sign.
int32_t narrow(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

// Null selects the screen Graphics, which is how a caller that drew elsewhere returns to the
// screen.
void ZRLib::setGraphics(Graphics* g) {
    ZRLibStatics& s = zrlib();
    s.drawGraphics = g ? g : s.screenGraphics;
}

// The components are combined without masking, so they must lie in 0..255; a green of 256 would
// land in the lowest bit of red.
void ZRLib::setColor(int32_t r, int32_t g, int32_t b) {
    if (Graphics* target = current()) target->setColor(jint::shl(r, 16) | jint::shl(g, 8) | b);
}

void ZRLib::setClip(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (Graphics* g = current()) g->setClip(x, y, w, h);
}

void ZRLib::fillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (Graphics* g = current()) g->fillRect(x, y, w, h);
}

void ZRLib::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (Graphics* g = current()) g->drawLine(x1, y1, x2, y2);
}

void ZRLib::drawRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (Graphics* g = current()) g->drawRect(x, y, w, h);
}

void ZRLib::drawArc(int32_t x, int32_t y, int32_t w, int32_t h, int32_t start, int32_t arc) {
    if (Graphics* g = current()) g->drawArc(x, y, w, h, start, arc);
}

void ZRLib::fillArc(int32_t x, int32_t y, int32_t w, int32_t h, int32_t start, int32_t arc) {
    if (Graphics* g = current()) g->fillArc(x, y, w, h, start, arc);
}

// Only the vertical bit is exchanged and the horizontal ones pass through: HCENTER | VCENTER
// becomes HCENTER | BASELINE.
int32_t ZRLib::convertAnchor(int32_t anchor) {
    // The system font has no vertical centre; the baseline stands in for it.
    if (anchor & Graphics::VCENTER) return (anchor & ~Graphics::VCENTER) | Graphics::BASELINE;
    return anchor;
}

void ZRLib::drawString(String* text, int32_t x, int32_t y, int32_t anchor) {
    if (Graphics* g = current()) g->drawString(text, x, y, convertAnchor(anchor));
}

Image* ZRLib::createRGBImage(IntArray* rgb, int32_t w, int32_t h, bool processAlpha) {
    return Image::createRGBImage(rgb, w, h, processAlpha);
}

void ZRLib::drawRGB(Graphics* g, IntArray* rgb, int32_t offset, int32_t scanlength, int32_t x, int32_t y,
                    int32_t w, int32_t h, bool processAlpha) {
    if (!g) {
        reportNullPointer();
        return;
    }
    g->drawRGB(rgb, offset, scanlength, x, y, w, h, processAlpha);
}

void ZRLib::getRGB(Image* image, IntArray* argb, int32_t offset, int32_t scanlength, int32_t x, int32_t y,
                   int32_t w, int32_t h) {
    if (!image) {
        reportNullPointer();
        return;
    }
    image->getRGB(argb, offset, scanlength, x, y, w, h);
}

// Trims the source region to the image first, because LCDUI's drawRegion rejects a region that
// reaches outside it. The current Graphics is looked up last, so a region with nothing left
// returns without reporting a missing one.
void ZRLib::drawRegionClipped(Image* image, int32_t xSrc, int32_t ySrc, int32_t w, int32_t h,
                              int32_t transform, int32_t x, int32_t y, int32_t anchor) {
    if (!image) {
        reportNullPointer();
        return;
    }
    // A negative source start shrinks the region; the destination point stays where it was.
    auto clip = [](int64_t start, int64_t size, int64_t limit, int64_t& outStart, int64_t& outSize) {
        outStart = start;
        outSize = size;
        if (start < 0) {
            outSize += start;
            outStart = 0;
        }
        // Works from the untrimmed start and size and overrides the result above. With limit 10,
        // start -4 and size 20 give start 0 and size 10; start 12 and size 5 give size -2, which
        // the check for sizes below 1 drops.
        if (start + size >= limit) outSize = limit - std::max<int64_t>(start, 0);
    };
    int64_t sx, sw, sy, sh;
    clip(xSrc, w, image->getWidth(), sx, sw);
    clip(ySrc, h, image->getHeight(), sy, sh);
    if (sw < 1 || sh < 1) return;
    if (Graphics* g = current())
        g->drawRegion(image, narrow(sx), narrow(sy), narrow(sw), narrow(sh), transform, x, y, anchor);
}

void ZRLib::drawRGBClipped(Graphics* g, int32_t targetW, int32_t targetH, IntArray* rgb, int32_t scanlength,
                           int32_t column, int32_t row, int32_t x, int32_t y, int32_t w, int32_t h,
                           bool processAlpha) {
    if (!g) {
        reportNullPointer();
        return;
    }
    // Index of the pixel at (column, row), in 64 bits because the product can exceed an int.
    int64_t offset = column + int64_t{row} * scanlength;
    int64_t cx = x, cy = y, cw = w, ch = h;
    // Trimming against targetW and targetH is done for the screen Graphics; another target gets
    // the rectangle as passed in.
    if (g == zrlib().screenGraphics) {
        if (cx >= targetW || cy >= targetH || cx + cw <= 0 || cy + ch <= 0) return;
        // Moving the left edge to 0 must skip the same number of source pixels: x = -3 with w = 10
        // adds 3 to the offset and leaves a width of 7. The return above ensures that something is
        // left. The top edge works the same way, in steps of whole scan lines.
        if (cx <= 0) {
            offset -= cx;
            cw += cx;
            cx = 0;
        }
        cw = std::min(cw, targetW - cx);
        ch = std::min(ch, targetH - cy);
        if (cy <= 0) {
            offset -= cy * scanlength;
            ch += cy;
            cy = 0;
        }
    }
    g->drawRGB(rgb, narrow(offset), scanlength, narrow(cx), narrow(cy), narrow(cw), narrow(ch), processAlpha);
}

// The pixel-row form of the translucent fill keeps its own 256 ints (never the shared work buffer, which
// the blitter rewrites) and builds no image.
namespace {
void setFillPixels(ZRLibStatics& s, int32_t argb) {
    constexpr int32_t n = kFillTile * kFillTile;
    if (argb == s.fillColour && s.fillBuffer) return;
    s.fillColour = argb;
    // The image form of the fill may have left workBuffer1 here. It must be replaced by a private
    // array, or the next effect would change the kept colour.
    if (!s.fillBuffer || s.fillBuffer == s.workBuffer1 || s.fillBuffer->length() < n)
        s.fillBuffer = newIntArray(n);
    if (s.fillBuffer) std::fill_n(s.fillBuffer->data(), n, argb);
}
} // namespace

void ZRLib::setFillColorAlpha(int32_t argb) {
    ZRLibStatics& s = zrlib();
    if (libraryValues().fillFromPixels) return setFillPixels(s, argb);
    // The tile is rebuilt only when the colour changes or no image exists yet, so repeated fills
    // in one colour cost nothing here.
    if (argb == s.fillColour && s.fillImage) return;
    s.fillColour = argb;
    IntArray* buffer = s.workBuffer1;
    if (!buffer || buffer->length() < kFillTile * kFillTile) buffer = newIntArray(kFillTile * kFillTile);
    s.fillBuffer = buffer;
    if (!buffer) return;
    std::fill_n(buffer->data(), kFillTile * kFillTile, argb);
    // Alpha processing is on, so the top byte of argb is the opacity; a colour given without it,
    // such as 0x00FF0000, makes an invisible tile.
    s.fillImage = Image::createRGBImage(buffer, kFillTile, kFillTile, true);
}

// Draws with the colour last set by setFillColorAlpha, and draws nothing when that left no tile.
// The clip is read, narrowed and restored on the current Graphics, while the pixels go to g.
void ZRLib::fillRectAlpha(Graphics* g, int32_t x, int32_t y, int32_t w, int32_t h) {
    Graphics* clipOwner = current();
    const bool fromPixels = libraryValues().fillFromPixels;
    Image* tile = zrlib().fillImage;
    IntArray* pixels = zrlib().fillBuffer;
    if (!clipOwner || !g || (fromPixels ? !pixels : !tile)) return;
    const int32_t cx = clipOwner->getClipX(), cy = clipOwner->getClipY();
    const int32_t cw = clipOwner->getClipWidth(), ch = clipOwner->getClipHeight();
    const int64_t left = std::max<int64_t>(x, cx), top = std::max<int64_t>(y, cy);
    const int64_t right = std::min<int64_t>(int64_t{x} + w, int64_t{cx} + cw);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + h, int64_t{cy} + ch);
    if (right <= left || bottom <= top) return;
    // Whole tiles are drawn below, so the clip has to cut off what sticks out on the right and at
    // the bottom.
    clipOwner->setClip(narrow(left), narrow(top), narrow(right - left), narrow(bottom - top));
    // All kept pixels have the same colour, so they can be read with a different row length: 100 x
    // 2 needs 200 of the 256 and goes out in one draw, while 16 x 16 already takes the tile loop.
    const int64_t area = (right - left) * (bottom - top);
    if (fromPixels && area < kFillTile * kFillTile) {
        // Small enough for the 256 kept pixels in one draw, one row of the rectangle per scan.
        drawRGB(g, pixels, 0, narrow(right - left), narrow(left), narrow(top), narrow(right - left),
                narrow(bottom - top), true);
    } else {
        // A rectangle 40 wide gets tiles at 0, 16 and 32, the last one cut to 8 columns by the
        // clip.
        for (int64_t tx = left; tx < right; tx += kFillTile)
            for (int64_t ty = top; ty < bottom; ty += kFillTile) {
                if (fromPixels)
                    g->drawRGB(pixels, 0, kFillTile, narrow(tx), narrow(ty), kFillTile, kFillTile, true);
                else
                    g->drawImage(tile, narrow(tx), narrow(ty), 0);
            }
    }
    clipOwner->setClip(cx, cy, cw, ch);
}

// colour1 starts at the right edge for direction 4, at the left for 8, at the bottom for 16 and at
// the top for 32, and the colour moves towards colour2 one line at a time.
void ZRLib::gradientFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour1, int32_t colour2,
                         int32_t direction) {
    if (direction != 4 && direction != 8 && direction != 16 && direction != 32) return;
    // An empty area draws nothing (and keeps the step's division away from 0).
    if (w <= 0 || h <= 0) return;
    Graphics* g = current();
    if (!g) return;
    const bool columns = direction == 4 || direction == 8;
    const int32_t n = columns ? w : h;
    int32_t value[3], step[3];
    for (int32_t c = 0; c < 3; ++c) {
        const int32_t shift = 16 - 8 * c;
        const int32_t from = (colour1 >> shift) & 0xFF;
        const int32_t to = (colour2 >> shift) & 0xFF;
        value[c] = from << 16;
        // Channels are kept in 16.16 fixed point. From 0 to 255 over 4 lines the step is 63.75 and
        // the lines show 0, 63, 127 and 191; colour2 itself is not reached. Division rounds
        // towards 0, so a value cannot overshoot and leave 0..255.
        step[c] = jint::div(jint::shl(to - from, 16), n);
    }
    for (int32_t i = 0; i < n; ++i) {
        g->setColor(static_cast<int32_t>(0xFF000000u | uint32_t(value[0] >> 16) << 16 |
                                         uint32_t(value[1] >> 16) << 8 | uint32_t(value[2] >> 16)));
        switch (direction) {
        case 4: {
            const int32_t col = jint::sub(jint::add(x, w - 1), i);
            g->drawLine(col, y, col, jint::add(y, h));
            break;
        }
        case 8: {
            const int32_t col = jint::add(x, i);
            g->drawLine(col, y, col, jint::add(y, h));
            break;
        }
        case 16: {
            const int32_t row = jint::sub(jint::add(y, h - 1), i);
            g->drawLine(x, row, jint::add(x, w), row);
            break;
        }
        default: {
            const int32_t row = jint::add(y, i);
            g->drawLine(x, row, jint::add(x, w), row);
            break;
        }
        }
        for (int32_t c = 0; c < 3; ++c)
            value[c] = jint::add(value[c], step[c]);
    }
}

Image* ColourKeyImage(Image* image) {
    if (!image) {
        reportNullPointer();
        return nullptr;
    }
    const int32_t w = image->getWidth(), h = image->getHeight();
    const int64_t count = int64_t{w} * h;
    if (w < 1 || h < 1 || count > INT32_MAX) return nullptr;
    Image* copy = Image::createImage(w, h);
    if (!copy) return nullptr;
    Graphics* g = copy->getGraphics();
    if (!g) return nullptr;
    // The magenta ground shows through wherever the source is transparent, which turns those
    // places into the key colour as well.
    g->setColor(kMagenta);
    g->fillRect(0, 0, w, h);
    g->drawImage(image, 0, 0, Graphics::TOP | Graphics::LEFT);
    IntArray* pixels = zrlib().workBuffer1;
    if (!pixels || pixels->length() < count) pixels = newIntArray(static_cast<int32_t>(count));
    if (!pixels) return nullptr;
    copy->getRGB(pixels, 0, w, 0, 0, w, h);
    int32_t* p = pixels->data();
    // The comparison ignores alpha because pixels read back from the opaque copy carry 0xFF there.
    // Storing the bare key turns 0xFFFF00FF into 0x00FF00FF, which has alpha 0.
    for (int64_t i = 0; i < count; ++i)
        if ((p[i] & 0xFFFFFF) == kMagenta) p[i] = kMagenta;
    return Image::createRGBImage(pixels, w, h, true);
}

} // namespace kelvra
