#pragma once
// javax.microedition.lcdui.Graphics: draws into the RGB565 pixels of an Image. All geometry is integer
// and nothing is anti-aliased. The clip is kept absolute (translation applied) and always lies inside
// the target; every primitive is clipped once per call or span, then writes with tight pointer loops.
//
// A fresh Graphics has colour word 0: not opaque black but "no colour", with which the shapes leave
// the target as it is. setColor always stores alpha 0xFF.
//
// Coordinates from translated code may be anything: translation and the clipping arithmetic are done
// wide enough not to overflow, and nothing is ever written outside the target's pixels.
#include <algorithm>
#include <cstdint>

#include "runtime/lcdui/Image.h"
#include "runtime/lcdui/Pixels.h"
#include "runtime/vm/Array.h"
#include "runtime/vm/Object.h"

namespace kelvra {

class String;

class javax_microedition_lcdui_Graphics : public Object {
  public:
    // Anchor bits.
    static constexpr int32_t HCENTER = 1;
    static constexpr int32_t VCENTER = 2;
    static constexpr int32_t LEFT = 4;
    static constexpr int32_t RIGHT = 8;
    static constexpr int32_t TOP = 16;
    static constexpr int32_t BOTTOM = 32;
    static constexpr int32_t BASELINE = 64;
    // Transforms of drawRegion.
    static constexpr int32_t TRANS_NONE = 0;
    static constexpr int32_t TRANS_MIRROR_ROT180 = 1;
    static constexpr int32_t TRANS_MIRROR = 2;
    static constexpr int32_t TRANS_ROT180 = 3;
    static constexpr int32_t TRANS_MIRROR_ROT270 = 4;
    static constexpr int32_t TRANS_ROT90 = 5;
    static constexpr int32_t TRANS_ROT270 = 6;
    static constexpr int32_t TRANS_MIRROR_ROT90 = 7;

    // The default constructor: all fields cleared, no target.
    javax_microedition_lcdui_Graphics();
    // init(Image): target = image, clip = the whole image (through its size slots), translation 0,
    // colour word 0.
    explicit javax_microedition_lcdui_Graphics(javax_microedition_lcdui_Image* target);
    // A new Graphics over the image from the object pool; null when the pool is full.
    static javax_microedition_lcdui_Graphics* create(javax_microedition_lcdui_Image* target);

    // ---- Colour ----
    // colour word = 0xFF000000 | (rgb & 0xFFFFFF)
    void setColor(int32_t rgb);
    // colour word = ((0xFFFFFF00 | r) << 8 | g) << 8 | b; a component outside 0..255 prints
    // "setColor r", "setColor g" or "setColor b" and the word is still computed this way.
    void setColor(int32_t r, int32_t g, int32_t b);
    int32_t getColor() const { return static_cast<int32_t>(m_colour); }
    int32_t getRedComponent() const { return static_cast<int32_t>((m_colour >> 16) & 0xFF); }
    int32_t getGreenComponent() const { return static_cast<int32_t>((m_colour >> 8) & 0xFF); }
    int32_t getBlueComponent() const { return static_cast<int32_t>(m_colour & 0xFF); }
    int32_t getDisplayColor(int32_t colour) const { return colour; }

    // ---- Translation and clip ----
    // Moves the origin; a clip already set stays where it is.
    void translate(int32_t dx, int32_t dy);
    int32_t getTranslateX() const { return m_translateX; }
    int32_t getTranslateY() const { return m_translateY; }
    // The clip becomes the translated rectangle, clamped to the target; a negative size gives an empty
    // clip.
    void setClip(int32_t x, int32_t y, int32_t width, int32_t height);
    // The clip becomes its intersection with the translated rectangle, clamped like setClip.
    void clipRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // The clip in Graphics coordinates; differences wrap as 32-bit ints. Inline: sprites ask per module.
    int32_t getClipX() const { return wrapSub(m_clipX1, m_translateX); }
    int32_t getClipY() const { return wrapSub(m_clipY1, m_translateY); }
    int32_t getClipWidth() const { return wrapSub(m_clipX2, m_clipX1); }
    int32_t getClipHeight() const { return wrapSub(m_clipY2, m_clipY1); }

    // ---- Shapes (with the current colour; colour word 0 leaves the target unchanged) ----
    // width x height pixels; nothing for a size below 1.
    void fillRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // Bresenham, both end points included.
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Four lines: the outline covers (width + 1) x (height + 1) pixels.
    void drawRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // Quarter-circle corners of radius max(arcWidth - 2, 0) >> 1 over columns x .. x + width - 1 and rows
    // y .. y + height - 1; arcHeight is not used.
    void drawRoundRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t arcWidth,
                       int32_t arcHeight);
    void fillRoundRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t arcWidth,
                       int32_t arcHeight);
    // Ellipse arcs in degrees counter-clockwise from 3 o'clock, drawn in whole quadrants only: a
    // quadrant appears when [start, start + arc] covers it entirely.
    void drawArc(int32_t x, int32_t y, int32_t width, int32_t height, int32_t startAngle, int32_t arcAngle);
    void fillArc(int32_t x, int32_t y, int32_t width, int32_t height, int32_t startAngle, int32_t arcAngle);
    // Scan-line fill with 24.8 edges; the right end pixel of each span is not drawn.
    void fillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);

    // ---- Images and ARGB arrays ----
    // drawRegion of the whole image with no transform.
    void drawImage(javax_microedition_lcdui_Image* image, int32_t x, int32_t y, int32_t anchor);
    // Anchors the transformed region's box at (xDest, yDest), clips it and copies it: RGB565 copied,
    // keyed RGB565 copied except the key, ARGB4444 blended. Bad arguments print their check message
    // (only for a region that survives the clip) and draw nothing.
    void drawRegion(javax_microedition_lcdui_Image* source, int32_t xSrc, int32_t ySrc, int32_t width,
                    int32_t height, int32_t transform, int32_t xDest, int32_t yDest, int32_t anchor);
    // drawRegion of the whole image: the call painters make per sprite module, which reads the image's
    // size once and skips the region checks a whole image always passes.
    void drawWholeImage(javax_microedition_lcdui_Image* image, int32_t transform, int32_t x, int32_t y,
                        int32_t anchor);
    // drawWholeImage for a run of images drawn one after the other (a sprite frame's modules): the
    // target's pixels and the clip are read once for the run instead of once per image.
    class ImageRun;
    // Copies a region of ARGB ints (row j of it starts at offset + j * scanlength): stored as ARGB4444
    // into an ARGB4444 target, blended by alpha with processAlpha, else stored opaque. A null array prints
    // "drawRGB rgbData"; of the clipped region, only the rows that lie wholly inside the array are drawn.
    void drawRGB(IntArray* rgbData, int32_t offset, int32_t scanlength, int32_t x, int32_t y, int32_t width,
                 int32_t height, bool processAlpha);

    // ---- Text (Font.cpp), always in the one system font and the colour's RGB ----
    // The text box (its width by the font's cell height) is placed from (x, y) by the anchor without the
    // translation and is not cut by the clip, only by the target's edges; an anchor without a horizontal
    // bit puts it at the left edge, one without a vertical bit at the top, and anchor 0 means TOP | LEFT.
    // Only the glyphs' pixels are written. A null or empty text or a range outside it draws nothing;
    // none of these ever prints.
    void drawString(String* str, int32_t x, int32_t y, int32_t anchor);
    void drawSubstring(String* str, int32_t offset, int32_t length, int32_t x, int32_t y, int32_t anchor);
    void drawChar(char16_t character, int32_t x, int32_t y, int32_t anchor);
    void drawChars(CharArray* data, int32_t offset, int32_t length, int32_t x, int32_t y, int32_t anchor);

    // The target's pixels (empty without a usable target). Text drawing writes through this; it is
    // cut to the target, not to the clip.
    pixels::Surface targetSurface() const;

    javax_microedition_lcdui_Image* m_target = nullptr;
    uint32_t m_colour = 0; // 0xAARRGGBB
    int32_t m_clipX1 = 0;  // inclusive, target pixels
    int32_t m_clipY1 = 0;
    int32_t m_clipX2 = 0; // exclusive
    int32_t m_clipY2 = 0;
    int32_t m_translateX = 0;
    int32_t m_translateY = 0;

  private:
    static int32_t wrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) - uint32_t(b)); }
    struct Clip {
        int64_t x1, y1, x2, y2;
    };
    // clipRectToGraphics: cuts a rectangle in target pixels to the clip; false when nothing is left.
    static bool clipRectToGraphics(const Clip& clip, int64_t& x, int64_t& y, int64_t& width, int64_t& height);
    // The clip cut to the surface, so a clip field set by hand can never reach outside the pixels.
    Clip clipWithin(const pixels::Surface& s) const {
        return {std::max<int64_t>(m_clipX1, 0), std::max<int64_t>(m_clipY1, 0),
                std::min<int64_t>(m_clipX2, s.width), std::min<int64_t>(m_clipY2, s.height)};
    }
    bool opaque() const { return (m_colour >> 24) == 0xFF; }
    // Stores the clip rectangle, clamped to the target.
    void storeClip(int64_t x1, int64_t y1, int64_t x2, int64_t y2);

    // The shapes in Graphics coordinates, wide; each adds the translation itself.
    void fillWide(int64_t x, int64_t y, int64_t width, int64_t height);
    void lineWide(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    // fillRect and drawLine in target pixels.
    void fillTarget(int64_t x, int64_t y, int64_t width, int64_t height);
    void lineTarget(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    // Outline of the rectangle with corners (x1, y1) and (x2, y2), both included.
    void outlineWide(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    void roundRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t arcWidth, bool fill);
    void rasterEllipseArc(int32_t x, int32_t y, int32_t width, int32_t height, int32_t startAngle,
                          int32_t arcAngle, bool fill);
    // drawWholeImage past the null check, onto the target's surface s cut to the clip c.
    void drawWholeOn(const pixels::Surface& s, const Clip& c, javax_microedition_lcdui_Image* image,
                     int32_t transform, int32_t x, int32_t y, int32_t anchor);
    // drawWholeOn past its in-clip fast path: anchored, clipped and checked.
    __attribute__((noinline)) void drawWholeClipped(const pixels::Surface& s, const Clip& c,
                                                    javax_microedition_lcdui_Image* image, int32_t transform,
                                                    int32_t x, int32_t y, int32_t anchor);
    // The checked copy behind drawRegion, in target pixels of `to` (the target's surface).
    void blitRegion(javax_microedition_lcdui_Image* source, const pixels::Surface& to, int64_t xSrc,
                    int64_t ySrc, int64_t width, int64_t height, int32_t transform, int64_t dx, int64_t dy);

    // The midpoint ellipse steps, plotted in the selected quadrants; Int holds the decision values.
    template <class Int>
    void walkEllipse(int64_t cx, int64_t cy, int64_t a, int64_t b, unsigned quadrants, bool fill);
    void plotArcQuadrants(int64_t cx, int64_t cy, int64_t dx, int64_t dy, unsigned quadrants, bool fill);
};

// Before each draw the run checks that the target, its pixel buffer (a collection may have moved it) and
// the clip are still the ones it read, and reads them again when not, so anything may happen between two
// draws; the translation is read per draw.
class javax_microedition_lcdui_Graphics::ImageRun {
  public:
    explicit ImageRun(javax_microedition_lcdui_Graphics* g) : m_g(g) {}
    javax_microedition_lcdui_Graphics* graphics() const { return m_g; }
    // What m_g->drawWholeImage(image, transform, x, y, anchor) draws. Inline: the check is a few loads
    // and compares, cheaper than a call.
    void draw(javax_microedition_lcdui_Image* image, int32_t transform, int32_t x, int32_t y,
              int32_t anchor) {
        if (!image || !current()) return drawAfterReading(image, transform, x, y, anchor);
        m_g->drawWholeOn(m_surface, m_clip, image, transform, x, y, anchor);
    }

  private:
    bool current() const {
        const javax_microedition_lcdui_Image* target = m_g->m_target;
        return m_read && target == m_target && target->m_pixels == m_pixels &&
               static_cast<const void*>(static_cast<ShortArray*>(m_pixels)->data()) == m_surface.pixels &&
               m_g->m_clipX1 == m_clipFields[0] && m_g->m_clipY1 == m_clipFields[1] &&
               m_g->m_clipX2 == m_clipFields[2] && m_g->m_clipY2 == m_clipFields[3];
    }
    void read();
    void drawAfterReading(javax_microedition_lcdui_Image* image, int32_t transform, int32_t x, int32_t y,
                          int32_t anchor);

    javax_microedition_lcdui_Graphics* m_g;
    bool m_read = false;
    javax_microedition_lcdui_Image* m_target = nullptr;
    Array* m_pixels = nullptr;
    int32_t m_clipFields[4] = {};
    pixels::Surface m_surface{};
    Clip m_clip{};
};

} // namespace kelvra
