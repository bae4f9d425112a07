/*
 * Draws solid rectangles and lines into the RGB565 pixels of a target Image. The public calls
 * widen their coordinates to 64 bits, the Wide methods add the translation, and the Target methods
 * clip and write the pixels. The clip is stored in target pixels with the translation of that
 * moment already added, so a later translate moves new drawing but not the clip. Colour,
 * translation and clip persist between calls.
 */
#include "runtime/lcdui/Graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/lcdui/Checks.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"

namespace kelvra {

using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;
using lcdui::reportCheck;

namespace {

// Keeps an oversized clip edge on its own side: 3,000,000,000 becomes 2,147,483,647 rather than a
// negative number.
int32_t saturate32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Opaque fill of a rectangle already inside the surface, row by row with wide stores.
void fillRect16(const pixels::Surface& s, int32_t x, int32_t y, int32_t width, int32_t height,
                uint16_t value) {
    for (int32_t j = 0; j < height; ++j)
        pixels::fillRow(s.row(y + j) + x, width, value);
}

// Cohen-Sutherland outcodes against a W x H rectangle at the origin.
constexpr int kAbove = 1, kBelow = 2, kRightOf = 4, kLeftOf = 8;

// 0 means inside; w and h themselves are already outside. In a 10 x 5 rectangle the point (-1, 7)
// gives kLeftOf | kBelow = 10.
int outcode(int64_t x, int64_t y, int64_t w, int64_t h) {
    int code = 0;
    if (y < 0)
        code |= kAbove;
    else if (y >= h)
        code |= kBelow;
    if (x >= w)
        code |= kRightOf;
    else if (x < 0)
        code |= kLeftOf;
    return code;
}

// Clips the segment to 0 <= x < w, 0 <= y < h. A crossing is always computed from the start point
// towards the end point, at the exclusive edge; the moved coordinate is then set to the last pixel
// inside. Products are taken in 128 bits: translated code may pass any int.
bool clipLine(int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1, int64_t w, int64_t h) {
    using Wide = __int128;
    int code0 = outcode(x0, y0, w, h);
    int code1 = outcode(x1, y1, w, h);
    // Each move puts a point on an edge; a handful always suffices, the bound only guards the loop.
    for (int moves = 0; moves < 32; ++moves) {
        if ((code0 | code1) == 0) return true;
        // A shared bit puts both ends beyond the same edge, so nothing is visible. Past this test
        // the ends differ on the axis being clipped, which keeps the divisors below from being 0.
        if (code0 & code1) return false;
        const bool moveStart = code0 != 0;
        const int code = moveStart ? code0 : code1;
        int64_t x, y;
        // For (0, -4) to (8, 4) the start is above: x = 0 - 8 * -4 / 8 = 4, so it moves to (4, 0).
        // The new x may still be outside, which is why the outcode is taken again after each move.
        if (code & kAbove) {
            x = static_cast<int64_t>(Wide(x0) - Wide(x1 - x0) * y0 / (y1 - y0));
            y = 0;
        } else if (code & kBelow) {
            // For (0, 0) to (8, 16) with h = 8 the crossing is taken at y = 8, giving x = 4, and
            // the end becomes (4, 7).
            x = static_cast<int64_t>(Wide(x0) + Wide(x1 - x0) * (h - y0) / (y1 - y0));
            y = h - 1;
        } else if (code & kRightOf) {
            y = static_cast<int64_t>(Wide(y0) + Wide(y1 - y0) * (w - x0) / (x1 - x0));
            x = w - 1;
        } else {
            y = static_cast<int64_t>(Wide(y0) - Wide(y1 - y0) * x0 / (x1 - x0));
            x = 0;
        }
        if (moveStart) {
            x0 = x, y0 = y;
            code0 = outcode(x, y, w, h);
        } else {
            x1 = x, y1 = y;
            code1 = outcode(x, y, w, h);
        }
    }
    return false;
}

} // namespace

Graphics::javax_microedition_lcdui_Graphics() : Object(Cls::javax_microedition_lcdui_Graphics) {
    void* const fields[] = {&m_target};
    registerReferenceFields(this, fields, 1);
}

Graphics::javax_microedition_lcdui_Graphics(Image* target) : javax_microedition_lcdui_Graphics() {
    m_target = target;
    if (target) {
        m_clipX2 = target->getWidth();
        m_clipY2 = target->getHeight();
    }
}

Graphics* Graphics::create(Image* target) {
    return newObject<Graphics>(target);
}

pixels::Surface Graphics::targetSurface() const {
    return m_target ? m_target->surface() : pixels::Surface{};
}

// ---- Colour ----

void Graphics::setColor(int32_t rgb) {
    m_colour = 0xFF000000u | (uint32_t(rgb) & 0xFFFFFFu);
}

void Graphics::setColor(int32_t r, int32_t g, int32_t b) {
    if (r < 0 || r > 255) reportCheck("setColor r");
    if (g < 0 || g > 255) reportCheck("setColor g");
    if (b < 0 || b > 255) reportCheck("setColor b");
    // The shifts push the leading ones up into the alpha byte: (255, 128, 0) gives 0xFFFF8000. A
    // component reported above is still packed as passed.
    m_colour = ((0xFFFFFF00u | uint32_t(r)) << 8 | uint32_t(g)) << 8 | uint32_t(b);
}

// ---- Translation and clip ----

void Graphics::translate(int32_t dx, int32_t dy) {
    // Added as unsigned so that an overflow wraps, as Java ints do, instead of being undefined.
    m_translateX = static_cast<int32_t>(uint32_t(m_translateX) + uint32_t(dx));
    m_translateY = static_cast<int32_t>(uint32_t(m_translateY) + uint32_t(dy));
}

// Edges are bounded one by one and never reordered, so an empty clip can be stored inverted: x1 =
// 300 on a target 240 wide leaves 300 to 240. Drawing then finds a width below 1 and stops.
void Graphics::storeClip(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    const int32_t width = m_target ? m_target->getWidth() : 0;
    const int32_t height = m_target ? m_target->getHeight() : 0;
    m_clipX1 = saturate32(std::max<int64_t>(x1, 0));
    m_clipY1 = saturate32(std::max<int64_t>(y1, 0));
    m_clipX2 = saturate32(std::min<int64_t>(x2, width));
    m_clipY2 = saturate32(std::min<int64_t>(y2, height));
}

void Graphics::setClip(int32_t x, int32_t y, int32_t width, int32_t height) {
    const int64_t x1 = int64_t{x} + m_translateX;
    const int64_t y1 = int64_t{y} + m_translateY;
    storeClip(x1, y1, x1 + width, y1 + height);
}

void Graphics::clipRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    const int64_t left = int64_t{x} + m_translateX;
    const int64_t top = int64_t{y} + m_translateY;
    // Intersects with the current clip, so it can only shrink: 0 to 10 cut by x = 8, width 5
    // leaves 8 to 10.
    storeClip(std::max<int64_t>(m_clipX1, left), std::max<int64_t>(m_clipY1, top),
              std::min<int64_t>(m_clipX2, left + width), std::min<int64_t>(m_clipY2, top + height));
}

// ---- Rectangles and lines ----

void Graphics::fillRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    fillWide(x, y, width, height);
}

void Graphics::fillWide(int64_t x, int64_t y, int64_t width, int64_t height) {
    fillTarget(x + m_translateX, y + m_translateY, width, height);
}

// Trims the rectangle in place; c.x2 and c.y2 are exclusive. With c from 0 to 10, x = -3 and w = 5
// become x = 0 and w = 2. The -1 marks a rectangle wholly before the clip. On false the arguments
// may be half changed and must not be used.
bool Graphics::clipRectToGraphics(const Clip& c, int64_t& x, int64_t& y, int64_t& w, int64_t& h) {
    if (x < c.x1) {
        if (x + w >= c.x1) {
            w -= c.x1 - x;
            x = c.x1;
        } else {
            w = -1;
        }
    }
    if (x + w > c.x2) w = c.x2 - x;
    if (w < 1) return false;
    if (y < c.y1) {
        if (y + h >= c.y1) {
            h -= c.y1 - y;
            y = c.y1;
        } else {
            h = -1;
        }
    }
    if (y + h > c.y2) h = c.y2 - y;
    return h >= 1;
}

void Graphics::fillTarget(int64_t x, int64_t y, int64_t w, int64_t h) {
    // Colour word 0 rewrites every pixel with its own value: nothing changes, so nothing is done.
    if (!opaque()) return;
    const pixels::Surface s = targetSurface();
    if (s.empty()) return;
    if (!clipRectToGraphics(clipWithin(s), x, y, w, h)) return;
    fillRect16(s, int32_t(x), int32_t(y), int32_t(w), int32_t(h), pixels::rgb888To565(m_colour));
}

void Graphics::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    lineWide(x1, y1, x2, y2);
}

void Graphics::lineWide(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    lineTarget(x1 + m_translateX, y1 + m_translateY, x2 + m_translateX, y2 + m_translateY);
}

void Graphics::lineTarget(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    // Colour word 0 leaves the pixels unchanged.
    if (!opaque()) return;
    const pixels::Surface s = targetSurface();
    if (s.empty()) return;
    const Clip c = clipWithin(s);
    const int64_t w = c.x2 - c.x1;
    const int64_t h = c.y2 - c.y1;
    if (w < 1 || h < 1) return;
    // clipLine expects the rectangle at the origin; the offset is added back when the first
    // pixel's address is formed.
    x0 -= c.x1;
    y0 -= c.y1;
    x1 -= c.x1;
    y1 -= c.y1;
    if (!clipLine(x0, y0, x1, y1, w, h)) return;

    // Bresenham: ties go to x; err decides the minor step after each plot.
    const int64_t dx = x1 - x0;
    const int64_t dy = y1 - y0;
    const int64_t adx = std::abs(dx);
    const int64_t ady = std::abs(dy);
    const ptrdiff_t stepX = dx > 0 ? 1 : dx < 0 ? -1 : 0;
    const ptrdiff_t stepY = dy > 0 ? s.pitch : dy < 0 ? -ptrdiff_t{s.pitch} : 0;
    const bool xMajor = adx >= ady;
    const int64_t major = xMajor ? adx : ady;
    const int64_t minor = xMajor ? ady : adx;
    const ptrdiff_t majorStep = xMajor ? stepX : stepY;
    const ptrdiff_t minorStep = xMajor ? stepY : stepX;
    const uint16_t value = pixels::rgb888To565(m_colour);
    uint16_t* p = s.row(int32_t(y0 + c.y1)) + (x0 + c.x1);
    // For dx = 5, dy = 2 err starts at -1 and runs 3, -3, 1, -5, -1, which plots (0,0), (1,0),
    // (2,1), (3,1), (4,2), (5,2).
    int64_t err = 2 * minor - major;
    for (int64_t left = major;; --left) {
        *p = value;
        // Leaving before the step keeps p on plotted pixels, and a line whose ends coincide still
        // draws its one pixel.
        if (left == 0) break;
        p += majorStep;
        if (err >= 0) {
            p += minorStep;
            err -= 2 * major;
        }
        err += 2 * minor;
    }
}

void Graphics::drawRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The far edges are drawn at x + width and y + height themselves, so a 2 x 2 rectangle covers
    // 3 x 3 pixels, one more each way than fillRect.
    const int64_t right = int64_t{x} + width;
    const int64_t bottom = int64_t{y} + height;
    lineWide(x, y, right, y);
    lineWide(x, y, x, bottom);
    lineWide(right, y, right, bottom);
    lineWide(x, bottom, right, bottom);
}

void Graphics::outlineWide(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    lineWide(x1, y1, x2, y1);
    lineWide(x1, y1, x1, y2);
    lineWide(x2, y1, x2, y2);
    lineWide(x1, y2, x2, y2);
}

} // namespace kelvra
