#pragma once
// The scene fade that covers the picture with black or white around level starts and uncovers it again,
// and the level effect modes that switch sets of visual effects through flag bits. Game thread only.
#include <cstdint>

namespace kelvra {

// Fade states.
inline constexpr int32_t kFadeNone = 0;
inline constexpr int32_t kFadeUncovering = 1;
inline constexpr int32_t kFadeCovered = 2;
inline constexpr int32_t kFadeCovering = 3;

// Alpha 0 for states 0 and 3, else 255.
void SceneFadeSetState(int32_t state);
// A level start waits for a covering fade from alpha 0.
void SceneFadeStart();
void SceneFadeClear();
void LevelStartPendingClear();
// Moves the alpha 255 per 800 ms; a frame of 401 ms or more leaves it. The uncovering end after the
// level-end state chooses the upgrade state or the level text page; while a shower still falls it only
// ends the fade.
void SceneFadeStep();
// Paints the fade over the whole view: opaque unless it is covering or uncovering.
void SceneFadeDraw();

// Mode 0 flags 0, mode 1 flags 30, mode 2 flags 106; another mode keeps the flags.
void LevelEffectModeSet(int32_t mode);
bool LevelEffectFlag(int32_t mask);
void LevelEffectsClear();
// The overlay clock back to 0, mode 1.
void LevelEffectMode1Start();

} // namespace kelvra
