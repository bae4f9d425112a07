// Sound: decoding an OGG file against the decoder's own read loop on the same file (the ratio is the
// "vs_tremor" counter; 1.0 means no overhead), and the mixer's processor time for one second of
// audio with several handles playing.
//
// The OGG file is encoded at start-up by the oggenc command (vorbis-tools), run without a shell; the
// decode benchmarks are skipped when it is missing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/OggDecoder.h"
#include "host/WaveOut.h"
#include "tools/lib/SoundFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Ten seconds of a stereo chord at 44100 Hz as a canonical WAVE file.
Bytes chordWav() {
    constexpr uint32_t kRate = 44100, kFrames = 10 * kRate;
    Bytes pcm(kFrames * 4);
    for (uint32_t f = 0; f < kFrames; ++f) {
        const double t = static_cast<double>(f) / kRate;
        const auto l =
            static_cast<int16_t>(6000 * (std::sin(2 * M_PI * 261.6 * t) + std::sin(2 * M_PI * 329.6 * t)));
        const auto r =
            static_cast<int16_t>(6000 * (std::sin(2 * M_PI * 392.0 * t) + std::sin(2 * M_PI * 523.3 * t)));
        std::memcpy(&pcm[f * 4], &l, 2);
        std::memcpy(&pcm[f * 4 + 2], &r, 2);
    }
    return kelvra::tools::wavFile({2, 16, kRate}, pcm);
}

const std::optional<Bytes>& sampleOgg() {
    static const std::optional<Bytes> ogg = kelvra::tools::encodeOgg(chordWav());
    return ogg;
}

// What a player does at realize: open over its copy of the file and decode it whole.
size_t playerDecode(const Bytes& ogg) {
    kelvra::host::OggDecoder decoder;
    if (!decoder.open(ogg.data(), ogg.size())) return 0;
    uint8_t* pcm = nullptr;
    const int64_t length = decoder.decodeAll(&pcm);
    std::free(pcm);
    return length > 0 ? static_cast<size_t>(length) : 0;
}

double secondsOf(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_OggDecode_VsTremorLoop(benchmark::State& state) {
    const std::optional<Bytes>& ogg = sampleOgg();
    if (!ogg) {
        state.SkipWithError("oggenc (vorbis-tools) is not installed");
        return;
    }
    double ours = 0, reference = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        bytes = playerDecode(*ogg);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(kelvra::tools::referenceDecodeOgg(*ogg).pcm.size());
        const auto t2 = std::chrono::steady_clock::now();
        ours += secondsOf(t1 - t0);
        reference += secondsOf(t2 - t1);
        state.SetIterationTime(secondsOf(t1 - t0));
    }
    state.counters["vs_tremor"] = reference > 0 ? ours / reference : 0;
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_OggDecode_VsTremorLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

// Handles play looping buffers of mixed formats (half at 22050 Hz mono, half at 44100 Hz stereo, one
// at a changed rate); each iteration mixes one second of output in the desktop stream's chunk size.
// The time per iteration is the processor time one second of audio costs.
void BM_MixOneSecond(benchmark::State& state) {
    using namespace kelvra::host;
    const auto handles = static_cast<int>(state.range(0));
    if (!setWaveOutManualClock(true)) {
        state.SkipWithError("the wave device is in use");
        return;
    }
    std::vector<uint8_t> mono(22050 * 2), stereo(44100 * 4);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = static_cast<uint8_t>(i * 7);
    for (size_t i = 0; i < stereo.size(); ++i)
        stereo[i] = static_cast<uint8_t>(i * 13);
    std::vector<WaveOutHandle> open(static_cast<size_t>(handles));
    std::vector<WaveHeader> headers(static_cast<size_t>(handles));
    for (int i = 0; i < handles; ++i) {
        const bool small = i % 2 == 0;
        WaveFormat f;
        f.formatTag = kWaveFormatPcm;
        f.channels = small ? 1 : 2;
        f.bitsPerSample = 16;
        f.samplesPerSec = small ? 22050 : 44100;
        f.blockAlign = static_cast<uint16_t>(f.channels * 2);
        f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
        waveOutOpen(&open[static_cast<size_t>(i)], 0, &f, nullptr, nullptr, kWaveCallbackNull);
        WaveHeader& h = headers[static_cast<size_t>(i)];
        h.data = small ? mono.data() : stereo.data();
        h.bufferLength = static_cast<uint32_t>(small ? mono.size() : stereo.size());
        h.flags = kWaveHeaderBeginLoop | kWaveHeaderEndLoop;
        h.loops = 0x7FFFFFFF;
        waveOutPrepareHeader(open[static_cast<size_t>(i)], &h, sizeof h);
        waveOutWrite(open[static_cast<size_t>(i)], &h, sizeof h);
    }
    if (handles > 0) waveOutSetPlaybackRate(open[0], 0x14000);
    std::vector<int16_t> out(2 * 1024);
    for (auto _ : state) {
        for (uint32_t done = 0; done < kWaveMixRate; done += 1024) {
            waveOutMix(out.data(), std::min<uint32_t>(1024, kWaveMixRate - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
    for (WaveOutHandle h : open)
        waveOutClose(h);
    setWaveOutManualClock(false);
    state.counters["handles"] = handles;
}
BENCHMARK(BM_MixOneSecond)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
