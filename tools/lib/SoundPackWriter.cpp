/*
 * Turns a JSON sound list into the entries of a sound pack. Each item becomes a SoundSource that
 * holds either a canonical WAVE file, made from a tone or a file, or a finished MIDI file. The
 * sounds are then placed by id, and OGG and MP3 encoding happens only at that stage, from the
 * stored WAVE. Inner functions report just what is wrong; their callers catch the error and add
 * the sound, path or source it belongs to.
 */
#include "tools/lib/SoundPackWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>

#include "tools/lib/MidiWriter.h"
#include "tools/lib/PackWriter.h"

namespace kelvra::tools {

namespace {

using Json = nlohmann::json;

constexpr uint16_t kPcmFormatTag = 1;
constexpr uint32_t kLowestRate = 1000;
constexpr uint32_t kHighestRate = 96000;
constexpr int kFadeMs = 5;

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would reach
// the sign bit. The caller makes sure four bytes are there.
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SoundPackError("cannot open " + path.string());
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw SoundPackError("cannot read " + path.string());
    return text;
}

// A missing key gives the fallback unchecked, while a present one must be a number within the
// inclusive bounds, so an explicit null is an error. Callers that need an integer cast the result,
// which drops the fraction: "ms": 150.9 becomes 150.
double numberIn(const Json& object, const char* key, double fallback, double low, double high,
                const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (!it->is_number() || it->get<double>() < low || it->get<double>() > high)
        throw SoundPackError(where + ": \"" + key + "\" must be a number " + std::to_string(int64_t(low)) +
                             ".." + std::to_string(int64_t(high)));
    return it->get<double>();
}

// Without this check a misspelt optional key, such as "volum", would silently leave the default in
// force.
void onlyKeys(const Json& object, std::initializer_list<std::string_view> keys, const std::string& where) {
    for (const auto& [key, value] : object.items())
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            throw SoundPackError(where + ": unknown key \"" + key + "\"");
}

} // namespace

std::vector<uint8_t> toneWav(const ToneSource& tone) {
    if (tone.rate < 8000 || tone.rate > 48000)
        throw SoundPackError("a tone's rate must be 8000..48000, not " + std::to_string(tone.rate));
    // Written as a negated range so that NaN fails too. A sine above half the sample rate would
    // sound at a different, lower pitch; at 22050 Hz the limit is 11025.
    if (!(tone.hz >= 1.0 && tone.hz <= tone.rate / 2.0))
        throw SoundPackError("a tone's frequency must be 1.." + std::to_string(tone.rate / 2) + " Hz");
    if (tone.ms < 1 || tone.ms > 60000) throw SoundPackError("a tone lasts 1..60000 ms");
    if (!(tone.volume >= 0.0 && tone.volume <= 1.0)) throw SoundPackError("a tone's volume must be 0..1");
    // The defaults give 22050 * 150 / 1000 = 3307 frames, with the fraction dropped, and a fade of
    // 110 frames. The shortest tone, 1 ms at 8000 Hz, has 8 frames; half of that caps its fade at
    // 4, so the two fades do not overlap.
    const size_t frames = size_t(uint64_t(tone.rate) * uint64_t(tone.ms) / 1000);
    // Short fades at both ends keep the start and the stop from clicking.
    const size_t fade = std::max<size_t>(1, std::min(frames / 2, size_t(tone.rate) * kFadeMs / 1000));
    std::vector<uint8_t> pcm;
    pcm.reserve(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        // The smallest of full level, fade-in and fade-out wins. The first and last frames are
        // exactly 0, and with a fade of 110 frames, frame 55 is at half level.
        const double envelope =
            std::min({1.0, double(i) / double(fade), double(frames - 1 - i) / double(fade)});
        const double s = std::sin(2.0 * std::numbers::pi * tone.hz * double(i) / double(tone.rate));
        // Scaling by 32767 rather than 32768 keeps a full-volume peak inside int16_t in both
        // directions.
        const auto v = int16_t(std::lround(s * envelope * tone.volume * 32767.0));
        pcm.push_back(uint8_t(uint16_t(v)));
        pcm.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return wavFile(WavFormat{1, 16, tone.rate}, pcm);
}

// Walks the chunks first and checks the format afterwards, so fmt and data may come in either
// order. Until the PCM is copied at the end, fmt and data point into `bytes`.
WavSound parseWav(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw SoundPackError("not a RIFF/WAVE file");
    // Chunks are read up to the end the RIFF header gives, or the file's end when that comes first.
    const size_t end = size_t(std::min<uint64_t>(uint64_t{le32(bytes.data() + 4)} + 8, bytes.size()));
    const uint8_t* fmt = nullptr;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // Starts behind the 12-byte RIFF header and goes on while a whole 8-byte chunk header fits.
    // Fewer than 8 bytes left over at the end are ignored.
    while (pos + 8 <= end) {
        const uint8_t* chunk = bytes.data() + pos;
        // Held in 64 bits so that a size near 2^32 cannot wrap in the bounds check below.
        const uint64_t size = le32(chunk + 4);
        const std::string id(reinterpret_cast<const char*>(chunk), 4);
        if (pos + 8 + size > end)
            throw SoundPackError("the WAVE chunk at byte " + std::to_string(pos) +
                                 " runs past the end of the file");
        if (id == "fmt ") {
            if (fmt) throw SoundPackError("the WAVE file has two fmt chunks");
            if (size < 16) throw SoundPackError("the WAVE fmt chunk is shorter than 16 bytes");
            fmt = chunk + 8;
        } else if (id == "data") {
            if (data) throw SoundPackError("the WAVE file has two data chunks");
            data = chunk + 8;
            dataSize = size_t(size);
        }
        // RIFF pads odd chunks to an even length: a 5-byte chunk advances pos by 8 + 5 + 1 = 14.
        // The bounds check leaves the pad byte out, so a file that ends without it is accepted;
        // pos then passes `end` and the loop stops.
        pos += 8 + size_t(size) + size_t(size & 1);
    }
    if (!fmt) throw SoundPackError("the WAVE file has no fmt chunk");
    if (!data) throw SoundPackError("the WAVE file has no data chunk");

    WavSound sound;
    const uint16_t tag = le16(fmt);
    sound.format.channels = le16(fmt + 2);
    sound.format.rate = le32(fmt + 4);
    // The byte rate at fmt + 8 is not read, because canonicalWav has it computed afresh.
    const uint16_t blockAlign = le16(fmt + 12);
    sound.format.bits = le16(fmt + 14);
    if (tag != kPcmFormatTag)
        throw SoundPackError("the WAVE format tag is " + std::to_string(tag) + ", not uncompressed PCM (1)");
    if (sound.format.channels != 1 && sound.format.channels != 2)
        throw SoundPackError("a WAVE file of " + std::to_string(sound.format.channels) +
                             " channels; the game plays mono or stereo");
    if (sound.format.bits != 8 && sound.format.bits != 16)
        throw SoundPackError("a WAVE file of " + std::to_string(sound.format.bits) +
                             "-bit samples; the game plays 8 or 16 bits");
    if (sound.format.rate < kLowestRate || sound.format.rate > kHighestRate)
        throw SoundPackError("a WAVE file at " + std::to_string(sound.format.rate) +
                             " Hz; the builder takes " + std::to_string(kLowestRate) + ".." +
                             std::to_string(kHighestRate));
    // The channel and bit checks above limit this to 1, 2 or 4, so the modulo below never divides
    // by zero.
    const size_t frameBytes = size_t(sound.format.channels) * sound.format.bits / 8;
    if (blockAlign != frameBytes)
        throw SoundPackError("the WAVE block align is " + std::to_string(blockAlign) + ", not " +
                             std::to_string(frameBytes));
    if (dataSize == 0) throw SoundPackError("the WAVE data chunk holds no PCM");
    if (dataSize % frameBytes != 0) throw SoundPackError("the WAVE data chunk ends inside a sample frame");
    sound.pcm.assign(data, data + dataSize);
    return sound;
}

// Other chunks are lost here, and a file parseWav refuses never reaches a pack.
std::vector<uint8_t> canonicalWav(const std::vector<uint8_t>& bytes) {
    const WavSound sound = parseWav(bytes);
    return wavFile(sound.format, sound.pcm);
}

std::vector<uint8_t> oggOfWav(const std::vector<uint8_t>& wav) {
    auto ogg = encodeOgg(wav);
    if (!ogg)
        throw SoundPackError(
            "oggenc (Debian's vorbis-tools) could not be run or failed; it is needed to build "
            "OGG sounds");
    return std::move(*ogg);
}

namespace {

// A missing "format" reads as an empty string and ends in the same error as an unknown one.
SoundFormat formatOf(const Json& item, const std::string& at) {
    const std::string format = item.value("format", std::string());
    if (format == "wav") return SoundFormat::Wav;
    if (format == "ogg") return SoundFormat::Ogg;
    if (format == "mp3") return SoundFormat::Mp3;
    if (format == "midi") return SoundFormat::Midi;
    throw SoundPackError(at + ": \"format\" must be \"wav\", \"ogg\", \"mp3\" or \"midi\"");
}

// A MIDI sound: its note list, tempo and instrument.
std::vector<uint8_t> midiOf(const Json& item, const std::string& at) {
    onlyKeys(item, {"id", "format", "notes", "tempo", "instrument"}, at);
    const auto notes = item.find("notes");
    if (notes == item.end() || !notes->is_string())
        throw SoundPackError(at + ": \"notes\" must be a note list");
    try {
        // The song's own defaults serve as the fallbacks for tempo and instrument. Its
        // ticksPerBeat goes to the note parser, so the notes are timed in the same unit the file
        // is written with.
        MidiSong song;
        song.beatsPerMinute = uint32_t(numberIn(item, "tempo", song.beatsPerMinute, 1, 1000, at));
        song.program = int(numberIn(item, "instrument", song.program, 0, 127, at));
        song.notes = parseNoteList(notes->get<std::string>(), song.ticksPerBeat);
        return midiFile(song);
    } catch (const MidiError& error) {
        throw SoundPackError(at + ": " + error.what());
    }
}

std::vector<SoundSource> parseSoundList(const Json& list, const std::filesystem::path& folder,
                                        const std::string& where) {
    std::vector<SoundSource> sounds;
    // Covers this list only. A program's own list is parsed in a separate call, so it may reuse an
    // id of the shared list.
    std::set<int> ids;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = where + ": sound " + std::to_string(i);
        const Json& item = list[i];
        if (!item.is_object()) throw SoundPackError(at + " must be a JSON object");
        SoundSource sound;
        const auto id = item.find("id");
        // The range is tested in 64 bits before the value is narrowed; otherwise 4294967302 could
        // turn into id 6.
        if (id == item.end() || !id->is_number_integer() || id->get<int64_t>() < 0 ||
            id->get<int64_t>() >= kSoundPackIdCount)
            throw SoundPackError(at + ": \"id\" must be an integer 0.." +
                                 std::to_string(kSoundPackIdCount - 1));
        sound.id = id->get<int>();
        if (!ids.insert(sound.id).second)
            throw SoundPackError(at + ": sound id " + std::to_string(sound.id) + " is given twice");
        sound.format = formatOf(item, at);
        // MIDI items take a different set of keys, so they are finished before the key check for
        // tones and files.
        if (sound.format == SoundFormat::Midi) {
            sound.midi = midiOf(item, at);
            sounds.push_back(std::move(sound));
            continue;
        }
        onlyKeys(item, {"id", "format", "tone", "file"}, at);
        const bool hasTone = item.contains("tone");
        const bool hasFile = item.contains("file");
        // Equal flags mean both keys or neither, so one test refuses both mistakes.
        if (hasTone == hasFile) throw SoundPackError(at + ": give either \"tone\" or \"file\"");
        if (hasTone) {
            const Json& t = item["tone"];
            if (!t.is_object()) throw SoundPackError(at + ": \"tone\" must be a JSON object");
            onlyKeys(t, {"hz", "ms", "rate", "volume"}, at + ": tone");
            // Supplies the fallbacks for keys the item leaves out.
            ToneSource tone;
            tone.hz = numberIn(t, "hz", tone.hz, 1, 24000, at + ": tone");
            tone.ms = int(numberIn(t, "ms", tone.ms, 1, 60000, at + ": tone"));
            tone.rate = uint32_t(numberIn(t, "rate", tone.rate, 8000, 48000, at + ": tone"));
            tone.volume = numberIn(t, "volume", tone.volume, 0, 1, at + ": tone");
            // The bounds above are fixed, but the highest pitch depends on the rate: 20000 Hz
            // passes numberIn, yet toneWav refuses it at 22050 Hz. The catch adds which sound it
            // was.
            try {
                sound.wav = toneWav(tone);
            } catch (const SoundPackError& error) {
                throw SoundPackError(at + ": " + error.what());
            }
        } else {
            if (!item["file"].is_string()) throw SoundPackError(at + ": \"file\" must be a path");
            // An absolute path in the source replaces the folder instead of being joined to it.
            const auto path = folder / item["file"].get<std::string>();
            // Stays outside the try because its errors already name the path.
            const std::string text = readFile(path);
            try {
                sound.wav = canonicalWav({text.begin(), text.end()});
            } catch (const SoundPackError& error) {
                throw SoundPackError(at + ": " + path.string() + ": " + error.what());
            }
        }
        sounds.push_back(std::move(sound));
    }
    return sounds;
}

} // namespace

// Parses the shared list first and then lays the program's own list over it. A list for the other
// program is accepted as a key but not examined.
std::vector<SoundSource> parseSoundPack(const Json& source, const std::filesystem::path& folder,
                                        const std::string& where, std::string_view program) {
    if (!source.is_object() || !source.contains("sounds") || !source["sounds"].is_array())
        throw SoundPackError(where + ": a sound pack source is an object with a \"sounds\" array");
    onlyKeys(source, {"sounds", "kelvra_vga", "kelvra_qvga"}, where);
    std::vector<SoundSource> sounds = parseSoundList(source["sounds"], folder, where);
    const auto own = source.find(std::string(program));
    if (own == source.end()) return sounds;
    const std::string at = where + ": " + std::string(program);
    if (!own->is_object() || !own->contains("sounds") || !(*own)["sounds"].is_array())
        throw SoundPackError(at + " is an object with a \"sounds\" array");
    onlyKeys(*own, {"sounds"}, at);
    for (SoundSource& replacement : parseSoundList((*own)["sounds"], folder, at)) {
        // The shared sound is dropped before its replacement is appended: shared ids 6 and 7 with
        // own ids 7 and 9 give 6, the own 7, and 9. The changed order does no harm, since
        // buildSoundPack sorts by id.
        std::erase_if(sounds, [&](const SoundSource& sound) { return sound.id == replacement.id; });
        sounds.push_back(std::move(replacement));
    }
    return sounds;
}

std::vector<uint8_t> mp3OfWav(const std::vector<uint8_t>& wav) {
    auto mp3 = encodeMp3(wav);
    if (!mp3)
        throw SoundPackError(
            "lame (Debian's lame) could not be run or failed; it is needed to build MP3 sounds");
    return std::move(*mp3);
}

// OGG and MP3 sounds start the encoder anew on each call, as the result is not kept.
std::vector<uint8_t> fileOf(const SoundSource& sound) {
    switch (sound.format) {
    case SoundFormat::Wav:
        return sound.wav;
    case SoundFormat::Ogg:
        return oggOfWav(sound.wav);
    case SoundFormat::Mp3:
        return mp3OfWav(sound.wav);
    case SoundFormat::Midi:
        return sound.midi;
    }
    return {};
}

std::vector<BuiltEntry> buildSoundPack(std::string_view name, const std::vector<SoundSource>& sounds) {
    // Holds pointers into `sounds`, which must stay unchanged until the pack is built.
    std::vector<const SoundSource*> byId(kSoundPackIdCount, nullptr);
    // Stays -1 for an empty list, so the loop below adds no entries.
    int last = -1;
    for (const auto& sound : sounds) {
        // Checked here as well as in the parser, because a caller can pass a list it made itself;
        // an id out of range would index outside byId.
        if (sound.id < 0 || sound.id >= kSoundPackIdCount)
            throw SoundPackError("sound id " + std::to_string(sound.id) + " is outside 0.." +
                                 std::to_string(kSoundPackIdCount - 1));
        if (byId[size_t(sound.id)])
            throw SoundPackError("sound id " + std::to_string(sound.id) + " is given twice");
        byId[size_t(sound.id)] = &sound;
        last = std::max(last, sound.id);
    }
    PackWriter writer;
    for (int id = 0; id <= last; ++id) {
        const SoundSource* sound = byId[size_t(id)];
        // A gap still takes up an entry, which keeps the entry number equal to the sound id:
        // sounds 0 and 3 give four entries, with 1 and 2 empty.
        if (!sound) {
            writer.addEmpty();
            continue;
        }
        // Encoder errors do not say which sound failed, so the id is added here.
        try {
            writer.addStored(fileOf(*sound));
        } catch (const SoundPackError& error) {
            throw SoundPackError("sound " + std::to_string(id) + ": " + error.what());
        }
    }
    // One sub-file: the separator is never used.
    return writer.build(name, u"");
}

// File paths inside the source are resolved against the source's own folder, and the program comes
// from the manifest entry. Only JSON syntax errors are reworded here; the other steps already put
// the source's path in their messages or name the sound.
std::vector<BuiltEntry> soundPackKind(const ManifestEntry& entry) {
    const std::string where = entry.source.string();
    Json source;
    try {
        source = Json::parse(readFile(entry.source), nullptr, true, /*ignore_comments=*/true);
    } catch (const Json::parse_error& error) {
        throw SoundPackError(where + ": not valid JSON: " + error.what());
    }
    return buildSoundPack(
        entry.name, parseSoundPack(source, entry.source.parent_path(), where, programName(programOf(entry))));
}

} // namespace kelvra::tools
