// Sound: decoding an OGG file against the decoder's own read loop on the same file (the ratio is the
// "vs_tremor" counter; 1.0 means no overhead), and the mixer's processor time for one second of
// audio with several handles playing.
//
// The OGG file is encoded at start-up by the oggenc command (vorbis-tools), run without a shell; the
// decode benchmarks are skipped when it is missing.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tremor/ivorbisfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/WaveOut.h"
#include "runtime/media/OggDecoder.h"

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

void put(Bytes& b, size_t at, uint32_t v, int width) {
    for (int i = 0; i < width; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Ten seconds of a stereo chord at 44100 Hz as a canonical WAVE file.
Bytes chordWav() {
    constexpr uint32_t kRate = 44100, kFrames = 10 * kRate;
    Bytes b(44 + kFrames * 4);
    std::memcpy(&b[0], "RIFF", 4);
    put(b, 4, static_cast<uint32_t>(b.size() - 8), 4);
    std::memcpy(&b[8], "WAVEfmt ", 8);
    put(b, 16, 16, 4);
    put(b, 20, 1, 2);
    put(b, 22, 2, 2);
    put(b, 24, kRate, 4);
    put(b, 28, kRate * 4, 4);
    put(b, 32, 4, 2);
    put(b, 34, 16, 2);
    std::memcpy(&b[36], "data", 4);
    put(b, 40, kFrames * 4, 4);
    for (uint32_t f = 0; f < kFrames; ++f) {
        const double t = static_cast<double>(f) / kRate;
        const auto l =
            static_cast<int16_t>(6000 * (std::sin(2 * M_PI * 261.6 * t) + std::sin(2 * M_PI * 329.6 * t)));
        const auto r =
            static_cast<int16_t>(6000 * (std::sin(2 * M_PI * 392.0 * t) + std::sin(2 * M_PI * 523.3 * t)));
        put(b, 44 + f * 4, static_cast<uint16_t>(l), 2);
        put(b, 46 + f * 4, static_cast<uint16_t>(r), 2);
    }
    return b;
}

std::optional<Bytes> encodeOgg(const Bytes& wav) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "kelvra-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::nullopt;
    const fs::path dir = pattern;
    std::string in = (dir / "in.wav").string(), out = (dir / "out.ogg").string();
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    std::string a0 = "oggenc", a1 = "-Q", a2 = "-o";
    char* argv[] = {a0.data(), a1.data(), a2.data(), out.data(), in.data(), nullptr};
    std::optional<Bytes> result;
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "oggenc", nullptr, nullptr, argv, environ) == 0 &&
        waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::ifstream file(out, std::ios::binary);
        result = Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return result;
}

const std::optional<Bytes>& sampleOgg() {
    static const std::optional<Bytes> ogg = encodeOgg(chordWav());
    return ogg;
}

// The decoder's own loop over memory: ov_read in 4096-byte chunks appended to a growing vector.
size_t tremorLoop(const Bytes& ogg) {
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
    OggVorbis_File vf;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return 0;
    std::vector<char> pcm;
    char chunk[4096];
    int section = 0;
    long got = 0;
    while ((got = ov_read(&vf, chunk, sizeof chunk, &section)) > 0)
        pcm.insert(pcm.end(), chunk, chunk + got);
    ov_clear(&vf);
    return pcm.size();
}

// What a player does at realize: open over its copy of the file and decode it whole.
size_t playerDecode(const Bytes& ogg) {
    kelvra::media::OggDecoder decoder;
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
        benchmark::DoNotOptimize(tremorLoop(*ogg));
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
