// Writes a small seed corpus for fuzz_sound into the folder named on the command line: canonical WAVE
// files made by the data builder (8- and 16-bit, mono and stereo, a data size past the end, a data size
// of 0), OGG files encoded by oggenc from them, each under every content type choice, and a header cut
// short.
#include <cmath>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tools/lib/SoundFiles.h"

namespace {

using namespace kelvra::tools;
using Bytes = std::vector<uint8_t>;

Bytes tone(const WavFormat& format, int frames) {
    Bytes pcm;
    for (int i = 0; i < frames * format.channels; ++i) {
        const int v = int(std::sin(i * 0.2) * 12000);
        if (format.bits == 8) {
            pcm.push_back(uint8_t(128 + v / 256));
        } else {
            pcm.push_back(uint8_t(v));
            pcm.push_back(uint8_t(v >> 8));
        }
    }
    return pcm;
}

// The target's input: the content type's byte, then the sound.
Bytes input(uint8_t type, const Bytes& sound) {
    return kelvra::fuzz::withControl(type, sound);
}

kelvra::fuzz::Seeds makeSeeds() {
    const WavFormat mono8{1, 8, 8000}, stereo16{2, 16, 22050};
    const Bytes wav8 = wavFile(mono8, tone(mono8, 200));
    const Bytes wav16 = wavFile(stereo16, tone(stereo16, 300));
    kelvra::fuzz::Seeds seeds = {
        {"wav8", input(0, wav8)},
        {"wav16-typed", input(1, wav16)},
        {"wav-past-end", input(0, wavFile(mono8, tone(mono8, 10), 100000))},
        {"wav-empty-data", input(1, wavFile(mono8, {}, 0))},
        {"wav-cut", input(0, Bytes(wav8.begin(), wav8.begin() + 30))},
    };
    // oggenc makes the OGG seeds; without it the WAVE ones still serve.
    if (auto ogg = encodeOgg(wavFile(stereo16, tone(stereo16, 2000)))) {
        seeds.push_back({"ogg", input(0, *ogg)});
        seeds.push_back({"ogg-typed", input(2, *ogg)});
        seeds.push_back({"ogg-as-wav", input(1, *ogg)});
        seeds.push_back({"ogg-cut", input(0, Bytes(ogg->begin(), ogg->begin() + long(ogg->size() / 2)))});
    }
    if (auto ogg = encodeOgg(wav8)) seeds.push_back({"ogg-mono", input(0, *ogg)});
    return seeds;
}

} // namespace

int main(int argc, char** argv) {
    return kelvra::fuzz::seedProgram(argc, argv, makeSeeds);
}
