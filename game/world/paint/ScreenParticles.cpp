/*
 * Paints a repeating field of animated particles whose layout is recomputed from a stored seed on
 * each draw instead of being kept. ScreenParticlesPrepare has to run first, as it makes the seeds;
 * without them a draw only reports and returns. ParallaxParticlesDraw turns the map view into a
 * background offset, looks up the level's particle kind and passes both to ScreenParticlesDraw.
 * The tick in PaintStatics is common to all sets and changes only the animation frame, never the
 * layout.
 */
#include "game/world/paint/ScreenParticles.h"

#include "classlib/util/Random.h"
#include "classlib/vm/StaticClass.h"
#include "game/levels/LevelsState.h"
#include "game/world/WorldState.h"
#include "game/world/camera/CameraState.h"
#include "game/world/camera/Parallax.h"
#include "game/world/map/PlayMap.h"
#include "game/world/paint/PaintState.h"
#include "game/world/pool/SpriteChecks.h"
#include "gamelib/core/FixedMath.h"
#include "gamelib/core/JavaInt.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/tile/TileLayers.h"
#include "runtime/vm/Allocation.h"

namespace kelvra {

namespace {

constexpr int32_t kSets = 3, kParticles = 16, kTickMs = 320, kParticleSprite = 31;

// The shared generator's sequence on a state of our own.
struct Draws {
    uint64_t state;
    // The same scrambling java.util.Random applies to a seed; the int is sign-extended first, as
    // Java widens it to long.
    explicit Draws(int32_t seed)
        : state((static_cast<uint64_t>(int64_t{seed}) ^ java_util_Random::kMultiplier) &
                java_util_Random::kMask) {}
    int32_t next(int32_t n) {
        state = java_util_Random::step(state);
        // The top 32 bits of the 48-bit state, as nextInt() returns them.
        return DrawMod(static_cast<int32_t>(state >> 16), n);
    }
};

} // namespace

void ScreenParticlesPrepare() {
    PaintStatics& s = paintState();
    s.particleTimeAccumulator = 0;
    s.particleTick = 0;
    // Later calls reset only the clock. The seeds, and with them the layouts, survive, and the
    // shared generator is not seeded again.
    if (s.particleSeeds) return;
    s.particleSeeds = newIntArray(kSets);
    if (!s.particleSeeds) return;
    SharedRandomSeed(zrlib().elapsedTotal);
    for (int32_t i = 0; i < kSets; ++i)
        (*s.particleSeeds)[i] = zrlib().sharedRandom ? zrlib().sharedRandom->nextInt() : 0;
}

void ScreenParticlesDraw(int32_t set, int32_t kind, int32_t offsetX, int32_t offsetY) {
    if (kind == -1) return;
    PaintStatics& s = paintState();
    const int32_t vw = PlayPictureWidth(), vh = PlayPictureHeight();
    s.particleTimeAccumulator += zrlib().frameDelta;
    // The remainder is carried over: 300 ms plus a 50 ms frame gives one tick and leaves 30. The
    // clock runs before the checks below, and drawing two sets in a frame advances it twice.
    if (s.particleTimeAccumulator > kTickMs) {
        s.particleTimeAccumulator -= kTickMs;
        ++s.particleTick;
    }
    if (!s.particleSeeds || set < 0 || set >= s.particleSeeds->length()) {
        ReportPaintIndex("particle set", set);
        return;
    }
    ASprite* sprite = levelSprite(kParticleSprite);
    Graphics* g = zrlib().currentGraphics;
    if (!animExists(sprite, kind) || !g || vw < 1 || vh < 1) return;
    const int32_t a = sprite->getAFrameCount(kind);
    if (a < 1) return;
    // The field repeats at picture size, so only the remainder of the offset matters.
    const int32_t ox = offsetX % vw, oy = offsetY % vh;
    Draws r((*s.particleSeeds)[set]);
    for (int32_t n = 0; n < kParticles; ++n) {
        // Three draws per particle in a fixed order: x, y, then frame. Adding, dropping or
        // reordering one would move the particles that follow.
        const int32_t px = r.next(vw) - ox, py = r.next(vh) - oy;
        // The drawn number is a phase, so the particles do not animate in step.
        const int32_t aframe = (s.particleTick + r.next(a)) % a;
        // The copies fill the gap scrolling leaves. With a picture 240 wide, a particle at 10 and
        // an offset of 50, the first copy lies at -40 and the one a width further shows at 200.
        for (auto [dx, dy] : {std::pair{0, 0}, {vw, vh}, {vw, 0}, {0, vh}})
            SpriteAnimFrameDraw(sprite, g, kind, aframe, px + dx, py + dy, 0, 0, 0);
    }
}

void ParallaxParticlesDraw() {
    const CameraState& c = camera();
    const int32_t rx = (c.cameraRangeX + 128) >> 8, ry = (c.cameraRangeY + 128) >> 8;
    // The layer moves through its own spare width while the camera moves through its range. View
    // 100 of range 400 with 200 pixels to spare gives 25600 * 200 / 400 = 12800, which is 50
    // pixels. A range of 0 keeps the layer still.
    const int32_t x0 =
        rx != 0
            ? jint::mul(TileLayerViewX(kPlayMapLayer) << 8, TileLayerPixelWidth(0) - PlayPictureWidth()) / rx
            : 0;
    const int32_t y0 = ry != 0 ? jint::mul(TileLayerOrigin(kPlayMapLayer) << 8,
                                           TileLayerPixelHeight(0) - PlayPictureHeight()) /
                                     ry
                               : 0;
    const ByteArray* kinds = world().tables.levelParticleKinds;
    // The table holds kSets kinds per level, and set 0 uses the first. A level outside the table
    // gets -1, which draws nothing.
    const int32_t i = levels().play.currentLevel * kSets;
    const int32_t kind = kinds && i >= 0 && i < kinds->length() ? (*kinds)[i] : -1;
    ScreenParticlesDraw(0, kind, (x0 + 128) >> 8, (y0 + 128) >> 8);
}

void ParallaxLayerDraw() {
    ParallaxParticlesDraw();
}

} // namespace kelvra
