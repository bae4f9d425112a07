#pragma once
// Sound data for the media tests: canonical WAVE files written here, OGG Vorbis files encoded at run
// time by the oggenc command (run directly, without a shell; tests skip when it is missing), a
// reference decoding of OGG data with the decoder's own read loop, and a fixture that paces the wave
// device by hand and records what each handle played.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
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
#include "tests/runtime/support/SampleStringPool.h"
#include "tools/lib/SoundFiles.h"

namespace kelvra::test {

using Bytes = std::vector<uint8_t>;

using tools::WavFormat;
using tools::encodeOgg;
using tools::wavFile;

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

// The decoder's own loop, for comparison.
using ReferenceDecode = tools::OggReference;
inline ReferenceDecode referenceDecode(const Bytes& ogg) {
    return tools::referenceDecodeOgg(ogg);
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
        installSampleStringPool();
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
