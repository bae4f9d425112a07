// Fuzz target: bytes that no other sound kind claims (not "RIFF", "OggS" or "MThd") as sound data
// without a content type, which the factory takes as MPEG: through the file player's temporary file and
// the host's MP3 decoder (tests/fuzz/ShellSoundFuzz.h). Unknown bytes must fail cleanly.
#include <cstring>

#include "tests/fuzz/ShellSoundFuzz.h"

namespace {
kelvra::ObjectManager* g_manager = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_manager = kelvra::fuzz::startShellSoundRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (256u << 10)) return 0;
    for (const char* other : {"RIFF", "OggS", "MThd"})
        if (size >= 4 && std::memcmp(data, other, 4) == 0) return 0;
    kelvra::fuzz::shellSoundInput(g_manager, data, size, "audio/mpeg");
    return 0;
}
