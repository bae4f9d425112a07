#pragma once
// Sound files for the data set, the tests and the benchmarks: canonical WAVE files, OGG files made
// with Debian's oggenc, MP3 files made with Debian's lame, and Tremor's own decode of an OGG file to compare
// ours with.
#include <cstdint>
#include <optional>
#include <vector>

namespace kelvra::tools {

struct WavFormat {
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint32_t rate = 22050;
};

// The canonical 44-byte header (data size at byte 40) and the PCM; dataSize overrides the header's.
std::vector<uint8_t> wavFile(const WavFormat& format, const std::vector<uint8_t>& pcm,
                             std::optional<uint32_t> dataSize = {});

// The WAVE file encoded by oggenc (run without a shell, in a scratch folder); nothing when oggenc
// cannot be run or fails.
std::optional<std::vector<uint8_t>> encodeOgg(const std::vector<uint8_t>& wav);
// The WAVE file encoded by lame at 64 kbit/s, run the same way.
std::optional<std::vector<uint8_t>> encodeMp3(const std::vector<uint8_t>& wav);

// Tremor's own loop over an OGG file in memory: ov_read in 4096-byte chunks to the end.
struct OggReference {
    int channels = 0;
    long rate = 0;
    int64_t frames = 0;
    std::vector<uint8_t> pcm;
};
OggReference referenceDecodeOgg(const std::vector<uint8_t>& ogg);

} // namespace kelvra::tools
