#include "host/SoundDecode.h"

#include <fluidsynth.h>
#include <mpg123.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>

#include "host/Files.h"
#include "host/HostLog.h"
#include "host/LittleEndian.h"
#include "host/OggDecoder.h"

namespace kelvra::host {

namespace {

bool startsWith(const uint8_t* data, size_t size, const char (&magic)[5]) {
    return size >= 4 && std::memcmp(data, magic, 4) == 0;
}

WaveFormat pcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
    WaveFormat format;
    format.formatTag = kWaveFormatPcm;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = bits;
    format.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    format.avgBytesPerSec = rate * format.blockAlign;
    return format;
}

// What the wave-out device can open; a decode that yields anything else is refused.
bool playable(uint16_t channels, uint32_t rate, uint16_t bits) {
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 1000 && rate <= 192000;
}

// Collects decoded PCM up to the cap. The first byte past the cap ends the decode with one diagnostic.
class PcmSink {
  public:
    PcmSink(std::vector<uint8_t>& pcm, size_t maxBytes, const char* kind)
        : m_pcm(pcm), m_maxBytes(maxBytes), m_kind(kind) {}

    // False once the cap is reached: the caller stops decoding.
    bool append(const uint8_t* data, size_t size) {
        const size_t room = m_maxBytes - m_pcm.size();
        if (size > room) {
            m_pcm.insert(m_pcm.end(), data, data + room);
            hostLog("shell sound: the %s sound is longer than %zu bytes of PCM; the rest is cut", m_kind,
                    m_maxBytes);
            m_full = true;
            return false;
        }
        m_pcm.insert(m_pcm.end(), data, data + size);
        return true;
    }
    bool full() const { return m_full; }

  private:
    std::vector<uint8_t>& m_pcm;
    size_t m_maxBytes;
    const char* m_kind;
    bool m_full = false;
};

std::optional<DecodedSound> finish(DecodedSound sound) {
    const size_t frame = sound.format.blockAlign;
    sound.pcm.resize(frame ? sound.pcm.size() / frame * frame : 0);
    if (sound.pcm.empty()) return std::nullopt;
    return sound;
}

// The fmt and data chunks; any other chunk is skipped. Chunk sizes are checked against the bytes left,
// and a data chunk that claims more than the file holds is cut to what it holds.
std::optional<DecodedSound> decodeWave(const uint8_t* data, size_t size, size_t maxPcmBytes) {
    if (size < 12 || std::memcmp(data + 8, "WAVE", 4) != 0) return std::nullopt;
    DecodedSound sound;
    bool haveFormat = false;
    size_t at = 12;
    while (size - at >= 8) {
        const uint8_t* chunk = data + at;
        const size_t left = size - at - 8;
        const size_t length = std::min<size_t>(le32(chunk + 4), left);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return std::nullopt;
            const uint16_t tag = le16(chunk + 8);
            const uint16_t channels = le16(chunk + 10);
            const uint32_t rate = le32(chunk + 12);
            const uint16_t bits = le16(chunk + 22);
            if (tag != kWaveFormatPcm || !playable(channels, rate, bits)) return std::nullopt;
            sound.format = pcmFormat(channels, rate, bits);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return std::nullopt;
            PcmSink(sound.pcm, maxPcmBytes, "WAVE").append(chunk + 8, length);
            return finish(std::move(sound));
        }
        // Chunks are padded to an even length.
        const size_t step = 8 + length + (length & 1);
        if (step > size - at) break;
        at += step;
    }
    return std::nullopt;
}

std::optional<DecodedSound> decodeOgg(const uint8_t* data, size_t size, size_t maxPcmBytes) {
    OggDecoder decoder;
    if (!decoder.open(data, size)) return std::nullopt;
    const OggStreamInfo info = decoder.info();
    if (!playable(static_cast<uint16_t>(info.channels), static_cast<uint32_t>(info.rate), 16))
        return std::nullopt;
    uint8_t* pcm = nullptr;
    const int64_t length = decoder.decodeAll(&pcm);
    std::unique_ptr<uint8_t, decltype(&std::free)> owned(pcm, &std::free);
    if (length <= 0) return std::nullopt;
    DecodedSound sound;
    sound.format = pcmFormat(static_cast<uint16_t>(info.channels), static_cast<uint32_t>(info.rate), 16);
    PcmSink(sound.pcm, maxPcmBytes, "OGG").append(pcm, static_cast<size_t>(length));
    return finish(std::move(sound));
}

// A bounded reader of Standard MIDI Files. The synthesizer's own reader trusts chunk and event lengths
// (a damaged file can keep it busy forever), so it only ever sees files this reader accepts whole.
class MidiChecker {
  public:
    MidiChecker(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // Empty when the file is sound, else what is wrong with it.
    std::string problem() {
        if (m_size < 14 || std::memcmp(m_data, "MThd", 4) != 0) return "no header";
        const uint32_t headerLength = be32(m_data + 4);
        if (headerLength < 6 || headerLength > m_size - 8) return "a bad header length";
        const uint16_t format = be16(m_data + 8);
        const uint16_t tracks = be16(m_data + 10);
        const uint16_t division = be16(m_data + 12);
        if (format > 2 || tracks == 0 || (division & 0x7FFF) == 0) return "a bad header";
        size_t at = 8 + headerLength;
        uint32_t found = 0;
        while (found < tracks) {
            if (m_size - at < 8) return "fewer tracks than the header says";
            const uint32_t length = be32(m_data + at + 4);
            if (length > m_size - at - 8) return "a chunk past the end of the file";
            if (std::memcmp(m_data + at, "MTrk", 4) == 0) {
                if (!trackIsSound(at + 8, at + 8 + length)) return "a damaged track";
                ++found;
            }
            at += 8 + size_t{length};
        }
        return std::string();
    }

  private:
    static uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
    static uint32_t be32(const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | p[3];
    }

    // A variable-length number of at most four bytes, read below `end`.
    bool varLength(size_t& at, size_t end, uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (at >= end) return false;
            const uint8_t byte = m_data[at++];
            value = value << 7 | (byte & 0x7F);
            if (!(byte & 0x80)) return true;
        }
        return false;
    }

    // Every event complete within the track, data bytes below 0x80, a tempo above 0, and the track
    // closed by its end-of-track event.
    bool trackIsSound(size_t at, size_t end) {
        uint8_t running = 0;
        while (at < end) {
            uint32_t delta = 0;
            if (!varLength(at, end, delta) || at >= end) return false;
            uint8_t status = m_data[at];
            if (status & 0x80)
                ++at;
            else if (running)
                status = running;
            else
                return false;
            if (status < 0xF0) {
                running = status;
                const size_t count = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
                if (end - at < count) return false;
                for (size_t i = 0; i < count; ++i)
                    if (m_data[at++] & 0x80) return false;
                continue;
            }
            running = 0;
            uint8_t type = 0;
            if (status == 0xFF) {
                if (at >= end) return false;
                type = m_data[at++];
            } else if (status != 0xF0 && status != 0xF7) {
                return false;
            }
            uint32_t length = 0;
            if (!varLength(at, end, length) || length > end - at) return false;
            if (status == 0xFF && type == 0x51 &&
                (length != 3 || (m_data[at] | m_data[at + 1] | m_data[at + 2]) == 0))
                return false;
            at += length;
            if (status == 0xFF && type == 0x2F) return true;
        }
        return false;
    }

    const uint8_t* m_data;
    size_t m_size;
};

// FluidSynth's own messages would go to the terminal; ours say what matters.
void quietFluidSynth() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

struct FluidParts {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    ~FluidParts() {
        if (player) delete_fluid_player(player);
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

// The song is rendered in steps of this many frames; the player's clock is the synthesizer's output,
// so the rendering takes no longer than the work.
constexpr int kMidiStepFrames = 1024;
constexpr int kMidiVoices = 64;

// Float samples to 16 bits without dither, so a silent song renders as exact silence and the same song
// always renders alike.
void toPcm16(const float* in, int16_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(in[i], -1.0f, 1.0f) * 32767.0f));
}

// The song ends at its last event: the player would go on for the voices' release and some seconds of
// silence after it.
std::optional<DecodedSound> decodeMidi(const uint8_t* data, size_t size, size_t maxPcmBytes) {
    const std::string problem = MidiChecker(data, size).problem();
    if (!problem.empty()) {
        hostLog("shell sound: the MIDI file has %s; it is not played", problem.c_str());
        return std::nullopt;
    }
    quietFluidSynth();
    FluidParts fluid;
    fluid.settings = new_fluid_settings();
    if (!fluid.settings) return std::nullopt;
    fluid_settings_setnum(fluid.settings, "synth.sample-rate", kDecodedRate);
    fluid_settings_setstr(fluid.settings, "player.timing-source", "sample");
    fluid_settings_setint(fluid.settings, "synth.lock-memory", 0);
    // Far more voices than the game's tunes sound at once; each one costs set-up time.
    fluid_settings_setint(fluid.settings, "synth.polyphony", kMidiVoices);
    fluid.synth = new_fluid_synth(fluid.settings);
    if (!fluid.synth) return std::nullopt;
    const std::string font = soundFontPath();
    if (font.empty() || fluid_synth_sfload(fluid.synth, font.c_str(), 1) == FLUID_FAILED)
        hostLog("shell sound: no SoundFont could be loaded (%s); MIDI plays as silence",
                font.empty() ? "none found" : font.c_str());
    fluid.player = new_fluid_player(fluid.synth);
    if (!fluid.player || fluid_player_add_mem(fluid.player, data, size) != FLUID_OK ||
        fluid_player_play(fluid.player) != FLUID_OK)
        return std::nullopt;
    DecodedSound sound;
    sound.format = pcmFormat(2, kDecodedRate, 16);
    PcmSink sink(sound.pcm, maxPcmBytes, "MIDI");
    float rendered[kMidiStepFrames * 2];
    int16_t step[kMidiStepFrames * 2];
    for (;;) {
        if (fluid_synth_write_float(fluid.synth, kMidiStepFrames, rendered, 0, 2, rendered, 1, 2) != FLUID_OK)
            break;
        // The file is read by the first step; a file the player refuses ends it at once.
        const int total = fluid_player_get_total_ticks(fluid.player);
        if (fluid_player_get_status(fluid.player) != FLUID_PLAYER_PLAYING || total <= 0 ||
            fluid_player_get_current_tick(fluid.player) >= total)
            break;
        toPcm16(rendered, step, std::size(step));
        if (!sink.append(reinterpret_cast<const uint8_t*>(step), sizeof step)) break;
    }
    fluid_player_stop(fluid.player);
    return finish(std::move(sound));
}

struct Mpg123Handle {
    mpg123_handle* handle = nullptr;
    ~Mpg123Handle() {
        if (handle) {
            mpg123_close(handle);
            mpg123_delete(handle);
        }
    }
};

// The stream's first format holds; decoding ends where the format changes.
std::optional<DecodedSound> decodeMpeg(const uint8_t* data, size_t size, size_t maxPcmBytes) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    Mpg123Handle mpg;
    int error = MPG123_OK;
    mpg.handle = mpg123_new(nullptr, &error);
    if (!mpg.handle) return std::nullopt;
    mpg123_param(mpg.handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(mpg.handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mpg.handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(mpg.handle) != MPG123_OK) return std::nullopt;
    if (mpg123_feed(mpg.handle, data, size) != MPG123_OK) return std::nullopt;
    DecodedSound sound;
    PcmSink sink(sound.pcm, maxPcmBytes, "MP3");
    bool haveFormat = false;
    uint8_t buffer[16384];
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(mpg.handle, buffer, sizeof buffer, &done);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(mpg.handle, &rate, &channels, &encoding);
            const WaveFormat format =
                pcmFormat(static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), 16);
            if (encoding != MPG123_ENC_SIGNED_16 || !playable(format.channels, format.samplesPerSec, 16))
                break;
            if (haveFormat && (format.channels != sound.format.channels ||
                               format.samplesPerSec != sound.format.samplesPerSec))
                break;
            sound.format = format;
            haveFormat = true;
            continue;
        }
        if (done > 0 && haveFormat && !sink.append(buffer, done)) break;
        if (result != MPG123_OK) break;
    }
    if (!haveFormat) return std::nullopt;
    return finish(std::move(sound));
}

} // namespace

SoundFileKind soundFileKindOf(const uint8_t* data, size_t size) {
    if (startsWith(data, size, "RIFF")) return SoundFileKind::Wave;
    if (startsWith(data, size, "OggS")) return SoundFileKind::Ogg;
    if (startsWith(data, size, "MThd")) return SoundFileKind::Midi;
    return SoundFileKind::Mpeg;
}

std::optional<DecodedSound> decodeSound(const uint8_t* data, size_t size, size_t maxPcmBytes) {
    if (!data || size == 0 || maxPcmBytes == 0) return std::nullopt;
    switch (soundFileKindOf(data, size)) {
    case SoundFileKind::Wave:
        return decodeWave(data, size, maxPcmBytes);
    case SoundFileKind::Ogg:
        return decodeOgg(data, size, maxPcmBytes);
    case SoundFileKind::Midi:
        return decodeMidi(data, size, maxPcmBytes);
    case SoundFileKind::Mpeg:
        return decodeMpeg(data, size, maxPcmBytes);
    }
    return std::nullopt;
}

std::optional<DecodedSound> decodeSoundFile(const std::string& devicePath, size_t maxPcmBytes) {
    std::FILE* file = openFile(devicePath, FileMode::Read);
    if (!file) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return decodeSound(bytes.data(), bytes.size(), maxPcmBytes);
}

std::string soundFontPath() {
    const char* named = std::getenv(kSoundFontSetting);
    std::string path = named && *named ? named : kDefaultSoundFont;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::string();
    return path;
}

} // namespace kelvra::host
