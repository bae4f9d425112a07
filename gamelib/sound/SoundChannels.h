#pragma once
// The game library's sound channels: 16 channels, each holding at most one Player and the sound id,
// priority, loop count and volume it was last given. Requests never touch a Player: they go as
// five-int commands (command, id, priority, volume, loops) into a per-channel ring of 7 slots, and
// SoundQueueProcess drains every ring and runs the commands in order. The game runs the processor once
// per frame; stop-all runs it too; the worker loop (SoundWorkerRun, the run of the library's player
// class) would run it every 40 ms, but nothing sets its flag.
//
// A newer command cancels queued copies of itself (a prepare or play only those that are not more
// important), and a full ring drops its oldest command rather than overwrite a live slot.
//
// No lock guards the statics: the game thread both queues and processes.
#include <atomic>
#include <cstdint>

#include "runtime/vm/Array.h"

namespace kelvra {

class String;
class java_lang_Thread;

inline constexpr int32_t kSoundChannels = 16;
inline constexpr int32_t kSoundRingSlots = 7;
inline constexpr int32_t kSoundCommandInts = 5;
inline constexpr int32_t kSoundWorkerPeriod = 40;

// Sound commands; 0 marks a cancelled slot.
enum SoundCommand : int32_t {
    kSoundCancelled = 0,
    kSoundPrepare = 1,
    kSoundFree = 2,
    kSoundPlay = 3,
    kSoundStop = 4,
    kSoundPause = 5,
    kSoundResume = 6,
};

// Channel states.
enum SoundChannelState : int32_t {
    kChannelNone = 0,
    kChannelPrepared = 1, // prepared or stopped
    kChannelPlaying = 2,
    kChannelPaused = 3,
};

struct SoundChannelStatics {
    int32_t soundChannelCount = kSoundChannels;
    int32_t soundMasterVolume = 0; // applied to the channel Players where LibraryValues says so
    int32_t soundCount = 0;
    bool soundEnabled = false;
    ObjectArray* soundData = nullptr;        // per id a byte[] sound file, or null
    IntArray* soundTypeIndex = nullptr;      // per id the byte-string table entry of its content type
    ObjectArray* channelPlayer = nullptr;    // per channel its Player, or null
    ObjectArray* soundPlayerCache = nullptr; // per id a Player kept across channel frees, or null
    IntArray* channelSoundId = nullptr;
    IntArray* channelPriority = nullptr; // a lower value is more important
    IntArray* channelState = nullptr;
    IntArray* channelVolume = nullptr; // stored only
    IntArray* channelLoops = nullptr;
    std::atomic<bool> soundWorkerActive{false};
    IntArray* channelQueue = nullptr; // channels x 7 slots x 5 ints
    IntArray* channelQueueHead = nullptr;
    IntArray* channelQueueCount = nullptr;   // cancelled commands included
    IntArray* soundCommandScratch = nullptr; // the command being run, then the count before it was taken
    // Where LibraryValues asks for one: the worker's Runnable (a ZRLibPlayer) and its Thread.
    Object* soundWorkerRunnable = nullptr;
    java_lang_Thread* soundWorkerThread = nullptr;
};

// The statics; the first call makes their references collector roots.
SoundChannelStatics& soundChannels();
// Every field back to its start value (16 channels, sound disabled, no arrays): the static
// initialiser's sound channel defaults, and tests.
void SoundChannelDefaults();
// Fills the library's stop-all hook (the default pause) and the static initialiser's defaults hook.
void installSoundChannels();

// Allocates every array for soundChannelCount channels and n sound ids and enables sound. Where
// LibraryValues asks for a worker, it also creates the worker's Runnable and Thread and starts it (in the
// one-thread program the start only warns, so the loop never runs).
void SoundChannelsInit(int32_t n);
// The per-frame step of the sound queue: runs the queue, or, with a worker, starts its Thread again when
// it is not alive.
void SoundQueueFrameStep();
// Int offset of a ring slot in channelQueue, and a slot number reduced to 0..6.
int32_t soundRingOffset(int32_t channel, int32_t slot);
int32_t soundRingIndex(int32_t slot);

void SoundQueue(int32_t channel, int32_t command, int32_t id, int32_t priority, int32_t volume,
                int32_t loops);
// Takes the channel's oldest command into `scratch` (soundCommandScratch); scratch[5] is the count the
// ring held before, below 1 when nothing was taken.
void SoundQueueDequeue(int32_t channel, IntArray* scratch);
// Runs every queued command. An Exception a command raises is dropped; any other throwable ends the
// run and stays pending.
void SoundQueueProcess();
// Queues a stop on every channel, then processes.
void SoundStopAll();
void soundSetMasterVolume(int32_t v);
int32_t soundChannelIsPlaying(int32_t channel);
int32_t soundChannelSoundId(int32_t channel);
// Entry n of the byte-string table decoded with the library's text encoding; the empty pooled String
// when there is no such entry.
String* getTableString(int32_t n);
// The worker loop: processes every 40 ms while soundWorkerActive is set.
void SoundWorkerRun();

// The command bodies, run by the processor.
void SoundChannelPrepare(int32_t channel, int32_t id, int32_t priority);
void soundChannelFree(int32_t channel);
void SoundChannelPlay(int32_t channel, int32_t id, int32_t priority, int32_t loops, int32_t volume);
void soundChannelStop(int32_t channel);
void soundChannelPause(int32_t channel);
void soundChannelResume(int32_t channel);

// Wrappers. The Sync forms are synchronized statics: they take no lock and say so on entry and exit.
void SoundQueueSync(int32_t channel, int32_t command, int32_t id, int32_t priority, int32_t volume,
                    int32_t loops);
void SoundQueueDirect(int32_t channel, int32_t command, int32_t id, int32_t priority, int32_t volume,
                      int32_t loops);
void SoundQueueCommand(int32_t channel, int32_t command);
void SoundQueueStop(int32_t channel);
void SoundQueueDequeueSync(int32_t channel, IntArray* scratch);
void SoundQueueDequeueDirect(int32_t channel, IntArray* scratch);
void SoundQueueProcessNow();
void SoundStopAllFramed();

} // namespace kelvra
