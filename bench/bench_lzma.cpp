// Our LZMA entry decoder against liblzma's raw decoder on the same entries: a few MB of text-like and
// of binary-like content, made here from fixed seeds. Prints the throughput ratio per content kind.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "gamelib/data/Lzma.h"
#include "tools/lib/LzmaEncode.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kContentSize = 4u << 20;

struct Random {
    uint64_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return uint32_t(state >> 16);
    }
};

// Dialogue-like lines from a vocabulary with a skewed choice, numbers and punctuation.
Bytes textLike(size_t n) {
    static const char* const kWords[] = {
        "the",     "a",      "of",     "to",      "and",   "in",    "knight", "dragon", "gate",
        "ember",   "shield", "north",  "river",   "casts", "spell", "gold",   "level",  "quest",
        "village", "elder",  "speaks", "returns", "storm", "tower", "blade",  "cannot", "open",
        "before",  "night",  "falls",  "Kelvra",  "you",   "have",  "found",  "key",    "ancient"};
    Random r{0x5EED1};
    Bytes out;
    out.reserve(n + 64);
    while (out.size() < n) {
        uint32_t k = r.next();
        // Squaring the pick favours the first words, as real text favours short common ones.
        size_t word = size_t((uint64_t(k % 1000) * (k % 1000)) * std::size(kWords) / 1000000);
        for (const char* c = kWords[word]; *c; ++c)
            out.push_back(uint8_t(*c));
        uint32_t sep = r.next() % 32;
        if (sep == 0) {
            out.push_back(' ');
            for (char c : std::to_string(r.next() % 5000))
                out.push_back(uint8_t(c));
        }
        out.push_back(sep < 2 ? '.' : sep < 4 ? ',' : sep < 5 ? '\n' : ' ');
    }
    out.resize(n);
    return out;
}

// Game-data-like records: coordinates that drift, flags, small tables, pixel runs and some noise.
Bytes binaryLike(size_t n) {
    Random r{0xB1A7};
    Bytes out;
    out.reserve(n + 512);
    int32_t x = 0, y = 0;
    while (out.size() < n) {
        switch (r.next() % 4) {
        case 0: // a record of little-endian fields
            x += int32_t(r.next() % 16) - 8;
            y += int32_t(r.next() % 4);
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(uint32_t(x) >> (8 * i)));
            for (int i = 0; i < 2; ++i)
                out.push_back(uint8_t(uint32_t(y) >> (8 * i)));
            out.push_back(uint8_t(r.next() % 3));
            out.push_back(0);
            break;
        case 1: { // a run of one palette index
            size_t run = 1 + r.next() % 48;
            out.insert(out.end(), run, uint8_t(r.next() % 16));
            break;
        }
        case 2: // noise
            for (int i = 0; i < 12; ++i)
                out.push_back(uint8_t(r.next()));
            break;
        default: { // a copy of something recent with one byte changed
            if (out.size() < 300) break;
            size_t from = out.size() - 1 - r.next() % 256;
            size_t length = 8 + r.next() % 32;
            for (size_t i = 0; i < length; ++i)
                out.push_back(out[from + i]);
            out.back() ^= uint8_t(r.next());
            break;
        }
        }
    }
    out.resize(n);
    return out;
}

struct Corpus {
    const char* name;
    Bytes data;
    Bytes entry;
};

std::vector<Corpus>& corpora() {
    static std::vector<Corpus> all = [] {
        std::vector<Corpus> c;
        c.push_back({"text", textLike(kContentSize), {}});
        c.push_back({"binary", binaryLike(kContentSize), {}});
        for (Corpus& k : c)
            k.entry = kelvra::lzmaEncodeEntry(k.data.data(), k.data.size(), 3, 0, 2, 1u << 22);
        return c;
    }();
    return all;
}

void decodeOurs(benchmark::State& state, const Corpus* corpus) {
    for (auto _ : state) {
        Bytes out;
        if (!kelvra::lzmaDecodeEntryBytes(corpus->entry.data(), corpus->entry.size(), out) ||
            out != corpus->data) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus->data.size()));
}

void decodeLiblzma(benchmark::State& state, const Corpus* corpus) {
    for (auto _ : state) {
        Bytes out;
        if (!kelvra::lzmaReferenceDecodeEntry(corpus->entry.data(), corpus->entry.size(), out) ||
            out != corpus->data) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus->data.size()));
}

} // namespace

int main(int argc, char** argv) {
    for (const Corpus& c : corpora()) {
        std::printf("%s: %zu bytes, entry %zu bytes\n", c.name, c.data.size(), c.entry.size());
        benchmark::RegisterBenchmark((std::string("LzmaDecode/kelvra/") + c.name).c_str(), decodeOurs, &c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("LzmaDecode/liblzma/") + c.name).c_str(), decodeLiblzma, &c)
            ->Unit(benchmark::kMillisecond);
    }
    kelvra::bench::RatioReporter reporter;
    if (!kelvra::bench::runBenchmarks(argc, argv, reporter)) return 1;
    for (const Corpus& c : corpora()) {
        // Both decode the same bytes per iteration, so the throughput ratio is the inverse time ratio.
        const double ours = reporter.seconds(std::string("LzmaDecode/kelvra/") + c.name);
        const double theirs = reporter.seconds(std::string("LzmaDecode/liblzma/") + c.name);
        if (ours <= 0 || theirs <= 0) continue;
        const double megabytes = double(c.data.size()) / 1e6;
        std::printf("%s: kelvra %.1f MB/s, liblzma %.1f MB/s, throughput ratio kelvra/liblzma %.2f\n", c.name,
                    megabytes / ours, megabytes / theirs, theirs / ours);
    }
    benchmark::Shutdown();
    return 0;
}
