/*
 * Plays sounds on a fixed set of channels through queued commands. Callers put commands into a
 * channel's ring with SoundQueue; SoundQueueProcess takes them out in order and drives the
 * channel's Player, either from the frame step or from a worker thread, as LibraryValues chooses.
 * A channel's state, sound id, priority, volume and loops sit in parallel arrays indexed by
 * channel. SoundChannelsInit has to make these arrays first, and soundEnabled keeps the queue shut
 * until it has. Preparing gives a channel its Player, and freeing takes it away again.
 */
#include "gamelib/sound/SoundChannels.h"

#include <mutex>
#include <optional>

#include "classlib/io/ByteArrayInputStream.h"
#include "classlib/media/Manager.h"
#include "classlib/vm/StaticInitialiser.h"
#include "gamelib/core/LibraryValues.h"
#include "gamelib/core/ZRLib.h"
#include "gamelib/data/Pack.h"
#include "gamelib/sprite/AnimationPlayer.h"
#include "runtime/StringPool.h"
#include "runtime/lang/String.h"
#include "runtime/lang/Thread.h"
#include "runtime/lang/Throwable.h"
#include "runtime/media/Player.h"
#include "runtime/platform/Debug.h"
#include "runtime/vm/Allocation.h"
#include "runtime/vm/ClassTable.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/Monitors.h"
#include "runtime/vm/ObjectManager.h"
#include "runtime/vm/StringLiteralPool.h"

namespace kelvra {

namespace {

using Player = javax_microedition_media_Player;

// False until SoundChannelsInit has run, as channelState is null before. The other per-channel
// arrays are made with the same length, so this one test covers an index into them too.
bool validChannel(const SoundChannelStatics& s, int32_t channel) {
    return channel >= 0 && channel < s.soundChannelCount && s.channelState &&
           channel < s.channelState->length();
}

bool validSound(const SoundChannelStatics& s, int32_t id) {
    return id >= 0 && id < s.soundCount && s.soundData && id < s.soundData->length();
}

// Does no range check: the caller must have tested the channel.
Object* channelPlayerObject(const SoundChannelStatics& s, int32_t channel) {
    return (*s.channelPlayer)[channel];
}

Player* channelPlayer(const SoundChannelStatics& s, int32_t channel) {
    return asPlayer(channelPlayerObject(s, channel));
}

// A synchronized static wrapper of the library: it takes no lock, and says so where LibraryValues asks.
class LibrarySynchronized {
  public:
    LibrarySynchronized() {
        if (libraryValues().syncWrapperNotice) notice_.emplace();
    }

  private:
    // Lives as long as the wrapper's scope, and stays empty when syncWrapperNotice is off.
    std::optional<SynchronizedStatic> notice_;
};

} // namespace

SoundChannelStatics& soundChannels() {
    static SoundChannelStatics statics;
    static std::once_flag rooted;
    std::call_once(rooted, [] {
        ObjectManager::addRootProvider([](RootVisitor& roots) {
            roots.visit(statics.soundData);
            roots.visit(statics.soundTypeIndex);
            roots.visit(statics.channelPlayer);
            roots.visit(statics.soundPlayerCache);
            roots.visit(statics.channelSoundId);
            roots.visit(statics.channelPriority);
            roots.visit(statics.channelState);
            roots.visit(statics.channelVolume);
            roots.visit(statics.channelLoops);
            roots.visit(statics.channelQueue);
            roots.visit(statics.channelQueueHead);
            roots.visit(statics.channelQueueCount);
            roots.visit(statics.soundCommandScratch);
            roots.visit(statics.soundWorkerRunnable);
            roots.visit(statics.soundWorkerThread);
        });
    });
    return statics;
}

// Clearing soundWorkerActive also ends the loop of SoundWorkerRun at its next test, and clearing
// soundEnabled makes later queue calls return at once.
void SoundChannelDefaults() {
    SoundChannelStatics& s = soundChannels();
    s.soundChannelCount = kSoundChannels;
    s.soundMasterVolume = 0;
    s.soundCount = 0;
    s.soundEnabled = false;
    s.soundData = nullptr;
    s.soundTypeIndex = nullptr;
    s.channelPlayer = nullptr;
    s.soundPlayerCache = nullptr;
    s.channelSoundId = nullptr;
    s.channelPriority = nullptr;
    s.channelState = nullptr;
    s.channelVolume = nullptr;
    s.channelLoops = nullptr;
    s.soundWorkerActive = false;
    s.channelQueue = nullptr;
    s.channelQueueHead = nullptr;
    s.channelQueueCount = nullptr;
    s.soundCommandScratch = nullptr;
    s.soundWorkerRunnable = nullptr;
    s.soundWorkerThread = nullptr;
}

void installSoundChannels() {
    zrlibServices().soundStopAll = SoundStopAll;
    staticInitHooks().soundChannelDefaults = SoundChannelDefaults;
}

void SoundChannelsInit(int32_t n) {
    SoundChannelStatics& s = soundChannels();
    if (n < 0) n = 0;
    const int32_t channels = s.soundChannelCount;
    s.soundData = newObjectArray(nullptr, n);
    s.soundTypeIndex = newIntArray(n);
    s.soundPlayerCache = newObjectArray(nullptr, n);
    s.channelPlayer = newObjectArray(nullptr, channels);
    s.channelSoundId = newIntArray(channels);
    s.channelPriority = newIntArray(channels);
    s.channelState = newIntArray(channels);
    s.channelVolume = newIntArray(channels);
    s.channelLoops = newIntArray(channels);
    // One block for all rings: channels times slots times ints per command, addressed through
    // soundRingOffset.
    s.channelQueue = newIntArray(channels * kSoundRingSlots * kSoundCommandInts);
    s.channelQueueHead = newIntArray(channels);
    s.channelQueueCount = newIntArray(channels);
    // The extra int at the end receives the command count from SoundQueueDequeue.
    s.soundCommandScratch = newIntArray(kSoundCommandInts + 1);
    if (!s.soundData || !s.soundTypeIndex || !s.soundPlayerCache || !s.channelPlayer || !s.channelSoundId ||
        !s.channelPriority || !s.channelState || !s.channelVolume || !s.channelLoops || !s.channelQueue ||
        !s.channelQueueHead || !s.channelQueueCount || !s.soundCommandScratch) {
        // Without every array no operation may run: leave sound disabled.
        DebugPrintf("SoundChannelsInit: out of memory, sound stays off\n");
        s.soundEnabled = false;
        return;
    }
    // The empty mark has to be -1, because 0 is a valid sound id.
    for (int32_t c = 0; c < channels; ++c)
        (*s.channelSoundId)[c] = -1;
    s.soundCount = n;
    s.soundMasterVolume = 100;
    s.soundEnabled = true;
    if (!libraryValues().soundWorker) return;
    s.soundWorkerRunnable = newObject<ZRLibPlayer>();
    s.soundWorkerThread = s.soundWorkerRunnable ? java_lang_Thread::create(s.soundWorkerRunnable) : nullptr;
    if (!s.soundWorkerThread) {
        DebugPrintf("SoundChannelsInit: out of memory, no sound worker\n");
        return;
    }
    // Set before the thread starts, because SoundWorkerRun tests it first and would return at once
    // if it were still false.
    s.soundWorkerActive = true;
    s.soundWorkerThread->start();
}

// Without a worker the frame itself works off the queues. With one it only looks after the thread,
// which can end when SoundWorkerRun meets an exception that dropPendingException does not clear.
void SoundQueueFrameStep() {
    SoundChannelStatics& s = soundChannels();
    if (!libraryValues().soundWorker) {
        SoundQueueProcess();
        return;
    }
    if (s.soundWorkerThread && !java_lang_Thread::isAlive(s.soundWorkerThread)) s.soundWorkerThread->start();
}

// The remainder in C++ keeps the sign of the slot, hence the correction. If the ring had 8 slots,
// 9 would give 1, and -3 would give -3 and then 5.
int32_t soundRingIndex(int32_t slot) {
    int32_t i = slot % kSoundRingSlots;
    return i < 0 ? i + kSoundRingSlots : i;
}

// The slot must already be wrapped by soundRingIndex, or the offset lands in the next channel's
// ring. With 8 slots of 5 ints, channel 2 slot 3 would be command 19, at offset 95.
int32_t soundRingOffset(int32_t channel, int32_t slot) {
    return (channel * kSoundRingSlots + slot) * kSoundCommandInts;
}

// Adds a command at the tail and cancels older waiting ones of the same kind, so repeated requests
// do not pile up. Commands of other kinds stay and keep their order.
void SoundQueue(int32_t channel, int32_t command, int32_t id, int32_t priority, int32_t volume,
                int32_t loops) {
    SoundChannelStatics& s = soundChannels();
    if (!s.soundEnabled) return;
    if (!validChannel(s, channel)) {
        DebugPrintf("SoundQueue: no channel %d\n", channel);
        return;
    }
    IntArray& queue = *s.channelQueue;
    int32_t head = (*s.channelQueueHead)[channel];
    int32_t count = (*s.channelQueueCount)[channel];
    if (count >= kSoundRingSlots) {
        // A full ring: the new command would land on the oldest slot, so drop that one first.
        if (queue[soundRingOffset(channel, head)] != kSoundCancelled)
            DebugPrintf("SoundQueue: channel %d ring full, dropped command %d\n", channel,
                        queue[soundRingOffset(channel, head)]);
        // The freed slot is the one written next. In a ring of 8 with head 3, head becomes 4 and
        // count 7, and 4 + 7 wraps to slot 3.
        head = soundRingIndex(head + 1);
        count = kSoundRingSlots - 1;
        (*s.channelQueueHead)[channel] = head;
    }
    for (int32_t k = count - 1; k >= 0; --k) {
        const int32_t at = soundRingOffset(channel, soundRingIndex(head + k));
        if (queue[at] != command) continue;
        const bool ranked = command == kSoundPrepare || command == kSoundPlay;
        // A lower number is more important. A waiting play of priority 2 survives a new one of
        // priority 5, and both are kept; a new one of priority 2 or 1 cancels it.
        if (ranked && queue[at + 2] < priority) continue; // a more important one stays
        // A cancelled command keeps its slot, so the ring needs no shifting; SoundQueueProcess
        // takes it out and does nothing for it.
        queue[at] = kSoundCancelled;
    }
    const int32_t at = soundRingOffset(channel, soundRingIndex(head + count));
    // SoundQueueProcess reads the fields in this same order, so a change here must be made there
    // too.
    queue[at] = command;
    queue[at + 1] = id;
    queue[at + 2] = priority;
    queue[at + 3] = volume;
    queue[at + 4] = loops;
    (*s.channelQueueCount)[channel] = count + 1;
}

// The last int of scratch gets the count from before the removal. A value below 1 means nothing
// was taken and the other ints are left over from an earlier command.
void SoundQueueDequeue(int32_t channel, IntArray* scratch) {
    SoundChannelStatics& s = soundChannels();
    if (!scratch || scratch->length() < kSoundCommandInts + 1 || !validChannel(s, channel)) return;
    const int32_t count = (*s.channelQueueCount)[channel];
    (*scratch)[kSoundCommandInts] = count;
    if (count < 1) return;
    const int32_t head = (*s.channelQueueHead)[channel];
    const int32_t at = soundRingOffset(channel, head);
    for (int32_t i = 0; i < kSoundCommandInts; ++i)
        (*scratch)[i] = (*s.channelQueue)[at + i];
    (*s.channelQueueHead)[channel] = soundRingIndex(head + 1);
    (*s.channelQueueCount)[channel] = count - 1;
}

void SoundQueueProcess() {
    SoundChannelStatics& s = soundChannels();
    if (!s.soundEnabled) return;
    IntArray& scratch = *s.soundCommandScratch;
    for (int32_t channel = 0; channel < s.soundChannelCount; ++channel) {
        SoundQueueDequeue(channel, &scratch);
        if (scratch[kSoundCommandInts] < 1) continue;
        // A sound that ended by itself leaves the state at playing. It is corrected before the
        // commands run, or the priority test in SoundChannelPrepare would refuse a less important
        // sound because of one already over.
        if ((*s.channelState)[channel] == kChannelPlaying) {
            const int32_t playing = soundChannelIsPlaying(channel);
            if (pendingException() && !dropPendingException()) return;
            if (!playing) (*s.channelState)[channel] = kChannelPrepared;
        }
        while (scratch[kSoundCommandInts] >= 1) {
            const int32_t id = scratch[1], priority = scratch[2], volume = scratch[3], loops = scratch[4];
            switch (scratch[0]) {
            case kSoundPrepare:
                SoundChannelPrepare(channel, id, priority);
                break;
            case kSoundFree:
                soundChannelFree(channel);
                break;
            case kSoundPlay:
                // The argument order differs from the queue's: here loops come before volume.
                SoundChannelPlay(channel, id, priority, loops, volume);
                break;
            case kSoundStop:
                soundChannelStop(channel);
                break;
            case kSoundPause:
                soundChannelPause(channel);
                break;
            case kSoundResume:
                soundChannelResume(channel);
                break;
            default:
                break;
            }
            // An exception from one command is dropped so that the next still runs; a false answer
            // leaves the rest in the rings.
            if (!dropPendingException()) return;
            SoundQueueDequeue(channel, &scratch);
        }
    }
}

// Runs the queues at once on the calling thread. A stop does not cancel a waiting play, so that
// play runs first and is then stopped, unless the paused flag keeps it from starting.
void SoundStopAll() {
    SoundChannelStatics& s = soundChannels();
    for (int32_t channel = 0; channel < s.soundChannelCount; ++channel)
        SoundQueue(channel, kSoundStop, -1, -1, -1, -1);
    SoundQueueProcess();
}

void soundSetMasterVolume(int32_t v) {
    SoundChannelStatics& s = soundChannels();
    if (!s.soundEnabled) return;
    s.soundMasterVolume = v;
    if (!libraryValues().masterVolumeApplied || !s.channelPlayer || !s.channelVolume) return;
    // With master 50 and channel volume 80 the level is 50 * 80 * 100 / 10000 = 40. The channel
    // volume is the one stored by the last SoundChannelPlay, and the 64-bit product cannot
    // overflow on the way.
    for (int32_t c = 0; c < s.soundChannelCount && c < s.channelVolume->length(); ++c) {
        Player* player = channelPlayer(s, c);
        if (!player) continue;
        Object* control = player->getControl(StringLiteralPool(pool::kVolumeControl));
        if (pendingException()) break;
        // master x channel / 100, truncated, as the product over 10000 of the two percentages.
        if (auto* volume = asVolumeControl(control))
            volume->setLevel(int32_t(int64_t{v} * (*s.channelVolume)[c] * 100 / 10000));
    }
}

// Asks the Player and not channelState, which can still say playing after the sound has ended.
int32_t soundChannelIsPlaying(int32_t channel) {
    SoundChannelStatics& s = soundChannels();
    if (!s.soundEnabled || !validChannel(s, channel)) return 0;
    Player* player = channelPlayer(s, channel);
    return player && player->getState() == Player::STARTED ? 1 : 0;
}

// The id stays after a stop or a natural end; soundChannelFree sets it back to -1.
int32_t soundChannelSoundId(int32_t channel) {
    SoundChannelStatics& s = soundChannels();
    if (!s.soundEnabled || !validChannel(s, channel)) return -1;
    return (*s.channelSoundId)[channel];
}

// A missing table, an index out of range and a null entry all give the same pool string, so
// SoundChannelPrepare can pass on the result without a test.
String* getTableString(int32_t n) {
    ObjectArray* table = packStatics().byteStringTable;
    if (table && n >= 0 && n < table->length()) {
        auto* bytes = static_cast<ByteArray*>((*table)[n]);
        if (bytes) return String::create(bytes, StringLiteralPool(pool::kTextEncoding));
    }
    return StringLiteralPool(pool::kEmpty);
}

// The flag is read once per pass, so after it is cleared the loop ends only when the current
// processing and sleep are over.
void SoundWorkerRun() {
    SoundChannelStatics& s = soundChannels();
    while (s.soundWorkerActive.load()) {
        SoundQueueProcess();
        if (!dropPendingException()) return;
        java_lang_Thread::sleep(kSoundWorkerPeriod);
        if (!dropPendingException()) return;
    }
}

void SoundChannelPrepare(int32_t channel, int32_t id, int32_t priority) {
    SoundChannelStatics& s = soundChannels();
    if (!validChannel(s, channel)) return;
    IntArray& state = *s.channelState;
    // Only a playing sound defends its channel. If it has priority 2, a request with 5 is refused,
    // while 2 or 1 takes the channel over.
    if (state[channel] == kChannelPlaying && (*s.channelPriority)[channel] < priority) return;
    // The same sound is kept as it is, whether prepared, playing or paused, which saves building
    // its Player again.
    if ((*s.channelSoundId)[channel] == id && state[channel] != kChannelNone) return;
    soundChannelFree(channel);
    if (!validSound(s, id)) return; // no such sound: nothing to prepare
    // A cached Player is used again without reading the data; soundChannelFree leaves such a
    // Player open for this reason.
    Object* player = (*s.soundPlayerCache)[id];
    if (!player) {
        auto* data = static_cast<ByteArray*>((*s.soundData)[id]);
        if (!data) return;
        auto* stream = java_io_ByteArrayInputStream::create(data);
        String* type = getTableString((*s.soundTypeIndex)[id]);
        if (!stream || pendingException()) return;
        player = javax_microedition_media_Manager::createPlayer(stream, type);
    }
    (*s.channelPlayer)[channel] = player;
    if (Player* p = asPlayer(player)) {
        p->realize();
        if (pendingException()) return;
        p->prefetch();
        if (pendingException()) return;
        // Set only after realize and prefetch have succeeded. If either throws, the state stays at
        // none and SoundChannelPlay will not start the Player.
        state[channel] = kChannelPrepared;
        (*s.channelSoundId)[channel] = id;
    }
}

void soundChannelFree(int32_t channel) {
    SoundChannelStatics& s = soundChannels();
    if (!s.soundEnabled || !validChannel(s, channel)) return;
    if (Player* p = channelPlayer(s, channel)) {
        p->stop();
        if (pendingException()) return;
        p->deallocate();
        if (pendingException()) return;
        const int32_t id = (*s.channelSoundId)[channel];
        // Must be worked out while channelSoundId still holds the id, which is reset below. A
        // Player from the cache is not closed, since a closed one cannot be realized again.
        const bool cached = id >= 0 && id < s.soundCount && (*s.soundPlayerCache)[id];
        if (!cached) {
            p->close();
            if (pendingException()) return;
        }
    }
    (*s.channelPlayer)[channel] = nullptr;
    (*s.channelState)[channel] = kChannelNone;
    (*s.channelSoundId)[channel] = -1;
}

// Paused is tested again after the preparation, as the flag may be set while the Player is
// realized and prefetched.
void SoundChannelPlay(int32_t channel, int32_t id, int32_t priority, int32_t loops, int32_t volume) {
    SoundChannelStatics& s = soundChannels();
    if (zrlib().paused.load()) return;
    SoundChannelPrepare(channel, id, priority);
    if (pendingException()) return;
    if (zrlib().paused.load()) return;
    // A channel that is still playing or paused is turned away here. So asking for the sound that
    // already plays does not restart it, and a paused one needs a resume.
    if (!validChannel(s, channel) || (*s.channelState)[channel] != kChannelPrepared) return;
    Player* p = channelPlayer(s, channel);
    // Prepared does not prove there is a Player, because soundChannelStop sets that state on an
    // empty channel too.
    if (!p) return;
    // In the media API -1 loops without end and 0 is not allowed, so 0 is turned into -1. The
    // count has to be set before start, as a started Player refuses it.
    p->setLoopCount(loops == 0 ? -1 : loops);
    if (pendingException()) return;
    p->start();
    // The records below change only once the start has succeeded; the priority stored there is
    // what later requests are measured against.
    if (pendingException()) return;
    (*s.channelState)[channel] = kChannelPlaying;
    (*s.channelVolume)[channel] = volume;
    (*s.channelLoops)[channel] = loops;
    (*s.channelPriority)[channel] = priority;
    (*s.channelSoundId)[channel] = id;
}

// The Player is kept and the state goes back to prepared, so the next play of the same sound
// starts without building it again.
void soundChannelStop(int32_t channel) {
    SoundChannelStatics& s = soundChannels();
    if (!validChannel(s, channel)) return;
    if (Player* p = channelPlayer(s, channel)) {
        p->stop();
        if (pendingException()) return;
    }
    (*s.channelState)[channel] = kChannelPrepared;
}

// Differs from a stop only in the state it leaves: paused is the one state that soundChannelResume
// accepts. If stop throws, the state stays at playing.
void soundChannelPause(int32_t channel) {
    SoundChannelStatics& s = soundChannels();
    if (!validChannel(s, channel) || (*s.channelState)[channel] != kChannelPlaying) return;
    Player* p = channelPlayer(s, channel);
    if (!p) return;
    p->stop();
    if (pendingException()) return;
    (*s.channelState)[channel] = kChannelPaused;
}

void soundChannelResume(int32_t channel) {
    SoundChannelStatics& s = soundChannels();
    if (!validChannel(s, channel) || (*s.channelState)[channel] != kChannelPaused) return;
    Player* p = channelPlayer(s, channel);
    if (!p) return;
    p->start();
    if (pendingException()) return;
    (*s.channelState)[channel] = kChannelPlaying;
}

void SoundQueueSync(int32_t channel, int32_t command, int32_t id, int32_t priority, int32_t volume,
                    int32_t loops) {
    LibrarySynchronized unlocked;
    SoundQueue(channel, command, id, priority, volume, loops);
}

void SoundQueueDirect(int32_t channel, int32_t command, int32_t id, int32_t priority, int32_t volume,
                      int32_t loops) {
    SoundQueue(channel, command, id, priority, volume, loops);
}

// For commands that need only the channel, such as free, stop, pause and resume; the -1 values
// fill the unused fields.
void SoundQueueCommand(int32_t channel, int32_t command) {
    SoundQueue(channel, command, -1, -1, -1, -1);
}

void SoundQueueStop(int32_t channel) {
    SoundQueue(channel, kSoundStop, -1, -1, -1, -1);
}

void SoundQueueDequeueSync(int32_t channel, IntArray* scratch) {
    LibrarySynchronized unlocked;
    SoundQueueDequeue(channel, scratch);
}

void SoundQueueDequeueDirect(int32_t channel, IntArray* scratch) {
    SoundQueueDequeue(channel, scratch);
}

// Runs on the caller's thread, even where a worker is set up.
void SoundQueueProcessNow() {
    SoundQueueProcess();
}

void SoundStopAllFramed() {
    SoundStopAll();
}

} // namespace kelvra
