#pragma once
// The game sound manager: the game's music and jingles, one Player per sound id 0..39, and only one
// sounding at a time (playing a sound stops every other). While a sound of prioritySoundList plays,
// only sound 6 may start; while sound 25 plays, nothing may. The manager also holds the canvas's pause
// operation and the game's sound start-up (the sound bank).
//
// Where the program keeps raw sound data (LibraryValues::rawGameSounds) the manager holds one Player at
// a time instead: every play builds a new one from gameSoundData through the installed player factory,
// and the old one is stopped and left to the collector.
//
// It runs on the game thread. The Player states it reads are written by the wave device's callback
// thread when a sound ends, so a finished sound stops counting as playing on its own.
#include <cstdint>

#include "runtime/vm/Array.h"
#include "runtime/vm/PoolConstant.h"

namespace kelvra {

class String;

inline constexpr int32_t kGameSoundCount = 40;
// The sound that may interrupt a priority-list sound, and the one that blocks every request.
inline constexpr int32_t kGameSoundConfirm = 6;
inline constexpr int32_t kGameSoundMenuMusic = 25;
// Game states in which a pause remembers the playing sound for the resume.
inline constexpr int32_t kGameStateTitle = 3;
inline constexpr int32_t kGameStateMainMenu = 6;
inline constexpr int32_t kGameStatePlay = 19;
inline constexpr int32_t kGameStatePlay2 = 21;

struct GameSoundStatics {
    bool gameSoundEnabled = false;
    ObjectArray* gameSounds = nullptr; // Players by sound id, null where not loaded
    int32_t gameSoundCurrent = -1;     // started last; -1 after a stop-all
    bool gameSoundResumePending = false;
    int32_t gameSoundResumeId = -1;
    bool gameSoundMuted = false;
    IntArray* prioritySoundList = nullptr; // the game's constant table; only read here
    int32_t gameDelay = 0;
    String* soundContentType = nullptr; // the content type of the entry being loaded
    // The raw-data manager: the data of each id (filled by the level loader), the one Player and the
    // content type that built it, and when each id last started.
    ObjectArray* gameSoundData = nullptr;
    Object* gameSoundPlayer = nullptr;
    String* gameSoundContentType = nullptr;
    int64_t gameSoundStartTicks[kGameSoundCount] = {};
};

// The statics; the first call makes their references collector roots.
GameSoundStatics& gameSound();
// Every field back to its start value.
void GameSoundDefaults();

void GameSoundPlay(int32_t id);
// GameSoundPlay(id) when sound is on and id is 0..39; the other arguments are unused.
void GameSoundPlayGuarded(int32_t a, int32_t id, int32_t c, int32_t d);
int32_t GameSoundIsPlaying(int32_t id);
int32_t GameSoundIsAnyPlaying();
// Whether the current sound is one of prioritySoundList and still plays.
int32_t GameSoundListPlaying();
void GameSoundStopAll();
void GameSoundStopAllIfEnabled();
void GameSoundStopAllUnlessMuted();
// The canvas's pause, given the game state it happens in: remembers the playing sound in the title,
// main-menu and play states, stops the game sounds, and sets the library's paused flag and stops the
// sound channels when it was clear.
void cGamePause(int32_t gameState);

void GameSoundSetEnabled(int32_t flag);
int32_t GameSoundIsEnabled();
int32_t GameSoundCurrentId();
void GameDelayReset();

// ---- Sound start-up ----
// Loads the byte-string table, sets up the sound channels for 40 ids at full volume and loads the sound
// bank. An Exception on the way is printed and dropped: the game goes on with what was loaded.
void SoundSystemInit();
// Once: gameSounds becomes 40 nulls, then sounds 6 and 25 are loaded from the sound pack.
void SoundBankLoad();
// The content type for sound data by its first bytes: "MThd" MIDI, "RIFF" WAVE, "OggS" Ogg, "ID3" or an
// MPEG frame sync (0xFF, then a byte with its top three bits set) MPEG, anything else MIDI. No signature
// matches data shorter than itself.
PoolConstant GameSoundContentTypeOf(ByteArray* data);
// Stops the Player and drops gameSoundData (the raw-data manager; elsewhere a stop-all).
void GameSoundRelease();
// Entry n of the open sound pack becomes gameSounds[n], typed by its first bytes ("MThd" MIDI, "RIFF"
// WAVE, "OggS" Ogg, anything else MIDI), realized and prefetched. Nothing for n < 0, n beyond the
// table, or an id already loaded.
void SoundEntryLoad(int32_t n);

} // namespace kelvra
