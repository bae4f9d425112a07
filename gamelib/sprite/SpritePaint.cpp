// The drawing side of sprite painting: one module on a Graphics. Primitive modules draw with the
// Graphics shapes in the module colour; image modules come from the cached image of the current palette
// (built on demand from true-colour or decoded pixels) and are drawn through the flags' drawRegion
// transform, or handed to the pixel-effect blitter while a sprite effect is on. With g null, or while
// measuring, a module only adds its box to the shared bounds.
#include <algorithm>

#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/draw/PixelEffects.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/lcdui/Graphics.h"
#include "runtime/lcdui/Image.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Array.h"

namespace kelvra {

using namespace sprite;
using namespace spritetables;

namespace {

// Gives -1 for a missing table, record or entry, so callers must cope with that value. n must not
// be negative.
int32_t effectParam(int32_t n, int32_t i) {
    ObjectArray* params = zrlib().effectParams;
    if (!params || n >= params->length()) return -1;
    auto* record = static_cast<IntArray*>((*params)[n]);
    return record && record->length() > i ? (*record)[i] : -1;
}

// The sprite effects (scaling, translucency and the blends) route image modules through the blitter.
bool effectLayerActive(const ZRLibStatics& s) {
    return s.screenBufferEnabled && (s.effectFlags & kBlitterEffects) != 0;
}

// Takes size and alpha from the shared blit fields rather than from the array, so it has to run
// directly after the blit that made the pixels. Null pixels draw nothing.
void drawBlitResult(Graphics* g, IntArray* pixels, int32_t x, int32_t y) {
    if (!pixels) return;
    const ZRLibStatics& s = zrlib();
    ZRLib::drawRGB(g, pixels, 0, s.blitWidth, x, y, s.blitWidth, s.blitHeight, s.blitHasAlpha != 0);
}

// A null result at either level sends the caller on to decoding the palette pixels.
IntArray* trueColourPixels(const ASprite* sprite, int32_t palette, int32_t module) {
    ObjectArray* all = sprite->m_trueColourModules;
    if (!all || palette < 0 || palette >= all->length()) return nullptr;
    auto* modules = static_cast<ObjectArray*>((*all)[palette]);
    if (!modules || module < 0 || module >= modules->length()) return nullptr;
    return static_cast<IntArray*>((*modules)[module]);
}

// A module whose image was never cached and whose raw data is gone draws nothing; the first such paint in
// each palette of the sprite says so.
void reportReleasedModule(ASprite* sprite, int32_t module) {
    static_assert(sprite::kMaxPalettes <= 16, "a bit per palette in m_releasedReported");
    const int32_t p = sprite->m_currentPalette;
    // Palette 3 uses the bit of value 8. A palette outside the range gets no bit, and the next
    // line then returns without a report.
    const uint32_t bit = p >= 0 && p < sprite::kMaxPalettes ? 1u << p : 0u;
    if (!bit || (sprite->m_releasedReported & bit)) return;
    sprite->m_releasedReported = uint16_t(sprite->m_releasedReported | bit);
    DebugPrintf("ASprite: module %d has no image in palette %d: its raw data was released before it was "
                "cached\n",
                module, p);
}

// Draws a module that has no image. Arcs and triangles need a parameter record and draw nothing
// without one; rectangles manage with the box and colour.
void paintPrimitive(const ASprite* sprite, Graphics* g, int32_t kind, int32_t module, int32_t x, int32_t y,
                    int32_t w, int32_t h, int32_t flags) {
    const int32_t colour = (*sprite->m_moduleColours)[module];
    g->setColor(colour);
    const int32_t p = sprite->findModuleParameters(module);
    const ShortArray* params = sprite->m_moduleParams;
    auto param = [&](int32_t i) { return int32_t((*params)[p + i]); };
    switch (kind) {
    case kRectOutline:
        // drawRect covers one pixel more than its size in each direction, so one is taken off to
        // keep the outline within the same w by h box that fillRect fills.
        g->drawRect(x, y, w - 1, h - 1);
        break;
    case kRectFilled: {
        // Alpha 0 is treated like 0xFF, as a plain colour, so a colour given without alpha bits
        // still shows. Values between them go to the alpha fill.
        const uint32_t alpha = uint32_t(colour) >> 24;
        if (alpha != 0 && alpha != 0xFF) {
            ZRLib::setFillColorAlpha(colour);
            ZRLib::fillRectAlpha(g, x, y, w, h);
        } else if (ZRLib::isEffectOn(10)) {
            // While effect 10 is on, its parameter 1 becomes the alpha of the module's RGB. A
            // missing parameter comes back as -1, which shifts to alpha 0xFF.
            ZRLib::setFillColorAlpha(int32_t(uint32_t(effectParam(10, 1)) << 24) | (colour & 0xFFFFFF));
            ZRLib::fillRectAlpha(g, x, y, w, h);
        } else {
            g->fillRect(x, y, w, h);
        }
        break;
    }
    case kArcOutline:
    case kArcFilled: {
        if (p < 0 || !params) break;
        int32_t start = param(0), arc = param(1);
        if (flags & 1) start = 90 - start;
        // Upside down, angles run the other way: a quarter from 0 with extent 90 becomes one from
        // 0 with extent -90.
        if (flags & 2) {
            start = -start;
            arc = -arc;
        }
        // lcdui angles grow counter-clockwise, so taking 90 off turns the arc clockwise. This
        // comes after the flips, because negating start afterwards would reverse the turn.
        if (flags & 4) start -= 90;
        if (kind == kArcOutline)
            g->drawArc(x, y, w, h, start, arc);
        else
            g->fillArc(x, y, w, h, start, arc);
        break;
    }
    case kTriangleOutline:
    case kTriangleFilled: {
        if (p < 0 || !params) break;
        // The parameters are offsets from (x, y), which is itself the first corner.
        const int32_t x1 = x + param(0), y1 = y + param(1), x2 = x + param(2), y2 = y + param(3);
        if (kind == kTriangleFilled) {
            g->fillTriangle(x, y, x1, y1, x2, y2);
        } else {
            g->drawLine(x, y, x1, y1);
            g->drawLine(x1, y1, x2, y2);
            g->drawLine(x, y, x2, y2);
        }
        break;
    }
    default: // markers draw nothing
        break;
    }
}

} // namespace

void ASprite::paintModule(javax_microedition_lcdui_Graphics* g, int32_t module, int32_t x, int32_t y,
                          int32_t flags) {
    paintModule(g, nullptr, module, x, y, flags);
}

void ASprite::paintModule(javax_microedition_lcdui_Graphics* g,
                          javax_microedition_lcdui_Graphics::ImageRun* run, int32_t module, int32_t x,
                          int32_t y, int32_t flags) {
    // The remap is applied here, so paintRemapped expects an index that has already been through
    // it. The pass is worked out anew for each call.
    paintRemapped(g, modulePass(run), remapModule(m_currentRemap, module), x, y, flags);
}

// Collects what stays the same for a series of modules: effects, clip, and whether images may go
// straight to the run. A pass is a snapshot, so it has to be made again after the clip, an effect
// or the measuring mode changes.
ASprite::ModulePass ASprite::modulePass(javax_microedition_lcdui_Graphics::ImageRun* run) {
    const ZRLibStatics& z = zrlib();
    ModulePass pass{run, ZRLib::isEffectOn(11) != 0, -1, false, {}};
    pass.direct = run && !spriteStatics().boundsMode && !effectLayerActive(z);
    // The clip is stored as edges, not sizes: x 10 with width 100 gives a right edge of 110. It is
    // filled in for direct passes only.
    if (pass.direct) {
        const Graphics* g = run->graphics();
        pass.clip[0] = g->getClipX();
        pass.clip[1] = g->getClipY();
        pass.clip[2] = pass.clip[0] + g->getClipWidth();
        pass.clip[3] = pass.clip[1] + g->getClipHeight();
    }
    // Scaling changes the area a module covers, so it rules out the direct way, whose clip test
    // uses the unscaled size.
    if (!pass.scaled) return pass;
    pass.direct = false;
    ObjectArray* params = z.effectParams;
    if (!params || params->length() <= 11) return pass;
    auto* record = static_cast<IntArray*>((*params)[11]);
    if (record && record->length() > 1) pass.percent = (*record)[1];
    return pass;
}

// Most modules of a frame are cached images drawn straight through the run: that case first, with
// nothing but the clip to look at; everything else takes the checked path.
void ASprite::paintRemapped(javax_microedition_lcdui_Graphics* g, const ModulePass& pass, int32_t module,
                            int32_t x, int32_t y, int32_t flags) {
    // A module with an outdated stamp is kept out of the short way, because its cached image has
    // to be rebuilt before it is drawn.
    if (pass.direct && (*m_moduleKinds)[module] == kImage && (m_flags & (kFlagImageData | kFlagTrueColour)) &&
        !(m_currentPalette == m_stampPalette && m_moduleStamps && module < m_moduleStamps->length() &&
          (*m_moduleStamps)[module] != int8_t(m_stampValue))) {
        // Without a cached image control falls through to the checked path, which builds one.
        if (Image* img = cachedImage(m_currentPalette, module)) {
            int32_t w = getModuleWidth(module), h = getModuleHeight(module);
            // Flag 4 is a quarter turn, so the drawn box has width and height exchanged.
            if (flags & 4) std::swap(w, h);
            if (w < 1 || h < 1) return;
            const int64_t* clip = pass.clip;
            // The sums are made in 64 bits so that a position near the int limit cannot wrap. A
            // module that only touches the left or top edge is still drawn: x -16 with width 16
            // passes at a clip of 0.
            if (int64_t{x} + w < clip[0] || int64_t{y} + h < clip[1] || x >= clip[2] || y >= clip[3]) return;
            pass.run->draw(img, kTransform[flags & 7], x, y, 0);
            return;
        }
    }
    paintRemappedChecked(g, pass, module, x, y, flags);
}

// Keeps two sizes: the box after a turn for bounds and clip, and the stored size for reading
// pixels. Stale images are refreshed before the cache is looked up.
void ASprite::paintRemappedChecked(javax_microedition_lcdui_Graphics* g, const ModulePass& pass,
                                   int32_t module, int32_t x, int32_t y, int32_t flags) {
    const int32_t storedW = getModuleWidth(module), storedH = getModuleHeight(module);
    int32_t w = storedW, h = storedH;
    if (flags & 4) std::swap(w, h);
    const int32_t kind = (*m_moduleKinds)[module];
    if (g && kind != kImage) {
        paintPrimitive(this, g, kind, module, x, y, w, h, flags);
        return;
    }
    SpriteStatics& s = spriteStatics();
    if (s.boundsMode) {
        s.minX = std::min(s.minX, x);
        s.minY = std::min(s.minY, y);
        s.maxX = std::max(s.maxX, jint::add(x, w));
        s.maxY = std::max(s.maxY, jint::add(y, h));
        return;
    }
    // Nothing to draw on: only measuring has a use for a null Graphics.
    if (!g) return;
    if (m_currentPalette == m_stampPalette && m_moduleStamps && module < m_moduleStamps->length() &&
        (*m_moduleStamps)[module] != int8_t(m_stampValue)) {
        // buildCacheImages may ask for a collection up to three times, so the flag is put aside
        // while a single module is rebuilt, then restored.
        const bool collect = s.collectAfterLoad;
        s.collectAfterLoad = false;
        buildCacheImages(m_currentPalette, module, module, -1);
        s.collectAfterLoad = collect;
        (*m_moduleStamps)[module] = int8_t(m_stampValue);
    }
    if (w < 1 || h < 1) return;
    int32_t extentW = w, extentH = h;
    const ZRLibStatics& z = zrlib();
    // The scaled size serves the clip test alone: 40 pixels at 150 percent count as 60. The
    // blitter is handed the stored size.
    if (pass.scaled) {
        extentW = int32_t(int64_t{w} * pass.percent / 100);
        extentH = int32_t(int64_t{h} * pass.percent / 100);
    }
    // Read from the Graphics again, since the pass holds a clip only when it is direct.
    const int32_t clipX = g->getClipX(), clipY = g->getClipY();
    if (int64_t{x} + extentW < clipX || int64_t{y} + extentH < clipY ||
        int64_t{x} >= int64_t{clipX} + g->getClipWidth() || int64_t{y} >= int64_t{clipY} + g->getClipHeight())
        return;
    if (!(m_flags & (kFlagImageData | kFlagTrueColour))) return;
    Image* img = cachedImage(m_currentPalette, module);
    const bool alpha = m_hasTransparency != 0, partial = m_hasPartialAlpha != 0;
    // An image that came from the cache is already in its slot: only a new one is offered to the bank.
    const bool cached = img != nullptr;
    if (!img) {
        // True-colour pixels take precedence; the palette data is decoded only when the module has
        // none.
        IntArray* src = trueColourPixels(this, m_currentPalette, module);
        if (!src) src = decodeModulePixels(module);
        if (!src) {
            // Reported only when the raw data is gone. When it is there but cannot be decoded,
            // decode prints its own message.
            if (!m_pixelData) reportReleasedModule(this, module);
            return;
        }
        // Under an effect the pixels go to the blitter and no image is made or cached, so the next
        // such paint fetches them again. The blit runs as an argument, so its size fields are set
        // before drawBlitResult reads them.
        if (effectLayerActive(z)) {
            drawBlitResult(g, RgbEffectBlit(g, src, x, y, storedW, storedH, flags, alpha, partial), x, y);
            return;
        }
        // Whether the image has alpha comes from the sprite's flag; the pixels are not scanned as
        // in buildPaletteImage.
        img = Image::createRGBImage(src, storedW, storedH, alpha);
        if (!img) return;
    } else if (effectLayerActive(z)) {
        drawBlitResult(g, ZRLib::regionEffectBlit(g, img, x, y, storedW, storedH, flags, alpha, partial), x,
                       y);
        return;
    }
    // The bank may decline the image; it is drawn all the same and built again at the next paint.
    if (!cached) cacheModuleImage(module, img);
    if (pass.run)
        pass.run->draw(img, kTransform[flags & 7], x, y, 0);
    else
        g->drawWholeImage(img, kTransform[flags & 7], x, y, 0);
}

namespace {

// Shared by the image and pixel caches, which are both arrays by palette, then by frame. An index
// out of range gives null.
Object* frameCacheEntry(ObjectArray* cache, int32_t frame, int32_t palette) {
    if (!cache || palette < 0 || palette >= cache->length()) return nullptr;
    auto* frames = static_cast<ObjectArray*>((*cache)[palette]);
    if (!frames || frame < 0 || frame >= frames->length()) return nullptr;
    return (*frames)[frame];
}

} // namespace

IntArray* ASprite::getFramePixels(int32_t frame, int32_t palette) const {
    return static_cast<IntArray*>(frameCacheEntry(m_framePixelCache, frame, palette));
}

Image* ASprite::getFrameImage(int32_t frame, int32_t palette) const {
    return static_cast<Image*>(frameCacheEntry(m_frameImageCache, frame, palette));
}

// Either form counts, since drawFrameModules can draw from an image or from bare pixels.
bool ASprite::hasFrameImage(int32_t frame, int32_t palette) const {
    return getFrameImage(frame, palette) || getFramePixels(frame, palette);
}

// Draws the frame in one piece from its cache. False tells the caller that nothing cached could be
// used; true means the frame is dealt with, even if its pixels were too few to draw.
bool ASprite::drawFrameModules(javax_microedition_lcdui_Graphics* g, int32_t frame, int32_t x, int32_t y,
                               int32_t flags) {
    Image* image = getFrameImage(frame, m_currentPalette);
    IntArray* pixels = image ? nullptr : getFramePixels(frame, m_currentPalette);
    // The frame rectangles are required because they give the place of the cached picture relative
    // to the frame's origin.
    if (!g || (!image && !pixels) || (!m_frameRects8 && !m_frameRects16)) return false;
    const int32_t w = getFrameWidth(frame), h = getFrameHeight(frame);
    int32_t ox = getFrameX(frame), oy = getFrameY(frame);
    // Mirrors the rectangle about the origin: an offset of -10 with width 30 spans -10 to 20,
    // which mirrored is -20 to 10, so the offset becomes -20.
    if (flags & 1) ox = jint::neg(jint::add(w, ox));
    if (flags & 2) oy = jint::neg(jint::add(h, oy));
    // The turn follows the flips and uses their results. With h 10 and offsets 2 and 5, the new
    // offsets are -15 and 2.
    if (flags & 4) {
        const int32_t oldX = ox;
        ox = jint::neg(jint::add(h, oy));
        oy = oldX;
    }
    x = jint::add(x, ox);
    y = jint::add(y, oy);
    if (image) {
        g->drawWholeImage(image, kTransform[flags & 7], x, y, 0);
        return true;
    }
    // Pixels cached for a frame smaller than its rectangle are not drawn rather than read past.
    if (int64_t{w} * h > pixels->length() || w < 1 || h < 1) return true;
    const bool turned = flags & 4;
    // These are the sizes after the turn, as the transform and the drawing both need the result's
    // row length. With no flags the cached array is drawn as it is.
    const int32_t outW = turned ? h : w, outH = turned ? w : h;
    IntArray* drawn = flags & 7 ? ZRLib::transformPixels(pixels, outW, outH, flags & 7) : pixels;
    ZRLib::drawRGB(g, drawn, 0, outW, x, y, outW, outH, true);
    return true;
}

} // namespace kelvra
