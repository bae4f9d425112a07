#pragma once
// Sound files decoded to PCM without a sound device, for the shell's sound calls: the file's first bytes
// say what it is ("RIFF" a WAVE file, "OggS" OGG Vorbis, "MThd" a Standard MIDI File, anything else is
// taken as MPEG audio). Damaged data ends the decode where it stops making sense: what was decoded up to
// there is kept, and data that yields nothing is refused. No decode reads outside the bytes given.
//
// A MIDI file is read whole by a bounded reader first: one with a chunk or event past its end, a bad
// header, a missing track or end of track, or a tempo of 0 is refused with one diagnostic, before the
// synthesizer (whose own reader trusts the lengths) sees it.
//
// MIDI is rendered by FluidSynth with a General MIDI SoundFont: the file KELVRA_SOUNDFONT names when it
// is set and not empty, else Debian's default-GM link. Without a SoundFont that loads, a MIDI file
// decodes to silence of its own length, with one diagnostic.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/WaveOut.h"

namespace kelvra::host {

// Debian's link to its installed General MIDI SoundFont.
inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";
// The environment setting that names another SoundFont.
inline constexpr const char* kSoundFontSetting = "KELVRA_SOUNDFONT";

// MIDI and MP3 come out at the mix rate, in stereo.
inline constexpr uint32_t kDecodedRate = kWaveMixRate;

struct DecodedSound {
    WaveFormat format;        // integer PCM: 16 bits, or 8 for an 8-bit WAVE file
    std::vector<uint8_t> pcm; // whole frames, interleaved, little-endian
};

enum class SoundFileKind { Wave, Ogg, Midi, Mpeg };

// The kind the first bytes name.
SoundFileKind soundFileKindOf(const uint8_t* data, size_t size);

// The sound as PCM, at most maxPcmBytes of it: a longer sound is cut there, with one diagnostic.
// Nothing when the data is not a sound of its kind or yields no PCM.
std::optional<DecodedSound> decodeSound(const uint8_t* data, size_t size, size_t maxPcmBytes);

// The file at the device path, read whole and decoded as decodeSound does.
std::optional<DecodedSound> decodeSoundFile(const std::string& devicePath, size_t maxPcmBytes);

// The SoundFont a MIDI file would be rendered with; empty when there is none to load.
std::string soundFontPath();

} // namespace kelvra::host
