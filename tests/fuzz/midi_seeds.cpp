// Writes a small seed corpus for fuzz_midi into the folder named on the command line: Standard MIDI Files
// from the data builder's writer (a tune, chords of rests, slow and fast tempos, other instruments) and
// one cut short inside its track.
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "tools/lib/MidiWriter.h"

namespace {

using namespace kelvra::tools;

std::vector<uint8_t> song(const char* notes, uint32_t bpm, int program) {
    MidiSong s;
    s.beatsPerMinute = bpm;
    s.program = program;
    s.notes = parseNoteList(notes, s.ticksPerBeat);
    return midiFile(s);
}

kelvra::fuzz::Seeds makeSeeds() {
    const std::vector<uint8_t> tune = song("C4 E4 G4 C5:2 R:0.5 G4 E4 C4:2", 150, 0);
    std::vector<uint8_t> cut(tune.begin(), tune.begin() + tune.size() / 2);
    return {
        {"tune.mid", tune},
        {"rests.mid", song("R:2 A4:0.25 R:0.25 A4:0.25", 90, 40)},
        {"slow.mid", song("C2:4 G2:4", 20, 33)},
        {"fast.mid", song("C6:0.125 D6:0.125 E6:0.125 F#6:0.125 Bb6:0.125", 900, 80)},
        {"cut.mid", cut},
    };
}

} // namespace

int main(int argc, char** argv) {
    return kelvra::fuzz::seedProgram(argc, argv, makeSeeds);
}
