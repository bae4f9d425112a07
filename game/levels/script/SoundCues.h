#pragma once
// The level's sound cues: the code-70 records of the trigger data, kept as four shorts each in the
// trigger tables' auxRecordTable (short 1 a game sound id, short 2 its mode; shorts 0 and 3 unused). A
// trigger entry names a cue by its offset in that table (0, 4, 8, ...), which comes from the level data.
// Only kelvra_qvga plays them (trigger kinds 18 and 19). Game thread only.
#include <cstdint>

namespace kelvra {

// A cue of mode 2 is played once and its trigger used up.
inline constexpr int32_t kSoundCueModeOnce = 2;

// Plays the cue's sound when game sound is on and its id is below 40. Answers 1 when the cue's mode is 2,
// else -1, and -1 without a cue table. An offset that does not name a whole cue in the table plays
// nothing and answers -1, with one diagnostic.
int32_t SoundCuePlayQvga(int32_t cue);
// Every game sound stops, when the level has a cue table and game sound is on. The argument is not used.
void SoundStopIfCuesQvga(int32_t cue);

} // namespace kelvra
