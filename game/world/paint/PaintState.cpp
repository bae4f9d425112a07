/*
 * Holds the single PaintStatics the world painters share, together with the small guarded draw
 * helpers they go through. The accessor returns the same static struct on each call, and
 * installPaint gives the collector the addresses of its reference fields, so those fields must
 * stay where they are.
 */
#include "game/world/paint/PaintState.h"

#include "classlib/vm/StaticClass.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/ZRLib.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

PaintStatics& paintState() {
    static PaintStatics statics;
    return statics;
}

void PaintStaticsReset() {
    // Assigned in place, so root addresses already handed out stay valid; the arrays are dropped
    // and both faults may be reported again.
    paintState() = PaintStatics{};
}

namespace {

void addPaintRoots(StaticRootTable& table) {
    PaintStatics& s = paintState();
    table.add(&s.shadowImages);
    table.add(&s.particleSeeds);
    table.add(&s.bounds);
}

} // namespace

void installPaint() {
    addStaticRootSource(addPaintRoots);
}

void CheckedFrameDraw(ASprite* sprite, int32_t frame, int32_t x, int32_t y) {
    if (sprite && frame >= 0 && frame < sprite->getFrameCount())
        SpriteFrameDraw(sprite, zrlib().currentGraphics, frame, x, y, 0, 0, 0);
}

void CheckedAnimFrameDraw(ASprite* sprite, int32_t anim, int32_t aframe, int32_t x, int32_t y) {
    if (animExists(sprite, anim, aframe))
        SpriteAnimFrameDraw(sprite, zrlib().currentGraphics, anim, aframe, x, y, 0, 0, 0);
}

// Callers share this one array, so its contents hold only until the next caller fills it.
IntArray* PaintBounds() {
    PaintStatics& s = paintState();
    if (!s.bounds) s.bounds = newIntArray(4);
    return s.bounds;
}

// One flag serves all callers: the first bad index also silences later ones of another kind.
void ReportPaintIndex(const char* what, int32_t index) {
    PaintStatics& s = paintState();
    if (s.tableIndexReported) return;
    s.tableIndexReported = 1;
    DebugPrintf("world paint: %s %d is outside its table; that piece is not drawn\n", what, index);
}

} // namespace kelvra
