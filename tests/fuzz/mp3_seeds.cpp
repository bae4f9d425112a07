// Writes a small seed corpus for fuzz_mp3 into the folder named on the command line: WAVE tones from the
// data builder encoded by lame (mono and stereo, two rates), one cut short, and bytes of no format.
#include <cstdio>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tools/lib/SoundFiles.h"
#include "tools/lib/SoundPackWriter.h"

namespace {

using namespace kelvra::tools;

kelvra::fuzz::Seeds makeSeeds() {
    kelvra::fuzz::Seeds seeds;
    const std::vector<uint8_t> mono = toneWav({.hz = 660, .ms = 200, .rate = 22050});
    std::vector<uint8_t> stereo = wavFile({2, 16, 44100}, std::vector<uint8_t>(44100 / 5 * 4, 0x11));
    for (const auto& [name, wav] : {std::pair{"mono.mp3", mono}, std::pair{"stereo.mp3", stereo}}) {
        if (auto mp3 = encodeMp3(wav)) {
            seeds.emplace_back(name, *mp3);
            if (std::string(name) == "mono.mp3")
                seeds.emplace_back("cut.mp3",
                                   std::vector<uint8_t>(mp3->begin(), mp3->begin() + mp3->size() / 3));
        } else {
            std::fprintf(stderr, "lame could not encode %s\n", name);
        }
    }
    seeds.emplace_back("noise.bin", kelvra::fuzz::textBytes("ID3 no frames here at all"));
    return seeds;
}

} // namespace

int main(int argc, char** argv) {
    return kelvra::fuzz::seedProgram(argc, argv, makeSeeds);
}
