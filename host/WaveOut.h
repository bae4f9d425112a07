#pragma once
// The wave-out device: the sound output the runtime's players write PCM buffers to. Any number of
// handles can be open on device 0 at once; each plays its own queue of buffers in its own format, and
// all of them are mixed into one stereo 16-bit stream of the desktop's audio (SDL2). A headless run uses
// the desktop library's "dummy" or "disk" audio driver.
//
// The calls, their results and their flag values are those the runtime's players were written
// against: a buffer is described by a WaveHeader that must be prepared before it is written and stays
// prepared after it has been played; a written buffer plays its loops and is then reported done to the
// handle's callback, on a thread of the device's own. Device-wide rules:
// - No callback of a handle runs after waveOutReset or waveOutClose of that handle has returned, so the
//   owner of the callback's instance may be destroyed right after. Reset and close drop the buffers
//   still queued without reporting them.
// - A callback must not call any function of this device.
// - Volume is per handle. The device has no separate channel control (no kWaveCapsLRVolume): the low
//   16 bits of the volume word apply to both channels. The process gain (host/Gain.h), set by the
//   volume keys, applies to the mixed stream, left and right apart.
// - The playback rate (16.16 fixed point, 1.0 = 0x10000) changes speed and pitch together.
//
// Tests can record what each handle played (startWaveOutCapture) and can drive the mixer themselves
// instead of the desktop's audio stream (setWaveOutManualClock).
#include <cstdint>
#include <vector>

namespace kelvra::host {

// ---- Results (the values of the original's multimedia error codes) ----
constexpr uint32_t kWaveOk = 0;
constexpr uint32_t kWaveError = 1;
constexpr uint32_t kWaveBadDeviceId = 2;
constexpr uint32_t kWaveInvalidHandle = 5;
constexpr uint32_t kWaveNoMemory = 7;
constexpr uint32_t kWaveInvalidFlag = 10;
constexpr uint32_t kWaveInvalidParam = 11;
constexpr uint32_t kWaveBadFormat = 32;
constexpr uint32_t kWaveStillPlaying = 33;
constexpr uint32_t kWaveUnprepared = 34;

// The device number that lets the device pick itself; this device has only device 0.
constexpr uint32_t kWaveMapper = 0xFFFFFFFF;

// waveOutOpen flags: no callback, or a function callback.
constexpr uint32_t kWaveCallbackNull = 0x00000;
constexpr uint32_t kWaveCallbackFunction = 0x30000;

// Messages to the callback.
constexpr uint32_t kWaveMessageDone = 0x3BD;

// The only format tag played: integer PCM.
constexpr uint16_t kWaveFormatPcm = 1;

struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;       // 1 or 2
    uint32_t samplesPerSec = 0;  // frames per second
    uint32_t avgBytesPerSec = 0; // samplesPerSec x blockAlign
    uint16_t blockAlign = 0;     // bytes per frame: channels x bitsPerSample / 8
    uint16_t bitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)
    uint16_t extraSize = 0;      // bytes of format-specific data after the structure; 0 for PCM
};

// WaveHeader flags.
constexpr uint32_t kWaveHeaderDone = 0x01;
constexpr uint32_t kWaveHeaderPrepared = 0x02;
constexpr uint32_t kWaveHeaderBeginLoop = 0x04;
constexpr uint32_t kWaveHeaderEndLoop = 0x08;
constexpr uint32_t kWaveHeaderInQueue = 0x10;

// One buffer of PCM. The caller owns the header and the data and keeps both unchanged from
// waveOutWrite until the buffer is done or the handle is reset or closed.
struct WaveHeader {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0; // bytes; a trailing part frame is not played
    uint32_t bytesRecorded = 0;
    uintptr_t user = 0;
    uint32_t flags = 0;
    // With both loop flags set: how often the buffer plays (0 plays it once, like 1).
    uint32_t loops = 0;
    WaveHeader* next = nullptr;
    uintptr_t reserved = 0;
};

// Capability flags (WaveOutCaps::support).
constexpr uint32_t kWaveCapsPitch = 0x01;
constexpr uint32_t kWaveCapsPlaybackRate = 0x02;
constexpr uint32_t kWaveCapsVolume = 0x04;
constexpr uint32_t kWaveCapsLRVolume = 0x08;
constexpr uint32_t kWaveCapsSync = 0x10;
constexpr uint32_t kWaveCapsSampleAccurate = 0x20;

struct WaveOutCaps {
    uint16_t manufacturerId = 0;
    uint16_t productId = 0;
    uint32_t driverVersion = 0;
    char16_t name[32] = {};
    uint32_t formats = 0;
    uint16_t channels = 0;
    uint16_t reserved = 0;
    uint32_t support = 0;
};

// Time formats of waveOutGetPosition.
constexpr uint32_t kTimeMs = 0x1;
constexpr uint32_t kTimeSamples = 0x2;
constexpr uint32_t kTimeBytes = 0x4;

// A position: the caller asks for a format in `type`; the device answers in that format when it can,
// otherwise in bytes, and says so in `type`.
struct MmTime {
    uint32_t type = kTimeMs;
    uint32_t value = 0;
};

struct WaveOutDevice;
using WaveOutHandle = WaveOutDevice*;
// device, message, the instance given to waveOutOpen, the header that is done.
using WaveOutCallback = void (*)(WaveOutHandle device, uint32_t message, void* instance, WaveHeader* header);

// 1 when the desktop's audio can be used (or the manual clock is on), else 0.
uint32_t waveOutGetNumDevs();
// kWaveBadDeviceId for any device but 0 (or kWaveMapper); `size` must cover WaveOutCaps.
uint32_t waveOutGetDevCaps(uint32_t deviceId, WaveOutCaps* caps, uint32_t size);

// Opens a handle on device 0 (or kWaveMapper) for PCM in `format`: 1 or 2 channels, 8 or 16 bits,
// 1000 to 192000 frames per second, block alignment matching. Any other format is refused with
// kWaveBadFormat. The callback, with flag kWaveCallbackFunction, receives kWaveMessageDone.
uint32_t waveOutOpen(WaveOutHandle* device, uint32_t deviceId, const WaveFormat* format,
                     WaveOutCallback callback, void* instance, uint32_t flags);
// Drops what is queued (unreported), waits out a running callback of the handle, and frees the handle.
uint32_t waveOutClose(WaveOutHandle device);

uint32_t waveOutPrepareHeader(WaveOutHandle device, WaveHeader* header, uint32_t size);
// kWaveStillPlaying while the buffer is queued.
uint32_t waveOutUnprepareHeader(WaveOutHandle device, WaveHeader* header, uint32_t size);
// Queues a prepared buffer behind the handle's others (kWaveUnprepared, kWaveStillPlaying).
uint32_t waveOutWrite(WaveOutHandle device, WaveHeader* header, uint32_t size);

// Holds the handle where it is; waveOutRestart resumes from there (it never rewinds).
uint32_t waveOutPause(WaveOutHandle device);
uint32_t waveOutRestart(WaveOutHandle device);
// Stops, drops the queued buffers (marked done, not reported), sets the position to 0 and resumes a
// paused handle. Waits out a callback of the handle that is running on the device's thread.
uint32_t waveOutReset(WaveOutHandle device);

// The part played since open or the last reset, loops included.
uint32_t waveOutGetPosition(WaveOutHandle device, MmTime* time, uint32_t size);

// Volume word: low 16 bits left (applied to both channels here), high 16 bits right. Full at open.
uint32_t waveOutGetVolume(WaveOutHandle device, uint32_t* volume);
uint32_t waveOutSetVolume(WaveOutHandle device, uint32_t volume);

// 16.16 fixed point; 0x10000 at open. Rates above 0 up to 8.0 are accepted.
uint32_t waveOutGetPlaybackRate(WaveOutHandle device, uint32_t* rate);
uint32_t waveOutSetPlaybackRate(WaveOutHandle device, uint32_t rate);

// ---- The mixed stream ----
constexpr uint32_t kWaveMixRate = 44100;
constexpr uint32_t kWaveMixChannels = 2;

// Fills `frames` stereo frames with the mix of every open handle and advances them, as the desktop's
// audio thread does. Done buffers are reported on the device's thread.
void waveOutMix(int16_t* out, uint32_t frames);

// With the manual clock, no desktop audio stream is opened: only waveOutMix moves the handles (tests
// and benchmarks pace the device themselves). Changing it is refused (false) while a handle is open.
bool setWaveOutManualClock(bool manual);

// Waits until no done report is queued or running; false when that takes longer than timeoutMs.
bool waveOutDrainCallbacks(uint32_t timeoutMs);

// ---- Recording, for tests ----
// What one handle played: its format, and the frames of its buffers in the order they were passed,
// loops repeated, before the rate, the volume and the mix are applied.
struct WaveCapture {
    WaveFormat format;
    std::vector<uint8_t> pcm;
    uint32_t volume = 0; // the handle's volume word when it was closed, or now
    bool closed = false;
};

// Records every handle opened from now on.
void startWaveOutCapture();
// Stops recording and hands over the recordings in the order the handles were opened.
std::vector<WaveCapture> takeWaveOutCaptures();

} // namespace kelvra::host
