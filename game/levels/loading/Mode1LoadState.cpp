/*
 * Holds the single static record of the play-mode-1 load, hands its five reference fields to the
 * collector's root table, and answers chunk and section queries straight from the world header's
 * bytes, falling back to 0 or -1 when the header is absent or too short.
 */
#include "game/levels/loading/Mode1LoadState.h"

#include "classlib/vm/StaticClass.h"

namespace kelvra {

namespace {

void addMode1Roots(StaticRootTable& table) {
    Mode1LoadStatics& m = mode1Load();
    table.add(&m.mode1Sprite);
    table.add(&m.mode1WorldHeader);
    table.add(&m.mode1ChunkData);
    table.add(&m.mode1SectionOffsets);
    table.add(&m.mode1AimTables);
}

} // namespace

Mode1LoadStatics& mode1Load() {
    static Mode1LoadStatics statics;
    return statics;
}

void Mode1LoadStaticsReset() {
    mode1Load() = Mode1LoadStatics{};
}

void installMode1Loading() {
    addStaticRootSource(addMode1Roots);
}

int32_t Mode1ChunkCount() {
    ByteArray* h = mode1Load().mode1WorldHeader;
    return h && h->length() > kMode1HeaderChunkCount ? (*h)[kMode1HeaderChunkCount] : 0;
}

int32_t Mode1SectionCount() {
    // Each byte past the fixed six is one section, so a 10-byte header gives 4.
    ByteArray* h = mode1Load().mode1WorldHeader;
    return h && h->length() > kMode1HeaderBytes ? h->length() - kMode1HeaderBytes : 0;
}

int32_t Mode1SectionChunk(int32_t s) {
    ByteArray* h = mode1Load().mode1WorldHeader;
    const int32_t i = kMode1HeaderBytes + s;
    return h && s >= 0 && i < h->length() ? (*h)[i] : -1;
}

} // namespace kelvra
