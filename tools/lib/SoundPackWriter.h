#pragma once
// The sound pack for the data builder: entry N holds the sound file of sound id N (ids without a sound
// are empty entries), stored, as the game's sound bank reads it and types it by its first bytes.
//
// WAVE entries are canonical: the 44-byte header (data size at byte 40) and the PCM from byte 44, no
// other chunk, because the game's WAVE player reads exactly that header. OGG entries are the WAVE
// encoded by oggenc at build time.
//
// MP3 entries are the WAVE encoded by lame, and MIDI entries Standard MIDI Files written from a note
// list (tools/lib/MidiWriter.h).
//
// Source (JSON, comments allowed):
//   { "sounds": [ SOUND, ... ], "kelvra_qvga": { "sounds": [ SOUND, ... ] } }
//   SOUND: { "id": 6, "format": "wav" | "ogg" | "mp3", "tone": { "hz": 880, "ms": 150, "rate": 22050,
//            "volume": 0.5 } }
//        | { "id": 7, "format": "wav" | "ogg" | "mp3", "file": "x.wav" }   (relative to the source's folder)
//        | { "id": 25, "format": "midi", "notes": "C4:1 E4 G4:0.5 R C5:2", "tempo": 120, "instrument": 0 }
//   A program's own list ("kelvra_vga" or "kelvra_qvga") replaces the sounds of the same ids, and adds
//   the others, in that program's data set.
//   A tone is a 16-bit mono sine with 5 ms fades ("rate" 8000..48000, default 22050; "volume" 0..1,
//   default 0.5). A file must be a RIFF/WAVE file of PCM, 8 or 16 bits, mono or stereo.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/lib/DataSet.h"
#include "tools/lib/SoundFiles.h"

namespace kelvra::tools {

// A sound source the game could not play as it was meant, or an OGG entry oggenc could not make.
class SoundPackError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The game's sound table has this many ids (kGameSoundCount of the game library).
inline constexpr int kSoundPackIdCount = 40;

struct ToneSource {
    double hz = 880.0;
    int ms = 150;
    uint32_t rate = 22050;
    double volume = 0.5;
};

// The tone as 16-bit mono PCM in a canonical WAVE file. Throws SoundPackError for a frequency outside
// 1 Hz..rate/2, a length outside 1..60000 ms, a rate outside 8000..48000 or a volume outside 0..1.
std::vector<uint8_t> toneWav(const ToneSource& tone);

struct WavSound {
    WavFormat format;
    std::vector<uint8_t> pcm;
};

// The fmt and data chunks of a RIFF/WAVE file; other chunks are skipped. Throws SoundPackError for
// anything but uncompressed PCM of 8 or 16 bits in 1 or 2 channels, a chunk past the end of the file,
// missing or repeated fmt or data chunks, no PCM, or PCM that is not whole sample frames.
WavSound parseWav(const std::vector<uint8_t>& bytes);
// The same sound as a canonical 44-byte-header WAVE file.
std::vector<uint8_t> canonicalWav(const std::vector<uint8_t>& bytes);
// The WAVE file encoded by oggenc. Throws SoundPackError naming oggenc when it is missing or fails.
std::vector<uint8_t> oggOfWav(const std::vector<uint8_t>& wav);
// The WAVE file encoded by lame. Throws SoundPackError naming lame when it is missing or fails.
std::vector<uint8_t> mp3OfWav(const std::vector<uint8_t>& wav);

enum class SoundFormat { Wav, Ogg, Mp3, Midi };

struct SoundSource {
    int id = 0;
    SoundFormat format = SoundFormat::Wav;
    std::vector<uint8_t> wav;       // canonical; the sound of every format but Midi
    std::vector<uint8_t> midi = {}; // the Standard MIDI File of a Midi sound
};
// The bytes the pack stores for the sound.
std::vector<uint8_t> fileOf(const SoundSource& sound);

// The sounds of a source document for the program ("kelvra_vga" or "kelvra_qvga"), WAVE files read
// relative to `folder`; `where` names it in errors. Throws SoundPackError for a malformed source, an id
// outside 0..39 or given twice in one list.
std::vector<SoundSource> parseSoundPack(const nlohmann::json& source, const std::filesystem::path& folder,
                                        const std::string& where, std::string_view program = "kelvra_vga");

// The pack files of the sounds: entries 0 to the highest id, empty where no sound is given.
std::vector<BuiltEntry> buildSoundPack(std::string_view name, const std::vector<SoundSource>& sounds);

// The "sound-pack" entry kind.
std::vector<BuiltEntry> soundPackKind(const ManifestEntry& entry);

} // namespace kelvra::tools
