#pragma once
// Pendulums: bobs hanging from fixed pivots that swing on a 60 ms tick near the hero, carry the hero who
// lands on them from above, and are painted as a chain with the bob's animation. The table is the one
// the pendulum loader leaves in features(). Game thread only.
#include <cstdint>

namespace kelvra {

inline constexpr int32_t kPendulumSpriteSlot = 30;
inline constexpr int32_t kPendulumTickMs = 60;

// Words of a pendulum record (kPendulumWords shorts; a pendulum is named by its first word).
namespace pendulum {
inline constexpr int32_t kPivotX = 3, kPivotY = 4, kBobX = 5, kBobY = 6, kAnim = 7, kMirrored = 8;
inline constexpr int32_t kPhase = 9, kAmplitude = 10, kSpeed = 11, kCameraSide = 12, kLength = 13;
} // namespace pendulum

// Ticks the clock (strictly more than 60 ms, at most once a frame) and swings the pendulums around the
// hero.
void PendulumsUpdate();
// Lands the hero on the first bob found around the view centre.
void PendulumsHeroCheck();
bool PendulumHeroTest(int32_t pendulum);
// The left and right (map pixels) of the bob's first frame at its place; false when the record or the
// bob's animation is missing.
bool PendulumBobSpan(int32_t pendulum, int32_t* left, int32_t* right);
void PendulumsDraw();
int32_t PendulumsQueryAt(int32_t x, int32_t y);
void PendulumTimersReset();
void PendulumsClear();

} // namespace kelvra
