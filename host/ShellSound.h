#pragma once
// The shell's sound calls, as the handheld's shell offered them to a program: open a sound file into a
// handle, play a sound file to its end, stop the sound of a handle, and stop every sound the shell plays
// for this process. Files are named by device path (host/Files.h).
//
// The host's calls decode the whole file to PCM (host/SoundDecode.h) when it is opened or first played,
// and play that PCM on a handle of the wave-out device of its own, so the process gain applies to it as
// to every other sound. Any thread may call them; play blocks its caller.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/WaveOut.h"

namespace kelvra::host {

// Decoding stops at this much sound (then one diagnostic): a small file can claim hours of music.
inline constexpr uint32_t kShellSoundMaxSeconds = 300;

class ShellSound {
  public:
    virtual ~ShellSound() = default;
    // Opens the file and fills *handle: 0 on success, else a non-zero code (the handle is then kept).
    virtual int32_t open(const std::string& devicePath, uint32_t* handle) = 0;
    // Plays the file once and returns when it has ended, when `cancel` becomes true, or when a stop
    // reaches it.
    virtual void play(const std::string& devicePath, const std::atomic<bool>& cancel) = 0;
    // Ends the plays of the handle's file.
    virtual void stop(uint32_t handle) = 0;
    // Ends every play of the process.
    virtual void stopAll() = 0;
};

// The host's shell sound calls; one for the process.
ShellSound& hostShellSound();

// The PCM bytes kShellSoundMaxSeconds of decoded MIDI or MP3 take (stereo, 16 bits, the mix rate).
inline constexpr size_t kShellSoundMaxPcmBytes = size_t{kShellSoundMaxSeconds} * kWaveMixRate * 4;

} // namespace kelvra::host
