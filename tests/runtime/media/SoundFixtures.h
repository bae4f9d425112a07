#pragma once
// Sound data for the media tests: canonical WAVE files written here, OGG Vorbis files encoded at run
// time by the oggenc command (run directly, without a shell; tests skip when it is missing), a
// reference decoding of OGG data with the decoder's own read loop, and a fixture that paces the wave
// device by hand and records what each handle played.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tremor/ivorbisfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/WaveOut.h"
#include "runtime/lang/String.h"
#include "runtime/media/Player.h"
#include "runtime/vm/Exceptions.h"
#include "runtime/vm/RuntimeHooks.h"
#include "runtime/vm/StringLiteralPool.h"
#include "tests/runtime/support/RuntimeFixture.h"
#include "tools/lib/StringPoolTable.h"

extern char** environ;

namespace kelvra::test {

using Bytes = std::vector<uint8_t>;

inline void putLe16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void putLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

struct WavSpec {
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint32_t rate = 22050;
};

// A canonical 44-byte header and the PCM. dataSize overrides the header's data size.
inline Bytes wavFile(const WavSpec& wav, const Bytes& pcm, std::optional<uint32_t> dataSize = {}) {
    Bytes b(44);
    std::memcpy(&b[0], "RIFF", 4);
    putLe32(b, 4, static_cast<uint32_t>(36 + pcm.size()));
    std::memcpy(&b[8], "WAVEfmt ", 8);
    putLe32(b, 16, 16);
    putLe16(b, 20, 1);
    putLe16(b, 22, wav.channels);
    putLe32(b, 24, wav.rate);
    const auto blockAlign = static_cast<uint16_t>(wav.channels * wav.bits / 8);
    putLe32(b, 28, wav.rate * blockAlign);
    putLe16(b, 32, blockAlign);
    putLe16(b, 34, wav.bits);
    std::memcpy(&b[36], "data", 4);
    putLe32(b, 40, dataSize.value_or(static_cast<uint32_t>(pcm.size())));
    b.insert(b.end(), pcm.begin(), pcm.end());
    return b;
}

// frames of a 16-bit tone, every sample distinct enough that a shifted copy never matches.
inline Bytes tone16(uint32_t frames, uint16_t channels, double hz = 440, uint32_t rate = 22050) {
    Bytes pcm(static_cast<size_t>(frames) * channels * 2);
    for (uint32_t f = 0; f < frames; ++f)
        for (uint16_t c = 0; c < channels; ++c) {
            const double v = std::sin(2 * M_PI * hz * (c + 1) * f / rate) * 12000 + (f % 7);
            const auto s = static_cast<int16_t>(v);
            std::memcpy(&pcm[(static_cast<size_t>(f) * channels + c) * 2], &s, 2);
        }
    return pcm;
}

inline Bytes constant16(uint32_t frames, int16_t value) {
    Bytes pcm(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < pcm.size(); i += 2)
        std::memcpy(&pcm[i], &value, 2);
    return pcm;
}

inline Bytes repeated(const Bytes& bytes, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// Encodes a WAVE file with oggenc in a scratch folder; nothing when oggenc cannot be run.
inline std::optional<Bytes> encodeOgg(const Bytes& wav) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "kelvra-ogg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::nullopt;
    const fs::path dir = pattern;
    const std::string in = (dir / "in.wav").string();
    const std::string out = (dir / "out.ogg").string();
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    std::vector<std::string> args = {"oggenc", "-Q", "--serial", "1", "-o", out, in};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::optional<Bytes> result;
    pid_t pid = 0;
    if (posix_spawnp(&pid, "oggenc", nullptr, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            std::ifstream file(out, std::ios::binary);
            result = Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    if (result && result->empty()) result.reset();
    return result;
}

// A stereo OGG file of about a fifth of a second, made once per test program.
inline const std::optional<Bytes>& sampleOgg() {
    static const std::optional<Bytes> ogg = encodeOgg(wavFile({2, 16, 22050}, tone16(4410, 2)));
    return ogg;
}

inline constexpr const char* kNoOggenc = "oggenc (vorbis-tools) is not installed: no OGG fixture";

// Skips the test when no OGG fixture could be made.
#define KELVRA_NEED_OGG()                                                                                    \
    do {                                                                                                     \
        if (!::kelvra::test::sampleOgg()) GTEST_SKIP() << ::kelvra::test::kNoOggenc;                         \
    } while (0)

// The decoder's own loop, for comparison: open over memory, ov_read in 4096-byte chunks to the end.
struct ReferenceDecode {
    int channels = 0;
    long rate = 0;
    int64_t frames = 0;
    Bytes pcm;
};

inline ReferenceDecode referenceDecode(const Bytes& ogg) {
    struct Source {
        const Bytes* bytes;
        size_t pos;
    } source{&ogg, 0};
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* ptr, size_t size, size_t n, void* s) -> size_t {
        auto* src = static_cast<Source*>(s);
        const size_t items = std::min(n, (src->bytes->size() - src->pos) / size);
        std::memcpy(ptr, src->bytes->data() + src->pos, items * size);
        src->pos += items * size;
        return items;
    };
    callbacks.seek_func = [](void* s, ogg_int64_t offset, int whence) -> int {
        auto* src = static_cast<Source*>(s);
        const ogg_int64_t base = whence == SEEK_SET   ? 0
                                 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(src->pos)
                                                      : static_cast<ogg_int64_t>(src->bytes->size());
        if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(src->bytes->size())) return -1;
        src->pos = static_cast<size_t>(base + offset);
        return 0;
    };
    callbacks.tell_func = [](void* s) -> long { return static_cast<long>(static_cast<Source*>(s)->pos); };
    ReferenceDecode out;
    OggVorbis_File vf;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return out;
    out.channels = ov_info(&vf, -1)->channels;
    out.rate = ov_info(&vf, -1)->rate;
    out.frames = ov_pcm_total(&vf, -1);
    char chunk[4096];
    int section = 0;
    long got = 0;
    while ((got = ov_read(&vf, chunk, sizeof chunk, &section)) > 0)
        out.pcm.insert(out.pcm.end(), chunk, chunk + got);
    ov_clear(&vf);
    return out;
}

// Fresh pools, the program's string pool, the wave device paced by hand and recording, diagnostics
// counted. Every player a test makes is closed at the end, so no device handle outlives the pools.
class MediaFixture : public RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        clearPendingException();
        s_traces = 0;
        runtimeHooks().printStackTrace = [] { ++s_traces; };
        static const std::vector<tools::StringPoolEntry> entries =
            tools::loadStringPoolTable(KELVRA_SOURCE_DIR "/data/string_pool.tsv");
        ObjectArray* strings = newObjectArray(nullptr, static_cast<int32_t>(entries.size()));
        for (const auto& entry : entries)
            (*strings)[entry.number] =
                String::initFromUnits(entry.text.data(), 0, static_cast<int32_t>(entry.text.size()));
        setStringPool(strings);
        ASSERT_TRUE(host::setWaveOutManualClock(true));
        host::startWaveOutCapture();
    }
    void TearDown() override {
        for (Object* player : m_players)
            if (javax_microedition_media_Player* p = asPlayer(player)) p->close();
        m_players.clear();
        EXPECT_TRUE(host::waveOutDrainCallbacks(5000));
        host::takeWaveOutCaptures();
        host::setWaveOutManualClock(false);
        clearPendingException();
        setStringPool(nullptr);
        RuntimeFixture::TearDown();
    }

    // Keeps the player for closing at the end of the test.
    template <class T> T* track(T* player) {
        if (player) m_players.push_back(player);
        return player;
    }

    // Moves the device on by `frames` mixed frames and waits for the done reports it caused.
    static std::vector<int16_t> pump(uint32_t frames) {
        std::vector<int16_t> out(2 * static_cast<size_t>(frames));
        host::waveOutMix(out.data(), frames);
        EXPECT_TRUE(host::waveOutDrainCallbacks(5000));
        return out;
    }

    // Ends the recording: what each handle of the test played, in the order they were opened.
    static std::vector<host::WaveCapture> takeCaptures() { return host::takeWaveOutCaptures(); }

    static int traces() { return s_traces; }

  private:
    static inline int s_traces = 0;
    std::vector<Object*> m_players;
};

} // namespace kelvra::test
