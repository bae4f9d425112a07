#include "game/levels/script/SoundCues.h"

#include "game/levels/loading/LevelLoadState.h"
#include "gamelib/sound/GameSound.h"
#include "runtime/platform/Debug.h"

namespace kelvra {

namespace {

constexpr int32_t kCueSound = 1, kCueMode = 2;

} // namespace

int32_t SoundCuePlayQvga(int32_t cue) {
    ShortArray* cues = levelLoad().triggers.auxRecordTable;
    if (!cues) return -1;
    // The offset is the level data's: one that reaches past the table would read beyond it.
    if (cue < 0 || cue >= cues->length() - kCueMode) {
        DebugPrintf("Sound cue at short %d lies outside the level's %d cue shorts: it plays nothing\n", cue,
                    cues->length());
        return -1;
    }
    const int32_t sound = (*cues)[cue + kCueSound];
    if (GameSoundIsEnabled() && sound < kGameSoundCount) GameSoundPlay(sound);
    return (*cues)[cue + kCueMode] == kSoundCueModeOnce ? 1 : -1;
}

void SoundStopIfCuesQvga(int32_t) {
    if (levelLoad().triggers.auxRecordTable && GameSoundIsEnabled()) GameSoundStopAll();
}

} // namespace kelvra
