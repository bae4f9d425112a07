/*
 * Applies software effects to a sprite's ARGB pixels. initScreenBuffer creates the parameter
 * records and, if enabled, the screen buffer; enableEffect and setEffectParams set and clear bits
 * in effectFlags. RgbEffectBlit then runs the first effect in a fixed order of priority and
 * returns pixels for the caller to draw, described by blitWidth, blitHeight and blitHasAlpha, or
 * null when the caller has nothing to draw. Input and output alternate between two shared work
 * buffers, so a returned array holds good only until a work buffer is next requested.
 */
#include "gamelib/draw/PixelEffects.h"

#include <algorithm>

#include "gamelib/core/JavaInt.h"
#include "gamelib/core/LibraryValues.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/lang/Throwable.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/vm/Exceptions.h"

namespace kelvra {

namespace {

constexpr int32_t kMagenta = 0xFF00FF;

// Parameter records, by effect number; an empty list means the effect has no record.
struct RecordDefaults {
    // May exceed the number of values written out: the record of 20 lists 15, and aggregate
    // initialisation makes the other five 0.
    int32_t length;
    int32_t values[20];
};
// The position in this table is the effect number, so rows must not be moved. For effects 7, 8, 10
// and 11, entry 0 is the mode read by effectModeFlag, and -1 leaves the choice to the caller's key
// flag.
constexpr RecordDefaults kDefaults[kEffectCount] = {
    {5, {0, 0, 0, 0, 250}},
    {6, {0, 0, 0, 250, 0, 0}},
    {0, {}},
    {0, {}},
    {0, {}},
    {0, {}},
    {0, {}},
    {3, {-1, -1, 0}},
    {6, {-1, 0, 40, 0xFFFFFF, 0, 8}},
    {20, {172, 104, 2, 0, 0, 0, 256, 512, 4, 4, 16, 112, 64, 72, 3}},
    {2, {-1, 255}},
    {3, {-1, 100, -1}},
};

// Null before initScreenBuffer, after resetEffects, and for effects without a record, so callers
// must check it or read through param.
IntArray* record(int32_t n) {
    ObjectArray* params = zrlib().effectParams;
    if (!params || n < 0 || n >= params->length()) return nullptr;
    return static_cast<IntArray*>((*params)[n]);
}

// Record entry i, 0 when the record is missing or too short.
int32_t param(int32_t n, int32_t i) {
    IntArray* r = record(n);
    return r && i < r->length() ? (*r)[i] : 0;
}

// A number outside 0..31 gives 0, so switching such an effect on or off changes no flag.
int32_t bitOf(int32_t n) {
    return (n >= 0 && n < 32) ? jint::shl(1, n) : 0;
}

uint32_t alphaOf(int32_t p) {
    return static_cast<uint32_t>(p) >> 24;
}
// The alpha is masked, not clamped: 256 would become 0. Callers have to bring it into range
// themselves.
int32_t withAlpha(int32_t p, int32_t a) {
    return static_cast<int32_t>((static_cast<uint32_t>(a) & 0xFF) << 24 |
                                (static_cast<uint32_t>(p) & 0xFFFFFF));
}

// Effect 10.
IntArray* rgbApplyAlpha(const int32_t* in, IntArray* out, int32_t count, bool processAlpha, bool multiplied) {
    const int32_t alpha = std::clamp(param(10, 1), 0, 255);
    int32_t* o = out->data();
    for (int32_t i = 0; i < count; ++i) {
        // In multiplied mode the pixel keeps its own transparency, scaled: alpha 128 with a
        // parameter of 128 gives 128 * 128 >> 8 = 64. Otherwise the parameter replaces the alpha,
        // and magenta is the transparent key if alpha is processed.
        const int32_t p = in[i];
        if (multiplied)
            o[i] = withAlpha(p, int32_t(alphaOf(p) * alpha) >> 8);
        else if (processAlpha && (p & 0xFFFFFF) == kMagenta)
            o[i] = 0;
        else
            o[i] = withAlpha(p, alpha);
    }
    // The result needs blending even if the source was opaque, so this overrides what
    // RgbEffectBlit stored from processAlpha.
    zrlib().blitHasAlpha = 1;
    return out;
}

// Effect 7.
IntArray* rgbToGrey(IntArray* rgb, IntArray* out, int32_t count, bool processAlpha, bool multiplied) {
    const int32_t alpha = param(7, 1);
    const int32_t amount = param(7, 2);
    // At this strength the colours would stay as they are, so the input array itself is returned
    // and out is left unused.
    if (alpha < 0 && amount >= 255) return rgb;
    const int32_t* in = rgb->data();
    int32_t* o = out->data();
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t p = static_cast<uint32_t>(in[i]);
        const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        uint32_t result;
        // The red channel serves as the grey value. Green and blue are pulled towards it and keep
        // amount / 256 of their distance: red 200, green 100 and amount 128 give green 150. Amount
        // 0 is full grey; alpha and red are kept.
        if (alpha < 0) {
            int32_t g2 = r, b2 = r;
            if (amount >= 1) {
                g2 = r + (((g - r) * amount) >> 8);
                b2 = r + (((b - r) * amount) >> 8);
            }
            result = (p & 0xFFFF0000u) | uint32_t(g2 & 0xFF) << 8 | uint32_t(b2 & 0xFF);
        } else {
            // With an alpha parameter the pixel becomes fully grey and amount plays no part. The
            // value -1 marks a pixel that is to come out as 0.
            int32_t a = alpha;
            if (multiplied)
                a = int32_t(alphaOf(in[i]) * uint32_t(alpha)) >> 8;
            else if (processAlpha && r == 0xFF && b == 0xFF)
                a = -1;
            result =
                a < 0 ? 0 : (uint32_t(a) & 0xFF) << 24 | uint32_t(r) << 16 | uint32_t(r) << 8 | uint32_t(r);
        }
        o[i] = static_cast<int32_t>(result);
    }
    if (alpha >= 0) zrlib().blitHasAlpha = 1;
    return out;
}

// Effect 8: the sprite drawn as it is, and a band of light over it returned for the caller to draw.
IntArray* drawShineBand(Graphics* g, IntArray* rgb, IntArray* out, int32_t x, int32_t y, int32_t w, int32_t h,
                        bool multiplied) {
    // The sprite must go out first, since the returned picture holds just the band and the caller
    // draws it on top.
    g->drawRGB(rgb, 0, w, x, y, w, h, true);
    const int32_t width = param(8, 2);
    int32_t position = param(8, 1);
    // With entry 4 set, entry 1 is the band's centre in target coordinates and is turned into a
    // left edge counted from the sprite's own: 120 with width 40 and x = 90 gives 120 - 20 - 90 =
    // 10. Otherwise it already is that left edge.
    if (param(8, 4)) position = jint::sub(jint::sub(position, width >> 1), x);
    const int32_t shift = param(8, 5) & 31;
    // The peak alpha in the middle of the band; a shift of 8 gives 255.
    const int32_t mask = jint::sub(jint::shl(1, shift), 1);
    const int32_t colour = param(8, 3) & 0xFFFFFF;
    const int32_t half = width >> 1;
    const int64_t left = position, right = int64_t{position} + width;
    const int32_t* in = rgb->data();
    int32_t* o = out->data();
    for (int32_t row = 0; row < h; ++row)
        for (int32_t c = 0; c < w; ++c) {
            const int32_t i = row * w + c;
            int64_t a = 0;
            // A band narrower than 2 pixels has no middle to fade from: it stays invisible.
            if (half > 0 && c > left && c < right && alphaOf(in[i]) != 0) {
                const int64_t distance = std::abs(int64_t{c} - position - half);
                // Fades linearly from the middle to both edges. With width 40, position 0 and
                // shift 8, column 20 gets 255, column 10 gets 255 - 2559 / 20 = 128 and column 1
                // gets 12. Transparent sprite pixels stay at 0, so the light keeps to the sprite's
                // shape.
                a = mask - ((distance << shift) - 1) / half;
                if (multiplied) a = (a * alphaOf(in[i])) >> 8;
                a = std::clamp<int64_t>(a, 0, 255);
            }
            o[i] = static_cast<int32_t>(static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(colour));
        }
    zrlib().blitHasAlpha = 1;
    return out;
}

// Row r, column c of the w x h result of turning a picture by transform & 7, as an index into the source.
int64_t transformedSource(int32_t t, int32_t r, int32_t c, int32_t w, int32_t h) {
    // Bit 1 mirrors the source columns. Values 4 to 7 exchange the axes: the result's column
    // selects the source row and its row the source column. For t = 5 and a result 2 wide and 3
    // high, (0, 0) reads index 1 * 3 + 2 = 5, the last source pixel.
    switch (t & 7) {
    case 1:
        return int64_t{r} * w + (w - 1 - c);
    case 2:
        return int64_t{h - 1 - r} * w + c;
    case 3:
        return int64_t{h - 1 - r} * w + (w - 1 - c);
    // The source has h columns and w rows.
    case 4:
        return int64_t{w - 1 - c} * h + r;
    case 5:
        return int64_t{w - 1 - c} * h + (h - 1 - r);
    case 6:
        return int64_t{c} * h + r;
    case 7:
        return int64_t{c} * h + (h - 1 - r);
    default:
        return int64_t{r} * w + c;
    }
}

// Effects 5 and 6: the sprite added or brightened onto the screen-buffer picture under it.
IntArray* drawRegionTransformed(Graphics* g, IntArray* rgb, IntArray* out, int32_t x, int32_t y, int32_t w,
                                int32_t h, int32_t transform, bool add) {
    ZRLibStatics& s = zrlib();
    // w and h are the untransformed size here; the box is the size after turning, and its area is
    // the same, so the length checks made by RgbEffectBlit still hold.
    const int32_t boxW = (transform & 4) ? h : w;
    const int32_t boxH = (transform & 4) ? w : h;
    int64_t left = std::max<int64_t>(x, g->getClipX()), top = std::max<int64_t>(y, g->getClipY());
    int64_t right = std::min<int64_t>(int64_t{x} + boxW, int64_t{g->getClipX()} + g->getClipWidth());
    int64_t bottom = std::min<int64_t>(int64_t{y} + boxH, int64_t{g->getClipY()} + g->getClipHeight());
    // The area read back has to lie inside the buffer image, because LCDUI's getRGB rejects one
    // that does not.
    if (s.bufferImage) {
        right = std::min<int64_t>(right, s.bufferImage->getWidth());
        bottom = std::min<int64_t>(bottom, s.bufferImage->getHeight());
        left = std::max<int64_t>(left, 0);
        top = std::max<int64_t>(top, 0);
    }
    const int32_t count = boxW * boxH;
    // The blend below reads out as the background, so old contents must go. Without a buffer image
    // the sprite is blended onto black, and pixels outside the visible part stay 0.
    std::fill_n(out->data(), count, 0);
    if (right > left && bottom > top) {
        const int32_t vx = int32_t(left), vy = int32_t(top), vw = int32_t(right - left),
                      vh = int32_t(bottom - top);
        // Places the background at its position within the box: a box 10 wide at x = -3 has vx =
        // 0, so its first row starts at index 3 and is 7 pixels long.
        if (s.bufferImage) s.bufferImage->getRGB(out, (vy - y) * boxW + (vx - x), boxW, vx, vy, vw, vh);
        const int32_t* in = rgb->data();
        int32_t* o = out->data();
        for (int32_t r = vy - y; r < vy - y + vh; ++r)
            for (int32_t c = vx - x; c < vx - x + vw; ++c) {
                const int32_t i = r * boxW + c;
                // The transform is applied while reading, so no turned copy is needed. Source
                // alpha plays no part, and a black source pixel leaves the background unchanged in
                // both blends.
                const int32_t source = in[transformedSource(transform, r, c, boxW, boxH)];
                o[i] = add ? blendAdd(o[i], source) : blendBrighten(o[i], source);
            }
    }
    // The background is already mixed in and the blends leave the alpha byte at 0, so the caller
    // must draw this result as opaque.
    s.blitHasAlpha = 0;
    s.blitWidth = boxW;
    s.blitHeight = boxH;
    return out;
}

} // namespace

// Adds each colour channel and stops at 255, so 200 + 100 gives 255 instead of carrying into the
// next channel. The alpha byte of the result is 0.
int32_t blendAdd(int32_t destination, int32_t source) {
    int32_t result = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const int32_t d = (destination >> shift) & 0xFF, sc = (source >> shift) & 0xFF;
        result |= std::min(d + sc, 255) << shift;
    }
    return result;
}

// Scales the destination by 1 + source / 64 per channel, up to 255: 100 with source 32 gives 150,
// with source 64 gives 200. A black destination stays black whatever the source. The alpha byte of
// the result is 0.
int32_t blendBrighten(int32_t destination, int32_t source) {
    int32_t result = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const int32_t d = (destination >> shift) & 0xFF, sc = (source >> shift) & 0xFF;
        result |= std::min(d + ((d * sc) >> 6), 255) << shift;
    }
    return result;
}

// The screen size and screenBufferEnabled must be set before this call, since the buffer is sized
// and created from them. Flags left from earlier use are cleared, so effects have to be enabled
// afterwards.
void ZRLib::initScreenBuffer() {
    ZRLibStatics& s = zrlib();
    s.effectScreenWidth = s.screenWidth;
    s.effectScreenHeight = s.screenHeight;
    s.effectFlags = 0;
    s.effectStateWords[0] = s.effectStateWords[1] = s.effectStateWords[2] = 0;
    s.effectParams = newObjectArray(nullptr, kEffectCount);
    if (s.effectParams)
        for (int32_t n = 0; n < kEffectCount; ++n)
            if (kDefaults[n].length > 0) {
                (*s.effectParams)[n] = newIntArray(kDefaults[n].length);
                // Finds the record through effectParams, so the array has to be stored there
                // first; a null slot is skipped.
                setEffectParamsById(n);
            }
    if (s.screenBufferEnabled) {
        s.bufferImage = Image::createImage(s.effectScreenWidth, s.effectScreenHeight);
        s.bufferGraphics = s.bufferImage ? s.bufferImage->getGraphics() : nullptr;
    }
    s.effectsReady = 1;
    s.activeScreenEffects = 0;
}

// Drops the buffer and the records, after which param reads 0 for every effect. effectFlags keeps
// its bits until initScreenBuffer runs again.
void ZRLib::resetEffects() {
    ZRLibStatics& s = zrlib();
    s.bufferImage = nullptr;
    s.bufferGraphics = nullptr;
    if (s.effectParams)
        for (int32_t n = 0; n < s.effectParams->length(); ++n)
            (*s.effectParams)[n] = nullptr;
    s.effectParams = nullptr;
    s.effectsReady = 0;
}

void ZRLib::setEffectParamsById(int32_t n) {
    IntArray* r = record(n);
    if (!r || n < 0 || n >= kEffectCount) return;
    const RecordDefaults& d = kDefaults[n];
    for (int32_t i = 0; i < r->length(); ++i)
        (*r)[i] = i < d.length ? d.values[i] : 0;
}

// Adds effect n to those already on. With withDefaults false, the parameters set earlier stay in
// force.
void ZRLib::enableEffect(int32_t n, bool withDefaults) {
    ZRLibStatics& s = zrlib();
    const int32_t bit = bitOf(n);
    s.effectFlags |= bit;
    // Buffer effects without a buffer are all switched off together.
    if (!s.screenBufferEnabled && (bit & kScreenBufferEffects)) s.effectFlags &= ~kScreenBufferEffects;
    if (bit & kScreenEffects) s.activeScreenEffects |= bit;
    if (withDefaults) setEffectParamsById(n);
}

// Switches effect n off; withDefaults also puts its record back to the default values.
void ZRLib::setEffectParams(int32_t n, bool withDefaults) {
    ZRLibStatics& s = zrlib();
    if (n == 0) {
        // Effect 0 runs down through its state word; only once it reads 3 may it be switched off.
        if (IntArray* r = record(0); r && r->length() > 3 && (*r)[3] != 3) {
            // A request made too early moves the state word up to 2 and returns with the flag
            // still set and the record untouched, so the caller has to ask again once the word
            // reads 3.
            if ((*r)[3] < 2) (*r)[3] = 2;
            return;
        }
    }
    const int32_t bit = bitOf(n);
    s.effectFlags &= ~bit;
    s.activeScreenEffects &= ~bit;
    if (n == 1) s.effect1State = 0;
    if (withDefaults) setEffectParamsById(n);
}

int32_t ZRLib::hasActiveEffect() {
    const ZRLibStatics& s = zrlib();
    return s.effectActive != 0 || s.activeScreenEffects != 0;
}

void ZRLib::setScreenEffectActive(int32_t n) {
    zrlib().activeScreenEffects |= bitOf(n);
}

void ZRLib::clearScreenEffectActive(int32_t n) {
    zrlib().activeScreenEffects &= ~bitOf(n);
}

// Entry 0 of the record decides: 1 gives 0, 2 gives 1, and other values follow keyFlag, as does an
// effect without a record. In RgbEffectBlit the result selects between scaling a pixel's own alpha
// (1) and replacing it (0).
int32_t ZRLib::effectModeFlag(int32_t n, bool keyFlag) {
    const int32_t mode = param(n, 0);
    if (mode == 1) return 0;
    if (mode == 2) return 1;
    return keyFlag ? 1 : 0;
}

IntArray* ZRLib::getWorkBuffer(IntArray* current, int32_t minInts) {
    ZRLibStatics& s = zrlib();
    // Chosen so that input and output never share an array. After regionEffectBlit has read into
    // workBuffer1, transformPixels writes to workBuffer2 and the effect writes to workBuffer1
    // again, over pixels that are no longer needed.
    IntArray*& slot = (current && current == s.workBuffer1) ? s.workBuffer2 : s.workBuffer1;
    // The configured minimum keeps a run of growing sprites from allocating a new buffer each
    // time.
    const int32_t need = std::max(minInts, libraryValues().scratchInts);
    if (!slot || slot->length() < need) {
        // The old buffer is given up only once its replacement exists; if that fails, the length
        // check below returns null. Contents are not carried over.
        if (IntArray* grown = newIntArray(need)) slot = grown;
    }
    return slot && slot->length() >= need ? slot : nullptr;
}

// w and h are the size of the result, so the caller swaps them first for transforms that exchange
// the axes. When there is nothing to do, the sizes do not fit or no buffer can be had, the input
// array itself comes back unturned.
IntArray* ZRLib::transformPixels(IntArray* pixels, int32_t w, int32_t h, int32_t transform) {
    if ((transform & 7) == 0 || !pixels) return pixels;
    const int64_t count = int64_t{w} * h;
    if (w < 1 || h < 1 || count > pixels->length()) return pixels;
    IntArray* out = getWorkBuffer(pixels, static_cast<int32_t>(count));
    if (!out) return pixels;
    const int32_t* in = pixels->data();
    int32_t* o = out->data();
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c)
            o[r * w + c] = in[transformedSource(transform, r, c, w, h)];
    return out;
}

IntArray* RgbEffectBlit(Graphics* g, IntArray* rgb, int32_t x, int32_t y, int32_t w, int32_t h,
                        int32_t transform, bool processAlpha, bool keyFlag) {
    ZRLibStatics& s = zrlib();
    if (!g || !rgb) {
        reportNullPointer();
        return nullptr;
    }
    if (w < 1 || h < 1) return nullptr;
    const int64_t count = int64_t{w} * h;
    if (count > rgb->length()) {
        athrow(newArrayIndexOutOfBoundsException(static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX))));
        return nullptr;
    }
    const int32_t n = static_cast<int32_t>(count);
    s.blitHasAlpha = processAlpha;
    s.blitWidth = w;
    s.blitHeight = h;
    const int32_t flags = s.effectFlags;
    if (flags & kTransformingEffects) {
        // From here on w and h are the turned size, which transformPixels and the effects below
        // expect. The pixel count n does not change.
        if (transform & 4) {
            std::swap(w, h);
            s.blitWidth = w;
            s.blitHeight = h;
        }
        rgb = ZRLib::transformPixels(rgb, w, h, transform);
    }
    // The output goes to the work buffer that does not hold the input.
    IntArray* out = ZRLib::getWorkBuffer(rgb, n);
    if (!out) return nullptr;

    // Bit n stands for effect n, and the first match wins: 11, then 10, 7, 8, and last 5 and 6.
    // With 10 and 7 both on, only the alpha effect is applied.
    if (flags & 0x800) {
        const int32_t percent = param(11, 1), alpha = param(11, 2);
        // At full size without an alpha there is nothing to scale, so the pixels go back to the
        // caller to draw.
        if (percent == 100 && alpha == -1) return rgb;
        ZRLib::drawScaledImage(g, rgb, out, x, y, w, h, percent, alpha, processAlpha,
                               ZRLib::effectModeFlag(11, keyFlag));
        return nullptr;
    }
    if (flags & 0x400)
        return rgbApplyAlpha(rgb->data(), out, n, processAlpha, ZRLib::effectModeFlag(10, keyFlag));
    if (flags & 0x80) return rgbToGrey(rgb, out, n, processAlpha, ZRLib::effectModeFlag(7, keyFlag));
    if (flags & 0x100) return drawShineBand(g, rgb, out, x, y, w, h, ZRLib::effectModeFlag(8, keyFlag));
    // 0x20 is effect 5, the adding blend; with both bits set it takes precedence over the
    // brightening of effect 6.
    if (flags & 0x60) return drawRegionTransformed(g, rgb, out, x, y, w, h, transform, (flags & 0x20) != 0);
    return nullptr;
}

// Reads the w x h pixels at the image's top left corner, so the image must be at least that large,
// and passes them on to RgbEffectBlit.
IntArray* ZRLib::regionEffectBlit(Graphics* g, Image* image, int32_t x, int32_t y, int32_t w, int32_t h,
                                  int32_t transform, bool processAlpha, bool keyFlag) {
    if (!image) {
        reportNullPointer();
        return nullptr;
    }
    const int64_t count = int64_t{w} * h;
    if (w < 1 || h < 1 || count > INT32_MAX) return nullptr;
    IntArray* pixels = getWorkBuffer(nullptr, static_cast<int32_t>(count));
    if (!pixels) return nullptr;
    image->getRGB(pixels, 0, w, 0, 0, w, h);
    return RgbEffectBlit(g, pixels, x, y, w, h, transform, processAlpha, keyFlag);
}

void ZRLib::drawScaledImage(Graphics* g, IntArray* rgb, IntArray* buffer, int32_t x, int32_t y, int32_t w,
                            int32_t h, int32_t percent, int32_t alpha, bool processAlpha, bool multiplied) {
    if (!g || !rgb) {
        reportNullPointer();
        return;
    }
    if (w <= 0 || h <= 0) return;
    // The extra pixel keeps the result from vanishing: 10 pixels at 50 percent give 6, and 0
    // percent gives 1. At 100 percent, 10 pixels become 11.
    const int64_t outW = int64_t{w} * percent / 100 + 1;
    const int64_t outH = int64_t{h} * percent / 100 + 1;
    if (outW < 1 || outH < 1 || outW > INT32_MAX || outH > INT32_MAX) return;
    if (alpha >= 0) processAlpha = true;
    // At least one row per chunk, whatever the buffer.
    if (!buffer || buffer->length() < outW) buffer = newIntArray(static_cast<int32_t>(outW));
    if (!buffer) return;
    const int32_t W = static_cast<int32_t>(outW), H = static_cast<int32_t>(outH);
    // The picture is drawn in strips that fit the buffer: 1000 ints at a width of 150 hold 6 rows,
    // so 20 rows go out as 6, 6, 6 and 2. As the buffer is refilled while rgb is still being read,
    // the two must be different arrays.
    const int32_t rowsPerChunk = buffer->length() / W;
    const int32_t* in = rgb->data();
    const int64_t inLength = rgb->length();
    int32_t* o = buffer->data();
    int32_t rowsDone = 0;
    while (rowsDone < H) {
        const int32_t rows = std::min(rowsPerChunk, H - rowsDone);
        for (int32_t j = 0; j < rows; ++j) {
            // Takes the nearest source row at or before the scaled position. Five rows stretched
            // to 6 read 0, 0, 1, 2, 3 and 4, and the result stays below h. Columns are chosen the
            // same way.
            const int64_t sy = int64_t{rowsDone + j} * h / H;
            for (int32_t i = 0; i < W; ++i) {
                const int64_t index = sy * w + int64_t{i} * w / W;
                // A source array shorter than w * h yields 0 for the missing pixels instead of a
                // read past its end.
                int32_t p = index < inLength ? in[index] : 0;
                // A negative alpha leaves the pixels as they are. Otherwise magenta is dropped
                // here whatever processAlpha was, unless the alpha is multiplied.
                if (alpha >= 0) {
                    if (multiplied)
                        p = withAlpha(p, int32_t(alphaOf(p) * uint32_t(alpha)) >> 8);
                    else if ((p & 0xFFFFFF) == kMagenta)
                        p = 0;
                    else
                        p = withAlpha(p, alpha);
                }
                o[j * W + i] = p;
            }
        }
        g->drawRGB(buffer, 0, W, x, jint::add(y, rowsDone), W, rows, processAlpha);
        rowsDone += rows;
    }
}

} // namespace kelvra
