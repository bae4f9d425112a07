// Fuzz target: arbitrary bytes as a compressed entry's data. The decoder must never crash or read
// outside its buffers, and its result must keep its promise: exactly the announced size, or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "gamelib/data/Lzma.h"

// Accepted sizes above this only make each run allocate and clear more memory; the decoding paths
// are the same, and spending the time on more inputs finds more. Sizes above the cap still run.
constexpr uint32_t kLargestFuzzedSize = 1u << 20;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Nearly every input is refused with a diagnostic line; the fuzzer's own report is on stderr.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t announced = 0;
    if (size >= kelvra::kLzmaHeaderSize) {
        announced = uint32_t(data[5]) | (uint32_t(data[6]) << 8) | (uint32_t(data[7]) << 16) |
                    (uint32_t(data[8]) << 24);
        if (announced > kLargestFuzzedSize && announced <= kelvra::kLzmaMaxUnpackedSize) return 0;
    }
    std::vector<uint8_t> out;
    bool ok = kelvra::lzmaDecodeEntryBytes(data, size, out);
    if (!ok) {
        if (!out.empty()) __builtin_trap();
        return 0;
    }
    if (out.size() != announced) __builtin_trap();
    return 0;
}
