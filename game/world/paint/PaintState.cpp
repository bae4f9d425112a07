#include "game/world/paint/PaintState.h"

#include "classlib/vm/StaticClass.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

PaintStatics& paintState() {
    static PaintStatics statics;
    return statics;
}

void PaintStaticsReset() {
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

IntArray* PaintBounds() {
    PaintStatics& s = paintState();
    if (!s.bounds) s.bounds = newIntArray(4);
    return s.bounds;
}

void ReportPaintIndex(const char* what, int32_t index) {
    PaintStatics& s = paintState();
    if (s.tableIndexReported) return;
    s.tableIndexReported = 1;
    DebugPrintf("world paint: %s %d is outside its table; that piece is not drawn\n", what, index);
}

} // namespace kelvra
