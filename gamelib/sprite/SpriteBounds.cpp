// The measuring side of sprite painting: frames, frame modules and aframes placed with their flip flags
// composed level by level; in bounds mode every module adds its box to the shared one instead of being
// drawn. Marker queries read frame modules without placing them. Positions wrap as 32-bit ints, the way
// the game's arithmetic does, so huge offsets never overflow in C++.
#include <algorithm>

#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/sprite/ASprite.h"
#include "runtime/vm/Array.h"

namespace kelvra {

using namespace sprite;
using namespace spritetables;

namespace {

// The box starts inverted, so the first module measured replaces all four edges. The mode and the
// box are shared statics, so a second measurement must not start before the first has been read.
void startMeasuring() {
    SpriteStatics& s = spriteStatics();
    s.boundsMode = 1;
    s.minX = s.minY = INT32_MAX;
    s.maxX = s.maxY = INT32_MIN;
}

// Bounds mode ends before out is looked at, so a null or short array still leaves later paints
// drawing. When no module added a box, out receives the inverted start values: left INT32_MAX,
// right INT32_MIN.
void stopMeasuring(IntArray* out) {
    SpriteStatics& s = spriteStatics();
    s.boundsMode = 0;
    if (!out || out->length() < 4) return;
    (*out)[0] = s.minX;
    (*out)[1] = s.minY;
    (*out)[2] = s.maxX;
    (*out)[3] = s.maxY;
}

} // namespace

namespace {

using ImageRun = javax_microedition_lcdui_Graphics::ImageRun;

void drawFrame(ASprite* sprite, javax_microedition_lcdui_Graphics* g, const ASprite::ModulePass& pass,
               int32_t frame, int32_t x, int32_t y, int32_t flags, int32_t a, int32_t b) {
    const int32_t count = sprite->getFModuleCount(frame);
    for (int32_t i = 0; i < count; ++i)
        sprite->paintFModuleIn(g, pass, frame, i, x, y, flags, a, b);
}

} // namespace

void ASprite::paintFModule(javax_microedition_lcdui_Graphics* g, int32_t frame, int32_t i, int32_t x,
                           int32_t y, int32_t flags, int32_t a, int32_t b) {
    // Without a Graphics there is no run of image draws to open, so the pass is built from a null
    // run; the bounds queries come this way.
    if (!g) return paintFModule(nullptr, nullptr, frame, i, x, y, flags, a, b);
    ImageRun run(g);
    paintFModule(g, &run, frame, i, x, y, flags, a, b);
}

void ASprite::paintFModule(javax_microedition_lcdui_Graphics* g, ImageRun* run, int32_t frame, int32_t i,
                           int32_t x, int32_t y, int32_t flags, int32_t a, int32_t b) {
    paintFModuleIn(g, modulePass(run), frame, i, x, y, flags, a, b);
}

// Places one frame module: its own flags are read first, then the caller's are applied in the
// fixed order flip, flip, turn, then the offset is scaled. Since each step works on the offset and
// flags left by the one before, the order cannot change without moving modules.
void ASprite::paintFModuleIn(javax_microedition_lcdui_Graphics* g, const ModulePass& pass, int32_t frame,
                             int32_t i, int32_t x, int32_t y, int32_t flags, int32_t a, int32_t b) {
    const int32_t k = (*m_frameFirstFModule)[frame] + i;
    int32_t f = uint8_t((*m_fmFlags)[k]);
    const int32_t id = uint8_t((*m_fmIndex)[k]) + (f & kIndexHighBits) * 4;
    const bool nested = f & kFModuleNested;
    int32_t w = 0, h = 0, m = 0;
    // A nested frame keeps width and height 0, because it is placed by its origin. The flips below
    // then merely negate its offset, and its modules are mirrored one level down through the flags
    // passed on.
    if (!nested) {
        m = remapModule(m_currentRemap, id);
        w = getModuleWidth(m);
        h = getModuleHeight(m);
    }
    int32_t ox = (*m_fmX)[k], oy = (*m_fmY)[k];
    // The module's own turn swaps its size first, so the flips below mirror the box as it is
    // shown.
    if (f & 4) std::swap(w, h);
    if (flags & 1) {
        f = kFlipH[f & 7] | (f & ~7);
        // The far edge becomes the near one: a module 10 wide at offset 3 covers 3 to 13, and
        // mirrored it covers -13 to -3, so the offset is -(10 + 3) = -13.
        ox = jint::neg(jint::add(w, ox));
    }
    if (flags & 2) {
        f = kFlipV[f & 7] | (f & ~7);
        oy = jint::neg(jint::add(h, oy));
    }
    // A quarter turn sends (x, y) to (-y, x), and the bottom edge becomes the left one. With
    // offset (3, 5) and height 8 the result is (-13, 3). The old x is kept because ox is
    // overwritten before oy needs it.
    if (flags & 4) {
        f = kTurn[f & 7] | (f & ~7);
        const int32_t oldX = ox;
        ox = jint::neg(jint::add(h, oy));
        oy = oldX;
    }
    // Just the offset is scaled here, about the frame's origin. The product is 64-bit and the
    // division truncates towards zero: -13 at 50 percent gives -6. A negative percent leaves
    // offsets alone.
    if (pass.scaled && pass.percent >= 0) {
        ox = int32_t(int64_t{ox} * pass.percent / 100);
        oy = int32_t(int64_t{oy} * pass.percent / 100);
    }
    if (nested)
        drawFrame(this, g, pass, id, jint::add(x, ox), jint::add(y, oy), f & 0x0F, a, b);
    else
        paintRemapped(g, pass, m, jint::add(x, ox), jint::add(y, oy), f & 0x0F);
}

// One run of image draws serves the whole frame, nested frames included: the target and the clip are
// read once, not per module.
void SpriteFrameDraw(ASprite* sprite, javax_microedition_lcdui_Graphics* g, int32_t frame, int32_t x,
                     int32_t y, int32_t flags, int32_t a, int32_t b) {
    if (!g) return drawFrame(sprite, nullptr, ASprite::modulePass(nullptr), frame, x, y, flags, a, b);
    ImageRun run(g);
    drawFrame(sprite, g, ASprite::modulePass(&run), frame, x, y, flags, a, b);
}

// Composes the aframe's flags with the caller's and hands the result to the frame, whose modules
// compose it again with theirs. An aframe offset places an origin, not a box, so no size enters:
// offset (4, 2) flipped by flag 1 is (-4, 2), and turned by flag 4 it is (-2, 4).
void SpriteAnimFrameDraw(ASprite* sprite, javax_microedition_lcdui_Graphics* g, int32_t anim, int32_t aframe,
                         int32_t x, int32_t y, int32_t flags, int32_t a, int32_t b) {
    const int32_t k = (*sprite->m_animFirstAFrame)[anim] + aframe;
    const int32_t afFlags = uint8_t((*sprite->m_afFlags)[k]);
    const int32_t frame = uint8_t((*sprite->m_afFrame)[k]) + (afFlags & kIndexHighBits) * 4;
    int32_t ox = (*sprite->m_afX)[k], oy = (*sprite->m_afY)[k];
    int32_t f = afFlags & 0x0F;
    if (flags & 1) {
        f = kFlipH[f & 7] | (f & 8);
        ox = -ox;
    }
    if (flags & 2) {
        f = kFlipV[f & 7] | (f & 8);
        oy = -oy;
    }
    if (flags & 4) {
        f = kTurn[f & 7] | (f & 8);
        const int32_t oldX = ox;
        ox = -oy;
        oy = oldX;
    }
    SpriteFrameDraw(sprite, g, frame, jint::add(x, ox), jint::add(y, oy), f, a, b);
}

void ASprite::getFModuleBounds(IntArray* out, int32_t frame, int32_t i, int32_t x, int32_t y, int32_t flags) {
    startMeasuring();
    paintFModule(nullptr, frame, i, x, y, flags, 0, 0);
    stopMeasuring(out);
}

void SpriteFrameBounds(ASprite* sprite, IntArray* out, int32_t frame, int32_t x, int32_t y, int32_t flags) {
    startMeasuring();
    SpriteFrameDraw(sprite, nullptr, frame, x, y, flags, 0, 0);
    stopMeasuring(out);
}

void SpriteAnimFrameBounds(ASprite* sprite, IntArray* out, int32_t anim, int32_t aframe, int32_t x, int32_t y,
                           int32_t flags) {
    startMeasuring();
    SpriteAnimFrameDraw(sprite, nullptr, anim, aframe, x, y, flags, 0, 0);
    stopMeasuring(out);
}

// Nested frames are passed over, so just markers placed directly in this frame count. An id of -1
// accepts every marker module.
int32_t ASprite::countFrameMarkers(int32_t frame, int32_t id) const {
    int32_t count = 0;
    const int32_t n = getFModuleCount(frame);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = (*m_frameFirstFModule)[frame] + i;
        if ((*m_fmFlags)[k] & kFModuleNested) continue;
        const int32_t m = getFModuleModule(frame, i);
        if ((*m_moduleKinds)[m] == kMarker && (id == -1 || m == id)) ++count;
    }
    return count;
}

// The count sizes the array and a second walk fills it, so both walks must apply the same tests or
// the writes would no longer match the size. Positions are the stored offsets, with no flips or
// scale applied.
IntArray* ASprite::getFrameMarkers(int32_t frame, IntArray* buffer, bool details, int32_t id) const {
    const int32_t c = countFrameMarkers(frame, id);
    if (c <= 0) return nullptr;
    const int32_t per = details ? 4 : 2;
    // A buffer that is too short is replaced, so callers must use the returned array. Three
    // markers with details need 12 entries; in a longer buffer the entries past those keep their
    // old values.
    if (!buffer || buffer->length() < c * per) buffer = newIntArray(c * per);
    if (!buffer) return nullptr;
    int32_t at = 0;
    const int32_t n = getFModuleCount(frame);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = (*m_frameFirstFModule)[frame] + i;
        if ((*m_fmFlags)[k] & kFModuleNested) continue;
        const int32_t m = getFModuleModule(frame, i);
        if ((*m_moduleKinds)[m] != kMarker || (id != -1 && m != id)) continue;
        (*buffer)[at++] = (*m_fmX)[k];
        (*buffer)[at++] = (*m_fmY)[k];
        if (details) {
            (*buffer)[at++] = m;
            (*buffer)[at++] = i;
        }
    }
    return buffer;
}

} // namespace kelvra
