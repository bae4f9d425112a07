// Fuzz target: bytes that begin "MThd" (the first four bytes of every input are set so) as sound data
// without a content type, through the MIDI file player's temporary file and the host's MIDI rendering
// (tests/fuzz/ShellSoundFuzz.h).
#include <cstring>
#include <vector>

#include "tests/fuzz/ShellSoundFuzz.h"

namespace {
kelvra::ObjectManager* g_manager = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_manager = kelvra::fuzz::startShellSoundRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (64u << 10)) return 0;
    std::vector<uint8_t> midi(data, data + size);
    if (midi.size() < 4) midi.resize(4);
    std::memcpy(midi.data(), "MThd", 4);
    kelvra::fuzz::shellSoundInput(g_manager, midi.data(), midi.size(), "audio/midi");
    return 0;
}
