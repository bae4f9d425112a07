/*
 * Mixes the PCM buffers queued on all open handles into one 16-bit stereo stream and reports
 * finished buffers from a thread of its own. waveOutWrite queues a buffer; waveOutMix, run by
 * SDL's audio thread or called directly under the manual clock, resamples and sums the queues
 * through mixDevice. A buffer that ends becomes a DoneEvent, which callbackLoop takes and passes
 * to the handle's callback with the lock released. Where both locks are taken, `lifecycle` comes
 * before `lock`.
 */
#include "host/WaveOut.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

#include "host/Gain.h"
#include "host/HostLog.h"

namespace kelvra::host {

static_assert(std::endian::native == std::endian::little, "16-bit PCM is read in the machine's order");

struct WaveOutDevice {
    // A written buffer, as it stood when it was written.
    struct Queued {
        // The caller's own header. Its flags are written when the buffer ends or is dropped, so it
        // must stay in place until then.
        WaveHeader* header;
        // The samples are not copied; the mixer reads them from here until the last pass ends.
        const uint8_t* data;
        // 0 when there is no data or less than one whole frame; such a buffer completes without a
        // sound.
        uint32_t frames;
        uint32_t loopsLeft; // passes still to play, the current one included
    };

    WaveFormat format;
    // Null when the handle was opened without a callback; its done events are then discarded.
    WaveOutCallback callback = nullptr;
    void* instance = nullptr;
    std::deque<Queued> queue;
    // 32.32 fixed-point frame position in the current pass of the front buffer.
    uint64_t position = 0;
    // Frames of the current pass already passed (recorded and counted).
    uint32_t passed = 0;
    // Frames passed since open or the last reset, loops included.
    uint64_t framesPlayed = 0;
    bool paused = false;
    uint32_t volume = 0xFFFFFFFF;
    // 16.16 fixed point: 0x10000 is normal speed.
    uint32_t rate = 0x10000;
    // Source frames per mixed frame, 32.32 fixed point: the sample rate and the playback rate together.
    uint64_t step = 0;
    // Index of this handle's entry in Driver::captures, or -1 when it is not recorded.
    int32_t captureIndex = -1;
};

namespace {

// The lower limit also keeps the step above 0: even at rate 1, stepFor divides 1000 << 16 =
// 65536000 by the mix rate. mixDevice divides by the step.
constexpr uint32_t kMinSampleRate = 1000;
constexpr uint32_t kMaxSampleRate = 192000;
// 8.0 in 16.16 fixed point.
constexpr uint32_t kMaxPlaybackRate = 0x80000;
constexpr uint16_t kStreamFrames = 1024;
// The mixer sums into a stack buffer of this many frames at a time.
constexpr uint32_t kMixChunk = 256;

struct DoneEvent {
    WaveOutDevice* device;
    WaveHeader* header;
};

// State shared by the callers, the mixer and the callback thread. `lock` guards the handles, their
// queues, the done reports and the recordings; the mixer holds it while it mixes. `lifecycle`
// serialises opening and closing, which start and stop the desktop stream and the callback thread; it
// is never taken by the mixer or the callback thread, so those can be waited for under it.
struct Driver {
    std::mutex lock;
    std::vector<WaveOutDevice*> devices;
    std::deque<DoneEvent> events;
    std::condition_variable eventsQueued; // reports queued, or the thread asked to stop
    std::condition_variable callbackEnded;
    // The handle whose callback is running with the lock released; dropQueue waits for it to
    // change before a handle is reset or deleted.
    WaveOutDevice* inCallback = nullptr;
    bool stopThread = false;
    // Written only with both locks held, so holding either one is enough to read it.
    std::thread::id callbackThreadId;
    bool capturing = false;
    std::vector<WaveCapture> captures;

    std::mutex lifecycle;
    std::thread callbackThread;
    // When true no desktop stream is opened, and playback moves on only as waveOutMix is called.
    bool manualClock = false;
    SDL_AudioDeviceID stream = 0;
    int audioAvailable = -1; // -1 not probed yet

    ~Driver() {
        std::lock_guard<std::mutex> guard(lifecycle);
        // A std::thread destroyed while joinable ends the program, so the thread is joined here
        // even if handles were left open.
        stopCallbackThread();
        closeStream();
    }

    void stopCallbackThread() {
        if (!callbackThread.joinable()) return;
        {
            std::lock_guard<std::mutex> guard(lock);
            // Set under the lock, so the thread cannot miss it between testing its condition and
            // going to sleep. The lock is released before join, because callbackLoop needs it to
            // wake and return.
            stopThread = true;
        }
        eventsQueued.notify_all();
        callbackThread.join();
        std::lock_guard<std::mutex> guard(lock);
        // Cleared for the next thread, which would otherwise return at once.
        stopThread = false;
        callbackThreadId = {};
    }

    void closeStream() {
        // Must be called without `lock`: the close waits for a running streamCallback, which takes
        // that lock in waveOutMix.
        if (stream == 0) return;
        // Waits for the desktop's audio thread to leave the mixer.
        SDL_CloseAudioDevice(stream);
        stream = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // SDL is shut down entirely only when no other subsystem is in use, so a window that uses
        // its video part keeps working.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
};

Driver& driver() {
    static Driver instance;
    return instance;
}

bool onCallbackThread(const Driver& d) {
    return std::this_thread::get_id() == d.callbackThreadId;
}

bool formatPlayable(const WaveFormat& f) {
    // blockAlign must match exactly, since mixRun derives the frame size from channels and bits
    // while waveOutWrite and passFrames use blockAlign. For 16-bit stereo it is 4.
    return f.formatTag == kWaveFormatPcm && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSec >= kMinSampleRate &&
           f.samplesPerSec <= kMaxSampleRate && f.blockAlign == f.channels * f.bitsPerSample / 8;
}

uint64_t stepFor(uint32_t samplesPerSec, uint32_t rate) {
    // A source at the mix rate and normal speed gives 1 << 32, one source frame per mixed frame;
    // half that sample rate gives 1 << 31. The largest product, 192000 * 0x80000 << 16, stays
    // below 2^53, so nothing overflows.
    return (static_cast<uint64_t>(samplesPerSec) * rate << 16) / kWaveMixRate;
}

// Under the lock: the handle, if it is open.
WaveOutDevice* findDevice(Driver& d, WaveOutHandle handle) {
    if (!handle) return nullptr;
    // The handle is only compared with the open ones, not dereferenced, so a closed handle is
    // refused without touching its memory.
    auto it = std::find(d.devices.begin(), d.devices.end(), handle);
    return it == d.devices.end() ? nullptr : *it;
}

// Under the lock: empties the handle's queue without reports, and waits until no callback of the
// handle runs (unless this is the callback thread itself, which cannot wait for itself).
void dropQueue(Driver& d, WaveOutDevice* device, std::unique_lock<std::mutex>& held) {
    for (WaveOutDevice::Queued& q : device->queue)
        q.header->flags = (q.header->flags & ~kWaveHeaderInQueue) | kWaveHeaderDone;
    device->queue.clear();
    device->position = 0;
    device->passed = 0;
    // Reports already queued must go too: they point to the device, which waveOutClose deletes
    // next.
    std::erase_if(d.events, [device](const DoneEvent& e) { return e.device == device; });
    // wait() releases the lock while it sleeps; the callback thread needs it to clear inCallback.
    if (!onCallbackThread(d)) d.callbackEnded.wait(held, [&] { return d.inCallback != device; });
    // Removing events may have met the condition waveOutDrainCallbacks waits for.
    d.callbackEnded.notify_all();
}

void callbackLoop() {
    Driver& d = driver();
    std::unique_lock<std::mutex> held(d.lock);
    for (;;) {
        d.eventsQueued.wait(held, [&] { return d.stopThread || !d.events.empty(); });
        // Stopping comes before any events still queued.
        if (d.stopThread) return;
        DoneEvent event = d.events.front();
        d.events.pop_front();
        WaveOutDevice* device = event.device;
        if (!device->callback) {
            // No call is made, but the queue has become shorter, which waveOutDrainCallbacks may
            // be waiting for.
            d.callbackEnded.notify_all();
            continue;
        }
        d.inCallback = device;
        WaveOutCallback callback = device->callback;
        void* instance = device->instance;
        // The callback runs unlocked so that it can call waveOutWrite and the other functions that
        // take the lock. It may also close its own handle, so the callback and instance are copied
        // first and `device` is not dereferenced afterwards.
        held.unlock();
        callback(device, kWaveMessageDone, instance, event.header);
        held.lock();
        d.inCallback = nullptr;
        d.callbackEnded.notify_all();
    }
}

// Under the lifecycle lock.
void startCallbackThread(Driver& d) {
    // The thread may still be there from an earlier handle and is then used again.
    if (d.callbackThread.joinable()) return;
    d.callbackThread = std::thread(callbackLoop);
    // The thread may already be waiting in its loop. The id is stored before waveOutOpen lists the
    // handle, so it is in place before that handle's first callback.
    std::lock_guard<std::mutex> guard(d.lock);
    d.callbackThreadId = d.callbackThread.get_id();
}

void streamCallback(void*, Uint8* stream, int length) {
    // SDL gives the length in bytes; with two channels of 16 bits, 4096 bytes are 1024 frames.
    waveOutMix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / (2 * kWaveMixChannels));
}

// Under the lifecycle lock.
bool openStream(Driver& d) {
    // Success with the manual clock means that no stream is needed.
    if (d.manualClock || d.stream != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        hostLog("WaveOut: the desktop's audio could not be started: %s", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kWaveMixRate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(kWaveMixChannels);
    want.samples = kStreamFrames;
    want.callback = streamCallback;
    SDL_AudioSpec have{};
    // No changes allowed: the desktop library converts the mix to whatever its device needs.
    d.stream = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (d.stream == 0) {
        hostLog("WaveOut: the desktop's audio stream could not be opened: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        return false;
    }
    // SDL opens a device paused. The mixer may run from here on, before the new handle is listed,
    // and then writes silence or the other handles' sound.
    SDL_PauseAudioDevice(d.stream, 0);
    return true;
}

// ---- The mixer ----

template <int Bits> int32_t sampleAt(const uint8_t* at) {
    if constexpr (Bits == 8) {
        // 8-bit PCM is unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        return (static_cast<int32_t>(*at) - 128) * 256;
    } else {
        int16_t s;
        // Copied bytewise because the caller's data may lie at an odd address.
        std::memcpy(&s, at, sizeof s);
        return s;
    }
}

// Adds `run` mixed frames of one buffer pass to acc (stereo pairs), from `position` on, with linear
// interpolation between neighbouring frames. The caller has made sure the position stays inside the
// pass for all of them.
template <int Bits, int Channels>
void mixRun(const uint8_t* data, uint32_t frames, uint64_t& position, uint64_t step, int32_t scale,
            int32_t* acc, uint32_t run) {
    constexpr uint32_t kFrameBytes = Channels * Bits / 8;
    // For mono the right sample is the left one, so both outputs get it.
    constexpr uint32_t kRightOffset = Channels == 2 ? Bits / 8 : 0;
    uint64_t pos = position;
    for (uint32_t i = 0; i < run; ++i) {
        const uint32_t k = static_cast<uint32_t>(pos >> 32);
        // Only the top 15 bits of the fraction are used, so that the largest difference, 65535 *
        // 32767, still fits in 32 bits. Halfway is 0x4000: from 100 to 200 that gives 150.
        const int32_t frac = static_cast<int32_t>((pos >> 17) & 0x7FFF);
        // The last frame is interpolated with itself, so nothing past the buffer's end is read.
        const uint32_t k1 = k + 1 < frames ? k + 1 : k;
        const uint8_t* a = data + static_cast<size_t>(k) * kFrameBytes;
        const uint8_t* b = data + static_cast<size_t>(k1) * kFrameBytes;
        const int32_t l0 = sampleAt<Bits>(a), l1 = sampleAt<Bits>(b);
        const int32_t r0 = sampleAt<Bits>(a + kRightOffset), r1 = sampleAt<Bits>(b + kRightOffset);
        const int32_t l = l0 + (((l1 - l0) * frac) >> 15);
        const int32_t r = r0 + (((r1 - r0) * frac) >> 15);
        // At full scale the extreme -32768 * 65536 is exactly -2^31, which still fits.
        acc[2 * i] += (l * scale) >> 16;
        acc[2 * i + 1] += (r * scale) >> 16;
        pos += step;
    }
    position = pos;
}

using MixRunFn = void (*)(const uint8_t*, uint32_t, uint64_t&, uint64_t, int32_t, int32_t*, uint32_t);

MixRunFn mixRunFor(const WaveFormat& f) {
    if (f.bitsPerSample == 8) return f.channels == 1 ? mixRun<8, 1> : mixRun<8, 2>;
    return f.channels == 1 ? mixRun<16, 1> : mixRun<16, 2>;
}

// 0..0xFFFF as a factor 0..65536, so full volume leaves a sample unchanged.
int32_t scaleOf(uint16_t level) {
    // Adding the top bit turns 0xFFFF into 65536, while 0 stays 0 and 0x7FFF stays 32767.
    return static_cast<int32_t>(level) + (level >> 15);
}

// Under the lock: records and counts the frames of the front buffer's pass up to `upTo`.
void passFrames(Driver& d, WaveOutDevice& device, const WaveOutDevice::Queued& q, uint32_t upTo) {
    // A position that has not reached a new whole frame counts nothing, so no frame is recorded
    // twice.
    if (upTo <= device.passed) return;
    if (device.captureIndex >= 0) {
        // The recording takes the source bytes as written, before volume, resampling and mixing.
        std::vector<uint8_t>& pcm = d.captures[static_cast<size_t>(device.captureIndex)].pcm;
        const uint8_t* from = q.data + static_cast<size_t>(device.passed) * device.format.blockAlign;
        pcm.insert(pcm.end(), from,
                   from + static_cast<size_t>(upTo - device.passed) * device.format.blockAlign);
    }
    device.framesPlayed += upTo - device.passed;
    device.passed = upTo;
}

// Under the lock: the front buffer has played all its passes.
void completeFront(Driver& d, WaveOutDevice& device) {
    // Copied because pop_front destroys the entry.
    WaveOutDevice::Queued q = device.queue.front();
    device.queue.pop_front();
    // The header leaves the queue before its report is delivered, so the callback can write the
    // same buffer again.
    q.header->flags = (q.header->flags & ~kWaveHeaderInQueue) | kWaveHeaderDone;
    device.position = 0;
    device.passed = 0;
    // The callback thread is not woken here; waveOutMix does that once, after it has released the
    // lock.
    d.events.push_back({&device, q.header});
}

// Under the lock: adds up to n frames of the handle to acc and moves it on.
void mixDevice(Driver& d, WaveOutDevice& device, int32_t* acc, uint32_t n) {
    const MixRunFn run = mixRunFor(device.format);
    const int32_t scale = scaleOf(gainLeft(device.volume));
    uint32_t done = 0;
    // A paused handle adds nothing and keeps its queue and position.
    while (!device.paused && !device.queue.empty()) {
        WaveOutDevice::Queued& q = device.queue.front();
        if (q.frames == 0) {
            completeFront(d, device);
            continue;
        }
        const uint64_t end = static_cast<uint64_t>(q.frames) << 32;
        // The position may have stepped past the end, so the count is limited to the frames the
        // buffer has.
        passFrames(d, device, q, static_cast<uint32_t>(std::min<uint64_t>(q.frames, device.position >> 32)));
        if (device.position >= end) {
            // The part stepped past the end carries into the next pass, which keeps a loop's
            // timing even. With a step longer than a short buffer the position may still lie past
            // the end, and the next turn handles that pass too.
            device.position -= end;
            device.passed = 0;
            if (q.loopsLeft > 1) {
                --q.loopsLeft;
                continue;
            }
            completeFront(d, device);
            continue;
        }
        // Tested only after the end check, so a buffer that finishes exactly with this chunk is
        // reported now and not at the next mix.
        if (done == n) break;
        // Rounded up to count the mixed frames that start before the end: with 10 source frames
        // left and a step of 1.5 it is 7, the last starting at 9. This is the bound mixRun relies
        // on.
        const uint64_t untilEnd = (end - device.position + device.step - 1) / device.step;
        const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(n - done, untilEnd));
        run(q.data, q.frames, device.position, device.step, scale, acc + 2 * done, count);
        done += count;
    }
}

int16_t clampSample(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

} // namespace

void waveOutMix(int16_t* out, uint32_t frames) {
    Driver& d = driver();
    const uint32_t gain = processGain();
    const int64_t left = scaleOf(gainLeft(gain));
    const int64_t right = scaleOf(gainRight(gain));
    bool reported = false;
    {
        std::lock_guard<std::mutex> guard(d.lock);
        // Events can only be added while the lock is held here, so a changed size means that this
        // mix completed a buffer.
        const size_t eventsBefore = d.events.size();
        int32_t acc[2 * kMixChunk];
        for (uint32_t at = 0; at < frames; at += kMixChunk) {
            const uint32_t n = std::min(kMixChunk, frames - at);
            std::fill_n(acc, 2 * n, 0);
            for (WaveOutDevice* device : d.devices)
                mixDevice(d, *device, acc, n);
            int16_t* o = out + 2 * static_cast<size_t>(at);
            for (uint32_t i = 0; i < n; ++i) {
                // The sum is scaled before it is clamped: two samples of 20000 at about half gain
                // come out near 20000 instead of being cut at 32767 first.
                o[2 * i] = clampSample((acc[2 * i] * left) >> 16);
                o[2 * i + 1] = clampSample((acc[2 * i + 1] * right) >> 16);
            }
        }
        reported = d.events.size() != eventsBefore;
    }
    // Notified after the lock is released, so the woken thread does not run straight into it.
    if (reported) driver().eventsQueued.notify_all();
}

uint32_t waveOutGetNumDevs() {
    Driver& d = driver();
    std::lock_guard<std::mutex> guard(d.lifecycle);
    if (d.manualClock || d.stream != 0) return 1;
    // Audio is started once as a trial and stopped again; the answer is kept for later calls, even
    // when it is no.
    if (d.audioAvailable < 0) {
        d.audioAvailable = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 ? 1 : 0;
        if (d.audioAvailable) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        }
    }
    return static_cast<uint32_t>(d.audioAvailable);
}

uint32_t waveOutGetDevCaps(uint32_t deviceId, WaveOutCaps* caps, uint32_t size) {
    if (deviceId != 0 && deviceId != kWaveMapper) return kWaveBadDeviceId;
    if (!caps || size < sizeof(WaveOutCaps)) return kWaveInvalidParam;
    *caps = WaveOutCaps{};
    const char16_t name[] = u"Kelvra wave out";
    // std::end of the array lies past the closing zero, so the terminator is copied too.
    std::copy(std::begin(name), std::end(name), caps->name);
    caps->driverVersion = 0x0100;
    caps->channels = 2;
    caps->support = kWaveCapsVolume | kWaveCapsPlaybackRate | kWaveCapsSampleAccurate;
    return kWaveOk;
}

uint32_t waveOutOpen(WaveOutHandle* device, uint32_t deviceId, const WaveFormat* format,
                     WaveOutCallback callback, void* instance, uint32_t flags) {
    if (deviceId != 0 && deviceId != kWaveMapper) return kWaveBadDeviceId;
    if (!device || !format) return kWaveInvalidParam;
    if (flags != kWaveCallbackNull && flags != kWaveCallbackFunction) return kWaveInvalidFlag;
    if (flags == kWaveCallbackFunction && !callback) return kWaveInvalidParam;
    if (!formatPlayable(*format)) return kWaveBadFormat;

    auto* opened = new (std::nothrow) WaveOutDevice;
    if (!opened) return kWaveNoMemory;
    Driver& d = driver();
    // Held to the end, so no other thread can close the last handle and stop the stream and
    // callback thread between their start here and the listing of this handle.
    std::lock_guard<std::mutex> life(d.lifecycle);
    if (!openStream(d)) {
        delete opened;
        return kWaveError;
    }
    startCallbackThread(d);
    opened->format = *format;
    opened->callback = flags == kWaveCallbackFunction ? callback : nullptr;
    opened->instance = instance;
    opened->step = stepFor(format->samplesPerSec, opened->rate);
    // The fields above were set without this lock because no other thread knows the handle yet;
    // once listed, the mixer may use it.
    std::lock_guard<std::mutex> guard(d.lock);
    if (d.capturing) {
        // The index of the entry the next line adds.
        opened->captureIndex = static_cast<int32_t>(d.captures.size());
        d.captures.push_back({*format, {}, opened->volume, false});
    }
    d.devices.push_back(opened);
    *device = opened;
    return kWaveOk;
}

// Buffers still queued are marked done and dropped without a report. When called from another
// thread it returns only after a running callback of this handle has ended, so it blocks for as
// long as that callback takes.
uint32_t waveOutClose(WaveOutHandle handle) {
    Driver& d = driver();
    std::lock_guard<std::mutex> life(d.lifecycle);
    bool last = false;
    {
        std::unique_lock<std::mutex> held(d.lock);
        WaveOutDevice* device = findDevice(d, handle);
        if (!device) return kWaveInvalidHandle;
        dropQueue(d, device, held);
        std::erase(d.devices, device);
        if (device->captureIndex >= 0) {
            WaveCapture& capture = d.captures[static_cast<size_t>(device->captureIndex)];
            capture.volume = device->volume;
            capture.closed = true;
        }
        last = d.devices.empty();
    }
    // The handle is off the list and its events are gone, so neither the mixer nor a later report
    // can reach it.
    delete handle;
    // The callback thread cannot join itself; it stays for the next handle.
    if (last && !onCallbackThread(d)) {
        // Both calls wait for threads that take `lock`, which is why it was released above.
        d.stopCallbackThread();
        d.closeStream();
    }
    return kWaveOk;
}

uint32_t waveOutPrepareHeader(WaveOutHandle handle, WaveHeader* header, uint32_t size) {
    Driver& d = driver();
    std::lock_guard<std::mutex> guard(d.lock);
    if (!findDevice(d, handle)) return kWaveInvalidHandle;
    if (!header || size < sizeof(WaveHeader)) return kWaveInvalidParam;
    // A header in the queue belongs to the mixer until it is done, so its flags are left alone.
    if (header->flags & kWaveHeaderInQueue) return kWaveStillPlaying;
    header->flags |= kWaveHeaderPrepared;
    return kWaveOk;
}

uint32_t waveOutUnprepareHeader(WaveOutHandle handle, WaveHeader* header, uint32_t size) {
    Driver& d = driver();
    std::lock_guard<std::mutex> guard(d.lock);
    if (!findDevice(d, handle)) return kWaveInvalidHandle;
    if (!header || size < sizeof(WaveHeader)) return kWaveInvalidParam;
    if (header->flags & kWaveHeaderInQueue) return kWaveStillPlaying;
    header->flags &= ~kWaveHeaderPrepared;
    return kWaveOk;
}

uint32_t waveOutWrite(WaveOutHandle handle, WaveHeader* header, uint32_t size) {
    Driver& d = driver();
    std::lock_guard<std::mutex> guard(d.lock);
    WaveOutDevice* device = findDevice(d, handle);
    if (!device) return kWaveInvalidHandle;
    if (!header || size < sizeof(WaveHeader)) return kWaveInvalidParam;
    if (!(header->flags & kWaveHeaderPrepared)) return kWaveUnprepared;
    if (header->flags & kWaveHeaderInQueue) return kWaveStillPlaying;
    // Bytes beyond the last whole frame are ignored: 1003 bytes of 4-byte frames are 250 frames.
    const uint32_t frames = header->data ? header->bufferLength / device->format.blockAlign : 0;
    // A loop needs both flags on the same header; otherwise the buffer plays once, as it also does
    // with a loop count of 0.
    const bool looped = (header->flags & kWaveHeaderBeginLoop) && (header->flags & kWaveHeaderEndLoop);
    const uint32_t loops = looped ? std::max<uint32_t>(header->loops, 1) : 1;
    header->flags = (header->flags & ~kWaveHeaderDone) | kWaveHeaderInQueue;
    device->queue.push_back({header, header->data, frames, loops});
    return kWaveOk;
}

uint32_t waveOutPause(WaveOutHandle handle) {
    Driver& d = driver();
    std::lock_guard<std::mutex> guard(d.lock);
    WaveOutDevice* device = findDevice(d, handle);
    if (!device) return kWaveInvalidHandle;
    device->paused = true;
    return kWaveOk;
}

uint32_t waveOutRestart(WaveOutHandle handle) {
    Driver& d = driver();
    std::lock_guard<std::mutex> guard(d.lock);
    WaveOutDevice* device = findDevice(d, handle);
    if (!device) return kWaveInvalidHandle;
    device->paused = false;
    return kWaveOk;
}

// Drops the queue without reports, as closing does, but leaves the handle open, no longer paused
// and counting from 0.
uint32_t waveOutReset(WaveOutHandle handle) {
    Driver& d = driver();
    std::unique_lock<std::mutex> held(d.lock);
    WaveOutDevice* device = findDevice(d, handle);
    if (!device) return kWaveInvalidHandle;
    dropQueue(d, device, held);
    // The handle stays valid while dropQueue waits: only its owner, who is resetting it, closes it.
    device->framesPlayed = 0;
    device->paused = false;
    return kWaveOk;
}

uint32_t waveOutGetPosition(WaveOutHandle handle, MmTime* time, uint32_t size) {
    Driver& d = driver();
    std::lock_guard<std::mutex> guard(d.lock);
    WaveOutDevice* device = findDevice(d, handle);
    if (!device) return kWaveInvalidHandle;
    if (!time || size < sizeof(MmTime)) return kWaveInvalidParam;
    const uint64_t frames = device->framesPlayed;
    switch (time->type) {
    case kTimeMs:
        // Multiplied in 64 bits before dividing: 22050 frames at 44100 Hz are 500 ms. The 32-bit
        // result wraps on very long playback.
        time->value = static_cast<uint32_t>(frames * 1000 / device->format.samplesPerSec);
        break;
    case kTimeSamples:
        time->value = static_cast<uint32_t>(frames);
        break;
    default:
        // Any other unit is answered in bytes and the type changed to say so, so a caller has to
        // read the type back.
        time->type = kTimeBytes;
        time->value = static_cast<uint32_t>(frames * device->format.blockAlign);
        break;
    }
    return kWaveOk;
}

uint32_t waveOutGetVolume(WaveOutHandle handle, uint32_t* volume) {
    Driver& d = driver();
    std::lock_guard<std::mutex> guard(d.lock);
    WaveOutDevice* device = findDevice(d, handle);
    if (!device) return kWaveInvalidHandle;
    if (!volume) return kWaveInvalidParam;
    *volume = device->volume;
    return kWaveOk;
}

uint32_t waveOutSetVolume(WaveOutHandle handle, uint32_t volume) {
    Driver& d = driver();
    std::lock_guard<std::mutex> guard(d.lock);
    WaveOutDevice* device = findDevice(d, handle);
    if (!device) return kWaveInvalidHandle;
    device->volume = volume;
    // Kept in step for a recording taken while the handle is still open.
    if (device->captureIndex >= 0) d.captures[static_cast<size_t>(device->captureIndex)].volume = volume;
    return kWaveOk;
}

uint32_t waveOutGetPlaybackRate(WaveOutHandle handle, uint32_t* rate) {
    Driver& d = driver();
    std::lock_guard<std::mutex> guard(d.lock);
    WaveOutDevice* device = findDevice(d, handle);
    if (!device) return kWaveInvalidHandle;
    if (!rate) return kWaveInvalidParam;
    *rate = device->rate;
    return kWaveOk;
}

uint32_t waveOutSetPlaybackRate(WaveOutHandle handle, uint32_t rate) {
    Driver& d = driver();
    std::lock_guard<std::mutex> guard(d.lock);
    WaveOutDevice* device = findDevice(d, handle);
    if (!device) return kWaveInvalidHandle;
    // A rate of 0 would make the step 0, which mixDevice divides by.
    if (rate == 0 || rate > kMaxPlaybackRate) return kWaveInvalidParam;
    device->rate = rate;
    // The position within the buffer is kept, so the new speed applies from the next mixed chunk
    // without a jump.
    device->step = stepFor(device->format.samplesPerSec, rate);
    return kWaveOk;
}

bool setWaveOutManualClock(bool manual) {
    Driver& d = driver();
    std::lock_guard<std::mutex> life(d.lifecycle);
    {
        std::lock_guard<std::mutex> guard(d.lock);
        // The clock cannot change under open handles; the call then succeeds only if the wanted
        // mode is already set.
        if (!d.devices.empty()) return d.manualClock == manual;
    }
    d.manualClock = manual;
    return true;
}

bool waveOutDrainCallbacks(uint32_t timeoutMs) {
    Driver& d = driver();
    std::unique_lock<std::mutex> held(d.lock);
    // False on timeout. Called from inside a callback it always times out, since inCallback stays
    // set until that callback returns.
    return d.callbackEnded.wait_for(held, std::chrono::milliseconds(timeoutMs),
                                    [&] { return d.events.empty() && d.inCallback == nullptr; });
}

void startWaveOutCapture() {
    Driver& d = driver();
    std::lock_guard<std::mutex> guard(d.lock);
    // Only handles opened from now on are recorded, as waveOutOpen assigns the index.
    d.capturing = true;
}

std::vector<WaveCapture> takeWaveOutCaptures() {
    Driver& d = driver();
    std::lock_guard<std::mutex> guard(d.lock);
    d.capturing = false;
    // Handles still open must lose their index before the list is emptied, or passFrames would
    // write to an entry that is gone.
    for (WaveOutDevice* device : d.devices)
        device->captureIndex = -1;
    return std::exchange(d.captures, {});
}

} // namespace kelvra::host
