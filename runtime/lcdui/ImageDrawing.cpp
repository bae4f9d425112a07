// Copying pixels into a Graphics' target: images in any of the eight transforms, and ARGB int arrays.
// Clipping moves the source corner once per call; the copy loops then only step pointers, with one loop
// per source pixel type so no loop tests the type per pixel. Opaque and keyed copies between images
// that do not overlap go eight pixels per 128-bit step (SSE2, which every x86_64 has), in every
// transform: rows forward or reversed in the register, and the turning transforms through 8 x 8 tiles
// transposed in registers. Where the processor has AVX2, rows of sixteen or more go sixteen pixels per
// 256-bit step, and the turning transforms two tiles at a time.
#include <algorithm>
#include <cstring>
#include <typeinfo>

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

// One row of sixteen source pixels onto the target at `to` (its last pixel when Reversed).
template <bool Reversed, bool Keyed>
__attribute__((target("avx2"), always_inline)) inline void row16(const uint16_t* from, uint16_t* to,
                                                                 __m256i key, __m256i reverse) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    if constexpr (Reversed) {
        v = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, reverse), _MM_SHUFFLE(1, 0, 3, 2));
        to -= 15;
    }
    if constexpr (Keyed) {
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
        v = _mm256_blendv_epi8(v, old, _mm256_cmpeq_epi16(v, key));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), v);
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
    // Rows of exactly sixteen, the common sprite module, take one step each and no column loop; two rows
    // a turn share the loop's own steps.
    if (width == 16) {
        int32_t j = 0;
        for (; j + 2 <= height; j += 2, source += 2 * sourcePitch, target += 2 * row) {
            row16<Reversed, Keyed>(source, target, key, reverse);
            row16<Reversed, Keyed>(source + sourcePitch, target + row, key, reverse);
        }
        if (j < height) row16<Reversed, Keyed>(source, target, key, reverse);
        return;
    }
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

// transpose8 on both 128-bit halves at once: each half holds its own 8 x 8 tile.
__attribute__((target("avx2"))) inline void transpose8Pairs(__m256i rows[8]) {
    const __m256i b0 = _mm256_unpacklo_epi16(rows[0], rows[1]), b1 = _mm256_unpackhi_epi16(rows[0], rows[1]);
    const __m256i b2 = _mm256_unpacklo_epi16(rows[2], rows[3]), b3 = _mm256_unpackhi_epi16(rows[2], rows[3]);
    const __m256i b4 = _mm256_unpacklo_epi16(rows[4], rows[5]), b5 = _mm256_unpackhi_epi16(rows[4], rows[5]);
    const __m256i b6 = _mm256_unpacklo_epi16(rows[6], rows[7]), b7 = _mm256_unpackhi_epi16(rows[6], rows[7]);
    const __m256i c0 = _mm256_unpacklo_epi32(b0, b2), c1 = _mm256_unpackhi_epi32(b0, b2);
    const __m256i c2 = _mm256_unpacklo_epi32(b1, b3), c3 = _mm256_unpackhi_epi32(b1, b3);
    const __m256i c4 = _mm256_unpacklo_epi32(b4, b6), c5 = _mm256_unpackhi_epi32(b4, b6);
    const __m256i c6 = _mm256_unpacklo_epi32(b5, b7), c7 = _mm256_unpackhi_epi32(b5, b7);
    rows[0] = _mm256_unpacklo_epi64(c0, c4);
    rows[1] = _mm256_unpackhi_epi64(c0, c4);
    rows[2] = _mm256_unpacklo_epi64(c1, c5);
    rows[3] = _mm256_unpackhi_epi64(c1, c5);
    rows[4] = _mm256_unpacklo_epi64(c2, c6);
    rows[5] = _mm256_unpackhi_epi64(c2, c6);
    rows[6] = _mm256_unpacklo_epi64(c3, c7);
    rows[7] = _mm256_unpackhi_epi64(c3, c7);
}

// The turning transforms on regions of at least 16 x 8 source pixels: eight source rows of sixteen pixels
// make two 8 x 8 tiles transposed side by side, so one register holds eight pixels of two target rows
// (source columns k and k + 8). The last steps across and down overlap the ones before, as in inEights.
// A target row runs with the source rows (row 1) or against them (Reversed, row -1).
template <bool Reversed, bool Keyed>
__attribute__((target("avx2"))) void turnedAvx2(const uint16_t* source, ptrdiff_t sourcePitch,
                                                uint16_t* target, ptrdiff_t column, int32_t width,
                                                int32_t height) {
    const __m256i key = _mm256_set1_epi16(static_cast<int16_t>(pixels::kColourKey));
    const __m256i reverse = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12,
                                             13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    const int32_t lastAcross = width - 16, lastDown = height - 8;
    for (int32_t j = 0;; j += 8) {
        j = std::min(j, lastDown);
        // Where the eight pixels of source rows j .. j + 7 start in a target row.
        const ptrdiff_t along = Reversed ? -j - 7 : j;
        for (int32_t i = 0;; i += 16) {
            i = std::min(i, lastAcross);
            __m256i tile[8];
            for (int k = 0; k < 8; ++k)
                tile[k] =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + (j + k) * sourcePitch + i));
            transpose8Pairs(tile);
            for (int k = 0; k < 8; ++k) {
                __m256i v = tile[k];
                if constexpr (Reversed) v = _mm256_shuffle_epi8(v, reverse);
                auto* low = reinterpret_cast<__m128i*>(target + (i + k) * column + along);
                auto* high = reinterpret_cast<__m128i*>(target + (i + 8 + k) * column + along);
                if constexpr (Keyed) {
                    const __m256i old = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(low)),
                                                                _mm_loadu_si128(high), 1);
                    v = _mm256_blendv_epi8(v, old, _mm256_cmpeq_epi16(v, key));
                }
                _mm_storeu_si128(low, _mm256_castsi256_si128(v));
                _mm_storeu_si128(high, _mm256_extracti128_si256(v, 1));
            }
            if (i == lastAcross) break;
        }
        if (j == lastDown) break;
    }
}

bool hasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

template <class Op>
void blitTurned(const uint16_t* source, ptrdiff_t sourcePitch, uint16_t* target, ptrdiff_t column,
                ptrdiff_t row, int32_t width, int32_t height, Op op);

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
    blitTurned(source, sourcePitch, target, column, row, width, height, op);
}

// blitApart's turning transforms, where a source column is a target row (row is +1 or -1). Out of line:
// the plain and flipped rows, the common case, stay a short path.
template <class Op>
__attribute__((noinline)) void blitTurned(const uint16_t* source, ptrdiff_t sourcePitch, uint16_t* target,
                                          ptrdiff_t column, ptrdiff_t row, int32_t width, int32_t height,
                                          Op op) {
    if (width < 8 || height < 8) return blitLoop(source, sourcePitch, target, column, row, width, height, op);
    if (width >= 16 && hasAvx2()) {
        if (row == 1)
            return turnedAvx2<false, Op::kReadsTarget>(source, sourcePitch, target, column, width, height);
        return turnedAvx2<true, Op::kReadsTarget>(source, sourcePitch, target, column, width, height);
    }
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

// The destination box of a w x h source region at (xs, ys) in transform t, anchored at (dx, dy) in target
// pixels, cut to the clip [x1, x2) x [y1, y2): each overhang comes off the box, and the source corner moves
// when the cut edge is where the source region starts. False when nothing is left.
bool placeRegion(int32_t transform, int32_t anchor, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                 int64_t& xs, int64_t& ys, int64_t& w, int64_t& h, int64_t& dx, int64_t& dy) {
    // An unknown transform is refused after the clip; until then it clips like TRANS_NONE.
    const uint8_t f = transform >= 0 && transform <= 7 ? kTransformClipFlags[transform] : 0;
    // Anchor the destination box, which is turned for the swapping transforms.
    const int64_t boxW = (f & kSwap) ? h : w;
    const int64_t boxH = (f & kSwap) ? w : h;
    if (anchor & Graphics::HCENTER)
        dx -= boxW >> 1;
    else if (anchor & Graphics::RIGHT)
        dx -= boxW;
    if (anchor & Graphics::VCENTER)
        dy -= boxH >> 1;
    else if (anchor & Graphics::BOTTOM)
        dy -= boxH;

    if (!(f & kSwap)) {
        if (const int64_t left = x1 - dx; left > 0) {
            w -= left;
            dx = x1;
            if (!(f & kAgainstX)) xs += left;
        }
        if (const int64_t right = dx + w - x2; right > 0) {
            w -= right;
            if (f & kAgainstX) xs += right;
        }
        if (const int64_t top = y1 - dy; top > 0) {
            h -= top;
            dy = y1;
            if (!(f & kAgainstY)) ys += top;
        }
        if (const int64_t bottom = dy + h - y2; bottom > 0) {
            h -= bottom;
            if (f & kAgainstY) ys += bottom;
        }
    } else {
        if (const int64_t left = x1 - dx; left > 0) {
            h -= left;
            dx = x1;
            if (f & kAgainstY) ys += left;
        }
        if (const int64_t right = dx + h - x2; right > 0) {
            h -= right;
            if (!(f & kAgainstY)) ys += right;
        }
        if (const int64_t top = y1 - dy; top > 0) {
            w -= top;
            dy = y1;
            if (!(f & kAgainstX)) xs += top;
        }
        if (const int64_t bottom = dy + w - y2; bottom > 0) {
            w -= bottom;
            if (f & kAgainstX) xs += bottom;
        }
    }
    return w >= 1 && h >= 1;
}

// Copies a checked region of `from` (pixel type `type`, known good) into `to`, the region and its
// transformed box lying inside both surfaces.
void copyRegion(const pixels::Surface& from, int32_t type, const pixels::Surface& to, int64_t xSrc,
                int64_t ySrc, int64_t width, int64_t height, int32_t transform, int64_t dx, int64_t dy) {
    const auto w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    const auto x = static_cast<int32_t>(dx), y = static_cast<int32_t>(dy);
    const ptrdiff_t pitch = to.pitch;
    // First destination pixel, step per source column and per source row.
    int32_t fx = x, fy = y;
    ptrdiff_t column = 1, row = pitch;
    switch (transform) {
    case Graphics::TRANS_NONE:
        break;
    case Graphics::TRANS_MIRROR_ROT180:
        fy = y + h - 1, row = -pitch;
        break;
    case Graphics::TRANS_MIRROR:
        fx = x + w - 1, column = -1;
        break;
    case Graphics::TRANS_ROT180:
        fx = x + w - 1, fy = y + h - 1, column = -1, row = -pitch;
        break;
    case Graphics::TRANS_MIRROR_ROT270:
        column = pitch, row = 1;
        break;
    case Graphics::TRANS_ROT90:
        fx = x + h - 1, column = pitch, row = -1;
        break;
    case Graphics::TRANS_ROT270:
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
        if (transform == Graphics::TRANS_NONE) {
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

bool badTransform(int32_t transform) {
    return transform < 0 || transform > 7;
}

bool badPixelType(int32_t type) {
    return type < Image::kRgb565 || type > Image::kArgb4444;
}

} // namespace

void Graphics::drawImage(Image* image, int32_t x, int32_t y, int32_t anchor) {
    drawWholeImage(image, TRANS_NONE, x, y, anchor);
}

void Graphics::drawWholeImage(Image* image, int32_t transform, int32_t x, int32_t y, int32_t anchor) {
    if (!image) {
        reportCheck("drawRegion pSrc");
        return;
    }
    const pixels::Surface s = targetSurface();
    if (s.empty()) return;
    drawWholeOn(s, clipWithin(s), image, transform, x, y, anchor);
}

void Graphics::ImageRun::read() {
    m_target = m_g->m_target;
    m_pixels = m_target ? m_target->m_pixels : nullptr;
    m_surface = m_g->targetSurface();
    m_clip = m_g->clipWithin(m_surface);
    m_clipFields[0] = m_g->m_clipX1;
    m_clipFields[1] = m_g->m_clipY1;
    m_clipFields[2] = m_g->m_clipX2;
    m_clipFields[3] = m_g->m_clipY2;
    // An empty surface has no buffer to compare with later: it is read again next time.
    m_read = !m_surface.empty();
}

void Graphics::ImageRun::drawAfterReading(Image* image, int32_t transform, int32_t x, int32_t y,
                                          int32_t anchor) {
    if (!image) {
        reportCheck("drawRegion pSrc");
        return;
    }
    read();
    if (m_surface.empty()) return;
    m_g->drawWholeOn(m_surface, m_clip, image, transform, x, y, anchor);
}

#if defined(__SSE2__)
namespace {

// drawWholeOn's turning transforms for a whole image of at least 16 x 8 inside the clip, source and target
// apart: the first target pixel and the steps of copyRegion, then the tiles of blitTurned.
__attribute__((noinline)) void turnedInside(const pixels::Surface& from, const pixels::Surface& to,
                                            bool keyed, int32_t transform, int64_t x, int64_t y, int32_t w,
                                            int32_t h) {
    const ptrdiff_t pitch = to.pitch;
    int64_t fx = x, fy = y;
    ptrdiff_t column = pitch;
    bool reversed = false; // a target row runs against the source rows
    switch (transform) {
    case Graphics::TRANS_MIRROR_ROT270:
        break;
    case Graphics::TRANS_ROT90:
        fx = x + h - 1, reversed = true;
        break;
    case Graphics::TRANS_ROT270:
        fy = y + w - 1, column = -pitch;
        break;
    default: // TRANS_MIRROR_ROT90
        fx = x + h - 1, fy = y + w - 1, column = -pitch, reversed = true;
        break;
    }
    uint16_t* target = to.row(static_cast<int32_t>(fy)) + fx;
    if (!reversed) {
        if (keyed)
            turnedAvx2<false, true>(from.pixels, from.pitch, target, column, w, h);
        else
            turnedAvx2<false, false>(from.pixels, from.pitch, target, column, w, h);
    } else if (keyed) {
        turnedAvx2<true, true>(from.pixels, from.pitch, target, column, w, h);
    } else {
        turnedAvx2<true, false>(from.pixels, from.pitch, target, column, w, h);
    }
}

} // namespace
#endif

void Graphics::drawWholeOn(const pixels::Surface& s, const Clip& c, Image* image, int32_t transform,
                           int32_t x, int32_t y, int32_t anchor) {
#if defined(__SSE2__)
    // The sprite module's case, most of a frame's draws: unanchored, wholly inside the clip, keyed (or
    // opaque and transformed), in any transform. It goes straight to the row copy or the tiles: nothing
    // to clip, and the transform and pixel type are known good. A flip upside down walks the target rows
    // from the bottom.
    if (anchor == 0 && transform >= TRANS_NONE && transform <= TRANS_MIRROR_ROT90 && hasAvx2() &&
        typeid(*image) == typeid(Image)) {
        const int32_t width = image->m_width, height = image->m_height;
        const int64_t dx = int64_t{x} + m_translateX, dy = int64_t{y} + m_translateY;
        const int32_t type = image->m_pixelType;
        const bool keyed = type == Image::kKeyed565;
        const bool turned = transform > TRANS_ROT180;
        const int32_t boxW = turned ? height : width, boxH = turned ? width : height;
        if (width >= 16 && height >= (turned ? 8 : 1) && dx >= c.x1 && dy >= c.y1 && dx + boxW <= c.x2 &&
            dy + boxH <= c.y2 && (keyed || (type == Image::kRgb565 && transform != TRANS_NONE))) {
            const pixels::Surface from = image->surfaceSized(width, height);
            if (from.empty()) return;
            const uint16_t* fromEnd = from.row(height - 1) + width;
            const uint16_t* toEnd = s.row(s.height - 1) + s.width;
            if (fromEnd <= s.pixels || toEnd <= from.pixels) {
                if (turned) return turnedInside(from, s, keyed, transform, dx, dy, width, height);
                // TRANS_MIRROR_ROT180 flips upside down, TRANS_MIRROR sideways, TRANS_ROT180 both.
                const bool sideways = transform == TRANS_MIRROR || transform == TRANS_ROT180;
                const bool upsideDown = transform == TRANS_MIRROR_ROT180 || transform == TRANS_ROT180;
                const ptrdiff_t pitch = upsideDown ? -ptrdiff_t{s.pitch} : ptrdiff_t{s.pitch};
                uint16_t* target = s.row(static_cast<int32_t>(upsideDown ? dy + height - 1 : dy)) + dx;
                if (!sideways) {
                    if (keyed)
                        rowsAvx2<false, true>(from.pixels, from.pitch, target, pitch, width, height);
                    else
                        rowsAvx2<false, false>(from.pixels, from.pitch, target, pitch, width, height);
                } else if (keyed) {
                    rowsAvx2<true, true>(from.pixels, from.pitch, target + width - 1, pitch, width, height);
                } else {
                    rowsAvx2<true, false>(from.pixels, from.pitch, target + width - 1, pitch, width, height);
                }
                return;
            }
        }
    }
#endif
    drawWholeClipped(s, c, image, transform, x, y, anchor);
}

void Graphics::drawWholeClipped(const pixels::Surface& s, const Clip& c, Image* image, int32_t transform,
                                int32_t x, int32_t y, int32_t anchor) {
    // The size slots of a plain image answer its fields; only a subclass's are called.
    const bool plain = typeid(*image) == typeid(Image);
    const int32_t width = plain ? image->m_width : image->getWidth();
    const int32_t height = plain ? image->m_height : image->getHeight();
    int64_t xs = 0, ys = 0, w = width, h = height;
    int64_t dx = int64_t{x} + m_translateX, dy = int64_t{y} + m_translateY;
    if (!placeRegion(transform, anchor, c.x1, c.y1, c.x2, c.y2, xs, ys, w, h, dx, dy)) return;
    // The clipped part of a whole image always lies inside it: only the transform and the pixel type are
    // left to check.
    const bool transformBad = badTransform(transform), typeBad = badPixelType(image->m_pixelType);
    if (transformBad) reportCheck("drawRegion transform");
    if (typeBad) reportCheck("m_pixelType");
    if (transformBad || typeBad) return;
    const pixels::Surface from = image->surfaceSized(width, height);
    if (from.empty()) return;
    copyRegion(from, image->m_pixelType, s, xs, ys, w, h, transform, dx, dy);
}

void Graphics::drawRegion(Image* source, int32_t xSrc, int32_t ySrc, int32_t width, int32_t height,
                          int32_t transform, int32_t xDest, int32_t yDest, int32_t anchor) {
    const pixels::Surface s = targetSurface();
    if (s.empty()) return;
    const Clip c = clipWithin(s);
    int64_t w = width, h = height, xs = xSrc, ys = ySrc;
    int64_t dx = int64_t{xDest} + m_translateX, dy = int64_t{yDest} + m_translateY;
    if (placeRegion(transform, anchor, c.x1, c.y1, c.x2, c.y2, xs, ys, w, h, dx, dy))
        blitRegion(source, s, xs, ys, w, h, transform, dx, dy);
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
    check(badTransform(transform), "drawRegion transform");
    const int32_t type = source->m_pixelType;
    check(badPixelType(type), "m_pixelType");
    if (!usable) return;
    const pixels::Surface from = source->surfaceSized(sourceWidth, sourceHeight);
    if (from.empty()) return;
    copyRegion(from, type, to, xSrc, ySrc, width, height, transform, dx, dy);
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
