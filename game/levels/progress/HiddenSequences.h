#pragma once
// The hidden sequences, fed after every frame's state step in every state: a number typed on the keypad
// (or the arrows, as the digits under them) and confirmed with '*', and taps in the top-left corner.
// Game thread only.
#include <cstdint>

namespace kelvra {

// The codes are values of the build.
struct CheatCodes {
    int32_t vulnerable = 24180;
    int32_t invulnerable = 35012;
    int32_t freezeOff = 51806;
    int32_t freezeOn = 73614;
    int32_t upgradesFull = 40725;
    int32_t levelsOpen = 28451;
    int32_t manyLives = 50287;
    int32_t levelEnd = 60384;
};

struct HiddenSequenceState {
    int32_t codeEntryValue = 0;
    int32_t codeEntryModulus = 10000; // digits kept before a new one; 0 switches both entries off
    int32_t cornerTapCount = 0;
    int8_t heroInvulnerable = 0;
    int8_t debugFreezeFlags[2] = {0, 0}; // always set and cleared together
    int8_t levelEndRequested = 0;
    // The 20 x 20 corner that ends a level in state 19 works only when KELVRA_CHEATS=1 was set at start.
    int8_t levelEndCornerOn = 0;
    CheatCodes codes;
};

HiddenSequenceState& hiddenSequences();

inline constexpr int32_t kCheatCornerSize = 80, kLevelEndCornerSize = 20, kCornerTapsToUnlock = 8;
inline constexpr int32_t kManyLives = 99;

void CheatCodeKeys();
void CheatCodeApply();
void CheatTouchCorners();
// The start-up reset: the entry cleared, the hero vulnerable, the debug flags off; reads KELVRA_CHEATS.
void CheatCodeEntryReset();
void CheatDigitAppend(int32_t digit);
// Every upgrade at its most, the hero's hit points from them.
void ProgressUnlockAll();
// Every level open, the menu's first entry shown, the third difficulty enabled.
void LevelsUnlockAll();
// Vibrates for ms when vibration is on and the time is strictly past the allowed one; the next one is
// allowed 2 x ms after the request. Vibration off changes nothing.
void VibrateWithCooldown(int32_t ms);

} // namespace kelvra
