// Copying pixels into a Graphics' target: images in any of the eight transforms, and ARGB int arrays.
// Clipping moves the source corner once per call; the copy loops then only step pointers, with one loop
// per source pixel type so no loop tests the type per pixel.
#include <algorithm>
#include <cstring>

#include "runtime/lcdui/Checks.h"
#include "runtime/lcdui/Graphics.h"

namespace kelvra {

using Graphics = javax_microedition_lcdui_Graphics;
using Image = javax_microedition_lcdui_Image;
using lcdui::reportCheck;

namespace {

// transformClipFlags: how the clipped destination edges map back to source edges.
// kSwap: destination x runs along source y. Without it, kAgainstX: source x runs against destination x,
// kAgainstY: source y against destination y. With it, kAgainstY means destination x runs with source y,
// and kAgainstX that destination y runs against source x.
constexpr uint8_t kAgainstX = 1, kAgainstY = 2, kSwap = 4;
constexpr uint8_t kTransformClipFlags[8] = {0, 2, 1, 3, 6, 4, 7, 5};

struct CopyPixel {
    uint16_t operator()(uint16_t, uint16_t source) const { return source; }
};

// The key leaves the target pixel as it was; written as a select so the row loop vectorises.
struct KeyedPixel {
    uint16_t operator()(uint16_t target, uint16_t source) const {
        return source == pixels::kColourKey ? target : source;
    }
};

struct BlendPixel {
    uint16_t operator()(uint16_t target, uint16_t source) const {
        return pixels::blendArgb4444(target, source);
    }
};

// Walks the source region row by row; each source pixel moves the destination by column, each source
// row by row (both in pixels). The common steps get loops of their own.
template <class Op>
void blitLoop(const uint16_t* source, ptrdiff_t sourcePitch, uint16_t* target, ptrdiff_t column,
              ptrdiff_t row, int32_t width, int32_t height, Op op) {
    for (int32_t j = 0; j < height; ++j) {
        const uint16_t* s = source + j * sourcePitch;
        uint16_t* d = target + j * row;
        if (column == 1) {
            for (int32_t i = 0; i < width; ++i)
                d[i] = op(d[i], s[i]);
        } else if (column == -1) {
            for (int32_t i = 0; i < width; ++i)
                d[-i] = op(d[-i], s[i]);
        } else {
            for (int32_t i = 0; i < width; ++i, d += column)
                *d = op(*d, s[i]);
        }
    }
}

} // namespace

void Graphics::drawImage(Image* image, int32_t x, int32_t y, int32_t anchor) {
    if (!image) {
        reportCheck("drawRegion pSrc");
        return;
    }
    drawRegion(image, 0, 0, image->getWidth(), image->getHeight(), TRANS_NONE, x, y, anchor);
}

void Graphics::drawRegion(Image* source, int32_t xSrc, int32_t ySrc, int32_t width, int32_t height,
                          int32_t transform, int32_t xDest, int32_t yDest, int32_t anchor) {
    // An unknown transform is refused by blitRegion; until then it clips like TRANS_NONE.
    const uint8_t f = transform >= 0 && transform <= 7 ? kTransformClipFlags[transform] : 0;
    int64_t w = width, h = height, xs = xSrc, ys = ySrc;

    // Anchor the destination box, which is turned for the swapping transforms.
    const int64_t boxW = (f & kSwap) ? h : w;
    const int64_t boxH = (f & kSwap) ? w : h;
    int64_t dx = int64_t{xDest} + m_translateX;
    int64_t dy = int64_t{yDest} + m_translateY;
    if (anchor & HCENTER)
        dx -= boxW >> 1;
    else if (anchor & RIGHT)
        dx -= boxW;
    if (anchor & VCENTER)
        dy -= boxH >> 1;
    else if (anchor & BOTTOM)
        dy -= boxH;

    const pixels::Surface s = targetSurface();
    if (s.empty()) return;
    const Clip c = clipWithin(s);
    // Cut each overhang off the destination and move the source corner when the cut edge is where the
    // source region starts.
    if (!(f & kSwap)) {
        if (const int64_t left = c.x1 - dx; left > 0) {
            w -= left;
            dx = c.x1;
            if (!(f & kAgainstX)) xs += left;
        }
        if (const int64_t right = dx + w - c.x2; right > 0) {
            w -= right;
            if (f & kAgainstX) xs += right;
        }
        if (const int64_t top = c.y1 - dy; top > 0) {
            h -= top;
            dy = c.y1;
            if (!(f & kAgainstY)) ys += top;
        }
        if (const int64_t bottom = dy + h - c.y2; bottom > 0) {
            h -= bottom;
            if (f & kAgainstY) ys += bottom;
        }
    } else {
        if (const int64_t left = c.x1 - dx; left > 0) {
            h -= left;
            dx = c.x1;
            if (f & kAgainstY) ys += left;
        }
        if (const int64_t right = dx + h - c.x2; right > 0) {
            h -= right;
            if (!(f & kAgainstY)) ys += right;
        }
        if (const int64_t top = c.y1 - dy; top > 0) {
            w -= top;
            dy = c.y1;
            if (!(f & kAgainstX)) xs += top;
        }
        if (const int64_t bottom = dy + w - c.y2; bottom > 0) {
            w -= bottom;
            if (f & kAgainstX) xs += bottom;
        }
    }
    if (w >= 1 && h >= 1) blitRegion(source, xs, ys, w, h, transform, dx, dy);
}

void Graphics::blitRegion(Image* source, int64_t xSrc, int64_t ySrc, int64_t width, int64_t height,
                          int32_t transform, int64_t dx, int64_t dy) {
    if (!source) {
        reportCheck("drawRegion pSrc");
        return;
    }
    const int32_t sourceWidth = source->getWidth();
    const int32_t sourceHeight = source->getHeight();
    bool usable = true;
    auto check = [&usable](bool failed, const char* message) {
        if (!failed) return;
        reportCheck(message);
        usable = false;
    };
    check(xSrc < 0, "drawRegion x_src");
    check(xSrc + width > sourceWidth, "drawRegion x_src");
    check(ySrc < 0, "drawRegion y_src");
    check(ySrc + height > sourceHeight, "drawRegion y_src");
    check(transform < 0 || transform > 7, "drawRegion transform");
    const int32_t type = source->m_pixelType;
    check(type < Image::kRgb565 || type > Image::kArgb4444, "m_pixelType");
    if (!usable) return;
    const pixels::Surface from = source->surface();
    const pixels::Surface to = targetSurface();
    if (from.empty() || to.empty()) return;

    const auto w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    const auto x = static_cast<int32_t>(dx), y = static_cast<int32_t>(dy);
    const ptrdiff_t pitch = to.pitch;
    // First destination pixel, step per source column and per source row.
    int32_t fx = x, fy = y;
    ptrdiff_t column = 1, row = pitch;
    switch (transform) {
    case TRANS_NONE:
        break;
    case TRANS_MIRROR_ROT180:
        fy = y + h - 1, row = -pitch;
        break;
    case TRANS_MIRROR:
        fx = x + w - 1, column = -1;
        break;
    case TRANS_ROT180:
        fx = x + w - 1, fy = y + h - 1, column = -1, row = -pitch;
        break;
    case TRANS_MIRROR_ROT270:
        column = pitch, row = 1;
        break;
    case TRANS_ROT90:
        fx = x + h - 1, column = pitch, row = -1;
        break;
    case TRANS_ROT270:
        fy = y + w - 1, column = -pitch, row = 1;
        break;
    default: // TRANS_MIRROR_ROT90
        fx = x + h - 1, fy = y + w - 1, column = -pitch, row = -1;
        break;
    }
    const uint16_t* src = from.row(static_cast<int32_t>(ySrc)) + xSrc;
    uint16_t* dst = to.row(fy) + fx;
    switch (type) {
    case Image::kRgb565:
        // memmove: an image may be drawn onto itself.
        if (transform == TRANS_NONE) {
            for (int32_t j = 0; j < h; ++j)
                std::memmove(dst + j * pitch, src + j * ptrdiff_t{from.pitch}, size_t(w) * sizeof(uint16_t));
        } else {
            blitLoop(src, from.pitch, dst, column, row, w, h, CopyPixel{});
        }
        break;
    case Image::kKeyed565:
        blitLoop(src, from.pitch, dst, column, row, w, h, KeyedPixel{});
        break;
    default:
        blitLoop(src, from.pitch, dst, column, row, w, h, BlendPixel{});
        break;
    }
}

void Graphics::drawRGB(IntArray* rgbData, int32_t offset, int32_t scanlength, int32_t x, int32_t y,
                       int32_t width, int32_t height, bool processAlpha) {
    if (!rgbData) {
        reportCheck("drawRGB rgbData");
        return;
    }
    const pixels::Surface s = targetSurface();
    if (s.empty()) return;
    const int64_t x0 = int64_t{x} + m_translateX, y0 = int64_t{y} + m_translateY;
    int64_t cx = x0, cy = y0, w = width, h = height;
    if (!clipRectToGraphics(clipWithin(s), cx, cy, w, h)) return;
    void (*convert)(const uint32_t*, uint16_t*, int32_t) = pixels::copyArgbTo565;
    if (m_target->m_pixelType == Image::kArgb4444)
        convert = pixels::storeArgbAs4444;
    else if (processAlpha)
        convert = pixels::blendArgbTo565;
    // Only the rows that lie wholly inside the array are drawn: the caller's promise to pass enough ints
    // is not trusted. Indices are wide, so no offset or scan length can wrap.
    using Wide = __int128;
    const Wide first = Wide(offset) + Wide(cy - y0) * scanlength + (cx - x0);
    const Wide length = rgbData->m_length;
    const auto* ints = reinterpret_cast<const uint32_t*>(rgbData->data());
    for (int64_t j = 0; j < h; ++j) {
        const Wide start = first + Wide(j) * scanlength;
        if (start < 0 || start + w > length) continue;
        convert(ints + static_cast<ptrdiff_t>(start), s.row(static_cast<int32_t>(cy + j)) + cx,
                static_cast<int32_t>(w));
    }
}

} // namespace kelvra
