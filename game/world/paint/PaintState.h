#pragma once
// The statics of the world painters: the generated shadow images, the screen particles' seeds and clock,
// and the faults already reported. Reached through paintState(); the reference fields are collector roots
// from installPaint on. Game thread only.
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

struct PaintStatics {
    ObjectArray* shadowImages = nullptr; // Image[3], 36, 32 and 28 wide
    IntArray* particleSeeds = nullptr;   // int[3], made once a run
    IntArray* bounds = nullptr;          // int[4], the painters' scratch rectangle
    int32_t particleTimeAccumulator = 0; // ms
    int32_t particleTick = 0;
    int8_t lineOutsideReported = 0;
    int8_t tableIndexReported = 0;
};

PaintStatics& paintState();
void PaintStaticsReset();
// Makes the reference fields collector roots. Part of installGameWorld.
void installPaint();
class ASprite;

// A frame or an aframe on the library's current graphics, no flip; nothing for one the sprite lacks.
void CheckedFrameDraw(ASprite* sprite, int32_t frame, int32_t x, int32_t y);
void CheckedAnimFrameDraw(ASprite* sprite, int32_t anim, int32_t aframe, int32_t x, int32_t y);
// The scratch rectangle, made on first use; null only when the pool is full.
IntArray* PaintBounds();
// |value| mod n as the game's draws take it (the absolute value of the most negative int stays
// negative); 0 when n is 0.
inline int32_t DrawMod(int32_t value, int32_t n) {
    if (n == 0) return 0;
    const int32_t a = value == INT32_MIN ? value : (value < 0 ? -value : value);
    return a % n;
}
// Once per run: a painter met an index its table does not hold and drew that piece as absent.
void ReportPaintIndex(const char* what, int32_t index);

} // namespace kelvra
