// Copying pixels into a Graphics' target: images in any of the eight transforms, and ARGB int arrays.
// Clipping moves the source corner once per call; the copy loops then only step pointers, with one loop
// per source pixel type so no loop tests the type per pixel. Opaque and keyed copies between images
// that do not overlap go eight pixels per 128-bit step (SSE2, which every x86_64 has), in every
// transform: rows forward or reversed in the register, and the turning transforms through 8 x 8 tiles
// transposed in registers.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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

// The operations below with a lane form are idempotent while source and target do not overlap: applying
// one twice to a pixel gives what applying it once does. The wide loops rely on that to finish a row
// whose length is not a multiple of eight with one more step that overlaps the previous one.
struct CopyPixel {
    uint16_t operator()(uint16_t, uint16_t source) const { return source; }
#if defined(__SSE2__)
    static constexpr bool kReadsTarget = false;
    __m128i operator()(__m128i, __m128i source) const {
        return source;
    }
#endif
};

// The key leaves the target pixel as it was; written as a select so the row loop vectorises.
struct KeyedPixel {
    uint16_t operator()(uint16_t target, uint16_t source) const {
        return source == pixels::kColourKey ? target : source;
    }
#if defined(__SSE2__)
    static constexpr bool kReadsTarget = true;
    __m128i operator()(__m128i target, __m128i source) const {
        const __m128i key = _mm_cmpeq_epi16(source, _mm_set1_epi16(static_cast<int16_t>(pixels::kColourKey)));
        return _mm_or_si128(_mm_and_si128(key, target), _mm_andnot_si128(key, source));
    }
#endif
};

struct BlendPixel {
    uint16_t operator()(uint16_t target, uint16_t source) const {
        return pixels::blendArgb4444(target, source);
    }
};

// Walks the source region row by row; each source pixel moves the destination by column, each source
// row by row (both in pixels). The common steps get loops of their own. Pixel by pixel in source order,
// so it is also right for a region drawn onto itself.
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

#if defined(__SSE2__)

__m128i load8(const uint16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void store8(uint16_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

__m128i reverse8(__m128i v) {
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
}

// Eight pixels of the target at p combined with eight source pixels (lane k over p[k]).
template <class Op> void apply8(uint16_t* p, __m128i source, Op op) {
    store8(p, op(Op::kReadsTarget ? load8(p) : source, source));
}

// Calls step(start) for starts 0, 8, 16, ... covering [0, count), count >= 8; the last start is
// count - 8, so the last step may overlap the one before.
template <class Step> void inEights(int32_t count, Step step) {
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        step(i);
    if (i < count) step(count - 8);
}

// 8 x 8 pixels: on return rows[k] holds column k of the tile the rows held.
void transpose8(__m128i rows[8]) {
    const __m128i b0 = _mm_unpacklo_epi16(rows[0], rows[1]), b1 = _mm_unpackhi_epi16(rows[0], rows[1]);
    const __m128i b2 = _mm_unpacklo_epi16(rows[2], rows[3]), b3 = _mm_unpackhi_epi16(rows[2], rows[3]);
    const __m128i b4 = _mm_unpacklo_epi16(rows[4], rows[5]), b5 = _mm_unpackhi_epi16(rows[4], rows[5]);
    const __m128i b6 = _mm_unpacklo_epi16(rows[6], rows[7]), b7 = _mm_unpackhi_epi16(rows[6], rows[7]);
    const __m128i c0 = _mm_unpacklo_epi32(b0, b2), c1 = _mm_unpackhi_epi32(b0, b2);
    const __m128i c2 = _mm_unpacklo_epi32(b1, b3), c3 = _mm_unpackhi_epi32(b1, b3);
    const __m128i c4 = _mm_unpacklo_epi32(b4, b6), c5 = _mm_unpackhi_epi32(b4, b6);
    const __m128i c6 = _mm_unpacklo_epi32(b5, b7), c7 = _mm_unpackhi_epi32(b5, b7);
    rows[0] = _mm_unpacklo_epi64(c0, c4);
    rows[1] = _mm_unpackhi_epi64(c0, c4);
    rows[2] = _mm_unpacklo_epi64(c1, c5);
    rows[3] = _mm_unpackhi_epi64(c1, c5);
    rows[4] = _mm_unpacklo_epi64(c2, c6);
    rows[5] = _mm_unpackhi_epi64(c2, c6);
    rows[6] = _mm_unpacklo_epi64(c3, c7);
    rows[7] = _mm_unpackhi_epi64(c3, c7);
}

// Rows of at least 16 pixels, forward or reversed, keyed or copied, sixteen pixels per 256-bit step with
// the same overlapping last step.
template <bool Reversed, bool Keyed>
__attribute__((target("avx2"))) void rowsAvx2(const uint16_t* source, ptrdiff_t sourcePitch, uint16_t* target,
                                              ptrdiff_t row, int32_t width, int32_t height) {
    const __m256i key = _mm256_set1_epi16(static_cast<int16_t>(pixels::kColourKey));
    // Reverses the pixels within each 128-bit half; the halves are swapped after.
    const __m256i reverse = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12,
                                             13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    const int32_t lastStart = width - 16;
    for (int32_t j = 0; j < height; ++j, source += sourcePitch, target += row) {
        for (int32_t i = 0;; i += 16) {
            i = std::min(i, lastStart);
            __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
            uint16_t* p = target + i;
            if constexpr (Reversed) {
                v = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, reverse), _MM_SHUFFLE(1, 0, 3, 2));
                p = target - i - 15;
            }
            if constexpr (Keyed) {
                const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
                v = _mm256_blendv_epi8(v, old, _mm256_cmpeq_epi16(v, key));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
            if (i == lastStart) break;
        }
    }
}

bool hasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// blitLoop for a source and target that do not overlap, eight pixels at a time where the region allows
// (sixteen on rows of sixteen or more where the processor has AVX2).
template <class Op>
void blitApart(const uint16_t* source, ptrdiff_t sourcePitch, uint16_t* target, ptrdiff_t column,
               ptrdiff_t row, int32_t width, int32_t height, Op op) {
    if (column == 1 || column == -1) {
        if (width < 8) return blitLoop(source, sourcePitch, target, column, row, width, height, op);
        if (width >= 16 && hasAvx2()) {
            if (column == 1)
                return rowsAvx2<false, Op::kReadsTarget>(source, sourcePitch, target, row, width, height);
            return rowsAvx2<true, Op::kReadsTarget>(source, sourcePitch, target, row, width, height);
        }
        for (int32_t j = 0; j < height; ++j) {
            const uint16_t* s = source + j * sourcePitch;
            uint16_t* d = target + j * row;
            if (column == 1)
                inEights(width, [&](int32_t i) { apply8(d + i, load8(s + i), op); });
            else // source pixel i lands on d[-i]: the reversed lanes fill d[-i - 7] .. d[-i]
                inEights(width, [&](int32_t i) { apply8(d - i - 7, reverse8(load8(s + i)), op); });
        }
        return;
    }
    // Turning transforms: a source column is a target row (row is +1 or -1).
    if (width < 8 || height < 8) return blitLoop(source, sourcePitch, target, column, row, width, height, op);
    inEights(height, [&](int32_t j) {
        inEights(width, [&](int32_t i) {
            __m128i tile[8];
            for (int k = 0; k < 8; ++k)
                tile[k] = load8(source + (j + k) * sourcePitch + i);
            transpose8(tile);
            for (int k = 0; k < 8; ++k) {
                uint16_t* d = target + (i + k) * column;
                if (row == 1)
                    apply8(d + j, tile[k], op);
                else
                    apply8(d - j - 7, reverse8(tile[k]), op);
            }
        });
    });
}

#endif

// Copies with an idempotent operation: wide when the source pixels and the target's do not overlap.
template <class Op>
void blitFast(const pixels::Surface& from, const pixels::Surface& to, const uint16_t* source,
              uint16_t* target, ptrdiff_t column, ptrdiff_t row, int32_t width, int32_t height, Op op) {
#if defined(__SSE2__)
    const uint16_t* fromEnd = from.row(from.height - 1) + from.width;
    const uint16_t* toEnd = to.row(to.height - 1) + to.width;
    if (fromEnd <= to.pixels || toEnd <= from.pixels)
        return blitApart(source, from.pitch, target, column, row, width, height, op);
#endif
    blitLoop(source, from.pitch, target, column, row, width, height, op);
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
    if (w >= 1 && h >= 1) blitRegion(source, s, xs, ys, w, h, transform, dx, dy);
}

void Graphics::blitRegion(Image* source, const pixels::Surface& to, int64_t xSrc, int64_t ySrc, int64_t width,
                          int64_t height, int32_t transform, int64_t dx, int64_t dy) {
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
    const pixels::Surface from = source->surfaceSized(sourceWidth, sourceHeight);
    if (from.empty()) return;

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
            blitFast(from, to, src, dst, column, row, w, h, CopyPixel{});
        }
        break;
    case Image::kKeyed565:
        blitFast(from, to, src, dst, column, row, w, h, KeyedPixel{});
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
